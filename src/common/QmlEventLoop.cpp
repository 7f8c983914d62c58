#include "common/QmlEventLoop.h"

#include <QEventLoop>

QmlEventLoop::QmlEventLoop(QObject *parent)
    : QObject(parent)
{
}

void QmlEventLoop::execLoop()
{
    QEventLoop loop;
    connect(this, &QmlEventLoop::finished, &loop, &QEventLoop::quit);
    loop.exec();
}

void QmlEventLoop::finish()
{
    emit finished();
}

void QmlEventLoop::finishedSlot()
{
    emit finished();
}
