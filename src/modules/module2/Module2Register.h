#pragma once

#include <QObject>

// Registers the view models of screen group 2 as QML types (import URI = type name, 1.0).
class Module2Register : public QObject
{
    Q_OBJECT

public:
    explicit Module2Register(QObject *parent = nullptr);

    void init();
};
