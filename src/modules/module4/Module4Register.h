#pragma once

#include <QObject>

// Registers the view models of screen group 4 as QML types (import URI = type name, 1.0).
class Module4Register : public QObject
{
    Q_OBJECT

public:
    explicit Module4Register(QObject *parent = nullptr);

    void init();
};
