#pragma once

// One generated test of the promise the pending-outcome piece makes, in the way databases and
// payment ledgers are tested, shared by tst_pendinginterleavings (the venue's model in this process)
// and tst_venueinterleavings (the local venue over loopback). A seed drives the real piece
// (orv::ask with its pending road, the watches' admission, restoreStored/forgetAll) and the real
// view models of every kind of check (SimVenue.h names them, SimDesk.h clicks them) against the
// venue, through a schedule made from the seed: calls answered in time, lost after the venue
// applied them, held by the venue and applied later (between probes, after the last one, after a
// day) or never, dropped, refused; another desk's change of the same target, of the same size or
// another; reads that fail (also after one succeeded), are dropped, answer {} or another target's
// record; pushes and the desks' reloads they cause; the repeat question answered yes or no while
// probes, late calls and restarts happen behind it; a restart at any point; the quit question.
//
// Nothing runs on the wall clock: the checks' schedule and slow pace are pushed out of reach and
// the schedule fires each probe itself (SimClock below); every request waits at the venue until
// the schedule, running inside the terminal's wait, has decided what happens to it (Gate). Each
// step runs from the event loop, as a touch does, so what the checks conclude while a road runs
// waits for the road and is told when the step is back at rest. So a seed replays alone:
//   ORVANE_SEED=<n> <test> generatedSeeds   (ORVANE_TRACE=1 prints its schedule, =2 its log too)
//   ORVANE_SEEDS=<first>-<last>, ORVANE_STEPS=<steps per seed>, ORVANE_IGNORE=<promise,...> (to look
//   past a promise already known broken; the names are those in brackets in a failure)
// A long range runs in one process: QtTest ends a test function after five minutes unless
// QTEST_FUNCTION_TIMEOUT (milliseconds) says otherwise; the ctest entries set it.
//
// After every step the test holds the terminal to its word:
//   sent     a call goes out only when nothing of the operation on the target is unresolved, or
//            after the operator confirmed a repeat in that same touch, no check saw the effect since
//            the question opened (said, or held as done while the road runs), and no read the
//            terminal made of the target in that touch showed the effect (its baseline read after
//            the answer included)
//   guarded  while a call's outcome is unknown to the terminal, the target is guarded (a check in
//            memory or stored); only the effect said, a confirmed repeat's own answer or a day
//            lifts it (a check whose target was changed elsewhere still guards at its end)
//   done     "done" is said only when the venue applied an unresolved call of the target (or
//            another desk made a change of the same size, which nothing can tell apart)
//   verdict  a check ending its schedule unconfirmed says "服务器未确认" only when the last read of
//            its target read it, and "无法核对" only when the last reads failed
//   question no verdict on the target arrives while its repeat question is open (the page that
//            asked would close under its own handler)
//   lines    no held line is gone without a message; a line known booked leaves the entry list;
//            marked lines are shown while their save is unconfirmed (consumption and the end page)
//   restart  a restored check keeps the state it had (a call still sending is checked again; an
//            effect seen but not yet told comes back as its row was, and is seen again)
//   quit     the quit question counts every target whose outcome is unresolved

#include "SimDesk.h"
#include "SimVenue.h"

#include "app/Ask.h"
#include "app/MainClass.h"
#include "app/PendingOutcome.h"
#include "common/LocalSettings.h"
#include "common/MyMessage.h"
#include "dto/staff/StaffRecords.h"
#include "modules/module1/Module1Register.h"
#include "modules/module2/Module2Register.h"
#include "modules/module2/Module2Vm.h"
#include "modules/module4/Module4Register.h"
#include "modules/module6/Module6Register.h"
#include "modules/module9/Module9Register.h"
#include "net/Libcurl.h"

#include "DialogScript.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QJsonArray>
#include <QMap>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <random>

namespace sim {

// Far beyond any test: the checks' steps and slow reads happen only when the schedule fires them.
constexpr int kFar = 100 * 1000 * 1000;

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
    // On the GUI thread, outside any event loop: decides what arrives until `done` holds.
    bool pumpUntil(const std::function<bool()> &done, int limitMs = 30000)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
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

// -----------------------------------------------------------------------------------------------
// One seed's schedule and the promise it holds the terminal to

class Schedule
{
public:
    Schedule(World &world, quint32 seed, int steps)
        : m_venue(world)
        , m_steps(steps)
    {
        for (int s = 0; s < kStreams; ++s) {
            std::seed_seq seq{seed, quint32(s)};
            m_rng[s].seed(seq);
        }
        std::fill(std::begin(m_lastCall), std::end(m_lastCall), -1);
        SeedLog::clear();
        orv::PendingOutcome::clearAll();
        // 3 to 5 probes after the time-out, each fired by the schedule
        QVector<int> schedule;
        const int probes = 3 + pick(Setup, 3);
        for (int i = 1; i <= probes; ++i)
            schedule << i * kFar / 8;
        orv::PendingOutcome::setSchedule(schedule);
        orv::PendingOutcome::setSlowPace(kFar);
        orv::PendingOutcome::setClock([this] { return QDateTime::currentMSecsSinceEpoch() + m_clockShift; });
        QObject::connect(orv::PendingRegistry::instance(), &orv::PendingRegistry::effectSeen, &m_ctx,
                         [this](const QString &op, const QString &target, const QString &note) {
                             onDone(op, target, note);
                         });
        QObject::connect(MyMessage::getInstance(), &MyMessage::showMessageSignal, &m_ctx,
                         [this](const QString &text, const QString &) { onToast(text); });
        m_answers = std::make_unique<orvtest::ConfirmAnswerer>(
            MainClass::getInstance(), [this](const QString &msg) { return onQuestion(msg); });
        m_desk = std::make_unique<Desk>([this](const QString &saw) { note(saw); });
    }

    ~Schedule()
    {
        m_answers.reset();
        QObject::disconnect(orv::PendingRegistry::instance(), nullptr, &m_ctx, nullptr);
        QObject::disconnect(MyMessage::getInstance(), nullptr, &m_ctx, nullptr);
        m_desk.reset();
        orv::PendingOutcome::clearAll();
        orv::PendingOutcome::setClock({});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The venue as the seed starts: what the kinds need prepared by another desk.
    bool prepare(QString *error)
    {
        m_preparing = true;
        const auto step = [&](const char *method, const QString &path, const QJsonObject &data, const char *what) {
            const QJsonObject reply = m_venue.otherDesk(method, path, data);
            if (reply.value(QStringLiteral("code")).toString() != QLatin1String("0")) {
                *error = QStringLiteral("%1: %2").arg(QLatin1String(what), reply.value(QStringLiteral("msg")).toString());
                return false;
            }
            return true;
        };
        const bool ok =
            // card 0023's entry called once (the priority list is called first)
            step("POST", QStringLiteral("/baa01/callNextBathQueue"),
                 {{QStringLiteral("posNo"), kStation}, {QStringLiteral("count"), 1}, {QStringLiteral("orderId"), QString()}},
                 "the bath queue's first call")
            // card 0204 called to its requested technician 805 (the server's call record holds it)
            && step("POST", QStringLiteral("/baa01/callNextRuvaZ5Queue"),
                    {{QStringLiteral("posNo"), kStation}, {QStringLiteral("orderId"), QString()}, {QStringLiteral("roomNo"), QString()}},
                    "the RuvaZ5 queue's first call")
            // technician 806 in a service without items
            && step("POST", QStringLiteral("/bda01/updateStaffWorkStatus"),
                    {{QStringLiteral("staffId"), kBookTech}, {QStringLiteral("serverStatus"), 1}}, "806's service");
        if (ok) {
            const QJsonObject tech = dataOf(m_venue.otherDesk("GET", QStringLiteral("/bda01/getStaffWorkInfo"),
                                                              {{QStringLiteral("staffId"), kBookTech}}))
                                         .toObject();
            m_tech.setId(tech.value(QStringLiteral("id")).toString());
            m_tech.setCode(tech.value(QStringLiteral("code")).toString());
            m_tech.setName(tech.value(QStringLiteral("name")).toString());
            m_tech.setServerStatus(tech.value(QStringLiteral("serverStatus")).toInt());
            m_tech.setServerStartTime(tech.value(QStringLiteral("serverStartTime")).toString());
        }
        m_preparing = false;
        return ok;
    }

    // False at the first broken promise.
    bool run()
    {
        for (m_step = 1; m_step <= m_steps && m_failure.isEmpty(); ++m_step) {
            fromTheLoop([this] { topStep(); });
            settle();
            m_desk->collect();
            releaseLost();
            if (m_failure.isEmpty())
                checkAtRest();
        }
        return m_failure.isEmpty();
    }

    QString failure() const { return m_failure; }
    // How often each interleaving of interest came up (the generator's reach).
    const QMap<QString, int> &seen() const { return m_seen; }
    int failedAt() const { return m_failure.isEmpty() ? 0 : m_failedStep; }
    QStringList trace() const { return m_trace; }

    // -- the venue's side, on the GUI thread

    // A request of the terminal has reached the venue: what happens to it.
    Fault decide(const Request &r)
    {
        releaseLost();
        catchPushes();
        if (m_preparing)
            return Fault();
        if (!m_failure.isEmpty())
            return r.method == "POST" ? Fault::drop() : Fault::fail(QStringLiteral("500"), QStringLiteral("忙"));
        if (r.method == "POST") {
            if (isCallPath(r.path)) {
                const int kind = callKind(r);
                if (kind < 0) {
                    fail("harness", QStringLiteral("a call to %1 for another target: %2")
                                        .arg(r.path, QString::fromUtf8(QJsonDocument(r.data).toJson(QJsonDocument::Compact))));
                    return Fault::drop();
                }
                return call(kind, r);
            }
            return Fault();
        }
        if (!readKinds(r.path, r.data).isEmpty())
            return read(r);
        return Fault();
    }

    // The venue refused a request of the terminal as it came (its signature, session or nonce):
    // the terminal broke the protocol.
    void refused(const Request &r, const QString &why)
    {
        fail("protocol", QStringLiteral("the venue refused %1 as it came: %2").arg(r.path, why));
    }

    // The venue answered a call of the terminal (`code`), at once or once it was let go.
    void answered(const Request &r, const QString &code)
    {
        const auto it = m_byRequest.constFind(r.id);
        if (it == m_byRequest.constEnd())
            return;
        Call &call = m_calls[*it];
        if (call.fate == Fate::Refused || call.fate == Fate::Dropped)
            return;   // the schedule's own refusal, or never applied
        const bool applied = code == QLatin1String("0");
        if (call.fate == Fate::Answered) {
            if (applied) {
                markApplied(call);
                note(QStringLiteral("answered: done"));
                resolved(call.kind, &call);
            } else {
                refusedCall(call);
                note(QStringLiteral("answered: refused by the venue (%1)").arg(code));
            }
            return;
        }
        if (!applied) {
            note(QStringLiteral("the venue refuses call #%1 as it lands (%2): nothing changes").arg(call.id).arg(code));
            return;
        }
        markApplied(call);
        note(QStringLiteral("venue applies call #%1").arg(call.id));
        // a call the terminal no longer holds (a day old, or a confirmed repeat's success took it
        // over) lands like another desk's change of the same size: nothing tells them apart
        if (!m_dirty[call.kind].contains(call.id))
            m_ambiguousTick[call.kind] = m_tick;
    }

private:
    // -- randomness: only from the seed, one stream per kind of decision, so that a change of the
    // terminal's behaviour in one place (a call no longer sent) shifts the others as little as can be
    enum Stream { Setup, Top, Nested, Foreign, Read, Reply, Question, kStreams };
    int pick(Stream s, int n) { return n <= 1 ? 0 : int(m_rng[s]() % quint32(n)); }
    bool chance(Stream s, int percent) { return pick(s, 100) < percent; }
    int choose(Stream s, std::initializer_list<int> weights)
    {
        int total = 0;
        for (int w : weights)
            total += qMax(0, w);
        int r = pick(s, total);
        int i = 0;
        for (int w : weights) {
            if (r < qMax(0, w))
                return i;
            r -= qMax(0, w);
            ++i;
        }
        return 0;
    }

    void see(const char *what) { ++m_seen[QLatin1String(what)]; }

    // A step runs from the event loop, as a touch or a timer does on the terminal: what the checks
    // conclude while a road runs waits until control is back there.
    static void fromTheLoop(const std::function<void()> &step)
    {
        QEventLoop loop;
        QTimer::singleShot(0, &loop, [&] {
            step();
            loop.quit();
        });
        loop.exec();
    }
    // At rest: what the checks concluded meanwhile is told now (the deferred end of each road's
    // hold, then the registry's queued telling), before the promise is checked.
    static void settle()
    {
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::sendPostedEvents(orv::PendingRegistry::instance(), QEvent::MetaCall);
        }
    }

