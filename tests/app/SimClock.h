#pragma once

// What runs the generated tests of unknown outcomes (SimRun.h) off the wall clock: the checks'
// reads fired by the schedule (SimClock), a request of the terminal held at the venue until the
// schedule has decided its fate (Gate), and the log of a seed, shown only when it fails (SeedLog).

#include "app/pending/PendingOutcome.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace sim {

// Far beyond any test: the checks' steps and slow reads happen only when the schedule fires them.
constexpr int kFar = 100 * 1000 * 1000;

// The terminal's time limit: out of reach, except for a call the schedule lets run into it (the
// time-out road), whose request alone is given kTimeLimitMs. The venue keeps that connection open
// until the terminal has closed it and answers, if at all, only once it has given up. No load
// turns another request (a read, a login, a call answered in time) into an unknown outcome: one
// nobody answers is the harness's fault, and its safety nets say so.
constexpr int kLongLimitMs = kFar;
constexpr int kTimeLimitMs = 300;

// The harness's safety nets, never a verdict: a wait for the venue's side (a call's arrival, its
// listing as held, its answer) that passes kWaitNetMs, and a seed still running after kSeedNetMs,
// fail as "[harness] ..." (the machine far too loaded, or a request the harness lost).
constexpr int kWaitNetMs = 120000;
constexpr int kSeedNetMs = 900000;

// -----------------------------------------------------------------------------------------------
// The clock of the checks: the schedule fires their steps (test-only knowledge of the piece:
// each check's step timer is a single-shot child QTimer, its push timer the single-shot one of
// kPushDelayMs, its slow-pace timer the repeating one).

namespace SimClock {

constexpr int kPushDelayMs = 200;

inline QList<QTimer *> timersOf(orv::PendingOutcome *check)
{
    return check->findChildren<QTimer *>(QString(), Qt::FindDirectChildrenOnly);
}
inline QTimer *stepTimer(orv::PendingOutcome *check)
{
    for (QTimer *t : timersOf(check)) {
        if (t->isSingleShot() && t->interval() != kPushDelayMs && t->isActive())
            return t;
    }
    return nullptr;
}
inline QTimer *pushTimer(orv::PendingOutcome *check)
{
    for (QTimer *t : timersOf(check)) {
        if (t->isSingleShot() && t->interval() == kPushDelayMs && t->isActive())
            return t;
    }
    return nullptr;
}
inline QTimer *slowTimer(orv::PendingOutcome *check)
{
    for (QTimer *t : timersOf(check)) {
        if (!t->isSingleShot() && t->isActive())
            return t;
    }
    return nullptr;
}
// The check's next read, now: a push's, else its next scheduled probe, else its slow read.
inline bool fire(orv::PendingOutcome *check)
{
    QTimer *t = pushTimer(check);
    if (!t)
        t = stepTimer(check);
    if (t)
        t->stop();
    else
        t = slowTimer(check);
    return t && QMetaObject::invokeMethod(t, "timeout", Qt::DirectConnection);
}
// The checks in memory in a fixed order (the registry's own order follows the hash seed).
inline QList<orv::PendingOutcome *> checks()
{
    QList<orv::PendingOutcome *> all = orv::PendingOutcome::all();
    std::sort(all.begin(), all.end(), [](const orv::PendingOutcome *a, const orv::PendingOutcome *b) {
        return std::make_pair(a->operation(), a->target()) < std::make_pair(b->operation(), b->target());
    });
    return all;
}
// The first calls watched after their confirmed repeat landed, in a fixed order.
inline QList<orv::PendingOutcome *> watched()
{
    QList<orv::PendingOutcome *> all = orv::PendingOutcome::firstCallsWatched();
    std::sort(all.begin(), all.end(), [](const orv::PendingOutcome *a, const orv::PendingOutcome *b) {
        return std::make_pair(a->operation(), a->target()) < std::make_pair(b->operation(), b->target());
    });
    return all;
}

}   // namespace SimClock

// -----------------------------------------------------------------------------------------------
// Between the venue's threads and the schedule on the GUI thread: a request waits until the
// schedule, inside the terminal's wait for it, has decided what happens to it.

template<class In, class Out>
class Gate
{
public:
    using Decide = std::function<Out(const In &)>;

