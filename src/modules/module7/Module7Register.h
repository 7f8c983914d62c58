#pragma once

#include <QObject>

// Registers the view models of screen group 7 as QML types (import URI = type name, 1.0).
class Module7Register : public QObject
{
    Q_OBJECT

public:
    explicit Module7Register(QObject *parent = nullptr);

    void init();
};
