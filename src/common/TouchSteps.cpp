#include "common/TouchSteps.h"

#include "common/Singleton.h"

#include <QCoreApplication>
#include <QDebug>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QTouchEvent>
#include <QWindow>

namespace {
TouchSteps *s_made = nullptr;

bool isPress(QEvent::Type type)
{
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
}
}   // namespace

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
    for (const Hold &hold : qAsConst(m_held)) {
        if (hold.step == step)
            return;
    }
    Hold hold{step, {}};
    hold.since.start();
    m_held.append(hold);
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
    QObject::disconnect(step, nullptr, this, nullptr);
    m_running.removeAll(step);
    release(step);
}

void TouchSteps::dialogShown()
{
    if (m_running.isEmpty())
        return;   // not a step's dialog (a push's question): the steps still decide
    QObject *step = m_running.last();
    for (int i = 0; i < m_held.size(); ++i) {
        if (m_held.at(i).step == step) {
            m_held.removeAt(i);
            dropHeldTaps();
            replaySoon();   // whatever another step holds goes on once it has ended
            return;
        }
    }
}

void TouchSteps::release(QObject *step)
{
    for (int i = 0; i < m_held.size(); ++i) {
        if (m_held.at(i).step == step) {
            m_held.removeAt(i);
            replaySoon();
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
            replaySoon();
        }
    }
}

void TouchSteps::dropHeldTaps()
{
    for (const HeldTap &tap : m_taps) {
        if (isPress(tap.event->type()) || tap.event->type() == QEvent::TouchBegin)
            ++m_droppedPresses;
    }
    m_taps.clear();
    m_droppedButtons |= m_heldButtons;
    m_heldButtons = {};
    if (m_touch == Fate::Held)
        m_touch = Fate::Dropped;
}

// After the event that ended the hold has been served: the taps held go on from the event loop.
void TouchSteps::replaySoon()
{
    if (m_replayQueued || m_taps.empty() || holding())
        return;
    m_replayQueued = true;
    QMetaObject::invokeMethod(
        this, [this] { replay(); }, Qt::QueuedConnection);
}

void TouchSteps::replay()
{
    m_replayQueued = false;
    // each tap goes on as it would have; one that makes a step of its own holds the rest again
    while (!m_taps.empty() && !holding()) {
        HeldTap tap = std::move(m_taps.front());
        m_taps.erase(m_taps.begin());
        const QEvent::Type type = tap.event->type();
        if (type == QEvent::MouseButtonRelease)
            m_heldButtons &= ~static_cast<QMouseEvent *>(tap.event.get())->button();
        if (type == QEvent::TouchEnd || type == QEvent::TouchCancel)
            m_touch = Fate::Passed;
        auto *window = qobject_cast<QWindow *>(tap.window.data());
        // gone, or under a modal window that came meanwhile: it reaches nothing
        QWindow *modal = QGuiApplication::modalWindow();
        if (!window || !window->isVisible() || (modal && modal != window)) {
            if (isPress(type) || type == QEvent::TouchBegin)
                ++m_droppedPresses;
            continue;
        }
        // only this event goes through unheld: a dialog its touch opens at once takes taps as usual
        m_replaying = tap.event.get();
        QCoreApplication::sendEvent(window, tap.event.get());
        m_replaying = nullptr;
    }
    // a press that went on is no longer held: its release goes through as it comes
    if (m_taps.empty()) {
        m_heldButtons = {};
        if (m_touch == Fate::Held)
            m_touch = Fate::Passed;
    }
}

void TouchSteps::keep(QObject *watched, QEvent *event)
{
    HeldTap tap;
    tap.window = watched;
    if (event->type() == QEvent::TouchBegin || event->type() == QEvent::TouchUpdate
        || event->type() == QEvent::TouchEnd || event->type() == QEvent::TouchCancel)
        tap.event = std::make_unique<QTouchEvent>(*static_cast<QTouchEvent *>(event));
    else
        tap.event = std::make_unique<QMouseEvent>(*static_cast<QMouseEvent *>(event));
    m_taps.push_back(std::move(tap));
}

bool TouchSteps::eventFilter(QObject *watched, QEvent *event)
{
    // Decided once per tap, where it reaches a window; what Qt Quick hands on follows from that.
    if (event == m_replaying || !watched->isWindowType())
        return false;
    const QEvent::Type type = event->type();
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        dropStale();
        const Qt::MouseButton button = static_cast<QMouseEvent *>(event)->button();
        m_droppedButtons &= ~button;
        // once taps wait, the later ones wait behind them
        if (!holding() && m_taps.empty())
            return false;
        m_heldButtons |= button;
        keep(watched, event);
        return true;
    }
    case QEvent::MouseButtonRelease: {
        const Qt::MouseButton button = static_cast<QMouseEvent *>(event)->button();
        if (m_droppedButtons & button) {
            m_droppedButtons &= ~button;
            return true;
        }
        if (!(m_heldButtons & button))
            return false;   // its press went through
        keep(watched, event);
        return true;
    }
    case QEvent::TouchBegin:
        dropStale();
        if (!holding() && m_taps.empty()) {
            m_touch = Fate::Passed;
            return false;
        }
        m_touch = Fate::Held;
        keep(watched, event);
        return true;
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        if (m_touch == Fate::Passed)
            return false;
        if (m_touch == Fate::Dropped) {
            if (type != QEvent::TouchUpdate)
                m_touch = Fate::Passed;
            return true;
        }
        keep(watched, event);
        return true;
    default:
        return false;
    }
}
