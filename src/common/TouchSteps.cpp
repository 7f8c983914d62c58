#include "common/TouchSteps.h"

#include "common/MyMessage.h"
#include "common/Singleton.h"

#include <QCoreApplication>
#include <QDebug>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QQuickWindow>
#include <QTouchEvent>
#include <QWindow>

#include <algorithm>
#include <limits>

namespace {
TouchSteps *s_made = nullptr;

bool isPress(QEvent::Type type)
{
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
}

bool startsTap(QEvent::Type type)
{
    return isPress(type) || type == QEvent::TouchBegin;
}

bool isKey(QEvent::Type type)
{
    return type == QEvent::KeyPress || type == QEvent::KeyRelease;
}

bool isTouch(QEvent::Type type)
{
    return type == QEvent::TouchBegin || type == QEvent::TouchUpdate || type == QEvent::TouchEnd
        || type == QEvent::TouchCancel;
}

// Whether what was made on `window` can reach it now: it is shown and no other modal window
// covers it.
bool reachable(QObject *made)
{
    auto *window = qobject_cast<QWindow *>(made);
    QWindow *modal = QGuiApplication::modalWindow();
    return window && window->isVisible() && (!modal || modal == window);
}

// Whether keys sent to `window` now reach an item of it: the window system has activated it and
// an item has the focus (before, a Qt Quick window drops them).
bool takesKeys(const QQuickWindow *window)
{
    return window->isVisible() && window->isActive() && window->activeFocusItem();
}
}   // namespace

const char *const TouchSteps::kNothingTaken = "刚才的点按未录入，请重新输入";

