#pragma once

#include <QObject>

// Registers the dialogs' view models as QML types, each under an import URI equal to its type
// name, version 1.0. Called once by the program before the QML engine is created.
class DialogsRegister : public QObject
{
    Q_OBJECT

public:
    static DialogsRegister *getInstance();

    explicit DialogsRegister(QObject *parent = nullptr);

    void init();
};
