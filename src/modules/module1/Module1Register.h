#pragma once

#include <QObject>

// Registers the view models of screen group 1 as QML types (import URI = type name, 1.0).
class Module1Register : public QObject
{
    Q_OBJECT

public:
    explicit Module1Register(QObject *parent = nullptr);

    void init();
};
