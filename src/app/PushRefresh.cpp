#include "app/PushRefresh.h"

#include "app/MainClass.h"
#include "common/CardMask.h"
#include "common/MyMessage.h"
#include "net/BackgroundCalls.h"
#include "net/NetServer.h"
#include "net/OvertakeMark.h"

#include <QMutexLocker>
#include <QDebug>
#include <QPointer>

#include <optional>
#include <utility>

namespace orv {

namespace {
// The innermost reload running (reloads of other screens may run inside one's wait; a screen may
// go during a wait).
QPointer<PushRefresh> s_current;
}   // namespace

PushRefresh::PushRefresh(QObject *vm, TopicTest isMine, BusyTest isBusy, Reload reload, int intervalMs,
                         MainClass *source)
    : QObject(vm)
    , m_isMine(std::move(isMine))
    , m_isBusy(std::move(isBusy))
    , m_reload(std::move(reload))
{
    MainClass *pushes = source ? source : MainClass::getInstance();
    connect(pushes, &MainClass::mqttSignal, this, &PushRefresh::onPush);
    connect(pushes, &MainClass::pushStreamReopened, this, &PushRefresh::markPending);
    connect(&m_timer, &QTimer::timeout, this, &PushRefresh::tick);
    m_timer.setInterval(intervalMs);
    m_timer.start();
    static const bool filtered = [] {
        MyMessage::getInstance()->setErrorFilter(&PushRefresh::passError);
        return true;
    }();
    Q_UNUSED(filtered)
}

bool PushRefresh::passError(const QString &msg)
{
    PushRefresh *reload = s_current.data();
    // An operator's action inside the tick's wait (input goes on there) shows its own errors.
    if (!reload || (reload->m_background && !BackgroundCalls::active()))
        return true;
    reload->m_failed = true;
    if (reload->m_background && reload->m_failureShown) {
        // The message once per streak of its call: a stuck server repeats it at every push, and each
        // of a reload's calls may fail in its own way.
        const QString call = NetWorkUtls::lastCallUrl();
        const QString subject = QStringLiteral("background refresh failed again, not shown:");
        const QString of = call.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(call);
        FailureStreak &streak = reload->m_notShown[call];
        const QString repeat = streak.failed(msg.toUtf8(), subject);
        if (repeat.isEmpty())
            streak.loggedWhole(logFailure(subject + QLatin1Char(' ') + messageForLog(msg) + of,
                                          subject + QLatin1Char(' ') + maskedHead(msg, kBriefChars) + of));
        else
            logRepeat(repeat + of, streak.whole());
        return false;
    }
    reload->m_failureShown = true;
    return true;
}

bool PushRefresh::isPending() const
{
    QMutexLocker lock(&m_mutex);
    return m_pending;
}

void PushRefresh::markPending()
{
    QMutexLocker lock(&m_mutex);
    m_pending = true;
}

void PushRefresh::onPush(const QString &topic, const QString &msg)
{
    Q_UNUSED(msg)
    if (m_isMine(topic))
        markPending();
}

void PushRefresh::stop()
{
    m_running = false;
    m_timer.stop();
}

void PushRefresh::start()
{
    m_running = true;
    if (!m_reloading)
        m_timer.start();
}

void PushRefresh::tick()
{
    if (m_reloading || (m_isBusy && m_isBusy()))
        return;
    {
        QMutexLocker lock(&m_mutex);
        if (!m_pending)
            return;
        m_pending = false;
    }
    runReload(true);
}

bool PushRefresh::reloadNow()
{
    if (m_reloading)
        return false;
    {
        QMutexLocker lock(&m_mutex);
        m_pending = false;
    }
    runReload();
    return true;
}

// The reload may wait for the server in a nested loop, where the timer would fire again: it
// stands still until the reload has ended, and the owner may go meanwhile.
void PushRefresh::runReload(bool background)
{
    const QPointer<PushRefresh> alive(this);
    m_reloading = true;
    m_background = background;
    m_failed = false;
    m_timer.stop();
    const QPointer<PushRefresh> outer = std::exchange(s_current, QPointer<PushRefresh>(this));
    bool overtaken = false;
    {
        // The tick's reload is the program's own work: a server asking for a supervisor fails it,
        // and the operator's taps and keys go on while it waits.
        std::optional<BackgroundCalls> ownWork;
        if (background)
            ownWork.emplace(BackgroundCalls::LetInputThrough);
        const OvertakeMark mark;
        m_reload();   // the lock is not held across it
        overtaken = mark.overtaken();
    }
    s_current = outer;
    if (!alive)
        return;
    // The operator called the server inside its wait: what it brought may be older than that
    // (the screen dropped it), the next tick loads again.
    if (overtaken)
        markPending();
    if (!m_failed && std::exchange(m_failureShown, false)) {
        for (auto streak = m_notShown.begin(); streak != m_notShown.end(); ++streak) {
            const QString of = streak.key().isEmpty() ? QString() : QStringLiteral(" (%1)").arg(streak.key());
            for (const FailureStreak::End &end :
                 streak.value().succeeded(QStringLiteral("background refresh")))
                logRepeat(end.line + of, end.whole, QtInfoMsg);   // a success
        }
        m_notShown.clear();
    }
    m_reloading = false;
    if (m_running)
        m_timer.start();
}

}   // namespace orv