    void note(const QString &what)
    {
        m_trace
            << QStringLiteral("%1%2. %3").arg(QString(m_depth * 2, QLatin1Char(' '))).arg(m_step).arg(what);
        SeedLog::append(QStringLiteral("--- ") + what);
    }
    // A promise broken: the seed stops, unless ORVANE_IGNORE names the promise (to look past it).
    void fail(const char *promise, const QString &why)
    {
        if (!m_failure.isEmpty())
            return;
        if (ignored().contains(QLatin1String(promise))) {
            note(QStringLiteral("(ignored) BROKEN %1: %2").arg(QLatin1String(promise), why));
            return;
        }
        m_failure = QStringLiteral("[%1] %2").arg(QLatin1String(promise), why);
        m_failedStep = m_step;
        note(QStringLiteral("BROKEN: ") + m_failure);
    }
    static QStringList ignored()
    {
        static const QStringList names = qEnvironmentVariable("ORVANE_IGNORE").split(QLatin1Char(','));
        return names;
    }

    // ---------------------------------------------------------------------------------------
    // what reads and calls name

    // The targets whose state a change of `kind` moves; one group's judges read the same record.
    static int groupOf(int kind)
    {
        switch (kind) {
        case BathAdd:
        case BathCall:
        case BathRecall:
        case BathCancel:
            return BathAdd;
        case V5Call:
        case V5Recall:
        case V5Add:
            return V5Call;
        default:
            return kind;
        }
    }
    static bool isCallPath(const QString &path)
    {
        for (int k = 0; k < kKinds; ++k) {
            if (info(k).call == path)
                return true;
        }
        return false;
    }
    // The kind of a call, by its path and the target its members name; -1 for another target.
    static int callKind(const Request &r)
    {
        const QString card = cardIn(r.data);
        const QString room = r.data.value(QStringLiteral("roomNo")).toString();
        const QString pos = r.data.value(QStringLiteral("posNo")).toString();
        for (int k = 0; k < kKinds; ++k) {
            if (info(k).call != r.path)
                continue;
            switch (k) {
            case AddTime:
                if (room == kAddRoom)
                    return k;
                break;
            case Leave:
                if (room == kLeaveRoom)
                    return k;
                break;
            case Save:
                if (card == kCard)
                    return k;
                break;
            case Booking:
                if (card == kBookCard)
                    return k;
                break;
            case BathAdd:
                if (card == kGuest && pos == kStation)
                    return k;
                break;
            case BathCall:
                if (pos == kStation && r.data.value(QStringLiteral("orderId")).toString().isEmpty())
                    return k;
                break;
            case BathRecall:
            case BathCancel:
                if (pos == kStation)
                    return k;   // the entry of the row the desk showed (SimDesk clicks only that one)
                break;
            case V5Call:
                if (r.data.value(QStringLiteral("orderId")).toString().isEmpty())
                    return k;
                break;
            case V5Recall:
                if (card == kV5TechCard && pos == kStation)
                    return k;
                break;
            case V5Add:
                if (card == kV5Card)
                    return k;
                break;
            }
        }
        return -1;
    }
    // The kinds whose target a read reads.
    static QList<int> readKinds(const QString &path, const QJsonObject &query)
    {
        if (path == QLatin1String("/bba01/getRoomDetail")) {
            const QString room = query.value(QStringLiteral("roomNo")).toString();
            return room == kAddRoom ? QList<int>{AddTime} : room == kLeaveRoom ? QList<int>{Leave} : QList<int>{};
        }
        if (path == QLatin1String("/bca01/getCardOrderInfo")) {
            const QString card = cardIn(query);
            return card == kCard ? QList<int>{Save} : card == kBookCard ? QList<int>{Booking} : QList<int>{};
        }
        if (path == QLatin1String("/baa01/getBathQueueList"))
            return {BathAdd, BathCall, BathRecall, BathCancel};
        if (path == QLatin1String("/baa01/getRuvaZ5QueueList"))
            return {V5Call, V5Add};
        if (path == QLatin1String("/bca01/getMqttCallInfoDataByKey")
            && query.value(QStringLiteral("key")).toString() == kCallRecord)
            return {V5Recall};
        return {};
    }

    // ---------------------------------------------------------------------------------------
    // the operator (his screens are sim::Desk, SimDesk.h)

    struct Click
    {
        int id = 0;
        int kind = 0;
        int tick = 0;        // when it began
        int world = 0;       // the program's life it belongs to
        int questions = 0;   // repeat questions asked
        int askedTick = 0;   // when the first one opened
        int answer = -1;     // the last one's answer
        bool open = false;   // a question is open now
        bool doneSinceQuestion = false;
        int changes = 0;     // changes of its target's state when it began
    };

    // The program stops (a power cut) and starts again; `dayLater`: one stored check's time is
    // put a day back first, as if the program had stayed off for a day.
    void restart(bool dayLater)
    {
        ++m_life;
        QSet<int> aged;
        if (dayLater) {
            QList<orv::StoredCheck> rows;
            for (const orv::StoredCheck &row : orv::storedChecks()) {
                if (row.state != orv::PendingOutcome::kHeld && kindOf(row.operation, row.target) >= 0)
                    rows << row;
            }
            std::sort(rows.begin(), rows.end(), [](const orv::StoredCheck &a, const orv::StoredCheck &b) {
                return std::make_pair(a.operation, a.target) < std::make_pair(b.operation, b.target);
            });
            if (!rows.isEmpty()) {
                orv::StoredCheck row = rows.at(pick(Top, rows.size()));
                row.startedMs -= 25LL * 3600 * 1000;
                orv::storeCheck(row);
                const int kind = kindOf(row.operation, row.target);
                aged.insert(kind);
                age(kind);
                note(QStringLiteral("a day passes for the stored check of %1").arg(nameOf(kind)));
            }
        }
        note(QStringLiteral("RESTART (life %1)").arg(m_life));
        see(dayLater ? "restart a day later" : m_depth > 0 ? "restart inside a wait or question" : "restart");
        // what the checks were before, and what their rows say
        QMap<int, QString> before;
        for (orv::PendingOutcome *check : SimClock::checks()) {
            const int kind = kindOf(check->operation(), check->target());
            if (kind >= 0)
                before.insert(kind, stateName(check));
        }
        QMap<int, QString> rows;
        for (const orv::StoredCheck &row : orv::storedChecks()) {
            const int kind = kindOf(row.operation, row.target);
            if (kind >= 0)
                rows.insert(kind, storedName(row.state));
        }
        // the screens go with the program (one in its handler now is deleted once it returns)
        m_desk->closeAll();
        orv::PendingOutcome::forgetAll();
        QString error;
        if (!m_venue.signIn(&error)) {
            fail("harness", QStringLiteral("the login after the restart failed: ") + error);
            return;
        }
        orv::PendingOutcome::restoreStored();
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            if (aged.contains(it.key()) || !guardedCalls(it.key()))
                continue;   // a day old: dropped at the restart
            const orv::PendingOutcome *now =
                orv::PendingOutcome::find(info(it.key()).operation, info(it.key()).target);
            const QString &was = it.value();
            // a call still waiting is checked again; an effect seen but not yet told comes back as
            // its row was stored before the effect was seen, and sees it again
            const QString stored = was == QLatin1String("done, not yet told") ? rows.value(it.key()) : was;
            const QString expected = stored == QLatin1String("sending") ? QStringLiteral("checking") : stored;
            if (!now) {
                fail("restart",
                     QStringLiteral("the check of %1 (%2) did not come back after the restart")
                         .arg(nameOf(it.key()), was));
            } else if (stateName(now) != expected) {
                fail("restart",
                     QStringLiteral("the check of %1 was %2 before the restart and came back %3")
                         .arg(nameOf(it.key()), was, stateName(now)));
            } else if (was == QLatin1String("done, not yet told")) {
                // it reads again from its stored verdict
                m_lastRead[it.key()] = now->unread() ? LastRead::Unread : LastRead::Good;
            }
        }
    }