    // On the GUI thread, before anything arrives.
    void setDecide(Decide decide)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_decide = std::move(decide);
    }
    // On a venue thread: waits for the decision; `fallback` once the gate has closed.
    Out take(const In &in, const Out &fallback)
    {
        auto slot = std::make_shared<Slot>();
        slot->in = in;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            if (m_closed)
                return fallback;
            m_waiting.push_back(slot);
        }
        m_cv.notify_all();
        QMetaObject::invokeMethod(&m_context, [this] { pump(); }, Qt::QueuedConnection);
        std::unique_lock<std::mutex> lock(m_mutex);
        m_cv.wait(lock, [&] { return slot->decided || m_closed; });
        return slot->decided ? slot->out : fallback;
    }
    // On the GUI thread: decides what waits now.
    void pump()
    {
        for (;;) {
            std::shared_ptr<Slot> slot;
            Decide decide;
            {
                const std::lock_guard<std::mutex> lock(m_mutex);
                if (m_waiting.empty())
                    return;
                slot = m_waiting.front();
                m_waiting.pop_front();
                decide = m_decide;
            }
            const Out out = decide ? decide(slot->in) : Out();
            {
                const std::lock_guard<std::mutex> lock(m_mutex);
                slot->out = out;
                slot->decided = true;
            }
            m_cv.notify_all();
        }
    }
    // On the GUI thread, outside any event loop: decides what arrives until `done` holds; false
    // only past the safety net (the caller fails as the harness).
    bool pumpUntil(const std::function<bool()> &done)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitNetMs);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until)
                return false;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_cv.wait_for(lock, std::chrono::milliseconds(5), [this] { return !m_waiting.empty(); });
            }
            pump();
        }
        return true;
    }
    // Closed, every request waiting and coming gets its fallback, until the gate opens again.
    void close()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_closed = true;
        m_waiting.clear();
        m_cv.notify_all();
    }
    void open()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_closed = false;
    }

private:
    struct Slot
    {
        In in;
        Out out;
        bool decided = false;
    };
    QObject m_context;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<std::shared_ptr<Slot>> m_waiting;
    bool m_closed = false;
    Decide m_decide;
};

// -----------------------------------------------------------------------------------------------
// The log of a seed: kept, shown only when the seed fails.

namespace SeedLog {

inline std::mutex &lock()
{
    static std::mutex m;   // workers log too
    return m;
}
inline QStringList &lines()
{
    static QStringList l;
    return l;
}
inline void append(const QString &line)
{
    const std::lock_guard<std::mutex> guard(lock());
    lines() << line;
    if (lines().size() > 400)
        lines().erase(lines().begin(), lines().begin() + 100);
}
inline QString text()
{
    const std::lock_guard<std::mutex> guard(lock());
    return lines().join(QLatin1Char('\n'));
}
inline void clear()
{
    const std::lock_guard<std::mutex> guard(lock());
    lines().clear();
}
inline void handler(QtMsgType type, const QMessageLogContext &, const QString &msg)
{
    if (type == QtFatalMsg) {
        fprintf(stderr, "%s\nFATAL: %s\n", qPrintable(text()), qPrintable(msg));
        abort();
    }
    QString line = msg.left(300);
    append(QStringLiteral("  log: ") + line.replace(QLatin1Char('\n'), QLatin1Char(' ')));
}

}   // namespace SeedLog

// The safety net of one seed: still running after kSeedNetMs, it is the harness's failure (a
// request nobody answers, which no time limit of the terminal ends): said with the seed's log, and
// the process ends, since its stack is stuck.
class SeedNet
{
public:
    explicit SeedNet(quint32 seed)
        : m_watch([this, seed] {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (m_cv.wait_for(lock, std::chrono::milliseconds(kSeedNetMs), [this] { return m_done; }))
                return;
            fprintf(stderr, "%s\n[harness] seed %u still runs after %d s: a request nobody answers, or a machine "
                            "far too loaded\n  replay: ORVANE_SEED=%u\n",
                    qPrintable(SeedLog::text()), seed, kSeedNetMs / 1000, seed);
            std::abort();
        })
    {
    }
    ~SeedNet()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_done = true;
        }
        m_cv.notify_all();
        m_watch.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_done = false;
    std::thread m_watch;   // last: starts once the rest is made
};

// -----------------------------------------------------------------------------------------------

}   // namespace sim
