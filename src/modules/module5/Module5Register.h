#pragma once

#include <QObject>

// Registers the view models of screen group 5 as QML types (import URI = type name, 1.0).
class Module5Register : public QObject
{
    Q_OBJECT

public:
    explicit Module5Register(QObject *parent = nullptr);

    void init();
};
