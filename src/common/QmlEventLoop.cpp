#include "common/QmlEventLoop.h"

#include "common/ModalLevels.h"
#include "common/TouchSteps.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

QmlEventLoop::QmlEventLoop(QObject *parent)
    : QObject(parent)
{
}

void QmlEventLoop::execLoop()
{
    QEventLoop loop;
    connect(this, &QmlEventLoop::finished, &loop, &QEventLoop::quit);
    // The open dialog takes the operator's input, even inside a request wait.
    const QCoreApplication *app = QCoreApplication::instance();
    const bool guiThread = app && app->thread() == QThread::currentThread();
    if (guiThread) {
        ModalLevels::enterDialog(&loop);
        // the dialog is on screen: the touch that opened it no longer holds the taps back
        if (TouchSteps *steps = TouchSteps::made())
            steps->dialogShown();
    }
    loop.exec();
    if (guiThread) {
        if (TouchSteps *steps = TouchSteps::made())
            steps->dialogEnded();
        ModalLevels::leave(&loop);
    }
}

void QmlEventLoop::finish()
{
    emit finished();
}

void QmlEventLoop::finishedSlot()
{
    emit finished();
}
