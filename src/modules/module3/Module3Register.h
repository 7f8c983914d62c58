#pragma once

#include <QObject>

// Registers the view models of screen group 3 as QML types (import URI = type name, 1.0).
class Module3Register : public QObject
{
    Q_OBJECT

public:
    explicit Module3Register(QObject *parent = nullptr);

    void init();
};
