#pragma once

#include <QObject>

namespace orvtest {

// Whether a touch would reach the window now: not while a request waits, whose loop swallows
// the operator's input. Scripted steps that stand for a person run only when one could act.
class InputProbe : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    Q_INVOKABLE bool swallowed() const;
};

// Registers the probe as the QML singleton InputProbe of "OrvTest" 1.0 (once per process).
void registerInputProbe();

}   // namespace orvtest
