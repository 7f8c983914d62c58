#pragma once

#include <QObject>

// Registers the view models of screen group 9 as QML types (import URI = type name, 1.0).
class Module9Register : public QObject
{
    Q_OBJECT

public:
    explicit Module9Register(QObject *parent = nullptr);

    void init();
};