    // A day passes while the program runs: every call made until now is a day old, its check
    // stops guarding at its next slow read or admission.
    void dayPasses()
    {
        m_clockShift += 25LL * 3600 * 1000;
        note(QStringLiteral("a day passes while the program runs"));
        see("a day passes while the program runs");
        for (int k = 0; k < kKinds; ++k) {
            if (!m_dirty[k].isEmpty())
                age(k);
        }
    }

    // The unresolved calls of `kind` are a day old: nothing guards them any more.
    void age(int kind)
    {
        for (int id : m_dirty[kind])
            m_calls[id].aged = true;
    }
    // Unresolved calls of `kind` that still need their guard (less than a day old).
    bool guardedCalls(int kind) const
    {
        for (int id : m_dirty[kind]) {
            if (!m_calls[id].aged)
                return true;
        }
        return false;
    }

    // The quit control of the main page: its question counts what is unresolved (answered: stay).
    void quit()
    {
        // a day-old check not yet ended may be counted or not
        int unresolved = 0;
        int dayOld = 0;
        for (int k = 0; k < kKinds; ++k) {
            unresolved += guardedCalls(k) ? 1 : 0;
            dayOld += !guardedCalls(k) && !m_dirty[k].isEmpty() && guarded(k) ? 1 : 0;
        }
        m_quitQuestion.clear();
        see("quit question");
        const bool quits = MainClass::getInstance()->confirmQuit();
        note(QStringLiteral("quit: %1")
                 .arg(m_quitQuestion.isEmpty() ? QStringLiteral("no question") : m_quitQuestion));
        if (quits != m_quitQuestion.isEmpty())
            fail("quit",
                 QStringLiteral("the quit control quit with its question open, or stayed without one"));
        int counted = 0;
        static const QRegularExpression count(QStringLiteral("(\\d+)项操作"));
        for (auto it = count.globalMatch(m_quitQuestion); it.hasNext();)
            counted += it.next().captured(1).toInt();
        if (counted < unresolved || counted > unresolved + dayOld)
            fail("quit",
                 QStringLiteral("the quit question counts %1 unresolved operations, %2 are (\"%3\")")
                     .arg(counted)
                     .arg(unresolved)
                     .arg(m_quitQuestion));
    }

    // A stored row's state, named as stateName names a check's.
    static QString storedName(const QString &state)
    {
        static const QMap<QString, QString> names{{QStringLiteral("sending"), QStringLiteral("sending")},
                                                  {QStringLiteral("checking"), QStringLiteral("checking")},
                                                  {QStringLiteral("elsewhere"), QStringLiteral("changed elsewhere")},
                                                  {QStringLiteral("unconfirmed"), QStringLiteral("unconfirmed")},
                                                  {QStringLiteral("unread"), QStringLiteral("unread")},
                                                  {QStringLiteral("elsewhereUnconfirmed"),
                                                   QStringLiteral("changed elsewhere, unconfirmed")}};
        return names.value(state, state);
    }
    static QString stateName(const orv::PendingOutcome *check)
    {
        switch (check->state()) {
        case orv::PendingOutcome::Sending:
            return QStringLiteral("sending");
        case orv::PendingOutcome::Checking:
            return QStringLiteral("checking");
        case orv::PendingOutcome::Elsewhere:
            return QStringLiteral("changed elsewhere");
        case orv::PendingOutcome::Done:
            return QStringLiteral("done, not yet told");
        case orv::PendingOutcome::Unconfirmed:
            break;
        }
        return check->unread()          ? QStringLiteral("unread")
            : check->changedElsewhere() ? QStringLiteral("changed elsewhere, unconfirmed")
                                        : QStringLiteral("unconfirmed");
    }

    // ---------------------------------------------------------------------------------------
    // the steps

    // A push of the venue: a topic some check reads again after, or a desk reloads on.
    void push()
    {
        QStringList topics;
        for (orv::PendingOutcome *check : SimClock::checks()) {
            const int kind = kindOf(check->operation(), check->target());
            if (kind >= 0 && !info(kind).topic.isEmpty())
                topics << info(kind).topic;
        }
        static const QStringList all{QStringLiteral("ROOMSTATUS"), QStringLiteral("ZYCALL_QUEUE_") + kStation,
                                     QStringLiteral("CALL_V5_QUEUE_") + kStation, kCallRecord};
        const QString topic = !topics.isEmpty() && chance(Top, 70) ? topics.at(pick(Top, topics.size()))
                                                                    : all.at(pick(Top, all.size()));
        note(QStringLiteral("push %1").arg(topic));
        see("push");
        emit MainClass::getInstance()->mqttSignal(topic, QString());
        catchPushes();
    }
    // A check's read after a push waits for the schedule too: its timer (a fifth of a second) is
    // taken over as it starts, and the schedule fires the read.
    void catchPushes()
    {
        for (orv::PendingOutcome *check : SimClock::checks()) {
            if (QTimer *t = SimClock::pushTimer(check)) {
                t->stop();
                if (!m_pushDue.contains(check))
                    m_pushDue << check;
            }
        }
        m_pushDue.removeAll(nullptr);
    }
    bool readDue(orv::PendingOutcome *check) const
    {
        return SimClock::stepTimer(check) || m_pushDue.contains(check);
    }

    void topStep()
    {
        catchPushes();
        QList<orv::PendingOutcome *> probing;
        QList<orv::PendingOutcome *> slow;
        for (orv::PendingOutcome *check : SimClock::checks()) {
            if (readDue(check))
                probing << check;
            else if (SimClock::slowTimer(check))
                slow << check;
        }
        const QList<int> late = lateCalls();
        // late calls land between probes, and as often after the last one or the check's end
        QList<int> after;
        QList<int> unconfirmedLate;
        for (int id : late) {
            const Call &c = m_calls[id];
            const orv::PendingOutcome *check =
                orv::PendingOutcome::find(info(c.kind).operation, info(c.kind).target);
            if (!check || check->state() == orv::PendingOutcome::Unconfirmed)
                after << id;
            if (check && check->state() == orv::PendingOutcome::Unconfirmed && m_dirty[c.kind].contains(id))
                unconfirmedLate << id;
        }
        switch (choose(Top,
                       {30, probing.isEmpty() ? 0 : 28, slow.isEmpty() ? 0 : 6,
                        late.isEmpty()        ? 0
                            : after.isEmpty() ? 5
                                              : 14,
                        late.isEmpty() ? 0 : 3, 12, 5, 2, 3, 4, 3, 1, unconfirmedLate.isEmpty() ? 0 : 20})) {
        case 0: {
            // an operator whose last try went unconfirmed tries that one again more often
            QList<int> asking;
            for (int k = 0; k < kKinds; ++k) {
                const orv::PendingOutcome *check =
                    orv::PendingOutcome::find(info(k).operation, info(k).target);
                if (check && check->asksFirst())
                    asking << k;
            }
            click(!asking.isEmpty() && chance(Top, 50) ? asking.at(pick(Top, asking.size()))
                                                       : pick(Top, kKinds));
            break;
        }
        case 1:
            fireProbe(probing.at(pick(Top, probing.size())));
            break;
        case 2:
            fireProbe(slow.at(pick(Top, slow.size())));
            break;
        case 3:
            applyLate(!after.isEmpty() && chance(Top, 75) ? after.at(pick(Top, after.size()))
                                                          : late.at(pick(Top, late.size())));
            break;
        case 4:
            neverApply(late.at(pick(Top, late.size())));
            break;
        case 5: {
            // another desk works mostly on what this terminal is checking
            QList<int> checked;
            for (orv::PendingOutcome *check : probing)
                checked << kindOf(check->operation(), check->target());
            checked.removeAll(-1);
            foreign(!checked.isEmpty() && chance(Top, 60) ? checked.at(pick(Top, checked.size()))
                                                          : pick(Top, kKinds));
            break;
        }
        case 6:
            restart(false);
            break;
        case 7:
            restart(true);
            break;
        case 8:
            quit();
            break;
        case 9:
            push();
            break;
        case 10:
            note(QStringLiteral("the desks reload what a push marked"));
            m_desk->tickDesks();
            break;
        case 11:
            dayPasses();
            break;
        case 12: {
            // a call lands after its check gave up, and the operator tries again: only his own
            // road's reads can see it before the repeat goes
            see("a late call lands, the operator tries again");
            const int id = unconfirmedLate.at(pick(Top, unconfirmedLate.size()));
            const int kind = m_calls[id].kind;
            applyLate(id);
            m_story = true;   // he answers the question at once, yes
            if (m_failure.isEmpty())
                click(kind);
            m_story = false;
            break;
        }
        }
    }

