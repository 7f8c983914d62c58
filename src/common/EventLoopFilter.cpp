/*
 * Runs a nested event loop that, on the GUI thread, makes itself an event filter of the
 * application object and enters ModalLevels as a wait. eventFilter() then drops operator input
 * while ModalLevels says so, and timers, paints and queued calls pass. deleteLater() or the
 * destructor leaves the level again.
 */
#include "common/EventLoopFilter.h"

#include "common/ModalLevels.h"

#include <QCoreApplication>
#include <QThread>

namespace {

// The operator's input; everything else (timers, paint, queued calls, mouse moves) passes.
bool isOperatorInput(QEvent::Type eventType)
{
    switch (eventType) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::Wheel:
    case QEvent::HoverEnter:
    case QEvent::HoverLeave:
    case QEvent::HoverMove:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        return true;
    default:
        return false;
    }
}

} // namespace

EventLoopFilter::EventLoopFilter(QObject *parent)
    : QEventLoop(parent)
{
}

EventLoopFilter::~EventLoopFilter()
{
    // Deleted without deleteLater(): Qt drops the filter itself, the level must go too.
    if (m_filterInstalled)
        ModalLevels::leave(this);
}

void EventLoopFilter::setIsThread(bool isThread)
{
    if (m_isThread == isThread)
        return;
    m_isThread = isThread;
    emit isThreadChanged();
}

int EventLoopFilter::exec()
{
    QCoreApplication *app = QCoreApplication::instance();
    // Qt calls an event filter only for objects of its own thread, so a wait elsewhere just loops.
    // The flag keeps a second exec() from entering the level twice.
    if (app && app->thread() == QThread::currentThread() && !m_filterInstalled) {
        app->installEventFilter(this);
        m_filterInstalled = true;
        ModalLevels::enterWait(this);
    }
    return QEventLoop::exec(QEventLoop::AllEvents);
}

void EventLoopFilter::deleteLater()
{
    // The base deletes later, so the filter comes off now. Clearing the flag keeps the destructor
    // from leaving the level twice.
    if (m_filterInstalled) {
        if (QCoreApplication *app = QCoreApplication::instance())
            app->removeEventFilter(this);
        ModalLevels::leave(this);
        m_filterInstalled = false;
    }
    QObject::deleteLater();
}

bool EventLoopFilter::eventFilter(QObject *, QEvent *event)
{
    // Every installed wait answers alike: the innermost running level decides.
    return isOperatorInput(event->type()) && ModalLevels::swallowsInput();
}
