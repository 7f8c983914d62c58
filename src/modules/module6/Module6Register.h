#pragma once

#include <QObject>

// Registers the view models of screen group 6 as QML types (import URI = type name, 1.0).
class Module6Register : public QObject
{
    Q_OBJECT

public:
    explicit Module6Register(QObject *parent = nullptr);

    void init();
};