    // One step inside a wait or an open question: `own` is the kind of the operator's action then
    // (-1 for none), whose own check fires only while its question is open or once it was
    // answered, up to the send.
    void nestedStep(int own, bool ownReads)
    {
        if (m_depth >= 2 || !m_failure.isEmpty())
            return;
        ++m_depth;
        catchPushes();
        QList<orv::PendingOutcome *> probing;
        QList<orv::PendingOutcome *> mine;
        for (orv::PendingOutcome *check : SimClock::checks()) {
            if (!readDue(check) && !SimClock::slowTimer(check))
                continue;
            const bool ownCheck = kindOf(check->operation(), check->target()) == own;
            if (ownCheck && ownReads)
                mine << check;
            else if (!ownCheck)
                probing << check;
        }
        QList<int> late = lateCalls();
        QList<int> lateMine;
        for (int id : late) {
            if (m_calls[id].kind == own)
                lateMine << id;
        }
        switch (choose(Nested,
                       {mine.isEmpty() ? 0 : 50, probing.isEmpty() ? 0 : 12, lateMine.isEmpty() ? 0 : 35,
                        late.isEmpty() ? 0 : 6, own >= 0 ? 10 : 0, 6, 4, 3})) {
        case 0:
            see(m_click && m_click->open ? "own check read while its question is open"
                                         : "own check read between the answer and the send");
            fireProbe(mine.at(pick(Nested, mine.size())));
            break;
        case 1:
            fireProbe(probing.at(pick(Nested, probing.size())));
            break;
        case 2:
            applyLate(lateMine.at(pick(Nested, lateMine.size())));
            break;
        case 3:
            applyLate(late.at(pick(Nested, late.size())));
            break;
        case 4:
            foreign(own);
            break;
        case 5:
            foreign(pick(Nested, kKinds));
            break;
        case 6:
            restart(false);
            break;
        case 7:
            push();
            break;
        }
        --m_depth;
    }

    // A line the operator enters for a booking kind; its tag names it in every message.
    Desk::Line newLine(int kind)
    {
        static const char *const items[] = {"1001", "1003", "1004"};
        const Desk::Line line{QLatin1String(items[pick(Top, 3)]), 1 + pick(Top, 2),
                              QStringLiteral("L%1").arg(++m_lineSerial)};
        m_lines[line.tag].kind = kind;
        return line;
    }

    void click(int kind)
    {
        Click c;
        c.id = ++m_clickSerial;
        c.kind = kind;
        c.tick = ++m_tick;
        c.world = m_life;
        c.changes = m_changes[groupOf(kind)];
        note(QStringLiteral("operator: %1").arg(nameOf(kind)));
        m_click = &c;
        switch (kind) {
        case AddTime:
            m_desk->addTime();
            break;
        case Leave:
            m_desk->leave();
            break;
        case Save:
            m_desk->saveConsumption([this] { return newLine(Save); });
            break;
        case Booking:
            m_desk->book(m_tech, [this] { return newLine(Booking); });
            break;
        case BathAdd:
            m_desk->swipeCard();
            break;
        case BathCall:
            m_desk->callNext(1 + pick(Top, 2));
            break;
        case BathRecall:
            m_desk->recallGuest();
            break;
        case BathCancel:
            m_desk->cancelGuest();
            break;
        case V5Call:
            m_desk->v5CallNext();
            break;
        case V5Recall:
            m_desk->v5Recall();
            break;
        case V5Add:
            m_desk->v5Add();
            break;
        }
        m_click = nullptr;
    }

    // One read of a check now (its push's, its next scheduled probe or its slow read).
    void fireProbe(orv::PendingOutcome *check)
    {
        const int kind = kindOf(check->operation(), check->target());
        note(QStringLiteral("read of %1's check (%2)").arg(nameOf(kind), stateName(check)));
        const QPointer<orv::PendingOutcome> fired(check);
        const int said = kind >= 0 ? m_said[kind] : 0;
        const QString was = stateName(check);
        const orv::PendingOutcome::State before = check->state();
        m_firing.push_back({kind, false});
        const int firing = m_firing.size();
        catchPushes();
        if (m_pushDue.contains(check)) {
            m_pushDue.removeAll(check);
            if (!check->probeNow())
                note(QStringLiteral("(its read runs already)"));
        } else if (!SimClock::fire(check)) {
            fail("harness", QStringLiteral("a read of a check could not be fired"));
        }
        m_firing.resize(firing - 1);
        catchPushes();
        afterProbe(kind, fired, said, was, before);
    }
    // What a read of a check concluded: its effect seen (said now, or held as done while a road runs)
    // ends the right to send a repeat confirmed before it; a check ending its schedule unconfirmed
    // says what its last read was.
    void afterProbe(int kind, const QPointer<orv::PendingOutcome> &fired, int said, const QString &was,
                    orv::PendingOutcome::State before)
    {
        if (kind < 0)
            return;
        if (m_said[kind] != said || (fired && fired->state() == orv::PendingOutcome::Done)) {
            m_effectTick[kind] = ++m_tick;
            if (m_said[kind] == said) {
                note(QStringLiteral("the check of %1 saw its effect (told once the road returns)")
                         .arg(nameOf(kind)));
                see("effect seen while a road runs");
            }
            return;
        }
        if (!fired || fired->state() != orv::PendingOutcome::Unconfirmed)
            return;
        if (fired->changedElsewhere())
            see("changed elsewhere by its end, still guarded");
        if (before != orv::PendingOutcome::Unconfirmed)
            see(fired->unread() ? "unread at its end" : "unconfirmed at its end, after a read");
    }

    QList<int> lateCalls() const
    {
        QList<int> ids;
        for (const Call &c : m_calls) {
            if (c.late)
                ids << c.id;
        }
        return ids;
    }

    // ---------------------------------------------------------------------------------------
    // the venue's side

    enum class Fate { Answered, Refused, Lost, Held, Dropped, Gateway };
    enum class LastRead { None, Good, Unread };
    struct Call
    {
        int id = 0;
        qint64 request = 0;   // the venue's number of the request
        int kind = 0;
        QJsonObject data;
        int clickTick = 0;
        int changesAtClick = 0;   // changes of the target's state when its touch began
        QStringList lines;        // a booking's line tags
        Fate fate = Fate::Answered;
        bool applied = false;
        bool late = false;   // the venue applies it at a later step
        bool lost = false;   // the venue applies it once the terminal has given up
        bool aged = false;   // a day old: no longer guarded
        int appliedChange = 0;   // its application, among the changes of its target's state
        LastRead lastReadBefore = LastRead::None;   // what the check it replaced had read
        int lastReadSeqBefore = 0;
    };

    void markApplied(Call &call)
    {
        call.applied = true;
        ++m_tick;
        ++m_changes[groupOf(call.kind)];
        call.appliedChange = m_changes[groupOf(call.kind)];
    }

    // The held call lands now.
    void applyLate(int id)
    {
        Call &call = m_calls[id];
        call.late = false;
        note(QStringLiteral("late: call #%1 reaches the venue").arg(id));
        const orv::PendingOutcome *check =
            orv::PendingOutcome::find(info(call.kind).operation, info(call.kind).target);
        see(!check                                                   ? "late call after its check"
                : check->state() == orv::PendingOutcome::Unconfirmed ? "late call after the last probe"
                                                                     : "late call while checked");
        ++m_tick;
        if (!m_venue.release(call.request, true))
            fail("harness", QStringLiteral("the venue did not let call #%1 go").arg(id));
    }
    void neverApply(int id)
    {
        m_calls[id].late = false;
        note(QStringLiteral("the venue never applies call #%1").arg(id));
        if (!m_venue.release(m_calls[id].request, false))
            fail("harness", QStringLiteral("the venue did not drop call #%1").arg(id));
    }
    // Calls whose answer was lost land as soon as the terminal has given up on them.
    void releaseLost()
    {
        if (m_releasing)
            return;
        m_releasing = true;
        for (Call &call : m_calls) {
            if (!call.lost)
                continue;
            call.lost = false;
            if (!m_venue.release(call.request, true))
                fail("harness", QStringLiteral("the venue did not let call #%1 go").arg(call.id));
        }
        m_releasing = false;
    }

