#pragma once

#include <QObject>

// Lets a QML dialog's exec() block until the dialog ends: execLoop() runs a local loop that
// finished() quits. A finished() with no loop running is not remembered. While the loop runs
// the operator's input reaches the dialog, also when it was opened inside a request wait.
class QmlEventLoop : public QObject
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit QmlEventLoop(QObject *parent = nullptr);

    Q_INVOKABLE void execLoop();
    Q_INVOKABLE void finish();

public slots:
    void finishedSlot();

signals:
    void finished();
};
