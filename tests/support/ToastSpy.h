#pragma once

// The toasts MyMessage shows from the spy's making on, as their texts.

#include "common/MyMessage.h"

#include <QSignalSpy>
#include <QStringList>

namespace orvtest {

class ToastSpy : public QSignalSpy
{
public:
    ToastSpy() : QSignalSpy(MyMessage::getInstance(), &MyMessage::showMessageSignal) {}

    QStringList texts() const
    {
        QStringList out;
        for (const QList<QVariant> &args : *this)
            out << args.at(0).toString();
        return out;
    }
};

}   // namespace orvtest