    // Another desk (terminal PAD02) works on the target of `kind`: the same change as the
    // terminal's last unresolved call (nothing tells them apart), or another one. The venue may
    // refuse it (a card locked by this terminal, a card already waiting).
    void foreign(int kind)
    {
        ++m_tick;
        const Call *last = m_dirty[kind].isEmpty() ? nullptr : &m_calls[m_dirty[kind].last()];
        const bool same = chance(Foreign, 45);
        struct Act
        {
            QString what;
            const char *method = "POST";
            QString path;
            QJsonObject data;
            QList<int> sameAs;   // the kinds whose own effect it cannot be told from
        } act;
        const QString pos = kStation;
        const auto posted = [&](const QString &path, QJsonObject data) {
            data.insert(QStringLiteral("posNo"), pos);
            act.path = path;
            act.data = data;
        };
        switch (kind) {
        case AddTime: {
            const int hours = same ? (last ? last->data.value(QStringLiteral("hours")).toInt() : 1) : 3;
            act.what = QStringLiteral("adds %1 hours to 301").arg(hours);
            act.path = info(AddTime).call;
            act.data = {{QStringLiteral("roomNo"), kAddRoom}, {QStringLiteral("hours"), hours}};
            if (same)
                act.sameAs = {AddTime};
            break;
        }
        case Leave: {
            const QJsonObject room = dataOf(m_venue.otherDesk("GET", QStringLiteral("/bba01/getRoomDetail"),
                                                              {{QStringLiteral("roomNo"), kLeaveRoom}}))
                                         .toObject();
            QStringList cards;
            for (const QJsonValue &v : room.value(QStringLiteral("cardList")).toArray())
                cards << v.toObject().value(QStringLiteral("cardNo")).toString();
            const QString status = room.value(QStringLiteral("status")).toString();
            if (status == QLatin1String("10")) {
                act.what = QStringLiteral("has room 302 cleaned");
                act.path = QStringLiteral("/bba01/chgCleanRoom");
                act.data = {{QStringLiteral("roomNo"), kLeaveRoom}, {QStringLiteral("isClean"), 0}};
                act.sameAs = {Leave};
            } else if (status == QLatin1String("0")) {
                const QString a = QStringLiteral("02%1").arg(10 + (++m_cardSerial % 30));
                act.what = QStringLiteral("opens 302 again with card %1").arg(a);
                act.path = QStringLiteral("/bba01/openRestRoom");
                act.data = {{QStringLiteral("roomNo"), kLeaveRoom},
                            {QStringLiteral("cards"), QJsonArray{a}},
                            {QStringLiteral("planNo"), QStringLiteral("P01")}};
                act.sameAs = {Leave};
            } else if (same && !cards.isEmpty()) {
                QJsonArray leaving;
                for (const QJsonValue &v : last ? last->data.value(QStringLiteral("cards")).toArray()
                                                : QJsonArray::fromStringList(cards))
                    leaving.append(v);
                act.what = QStringLiteral("lets the cards of the last leave go from 302");
                act.path = info(Leave).call;
                act.data = {{QStringLiteral("roomNo"), kLeaveRoom},
                            {QStringLiteral("status"), status},
                            {QStringLiteral("cards"), leaving},
                            {QStringLiteral("billCard"), leaving.first().toString()}};
                act.sameAs = {Leave};
            } else {
                const QString b = QStringLiteral("02%1").arg(10 + (++m_cardSerial % 30));
                act.what = QStringLiteral("adds card %1 to 302").arg(b);
                act.path = QStringLiteral("/bba01/roomAddCard");
                act.data = {{QStringLiteral("roomNo"), kLeaveRoom}, {QStringLiteral("cards"), QJsonArray{b}}};
            }
            break;
        }
        case Save:
        case Booking: {
            const QString card = kind == Save ? kCard : kBookCard;
            if (kind == Booking
                && dataOf(m_venue.otherDesk("GET", QStringLiteral("/bda01/getStaffWorkInfo"),
                                            {{QStringLiteral("staffId"), kBookTech}}))
                           .toObject()
                           .value(QStringLiteral("serverStatus"))
                           .toInt()
                       == 0) {
                // the end page books only while 806 serves
                act.what = QStringLiteral("starts another service of technician 806");
                act.path = QStringLiteral("/bda01/updateStaffWorkStatus");
                act.data = {{QStringLiteral("staffId"), kBookTech}, {QStringLiteral("serverStatus"), 1}};
                break;
            }
            QJsonArray items;
            if (same && last) {
                for (const QJsonValue &v : last->data.value(QStringLiteral("items")).toArray()) {
                    const QJsonObject line = v.toObject();
                    items.append(QJsonObject{
                        {QStringLiteral("itemCode"),
                         line.value(line.contains(QStringLiteral("itemCode")) ? QStringLiteral("itemCode")
                                                                               : QStringLiteral("id"))},
                        {QStringLiteral("num"), line.value(QStringLiteral("num"))}});
                }
                act.what = QStringLiteral("books the same lines on %1").arg(card);
                act.sameAs = {kind};
            } else {
                items.append(QJsonObject{{QStringLiteral("itemCode"), QStringLiteral("1002")}, {QStringLiteral("num"), 1}});
                act.what = QStringLiteral("books another line on %1").arg(card);
            }
            act.path = QStringLiteral("/bca01/saveHandCardOrder");
            act.data = {{QStringLiteral("cardNo"), card}, {QStringLiteral("items"), items}};
            break;
        }
        case BathAdd:
        case BathCall:
        case BathRecall:
        case BathCancel: {
            const QJsonObject lists = dataOf(m_venue.otherDesk("GET", QStringLiteral("/baa01/getBathQueueList"),
                                                               {{QStringLiteral("posNo"), pos}}))
                                          .toObject();
            const auto entry = [&](const QString &card, bool waitingOnly) {
                for (const char *key : {"heighList", "normalList", "passList", "callList"}) {
                    if (waitingOnly && QLatin1String(key) != QLatin1String("heighList")
                        && QLatin1String(key) != QLatin1String("normalList"))
                        continue;
                    for (const QJsonValue &v : lists.value(QLatin1String(key)).toArray()) {
                        if (v.toObject().value(QStringLiteral("cardNo")).toString() == card)
                            return v.toObject().value(QStringLiteral("orderId")).toString();
                    }
                }
                return QString();
            };
            const QString other = QStringLiteral("00%1").arg(26 + (++m_cardSerial % 4));
            const auto addOther = [&] {
                act.what = QStringLiteral("adds card %1 to the bath queue").arg(other);
                posted(info(BathAdd).call, {{QStringLiteral("cardNo"), other}, {QStringLiteral("isSame"), 1}});
            };
            if (kind == BathAdd) {
                const QString waiting = entry(kGuest, true);
                if (!waiting.isEmpty() && !same) {
                    act.what = QStringLiteral("serves guest 0025 (its entry leaves the queue)");
                    posted(QStringLiteral("/baa01/finishBathQueue"), {{QStringLiteral("orderId"), waiting}});
                } else if (same) {
                    act.what = QStringLiteral("adds card 0025 to the bath queue");
                    posted(info(BathAdd).call, {{QStringLiteral("cardNo"), kGuest}});
                    act.sameAs = {BathAdd};
                } else {
                    addOther();
                }
            } else if (kind == BathCall) {
                const QString called = entry(kRecallCard, false);
                if (same) {
                    const int count = last ? last->data.value(QStringLiteral("count")).toInt() : 1;
                    act.what = QStringLiteral("calls the next %1 of the bath queue").arg(count);
                    posted(info(BathCall).call, {{QStringLiteral("count"), count}, {QStringLiteral("orderId"), QString()}});
                    act.sameAs = {BathCall};
                } else if (!called.isEmpty() && chance(Foreign, 60)) {
                    act.what = QStringLiteral("calls 0023 again (重叫)");
                    posted(info(BathRecall).call, {{QStringLiteral("orderId"), called}});
                    act.sameAs = {BathRecall};
                } else {
                    addOther();
                }
            } else if (kind == BathRecall) {
                const QString called = entry(kRecallCard, false);
                if (same && !called.isEmpty()) {
                    act.what = QStringLiteral("calls 0023 again (重叫)");
                    posted(info(BathRecall).call, {{QStringLiteral("orderId"), called}});
                    act.sameAs = {BathRecall};
                } else if (chance(Foreign, 50)) {
                    act.what = QStringLiteral("calls the next one of the bath queue");
                    posted(info(BathCall).call, {{QStringLiteral("count"), 1}, {QStringLiteral("orderId"), QString()}});
                    act.sameAs = {BathCall};
                } else {
                    addOther();
                }
            } else {
                const QString waiting = entry(kCancelCard, false);
                if (waiting.isEmpty()) {
                    act.what = QStringLiteral("adds card 0022 to the bath queue again");
                    posted(info(BathAdd).call, {{QStringLiteral("cardNo"), kCancelCard}});
                } else if (same) {
                    act.what = QStringLiteral("takes 0022 off the bath queue");
                    posted(info(BathCancel).call, {{QStringLiteral("orderId"), waiting}});
                    act.sameAs = {BathCancel};
                } else {
                    addOther();
                }
            }
            break;
        }
        case V5Call:
        case V5Recall:
        case V5Add: {
            const QJsonObject lists = dataOf(m_venue.otherDesk("GET", QStringLiteral("/baa01/getRuvaZ5QueueList"),
                                                               {{QStringLiteral("posNo"), pos}}))
                                          .toObject();
            const auto waiting = [&](const QString &card) {
                for (const char *key : {"heighList", "normalList", "passList"}) {
                    for (const QJsonValue &v : lists.value(QLatin1String(key)).toArray()) {
                        if (v.toObject().value(QStringLiteral("cardNo")).toString() == card)
                            return v.toObject().value(QStringLiteral("orderId")).toString();
                    }
                }
                return QString();
            };
            const QString other = QStringLiteral("003%1").arg(4 + (++m_cardSerial % 5));
            const auto addOther = [&] {
                act.what = QStringLiteral("adds card %1 to the RuvaZ5 queue").arg(other);
                posted(info(V5Add).call, {{QStringLiteral("cardNo"), other},
                                          {QStringLiteral("type"), QStringLiteral("0")},
                                          {QStringLiteral("itemNo"), kV5Item}});
            };
            if (kind == V5Call) {
                QString busy;
                for (const QJsonValue &v : lists.value(QStringLiteral("staffList")).toArray()) {
                    const QJsonObject s = v.toObject();
                    if (busy.isEmpty() && s.value(QStringLiteral("status")).toString() == QLatin1String("4")
                        && s.value(QStringLiteral("staffNo")).toString() != kV5Tech)
                        busy = s.value(QStringLiteral("staffNo")).toString();
                }
                if (same) {
                    act.what = QStringLiteral("calls the next one of the RuvaZ5 queue");
                    posted(info(V5Call).call, {{QStringLiteral("orderId"), QString()}, {QStringLiteral("roomNo"), QString()}});
                    act.sameAs = {V5Call};
                } else if (!busy.isEmpty() && chance(Foreign, 50)) {
                    act.what = QStringLiteral("removes technician %1's call").arg(busy);
                    posted(QStringLiteral("/baa01/crossRuvaZ5Queue"),
                           {{QStringLiteral("staffNo"), busy}, {QStringLiteral("type"), 1}});
                } else {
                    addOther();
                }
            } else if (kind == V5Recall) {
                const QString card = same ? kV5TechCard : QStringLiteral("0030");
                act.what = QStringLiteral("calls card %1 again at station 1").arg(card);
                posted(info(V5Recall).call, {{QStringLiteral("cardNo"), card},
                                             {QStringLiteral("roomNo"), QString()},
                                             {QStringLiteral("itemName"), QStringLiteral("经典足疗")}});
                if (same)
                    act.sameAs = {V5Recall};
            } else {
                const QString mine = waiting(kV5Card);
                if (!mine.isEmpty() && !same) {
                    act.what = QStringLiteral("takes 0033 off the RuvaZ5 queue");
                    posted(QStringLiteral("/baa01/cancelRuvaZ5Queue"), {{QStringLiteral("orderId"), mine}});
                } else if (same) {
                    act.what = QStringLiteral("adds card 0033 to the RuvaZ5 queue");
                    posted(info(V5Add).call, {{QStringLiteral("cardNo"), kV5Card},
                                              {QStringLiteral("type"), QStringLiteral("0")},
                                              {QStringLiteral("itemNo"), kV5Item}});
                    act.sameAs = {V5Add};
                } else {
                    addOther();
                }
            }
            break;
        }
        }
        const QJsonObject reply = m_venue.otherDesk(act.method, act.path, act.data);
        const bool applied = reply.value(QStringLiteral("code")).toString() == QLatin1String("0");
        note(QStringLiteral("another desk %1%2")
                 .arg(act.what, applied ? QString()
                                        : QStringLiteral(" (refused: %1)").arg(reply.value(QStringLiteral("msg")).toString())));
        if (!applied) {
            see("another desk refused by the venue");
            return;
        }
        ++m_changes[groupOf(kind)];
        // the terminal's call, sent or about to be, cannot be told from it
        for (int k : act.sameAs)
            m_ambiguousTick[k] = m_tick;
        see(act.sameAs.isEmpty() ? "another desk, other change" : "another desk, same change");
    }

