#pragma once

#include <QObject>

// Lets a QML dialog's exec() block until the dialog ends: execLoop() runs a local loop that
// finished() quits. A finished() with no loop running is not remembered.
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
