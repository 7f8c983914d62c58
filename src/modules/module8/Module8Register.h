#pragma once

#include <QObject>

// Registers the view models of screen group 8 as QML types (import URI = type name, 1.0).
class Module8Register : public QObject
{
    Q_OBJECT

public:
    explicit Module8Register(QObject *parent = nullptr);

    void init();
};