    // ---------------------------------------------------------------------------------------
    // reads

    enum class ReadReply { Good, Failed, Dropped, Gateway, Empty, Spoiled, OtherTarget, Lower };

    Fault read(const Request &r)
    {
        const QString key = r.path + QLatin1Char('|') + cardIn(r.data) + r.data.value(QStringLiteral("roomNo")).toString();
        int &drops = m_drops[key];
        if (drops > 0) {
            --drops;
            return Fault::drop();   // the same read tried again
        }
        const QList<int> kinds = readKinds(r.path, r.data);
        // numbered as it goes out, and the check whose own read it is (the innermost one fired that
        // has not read yet)
        const int seq = ++m_readSeq;
        int owner = -1;
        for (int i = m_firing.size() - 1; i >= 0 && owner < 0; --i) {
            if (!m_firing[i].read && kinds.contains(m_firing[i].kind)) {
                m_firing[i].read = true;
                owner = m_firing[i].kind;
            }
        }
        const int world = m_life;
        const bool probe = !m_click || m_click->open;
        // between the operator's yes and the send, the own check and late calls are as likely
        // as in the question
        if (m_depth < 2 && chance(Nested, ownReads() && m_click->answer == 1 ? 40 : 12))
            nestedStep(m_click ? m_click->kind : -1, ownReads());
        if (!m_failure.isEmpty() || world != m_life) {
            // the program that sent it stopped meanwhile: no check of this life takes its answer
            if (world == m_life)
                readSeen(kinds, false, seq, owner);
            return Fault::fail(QStringLiteral("500"), QStringLiteral("忙"));
        }
        const bool queue = r.path.contains(QLatin1String("Queue"));
        const bool record = r.path.endsWith(QLatin1String("getMqttCallInfoDataByKey"));
        // a screen's own load (the order locked, the board's read of a room, a desk's lists) fails,
        // but never names another target: what the screen then shows is the server's word
        const bool load = m_desk->loading() || r.data.contains(QStringLiteral("lockMode"));
        int &spell = m_spell[key];
        ReadReply how = ReadReply::Good;
        if (spell > 0) {
            --spell;
            how = ReadReply::Failed;
        } else {
            how = ReadReply(choose(Read, {probe ? 60 : 70, 8, 4, m_venue.gives(Fault::Gateway) ? 4 : 0, load ? 0 : 9, 5,
                                          queue || load ? 0 : 10, record && probe ? 8 : 0}));
        }
        const QString what = r.path.mid(r.path.lastIndexOf(QLatin1Char('/')) + 1);
        static const char *const names[] = {"read", "fails",   "times out",      "gateway page",
                                            "{}",   "spoiled", "another target", "a lower count"};
        if (how != ReadReply::Good) {
            see("read unread (failed, {}, another target...)");
            note(QStringLiteral("%1 %2").arg(what, QLatin1String(names[int(how)])));
        }
        readSeen(kinds, how == ReadReply::Good, seq, owner);
        switch (how) {
        case ReadReply::Good:
            // after a read that succeeded, the next ones of the same target fail now and then
            if (chance(Read, 7)) {
                spell = 2 + pick(Read, 5);
                see("reads fail after one succeeded");
            }
            return Fault();
        case ReadReply::Failed:
            return Fault::fail(QStringLiteral("500"), QStringLiteral("服务器繁忙"));
        case ReadReply::Dropped:
            drops = libcurl::kGetAttempts - 1;
            return Fault::drop();
        case ReadReply::Gateway:
            return Fault::gateway(false);
        case ReadReply::Empty:
            return Fault::spoil(QJsonObject());
        case ReadReply::Spoiled:
            return Fault::spoil();
        case ReadReply::OtherTarget:
            return Fault::spoil(otherRecord(r));
        case ReadReply::Lower:
            // below what the check counted from (a baseline read with it cannot be told from the
            // truth, so only the checks' own reads get it)
            return Fault::spoil(QJsonArray{QJsonObject{{QStringLiteral("cardNo"), kV5TechCard},
                                                       {QStringLiteral("hardCardType"), QString()},
                                                       {QStringLiteral("callNum"), 0}}});
        }
        return Fault();
    }
    // The record another target gives, as the venue writes it: room 301 for 302 and back, card
    // 0043's order, the call record without the card.
    QJsonValue otherRecord(const Request &r)
    {
        if (r.path.endsWith(QLatin1String("getRoomDetail")))
            return dataOf(m_venue.otherDesk("GET", r.path,
                                            {{QStringLiteral("roomNo"),
                                              r.data.value(QStringLiteral("roomNo")).toString() == kAddRoom ? kLeaveRoom
                                                                                                          : kAddRoom}}));
        if (r.path.endsWith(QLatin1String("getCardOrderInfo")))
            return dataOf(m_venue.otherDesk("GET", r.path, {{QStringLiteral("cardNo"), QStringLiteral("0043")}}));
        return QJsonArray{QJsonObject{{QStringLiteral("cardNo"), QStringLiteral("0031")},
                                      {QStringLiteral("hardCardType"), QString()},
                                      {QStringLiteral("callNum"), 1}}};
    }
    // A read of the targets of `kinds` (numbered `seq` as it went out; the own read of the check
    // of `owner`, -1 for none) read them (`good`) or not. A check takes its own reads, and the
    // others' that read its target; the last it took, by when it went out, is its verdict's. The
    // terminal knows what a read it took showed: the effect of the last unresolved call, when
    // nothing else changed the target since that touch began.
    void readSeen(const QList<int> &kinds, bool good, int seq, int owner)
    {
        for (int k : kinds) {
            if (m_sending[k] || (owner != k && !judgesEveryRead(k)))
                continue;
            if ((good || owner == k) && seq > m_lastReadSeq[k]) {
                m_lastReadSeq[k] = seq;
                m_lastRead[k] = good ? LastRead::Good : LastRead::Unread;
            }
            if (good && cleanEffect(k)) {
                m_effectReadTick[k] = ++m_tick;
                if (m_click && m_click->kind == k && m_click->questions > 0)
                    see(m_click->answer == 1 ? "the effect read after the operator's yes"
                                             : "the effect read while the question is open");
            }
        }
    }
    // Every check judges every read of its target, wherever the terminal makes it (a desk's lists
    // by station, the call record by its key, a room or an order by the record).
    static bool judgesEveryRead(int) { return true; }

    bool cleanEffect(int kind) const
    {
        if (m_dirty[kind].isEmpty())
            return false;
        const Call &c = m_calls[m_dirty[kind].last()];
        return !c.aged && c.applied && m_changes[groupOf(kind)] == c.changesAtClick + 1 && c.appliedChange == c.changesAtClick + 1;
    }
    // The bath queue holds entry `orderId` now.
    bool entryWaits(const QString &orderId)
    {
        const QJsonObject lists = dataOf(m_venue.otherDesk("GET", QStringLiteral("/baa01/getBathQueueList"),
                                                           {{QStringLiteral("posNo"), kStation}}))
                                      .toObject();
        for (auto it = lists.begin(); it != lists.end(); ++it) {
            for (const QJsonValue &v : it.value().toArray()) {
                if (v.toObject().value(QStringLiteral("orderId")).toString() == orderId)
                    return true;
            }
        }
        return false;
    }
    // While the operator's question is open, or once he confirmed up to the send, the schedule
    // may read his own check.
    bool ownReads() const { return m_click && (m_click->open || m_click->answer == 1); }

    // ---------------------------------------------------------------------------------------
    // calls

