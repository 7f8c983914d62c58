#include "common/TouchSteps.h"

#include "common/Singleton.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMouseEvent>

namespace {
TouchSteps *s_made = nullptr;
}

TouchSteps::TouchSteps(QObject *parent)
    : QObject(parent)
{
    QCoreApplication::instance()->installEventFilter(this);
}

TouchSteps *TouchSteps::instance()
{
    return orv::Singleton<TouchSteps>::instance([] { return s_made = new TouchSteps(); });
}

TouchSteps *TouchSteps::made()
{
    return s_made;
}

void TouchSteps::pending(QObject *step)
{
    if (!step)
        return;
    for (const Held &held : qAsConst(m_held)) {
        if (held.step == step)
            return;
    }
    Held held{step, {}};
    held.since.start();
    m_held.append(held);
    connect(step, &QObject::destroyed, this, [this, step] {
        m_running.removeAll(step);
        release(step);
    });
}

void TouchSteps::running(QObject *step)
{
    m_running.append(step);
}

void TouchSteps::ended(QObject *step)
{
    m_running.removeAll(step);
    release(step);
    QObject::disconnect(step, nullptr, this, nullptr);
}

void TouchSteps::dialogShown()
{
    if (!m_running.isEmpty())
        release(m_running.last());
}

void TouchSteps::release(QObject *step)
{
    for (int i = 0; i < m_held.size(); ++i) {
        if (m_held.at(i).step == step) {
            m_held.removeAt(i);
            return;
        }
    }
}

void TouchSteps::dropStale()
{
    for (int i = m_held.size() - 1; i >= 0; --i) {
        if (m_held.at(i).since.elapsed() > kMaxHoldMs) {
            qWarning("touch steps: a step held the taps for %lld ms without ending; let go",
                     static_cast<long long>(m_held.at(i).since.elapsed()));
            m_held.removeAt(i);
        }
    }
}

bool TouchSteps::eventFilter(QObject *watched, QEvent *event)
{
    // Decided once per tap, where it reaches a window; what Qt Quick hands on follows from that.
    if (!watched->isWindowType())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        dropStale();
        const Qt::MouseButton button = static_cast<QMouseEvent *>(event)->button();
        if (!holding()) {
            m_droppedButtons &= ~button;
            return false;
        }
        m_droppedButtons |= button;
        ++m_droppedPresses;
        return true;
    }
    case QEvent::MouseButtonRelease: {
        const Qt::MouseButton button = static_cast<QMouseEvent *>(event)->button();
        if (!(m_droppedButtons & button))
            return false;
        m_droppedButtons &= ~button;
        return true;
    }
    case QEvent::TouchBegin:
        dropStale();
        m_touchDropped = holding();
        if (m_touchDropped)
            ++m_droppedPresses;
        return m_touchDropped;
    case QEvent::TouchUpdate:
        return m_touchDropped;
    case QEvent::TouchEnd:
    case QEvent::TouchCancel: {
        const bool dropped = m_touchDropped;
        m_touchDropped = false;
        return dropped;
    }
    default:
        return false;
    }
}
