#pragma once

#include <QObject>

// Registered with the dialog types; the confirmation dialog itself needs no view model.
class MsgConfirmVm : public QObject
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit MsgConfirmVm(QObject *parent = nullptr)
        : QObject(parent)
    {
    }
};