    Fault call(int kind, const Request &r)
    {
        Call c;
        c.id = m_calls.size();
        c.request = r.id;
        c.kind = kind;
        c.data = r.data;
        c.clickTick = m_click ? m_click->tick : m_tick;
        c.changesAtClick = m_click ? m_click->changes : m_changes[groupOf(kind)];
        if (kind == Save || kind == Booking)
            c.lines = m_desk->lines(kind);   // what the entry list holds is what goes
        note(QStringLiteral("sent: call #%1 %2").arg(c.id).arg(nameOf(kind)));
        judgeSend(c);
        if (kind == BathCancel && !entryWaits(r.data.value(QStringLiteral("orderId")).toString())) {
            // the desk showed an entry the venue no longer has: its "gone" is there before the call
            // lands, and nothing tells the two apart
            note(QStringLiteral("(the entry is already gone at the venue)"));
            m_ambiguousTick[kind] = ++m_tick;
        }
        m_calls.append(c);
        m_byRequest.insert(r.id, c.id);
        m_dirty[kind].append(c.id);
        m_lastCall[kind] = c.id;
        m_calls.last().lastReadBefore = m_lastRead[kind];
        m_calls.last().lastReadSeqBefore = m_lastReadSeq[kind];
        m_lastRead[kind] = LastRead::None;   // the check of this call reads afresh
        m_lastReadSeq[kind] = m_readSeq;
        if (!m_failure.isEmpty())
            return Fault::drop();
        const int world = m_life;
        if (m_depth < 2 && chance(Nested, 20)) {
            // while it is sent, its check takes no read
            m_sending[kind] = true;
            nestedStep(kind, false);
            m_sending[kind] = false;
        }
        if (!m_failure.isEmpty())
            return Fault::drop();
        Call &call = m_calls[c.id];
        if (world != m_life) {
            // the program stopped during the wait: the venue took the call all the same
            switch (choose(Reply, {30, 40, 30})) {
            case 0:
                return lost(call);
            case 1:
                return held(call);
            default:
                return dropped(call);
            }
        }
        switch (choose(Reply, {30, 12, 14, 24, 15, m_venue.gives(Fault::Gateway) ? 5 : 0})) {
        case 0:   // answered in time, as the venue answers
            call.fate = Fate::Answered;
            return Fault();
        case 1:
            call.fate = Fate::Refused;
            refusedCall(call);
            note(QStringLiteral("answered: refused"));
            return Fault::fail(QStringLiteral("1060"), QStringLiteral("操作失败"));
        case 2:
            return lost(call);
        case 3:
            return held(call);
        case 4:
            return dropped(call);
        default: {
            call.fate = Fate::Gateway;
            const bool acts = chance(Reply, 50);
            note(QStringLiteral("answered by a gateway's error page"));
            unknown(call);
            return Fault::gateway(acts);
        }
        }
    }
    // The venue refused the call: the check of a repeat it replaced comes back as it was.
    void refusedCall(const Call &call)
    {
        m_dirty[call.kind].removeAll(call.id);
        if (m_lastCall[call.kind] == call.id) {
            m_lastRead[call.kind] = call.lastReadBefore;
            m_lastReadSeq[call.kind] = call.lastReadSeqBefore;
        }
    }
    Fault lost(Call &call)
    {
        call.fate = Fate::Lost;
        call.lost = true;
        note(QStringLiteral("the answer is lost (the venue applies it as the terminal gives up)"));
        unknown(call);
        return Fault::hold();
    }
    Fault held(Call &call)
    {
        call.fate = Fate::Held;
        call.late = true;
        note(QStringLiteral("held by the venue, the terminal gives up"));
        unknown(call);
        return Fault::hold();
    }
    Fault dropped(Call &call)
    {
        call.fate = Fate::Dropped;
        note(QStringLiteral("dropped by the venue, never applied"));
        unknown(call);
        return Fault::drop();
    }

    // ---------------------------------------------------------------------------------------
    // the promise

    // A call goes out: unasked only when nothing of it is unresolved; asked, only confirmed, with
    // no check saying done since the question and no read of this touch showing the effect.
    void judgeSend(const Call &call)
    {
        const QString name = nameOf(call.kind);
        if (!m_click || m_click->kind != call.kind) {
            fail("sent", QStringLiteral("%1 was sent with no operator action on it").arg(name));
            return;
        }
        if (m_click->world != m_life) {
            fail("harness", QStringLiteral("a screen of the stopped program sent %1").arg(name));
            return;
        }
        if (m_click->questions > 0) {
            see("confirmed repeat sent");
            if (m_click->answer != 1)
                fail("sent",
                     QStringLiteral("%1 was sent although the operator declined the repeat").arg(name));
            else if (m_click->doneSinceQuestion || m_effectTick[call.kind] > m_click->askedTick)
                fail("sent",
                     QStringLiteral("%1 was sent again although its check saw the effect after the repeat "
                                    "question was asked (booked twice)")
                         .arg(name));
            else if (m_effectReadTick[call.kind] > m_click->tick)
                fail("sent",
                     QStringLiteral("%1 was sent again although a read of its target in this touch showed the "
                                    "effect of call #%2 (booked twice)")
                         .arg(name)
                         .arg(m_dirty[call.kind].isEmpty() ? -1 : m_dirty[call.kind].last()));
            return;
        }
        if (guardedCalls(call.kind))
            fail("sent",
                 QStringLiteral("%1 was sent without a question while call #%2 of it is unresolved")
                     .arg(name)
                     .arg(m_dirty[call.kind].last()));
    }

    void unknown(const Call &call)
    {
        see("unknown outcome");
        for (const QString &tag : call.lines)
            m_lines[tag].held = true;
    }

    // The terminal knows: the call's success (`by`), or the effect said; the unresolved calls are.
    void resolved(int kind, const Call *by)
    {
        const QList<int> ids = by ? QList<int>{by->id} : m_dirty[kind];
        for (int id : ids) {
            for (const QString &tag : m_calls[id].lines)
                m_lines[tag].booked = true;
        }
        m_dirty[kind].clear();
    }

    void onDone(const QString &op, const QString &target, const QString &said)
    {
        const int kind = kindOf(op, target);
        if (kind < 0)
            return;
        ++m_tick;
        ++m_said[kind];
        note(QStringLiteral("said: %1").arg(said));
        const QString name = nameOf(kind);
        if (m_click && m_click->kind == kind && m_click->open)
            fail("question",
                 QStringLiteral("the check of %1 said done while its repeat question was open (the page "
                                "that asked would close under its own handler)")
                     .arg(name));
        if (m_click && m_click->kind == kind && m_click->questions > 0)
            m_click->doneSinceQuestion = true;
        see(m_click && m_click->kind == kind && m_click->open ? "done while its question is open"
                                                              : "done said");
        const QList<int> &dirty = m_dirty[kind];
        if (dirty.isEmpty()) {
            fail("done", QStringLiteral("%1 said done with no call of the terminal unresolved").arg(name));
            return;
        }
        bool applied = false;
        int since = m_tick;
        for (int id : dirty) {
            applied = applied || m_calls[id].applied;
            since = qMin(since, m_calls[id].clickTick);
        }
        if (!applied && m_ambiguousTick[kind] < since)
            fail("done",
                 QStringLiteral("%1 said done but the venue applied none of its unresolved calls").arg(name));
        resolved(kind, nullptr);
    }

    void onToast(const QString &text)
    {
        SeedLog::append(QStringLiteral("  toast: ") + text);
        if (!text.contains(QStringLiteral("未能保存在本机")))
            return;
        for (auto it = m_lines.begin(); it != m_lines.end(); ++it) {
            if (text.contains(it.key()))
                it->named = true;
        }
    }

    int onQuestion(const QString &msg)
    {
        if (msg.contains(QStringLiteral("仍要退出"))) {
            m_quitQuestion = msg;
            return 0;
        }
        if (!m_click) {
            fail("harness", QStringLiteral("a repeat question with no operator action: ") + msg);
            return 0;
        }
        Click &c = *m_click;
        if (c.questions++ == 0)
            c.askedTick = ++m_tick;
        c.open = true;
        c.answer = -1;
        note(QStringLiteral("question: %1").arg(msg.left(msg.indexOf(QStringLiteral("："))).left(60)));
        see("repeat question");
        for (int n = m_story ? 0 : choose(Question, {20, 35, 25, 20}); n > 0 && m_failure.isEmpty(); --n)
            nestedStep(c.kind, true);
        c.open = false;
        if (c.world != m_life) {
            note(QStringLiteral("the program stopped with the question open"));
            return 0;
        }
        c.answer = m_story || chance(Question, 65) ? 1 : 0;
        note(c.answer == 1 ? QStringLiteral("the operator confirms the repeat")
                           : QStringLiteral("the operator declines"));
        return c.answer;
    }

    bool guarded(int kind) const
    {
        if (orv::PendingOutcome::find(info(kind).operation, info(kind).target))
            return true;
        for (const orv::StoredCheck &row : orv::storedChecks()) {
            if (row.operation == info(kind).operation && row.target == info(kind).target
                && row.state != orv::PendingOutcome::kHeld)
                return true;
        }
        return false;
    }

    // The lines the store and the check hold for a booking kind (the held lines' memo).
    QStringList heldInStore(int kind, bool *unconfirmed) const
    {
        QStringList tags;
        *unconfirmed = false;
        const orv::PendingOutcome *check = orv::PendingOutcome::find(info(kind).operation, info(kind).target);
        if (check) {
            for (const new_item_struct &line : orv::heldLines(check->memo()))
                tags << line.itemName;
            *unconfirmed = check->state() == orv::PendingOutcome::Unconfirmed;
        }
        for (const orv::StoredCheck &row : orv::storedChecks()) {
            if (row.operation != info(kind).operation || row.target != info(kind).target)
                continue;
            for (const new_item_struct &line : orv::heldLines(row.memo))
                tags << line.itemName;
            if (!check)
                *unconfirmed = row.state == orv::PendingOutcome::kHeld;
        }
        return tags;
    }