TouchSteps::TouchSteps(QObject *parent)
    : QObject(parent)
{
    m_steady.start();
    m_goTimer.setSingleShot(true);
    connect(&m_goTimer, &QTimer::timeout, this, [this] {
        if (!m_goAtDialog)
            return;
        if (!m_dialogDrawn) {
            dialogDrawn();
            return;
        }
        // timed by the presses' clock, not the timer's
        const qint64 left = goWait() - (now() - m_drawnAt);
        if (left >= 0)
            m_goTimer.start(static_cast<int>(left) + 1);
        else
            dropGoAtDialog();
    });
    m_limitTimer.setSingleShot(true);
    connect(&m_limitTimer, &QTimer::timeout, this, &TouchSteps::letGoStale);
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

void TouchSteps::setMaxHoldMs(int ms)
{
    m_maxHoldMs = ms;
    armLimit();
}

void TouchSteps::setClock(std::function<qint64()> clock)
{
    m_clock = std::move(clock);
    // times of another clock mean nothing on this one
    m_pressed = false;
    m_pace = 0;
    m_goPresses = 0;
}

qint64 TouchSteps::now() const
{
    return m_clock ? m_clock() : m_steady.elapsed();
}

void TouchSteps::pending(QObject *step)
{
    if (!step || holdOf(step) >= 0)
        return;
    if (m_held.isEmpty() && m_taps.empty())
        m_heldAfterTap = m_tapUnderWay;
    Hold hold{step, {}};
    hold.since.start();
    m_held.append(hold);
    armLimit();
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
    // a dialog window, else a popup in the window that has the keyboard
    QWindow *modal = QGuiApplication::modalWindow();
    awaitKeys(qobject_cast<QQuickWindow *>(modal ? modal : QGuiApplication::focusWindow()));
    if (m_running.isEmpty())
        return;   // not a step's dialog (a push's question): the steps still decide
    QObject *step = m_running.last();
    if (holdOf(step) < 0)
        return;
    emit stepDialogShowing();
    const int hold = holdOf(step);
    if (hold < 0)
        return;
    m_held.removeAt(hold);
    armLimit();
    // the keys go to the dialog's field, from its loop (one may end the dialog), once it takes them
    for (auto it = m_taps.begin(); it != m_taps.end();) {
        if (isKey(it->event->type())) {
            m_keysToGive.push_back(std::move(*it));
            it = m_taps.erase(it);
        } else {
            ++it;
        }
    }
    if (!m_keysToGive.empty())
        giveKeysSoon();
    if (m_taps.empty())
        return;
    if (holding()) {   // another step still owns the input
        dropHeldTaps();
        return;
    }
    m_goAtDialog = true;
    watchDialogDrawn(QGuiApplication::modalWindow() ? QGuiApplication::modalWindow()
                                                    : m_taps.front().window.data());
}

// The first frame of `window` whose scene was taken after now (a frame under way may show the
// window as it was).
void TouchSteps::watchDialogDrawn(QObject *window)
{
    QObject::disconnect(m_syncWatch);
    QObject::disconnect(m_frameWatch);
    m_dialogDrawn = false;
    m_dialogSynced = false;
    auto *quick = qobject_cast<QQuickWindow *>(window);
    if (!quick || !quick->isVisible()) {
        dialogDrawn();
        return;
    }
    m_syncWatch = connect(
        quick, &QQuickWindow::beforeSynchronizing, this, [this] { m_dialogSynced = true; },
        Qt::DirectConnection);
    m_frameWatch = connect(quick, &QQuickWindow::frameSwapped, this, [this] {
        if (m_dialogSynced && !m_dialogDrawn)
            dialogDrawn();
    });
    // drawn or not, the go is decided in the end
    m_goTimer.start(kMaxDrawMs);
    quick->update();
}

// From now on the operator sees the dialog: the taps held wait for the rest of their go. The go
// counts from this frame, not from the last held press: however late a loaded machine draws the
// dialog, a person tapping on as it appears is still in the go.
void TouchSteps::dialogDrawn()
{
    QObject::disconnect(m_syncWatch);
    QObject::disconnect(m_frameWatch);
    m_dialogDrawn = true;
    m_drawnAt = now();
    if (!m_goAtDialog)
        return;
    m_goTimer.start(goWait() + 1);
    emit stepDialogDrawn();
}

int TouchSteps::holdOf(QObject *step) const
{
    for (int i = 0; i < m_held.size(); ++i) {
        if (m_held.at(i).step == step)
            return i;
    }
    return -1;
}

void TouchSteps::release(QObject *step)
{
    const int hold = holdOf(step);
    if (hold < 0)
        return;
    m_held.removeAt(hold);
    armLimit();
    replaySoon();
}

void TouchSteps::letGoStale()
{
    for (int i = m_held.size() - 1; i >= 0; --i) {
        if (m_held.at(i).since.elapsed() >= m_maxHoldMs) {
            qWarning("touch steps: a step held the input for %lld ms without ending; let go",
                     static_cast<long long>(m_held.at(i).since.elapsed()));
            m_held.removeAt(i);
        }
    }
    armLimit();
    replaySoon();
}

// The limit timer runs for the oldest hold.
void TouchSteps::armLimit()
{
    if (m_held.isEmpty()) {
        m_limitTimer.stop();
        return;
    }
    qint64 next = m_maxHoldMs;
    for (const Hold &hold : qAsConst(m_held))
        next = std::min(next, m_maxHoldMs - hold.since.elapsed());
    m_limitTimer.start(static_cast<int>(std::max<qint64>(0, next)));
}

// The taps held go; keys held stay for where they were made.
void TouchSteps::dropHeldTaps()
{
    for (const HeldTap &tap : m_taps) {
        if (startsTap(tap.event->type()))
            ++m_droppedPresses;
    }
    m_taps.erase(std::remove_if(m_taps.begin(), m_taps.end(),
                                [](const HeldTap &tap) { return !isKey(tap.event->type()); }),
                 m_taps.end());
    m_droppedButtons |= m_heldButtons;
    m_heldButtons = {};
    if (m_touch == Fate::Held)
        m_touch = Fate::Dropped;
    replaySoon();
}

void TouchSteps::dialogEnded()
{
    if (!m_awaitingKeys)
        return;
    // it never took the keyboard: its keys belonged to it
    for (const HeldTap &key : m_keysToGive)
        m_heldKeys.remove(static_cast<QKeyEvent *>(key.event.get())->key());
    m_keysToGive.clear();
    stopAwaitingKeys();
}

// Keys for the dialog shown in `window` wait until it takes them.
void TouchSteps::awaitKeys(QQuickWindow *window)
{
    stopAwaitingKeys();
    if (!window)
        return;
    m_keysTo = window;
    m_awaitingKeys = !takesKeys(window);
    const auto soon = [this] { giveKeysSoon(); };
    m_keysWatch = {connect(window, &QWindow::activeChanged, this, soon),
                   connect(window, &QQuickWindow::activeFocusItemChanged, this, soon),
                   connect(window, &QWindow::visibleChanged, this, soon)};
}

void TouchSteps::stopAwaitingKeys()
{
    for (const QMetaObject::Connection &watch : qAsConst(m_keysWatch))
        QObject::disconnect(watch);
    m_keysWatch.clear();
    m_keysTo = nullptr;
    m_awaitingKeys = false;
}

void TouchSteps::giveKeysSoon()
{
    if (m_keysQueued)
        return;
    m_keysQueued = true;
    QMetaObject::invokeMethod(
        this, [this] { giveKeys(); }, Qt::QueuedConnection);
}

// The keys held for the dialog that showed, to it once its window is active and an item of it has
// the focus (its field), in order; those of a dialog gone before are dropped with it.
void TouchSteps::giveKeys()
{
    m_keysQueued = false;
    if (m_keysTo && m_keysTo->isVisible() && !takesKeys(m_keysTo))
        return;   // on its activation
    if (m_awaitingKeys && (!m_keysTo || !m_keysTo->isVisible())) {
        dialogEnded();
        return;
    }
    const QPointer<QQuickWindow> to = m_keysTo;
    stopAwaitingKeys();
    while (!m_keysToGive.empty()) {
        HeldTap key = std::move(m_keysToGive.front());
        m_keysToGive.erase(m_keysToGive.begin());
        m_heldKeys.remove(static_cast<QKeyEvent *>(key.event.get())->key());
        QWindow *modal = QGuiApplication::modalWindow();
        QObject *target = to ? to.data() : modal ? modal : key.window.data();
        if (target)
            send(target, key.event.get());
    }
}

// Whether every tap held could reach its window now (a dialog window that came covers the
// window they were made on).
bool TouchSteps::goReachesDialog() const
{
    return std::all_of(m_taps.begin(), m_taps.end(),
                       [](const HeldTap &tap) { return reachable(tap.window); });
}

// The next press came, `gap` after the last, while the taps held wait at a drawn dialog (m_goTimer
// drops them once the go is over): whether it goes on with them. In the go (counted from the frame
// too: however late a loaded machine draws the dialog, a person tapping on as it appears is in it)
// they reach the dialog before it. A go whose start cannot reach the dialog, or whose pace cannot
// be told (one press held, this one neither surely in its go nor surely out), is dropped to its end.
bool TouchSteps::goOn(qint64 gap, qint64 at)
{
    m_goAtDialog = false;
    m_goTimer.stop();
    const qint64 since = std::min(gap, at - m_drawnAt);
    const bool inGo = since <= goBound();
    if (!inGo && (m_goPresses > 1 || since > kMaxGoMs)) {
        dropHeldTaps();   // a go of its own: the taps held were not followed
        return false;
    }
    if (inGo && goReachesDialog()) {
        replay();
        return true;
    }
    dropHeldTaps();
    m_droppingGo = true;
    m_saidDropped = false;
    return true;
}

// How long after its first frame the dialog waits for the go to go on: the go's pace, or while
// the pace is unknown, as long as a go may pause.
int TouchSteps::goWait() const
{
    return m_goPresses > 1 ? goBound() : kMaxGoMs;
}

// The widest gap between two presses of the go under way: half as much again as its widest so far.
int TouchSteps::goBound() const
{
    if (m_goPresses < 2)
        return kOneGoMs;
    return static_cast<int>(std::clamp<qint64>(m_pace * 3 / 2, kOneGoMs, kMaxGoMs));
}

void TouchSteps::sayDropped()
{
    if (m_saidDropped)
        return;
    m_saidDropped = true;
    emit goDropped();
    MyMessage::getInstance()->showMessage(QString::fromUtf8(kNothingTaken), MyMessage::Info);
}

void TouchSteps::dropGoAtDialog()
{
    m_goAtDialog = false;
    m_goTimer.stop();
    dropHeldTaps();
}

// After the event that ended the hold has been served: what was held goes on from the event loop.
void TouchSteps::replaySoon()
{
    if (m_replayQueued || m_taps.empty() || holding() || m_goAtDialog)
        return;
    m_replayQueued = true;
    QMetaObject::invokeMethod(
        this, [this] { replay(); }, Qt::QueuedConnection);
}

void TouchSteps::replay()
{
    m_replayQueued = false;
    // each goes on as it would have; a tap that makes a step of its own holds the rest again
    while (!m_taps.empty() && !holding() && !m_goAtDialog) {
        HeldTap tap = std::move(m_taps.front());
        m_taps.erase(m_taps.begin());
        const QEvent::Type type = tap.event->type();
        if (type == QEvent::MouseButtonRelease)
            m_heldButtons &= ~static_cast<QMouseEvent *>(tap.event.get())->button();
        if (type == QEvent::KeyRelease)
            m_heldKeys.remove(static_cast<QKeyEvent *>(tap.event.get())->key());
        if (type == QEvent::TouchEnd || type == QEvent::TouchCancel)
            m_touch = Fate::Passed;
        // gone, or under a modal window that came meanwhile: it reaches nothing
        if (!reachable(tap.window)) {
            if (startsTap(type))
                ++m_droppedPresses;
            continue;
        }
        send(tap.window, tap.event.get());
    }
    // a press that went on is no longer held: its release goes through as it comes
    if (m_taps.empty()) {
        m_heldButtons = {};
        m_heldKeys.clear();
        if (m_touch == Fate::Held)
            m_touch = Fate::Passed;
    }
}

// Only this event goes through unheld: a dialog it opens at once takes input as usual.
void TouchSteps::send(QObject *window, QEvent *event)
{
    m_replaying = event;
    QCoreApplication::sendEvent(window, event);
    m_replaying = nullptr;
}

void TouchSteps::keep(QObject *watched, QEvent *event)
{
    HeldTap tap;
    tap.window = watched;
    if (isTouch(event->type()))
        tap.event = std::make_unique<QTouchEvent>(*static_cast<QTouchEvent *>(event));
    else if (isKey(event->type()))
        tap.event = std::make_unique<QKeyEvent>(*static_cast<QKeyEvent *>(event));
    else
        tap.event = std::make_unique<QMouseEvent>(*static_cast<QMouseEvent *>(event));
    // behind keys that wait for a dialog, keys wait too
    if (isKey(event->type()) && (!m_keysToGive.empty() || m_awaitingKeys))
        m_keysToGive.push_back(std::move(tap));
    else
        m_taps.push_back(std::move(tap));
}

// A press, or a touch's begin: whether its tap goes through, is held, or is dropped.
TouchSteps::Fate TouchSteps::pressCame()
{
    const qint64 at = now();
    const qint64 gap = m_pressed ? at - m_lastPressAt : std::numeric_limits<qint64>::max();
    // taps held for a dialog are one go at their own pace; the tap that made the step starts it
    const bool heldPresses = std::any_of(m_taps.begin(), m_taps.end(),
                                         [](const HeldTap &tap) { return startsTap(tap.event->type()); });
    const bool forDialog = (holding() && (heldPresses || m_heldAfterTap)) || (m_goAtDialog && !m_dialogDrawn);
    bool sameGo = m_pressed && (gap <= goBound() || (forDialog && gap <= kMaxGoMs));
    bool drop = false;
    if (m_droppingGo && sameGo) {
        drop = true;
    } else {
        m_droppingGo = false;
        if (m_goAtDialog && m_dialogDrawn) {
            sameGo = goOn(gap, at);
            drop = m_droppingGo;
        }
    }
    m_pace = sameGo ? std::max(m_pace, gap) : 0;
    m_goPresses = sameGo ? m_goPresses + 1 : 1;
    m_pressed = true;
    m_lastPressAt = at;
    if (drop) {
        ++m_droppedPresses;
        sayDropped();
        return Fate::Dropped;
    }
    // once taps wait, the later ones wait behind them
    return holding() || !m_taps.empty() ? Fate::Held : Fate::Passed;
}

bool TouchSteps::lastPressInGo() const
{
    return m_pressed && now() - m_lastPressAt <= goBound();
}

bool TouchSteps::eventFilter(QObject *watched, QEvent *event)
{
    // Decided once per tap or key, where it reaches a window; what Qt Quick hands on follows.
    if (event == m_replaying || !watched->isWindowType())
        return false;
    const QEvent::Type type = event->type();
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        const Qt::MouseButton button = static_cast<QMouseEvent *>(event)->button();
        m_droppedButtons &= ~button;
        switch (pressCame()) {
        case Fate::Passed:
            return false;
        case Fate::Dropped:
            m_droppedButtons |= button;
            return true;
        case Fate::Held:
            m_heldButtons |= button;
            keep(watched, event);
            return true;
        }
        return false;
    }
    case QEvent::MouseButtonRelease: {
        tapEnding();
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
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        // keys pass to a dialog that has taken the keyboard, behind those held for it
        if (m_keysToGive.empty() && !m_awaitingKeys && !holding() && (m_taps.empty() || m_goAtDialog))
            return false;
        m_heldKeys.insert(key->key());
        keep(watched, event);
        return true;
    }
    case QEvent::KeyRelease:
        if (!m_heldKeys.contains(static_cast<QKeyEvent *>(event)->key()))
            return false;   // its press went through
        keep(watched, event);
        return true;
    case QEvent::TouchBegin:
        m_touch = pressCame();
        if (m_touch == Fate::Held)
            keep(watched, event);
        return m_touch != Fate::Passed;
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        if (type == QEvent::TouchEnd)
            tapEnding();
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

// A tap ends: a step its release makes is the tap's (its go goes on in the step's dialog).
void TouchSteps::tapEnding()
{
    if (m_tapUnderWay)
        return;
    m_tapUnderWay = true;
    QMetaObject::invokeMethod(
        this, [this] { m_tapUnderWay = false; }, Qt::QueuedConnection);
}