    void checkAtRest()
    {
        // the verdict is the last read's: "无法核对" only when the last read failed
        for (orv::PendingOutcome *check : SimClock::checks()) {
            const int k = kindOf(check->operation(), check->target());
            if (k < 0 || check->state() != orv::PendingOutcome::Unconfirmed || !guardedCalls(k)
                || !m_failure.isEmpty())
                continue;
            const bool read = m_lastRead[k] == LastRead::Good;
            if (check->unread() && read)
                fail("verdict", QStringLiteral("the check of %1 says it could not read its target (无法核对), "
                                               "though the last read of it read it")
                                    .arg(nameOf(k)));
            else if (!check->unread() && !read)
                fail("verdict", QStringLiteral("the check of %1 says \"%2\", though the last reads of its target "
                                               "failed (its verdict taken from an earlier read)")
                                    .arg(nameOf(k), check->stateNote()));
        }
        for (int k = 0; k < kKinds && m_failure.isEmpty(); ++k) {
            if (!m_dirty[k].isEmpty() && !guardedCalls(k) && !guarded(k))
                m_dirty[k].clear();   // a day old, its check has ended
            if (guardedCalls(k) && !guarded(k)) {
                const Call &c = m_calls[m_dirty[k].last()];
                fail("guarded",
                     QStringLiteral(
                         "call #%1 of %2 (%3 by the venue) is unresolved and nothing guards its target")
                         .arg(c.id)
                         .arg(nameOf(k),
                              c.applied ? QStringLiteral("applied") : QStringLiteral("not applied")));
            }
        }
        for (int kind : {Save, Booking}) {
            if (!m_failure.isEmpty())
                return;
            bool shownMarked = false;
            const QStringList store = heldInStore(kind, &shownMarked);
            const QStringList shown = m_desk->lines(kind);
            for (auto it = m_lines.cbegin(); it != m_lines.cend() && m_failure.isEmpty(); ++it) {
                const QString &tag = it.key();
                if (it->kind != kind)
                    continue;
                if (it->booked) {
                    if (shown.contains(tag))
                        fail("lines",
                             QStringLiteral("line %1 is known booked but still in the entry list (the next save "
                                            "books it again)")
                                 .arg(tag));
                } else if (it->held && !it->named && !shown.contains(tag) && !store.contains(tag)) {
                    fail("lines", QStringLiteral("held line %1 of %2 is gone without a message").arg(tag, nameOf(kind)));
                } else if (it->held && !it->named && shownMarked && m_desk->showsCard(kind) && store.contains(tag)
                           && !shown.contains(tag)) {
                    fail("lines",
                         QStringLiteral("held line %1 is not shown on its card although its booking is unconfirmed")
                             .arg(tag));
                }
            }
        }
    }

    // ---------------------------------------------------------------------------------------

    World &m_venue;
    std::mt19937 m_rng[kStreams];
    int m_steps;
    int m_step = 0;
    int m_tick = 0;
    int m_depth = 0;
    int m_life = 0;   // the program's lives: a restart begins the next
    int m_clickSerial = 0;
    int m_lineSerial = 0;
    int m_cardSerial = 0;
    bool m_preparing = false;
    bool m_releasing = false;
    bool m_story = false;   // the operator tries again at once after a late call landed
    QString m_failure;
    int m_failedStep = 0;
    QMap<QString, int> m_seen;
    QStringList m_trace;
    QString m_quitQuestion;
    StaffWorkInfoDto m_tech;

    QObject m_ctx;
    std::unique_ptr<orvtest::ConfirmAnswerer> m_answers;
    QVector<Call> m_calls;
    QHash<qint64, int> m_byRequest;
    QList<int> m_dirty[kKinds];
    int m_ambiguousTick[kKinds] = {};
    int m_said[kKinds] = {};            // done said, per kind
    int m_effectTick[kKinds] = {};      // when a check last saw its effect
    int m_effectReadTick[kKinds] = {};  // when a read last showed the effect of the last unresolved call
    LastRead m_lastRead[kKinds] = {};   // the last read of the target its check took since its call
    int m_lastReadSeq[kKinds] = {};     // ... numbered as it went out
    int m_lastCall[kKinds] = {};        // the last call sent
    bool m_sending[kKinds] = {};        // its call waits at the venue
    qint64 m_clockShift = 0;            // the days that passed while the program ran (ms)
    int m_readSeq = 0;
    struct Firing
    {
        int kind = -1;
        bool read = false;   // its read went out
    };
    QVector<Firing> m_firing;   // checks whose read runs, innermost last
    QList<QPointer<orv::PendingOutcome>> m_pushDue;   // checks whose read after a push is due
    int m_changes[kKinds] = {};         // changes of each group's state (by groupOf)
    struct LineState
    {
        int kind = Save;
        bool held = false;     // sent in a call whose outcome was unknown
        bool booked = false;   // the terminal knows it booked
        bool named = false;    // a message said it could not be kept
    };
    QMap<QString, LineState> m_lines;
    QHash<QString, int> m_drops;
    QHash<QString, int> m_spell;
    Click *m_click = nullptr;
    std::unique_ptr<Desk> m_desk;
};

// -----------------------------------------------------------------------------------------------
// The seeds a test function runs

struct SeedRange
{
    quint32 first = 0;
    quint32 last = 0;
};

inline int envInt(const char *name, int fallback)
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok ? v : fallback;
}

inline SeedRange seedRange(const QString &fallback)
{
    if (qEnvironmentVariableIsSet("ORVANE_SEED")) {
        const auto seed = quint32(qEnvironmentVariableIntValue("ORVANE_SEED"));
        return {seed, seed};
    }
    const QString range = qEnvironmentVariable("ORVANE_SEEDS", fallback);
    const QStringList parts = range.split(QLatin1Char('-'));
    return {parts.value(0).toUInt(), parts.value(parts.size() - 1).toUInt()};
}

// Runs one seed against `world` (the test `test` replays it); empty when it kept every promise,
// else what broke, the replay line and the schedule and log that led there.
inline QString runSeed(World &world, const char *test, quint32 seed, int steps, QMap<QString, int> *seen,
                       QStringList *trace = nullptr)
{
    QString failure;
    int at = 0;
    QStringList lines;
    {
        QString error;
        if (!world.fresh(&error))
            return QStringLiteral("seed %1: the venue did not start: %2\n  replay: ORVANE_SEED=%1 %3 generatedSeeds")
                .arg(seed)
                .arg(error, QLatin1String(test));
        Schedule schedule(world, seed, steps);
        world.attach(&schedule);
        if (!schedule.prepare(&error)) {
            failure = QStringLiteral("[harness] the venue could not be prepared: ") + error;
        } else if (!schedule.run()) {
            failure = schedule.failure();
            at = schedule.failedAt();
        }
        world.attach(nullptr);
        for (auto it = schedule.seen().cbegin(); it != schedule.seen().cend(); ++it)
            (*seen)[it.key()] += it.value();
        lines = schedule.trace();
    }
    if (trace)
        *trace = lines;
    if (failure.isEmpty())
        return QString();
    return QStringLiteral("seed %1, step %2: %3\n  replay: ORVANE_SEED=%1 ORVANE_STEPS=%2 %4 generatedSeeds\n%5\n%6")
        .arg(seed)
        .arg(at)
        .arg(failure, QLatin1String(test), lines.join(QLatin1Char('\n')), SeedLog::text());
}

// The seeds of ORVANE_SEEDS (`fallback` when unset) or ORVANE_SEED alone, each printed as it runs
// and every failing one with its replay line; the failures' first lines.
inline QStringList runSeeds(World &world, const char *test, const QString &fallback, int steps,
                            QMap<QString, int> *seen)
{
    const SeedRange range = seedRange(fallback);
    steps = envInt("ORVANE_STEPS", steps);
    const bool traced = qEnvironmentVariableIsSet("ORVANE_TRACE");
    QStringList failed;
    for (quint32 seed = range.first; seed <= range.last; ++seed) {
        fprintf(stderr, "seed %u\n", seed);
        QStringList trace;
        const QString failure = runSeed(world, test, seed, steps, seen, &trace);
        if (traced)
            fprintf(stderr, "%s\n", qPrintable(trace.join(QLatin1Char('\n'))));
        if (qEnvironmentVariableIntValue("ORVANE_TRACE") > 1)
            fprintf(stderr, "%s\n", qPrintable(SeedLog::text()));
        if (failure.isEmpty())
            continue;
        fprintf(stderr, "%s\n", qPrintable(failure));
        failed << failure.left(failure.indexOf(QLatin1Char('\n')));
    }
    QStringList reach;
    for (auto it = seen->cbegin(); it != seen->cend(); ++it)
        reach << QStringLiteral("  %1: %2").arg(it.key()).arg(it.value());
    fprintf(stderr, "what the seeds reached:\n%s\n", qPrintable(reach.join(QLatin1Char('\n'))));
    return failed;
}

// The restorers the screen groups of every kind register at start-up.
inline void registerRestorers()
{
    Module1Register().init();
    Module2Register().init();
    Module4Register().init();
    Module6Register().init();
    Module9Register().init();
}

// An entry given no seeds (ORVANE_SEEDS set empty) runs none.
inline bool noSeedsGiven()
{
    return qEnvironmentVariableIsSet("ORVANE_SEEDS") && qEnvironmentVariableIsEmpty("ORVANE_SEEDS")
        && !qEnvironmentVariableIsSet("ORVANE_SEED");
}

// The test function of an entry's seeds: none when it is given none; every broken one named.
inline void testSeeds(World &world, const char *test, const QString &fallback, int steps, QMap<QString, int> *seen)
{
    if (noSeedsGiven())
        QSKIP("no seeds given to this entry");
    const QStringList failed = runSeeds(world, test, fallback, steps, seen);
    QVERIFY2(failed.isEmpty(), qPrintable(QStringLiteral("%1 seeds broke the promise:\n").arg(failed.size())
                                          + failed.join(QLatin1Char('\n'))));
}

}   // namespace sim
