// One generated test of the promise the pending-outcome piece makes, in the way databases and
// payment ledgers are tested: a seed drives the real piece (orv::ask with its pending road, the
// watches' admission, restoreStored/forgetAll) and the real view models of four kinds of check
// (加时 on a rest room, a room's leave, a consumption save with its lines, a bath-desk card add)
// against an in-process model of the venue (SimVenue.h), through a schedule made from the seed:
// calls answered in time, lost after the venue applied them, applied late (between probes, after
// the last one, after a day) or never, refused; another desk's change of the same target, of the
// same size or another; reads that fail, time out, answer {} or another target's record; the
// repeat question answered yes or no while probes, late calls and restarts happen behind it; a
// restart at any point; the quit question.
//
// Nothing runs on the wall clock: the checks' schedule and slow pace are pushed out of reach and
// the simulation fires each probe itself (SimClock below); every request waits at the model until
// the simulation, running inside the terminal's wait, decides its reply. Each step runs from the
// event loop, as a touch does, so what the checks conclude while a road runs waits for the road and
// is told when the step is back at rest. So a seed replays alone:
//   ORVANE_SEED=<n> tst_pendinginterleavings generatedSeeds          (ORVANE_TRACE=1 prints it)
//   ORVANE_SEEDS=<first>-<last>, ORVANE_STEPS=<steps per seed>, ORVANE_IGNORE=<promise,...> (to look
//   past a promise already known broken; the names are those in brackets in a failure)
//
// After every step the test holds the terminal to its word:
//   sent     a call goes out only when nothing of the operation on the target is unresolved, or
//            after the operator confirmed a repeat in that same touch and no check saw the effect
//            since the question opened (said, or held as done while the road runs)
//   guarded  while a call's outcome is unknown to the terminal, the target is guarded (a check in
//            memory or stored); only the effect said, a confirmed repeat's own answer or a day
//            lifts it (a check whose target was changed elsewhere still guards at its end)
//   done     "done" is said only when the venue applied an unresolved call of the target (or
//            another desk made a change of the same size, which nothing can tell apart)
//   question no verdict on the target arrives while its repeat question is open (the page that
//            asked would close under its own handler)
//   lines    no held consumption line is gone without a message; a line known booked leaves the
//            entry list; marked lines are shown while their save is unconfirmed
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
#include "common/Sqlite.h"
#include "dto/system/QtParamsDto.h"
#include "dto/system/UserDto.h"
#include "modules/module1/Module1Register.h"
#include "modules/module2/Module2Register.h"
#include "modules/module2/Module2Vm.h"
#include "modules/module4/Module4Register.h"
#include "modules/queuedesk/QueueDesk.h"
#include "net/GlobalConfig.h"
#include "net/Libcurl.h"
#include "net/ServerSettings.h"

#include "DialogScript.h"
#include "FakeCloudServer.h"
#include "ServiceTestKit.h"

#include <QEventLoop>
#include <QMap>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <random>

using orvtest::FakeCloudServer;
using orvtest::FakeReply;
using orvtest::RecordedRequest;

namespace {

using namespace sim;

// -----------------------------------------------------------------------------------------------
// The four kinds of check

enum Kind { AddTime, Leave, Save, Queue, kKinds };

struct KindInfo
{
    const char *name;
    QString operation;   // the watch's operation
    QString target;      // the checks' key of the target
    QString call;        // the path of the terminal's call
};

const KindInfo &info(int kind)
{
    static const KindInfo table[kKinds] = {
        {"加时", QStringLiteral("addTime"), kAddRoom, QStringLiteral("/api/bba01/restRoomAddTime")},
        {"离房", QStringLiteral("leaveRoom"), kLeaveRoom, QStringLiteral("/api/bba01/leaveRoom")},
        {"消费保存", QStringLiteral("saveOrder"), QStringLiteral("card:") + kCard,
         QStringLiteral("/api/bca01/saveHandCardOrder")},
        {"加入排队", QStringLiteral("bathAdd"), orv::queue::guestTarget(kStation, kGuest),
         QStringLiteral("/api/baa01/addBathQueue")},
    };
    return table[kind];
}

QString nameOf(int kind)
{
    return kind >= 0 && kind < kKinds ? QString::fromUtf8(info(kind).name) : QStringLiteral("?");
}

int kindOf(const QString &operation, const QString &target)
{
    for (int k = 0; k < kKinds; ++k) {
        if (info(k).operation == operation && info(k).target == target)
            return k;
    }
    return -1;
}

const QString kRoomRead = QStringLiteral("/api/bba01/getRoomDetail");
const QString kOrderRead = QStringLiteral("/api/bca01/getCardOrderInfo");
const QString kQueueRead = QStringLiteral("/api/baa01/getBathQueueList");
const QString kQuitAsks = QStringLiteral("仍要退出");
const QString kNotKept = QStringLiteral("未能保存在本机");

// Far beyond any test: the checks' steps and slow reads happen only when the simulation fires them.
constexpr int kFar = 100 * 1000 * 1000;

FakeReply reply(const QJsonObject &envelope)
{
    return FakeReply::json(envelope);
}
FakeReply ok(const QJsonValue &data = QJsonValue::Undefined)
{
    QJsonObject e{{QStringLiteral("code"), QStringLiteral("0")},
                  {QStringLiteral("msg"), QStringLiteral("ok")}};
    if (!data.isUndefined())
        e.insert(QStringLiteral("data"), data);
    return reply(e);
}
FakeReply refusal(const QString &code, const QString &msg)
{
    return reply({{QStringLiteral("code"), code}, {QStringLiteral("msg"), msg}});
}

// -----------------------------------------------------------------------------------------------
// The clock of the checks: the simulation fires their steps (test-only knowledge of the piece:
// each check's step timer is a single-shot child QTimer, its slow-pace timer the repeating one).

namespace SimClock {

constexpr int kPushDelayMs = 200;   // the piece's push timer, never fired here

QList<QTimer *> timersOf(orv::PendingOutcome *check)
{
    return check->findChildren<QTimer *>(QString(), Qt::FindDirectChildrenOnly);
}
QTimer *stepTimer(orv::PendingOutcome *check)
{
    for (QTimer *t : timersOf(check)) {
        if (t->isSingleShot() && t->interval() != kPushDelayMs && t->isActive())
            return t;
    }
    return nullptr;
}
QTimer *slowTimer(orv::PendingOutcome *check)
{
    for (QTimer *t : timersOf(check)) {
        if (!t->isSingleShot() && t->isActive())
            return t;
    }
    return nullptr;
}
// The check's next scheduled probe, now.
bool fireStep(orv::PendingOutcome *check)
{
    QTimer *t = stepTimer(check);
    if (!t)
        return false;
    t->stop();
    return QMetaObject::invokeMethod(t, "timeout", Qt::DirectConnection);
}
// An unread verdict's next read again, now.
bool fireSlowRead(orv::PendingOutcome *check)
{
    QTimer *t = slowTimer(check);
    return t && QMetaObject::invokeMethod(t, "timeout", Qt::DirectConnection);
}
// The checks in memory in a fixed order (the registry's own order follows the hash seed).
QList<orv::PendingOutcome *> checks()
{
    QList<orv::PendingOutcome *> all = orv::PendingOutcome::all();
    std::sort(all.begin(), all.end(), [](const orv::PendingOutcome *a, const orv::PendingOutcome *b) {
        return std::make_pair(a->operation(), a->target()) < std::make_pair(b->operation(), b->target());
    });
    return all;
}

}   // namespace SimClock

// -----------------------------------------------------------------------------------------------
// Between the server's threads and the simulation on the GUI thread: a request waits at the model
// until the simulation, inside the terminal's wait for it, has decided its reply.

class Wire : public QObject
{
    Q_OBJECT

public:
    using Arrival = std::function<FakeReply(const RecordedRequest &request)>;

    void setArrival(Arrival arrival) { m_arrival = std::move(arrival); }

    // On a server thread.
    FakeReply take(const RecordedRequest &request)
    {
        auto slot = std::make_shared<Slot>();
        slot->request = request;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_closed)
                return FakeReply::dropped();
            m_arrivals.push_back(slot);
        }
        QMetaObject::invokeMethod(this, "deliver", Qt::QueuedConnection);
        std::unique_lock<std::mutex> lock(m_mutex);
        m_cv.wait(lock, [&] { return slot->decided || m_closed; });
        return slot->decided ? slot->reply : FakeReply::dropped();
    }
    void close()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_closed = true;
        m_cv.notify_all();
    }

private slots:
    void deliver()
    {
        std::shared_ptr<Slot> slot;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_arrivals.empty())
                return;
            slot = m_arrivals.front();
            m_arrivals.pop_front();
        }
        const FakeReply answer = m_arrival ? m_arrival(slot->request) : ok();
        std::lock_guard<std::mutex> lock(m_mutex);
        slot->reply = answer;
        slot->decided = true;
        m_cv.notify_all();
    }

private:
    struct Slot
    {
        RecordedRequest request;
        FakeReply reply;
        bool decided = false;
    };
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<std::shared_ptr<Slot>> m_arrivals;
    bool m_closed = false;
    Arrival m_arrival;
};

// -----------------------------------------------------------------------------------------------
// The log of a seed: kept, shown only when the seed fails.

std::mutex s_logLock;   // workers log too
QStringList s_log;

void appendLog(const QString &line)
{
    const std::lock_guard<std::mutex> lock(s_logLock);
    s_log << line;
    if (s_log.size() > 400)
        s_log.erase(s_log.begin(), s_log.begin() + 100);
}
QString logText()
{
    const std::lock_guard<std::mutex> lock(s_logLock);
    return s_log.join(QLatin1Char('\n'));
}
void clearLog()
{
    const std::lock_guard<std::mutex> lock(s_logLock);
    s_log.clear();
}

void keepLog(QtMsgType type, const QMessageLogContext &, const QString &msg)
{
    if (type == QtFatalMsg) {
        fprintf(stderr, "%s\nFATAL: %s\n", qPrintable(logText()), qPrintable(msg));
        abort();
    }
    QString line = msg.left(300);
    appendLog(QStringLiteral("  log: ") + line.replace(QLatin1Char('\n'), QLatin1Char(' ')));
}

// -----------------------------------------------------------------------------------------------
// One seed's run

class Sim
{
public:
    Sim(Wire &wire, quint32 seed, int steps)
        : m_wire(wire)
        , m_steps(steps)
    {
        for (int s = 0; s < kStreams; ++s) {
            std::seed_seq seq{seed, quint32(s)};
            m_rng[s].seed(seq);
        }
        clearLog();
        orv::PendingOutcome::clearAll();
        // 3 to 5 probes after the time-out, each fired by the simulation
        QVector<int> schedule;
        const int probes = 3 + pick(Setup, 3);
        for (int i = 1; i <= probes; ++i)
            schedule << i * kFar / 8;
        orv::PendingOutcome::setSchedule(schedule);
        orv::PendingOutcome::setSlowPace(kFar);
        m_wire.setArrival([this](const RecordedRequest &r) { return arrive(r); });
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

    ~Sim()
    {
        m_answers.reset();
        QObject::disconnect(orv::PendingRegistry::instance(), nullptr, &m_ctx, nullptr);
        QObject::disconnect(MyMessage::getInstance(), nullptr, &m_ctx, nullptr);
        m_desk.reset();
        orv::PendingOutcome::clearAll();
        m_wire.setArrival({});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // False at the first broken promise.
    bool run()
    {
        for (m_step = 1; m_step <= m_steps && m_failure.isEmpty(); ++m_step) {
            fromTheLoop([this] { topStep(); });
            settle();
            m_desk->collect();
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
        appendLog(QStringLiteral("--- ") + what);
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
    };

    // The program stops (a power cut) and starts again; `dayLater`: one stored check's time is
    // put a day back first, as if the program had stayed off for a day.
    void restart(bool dayLater)
    {
        ++m_world;
        QSet<int> aged;
        if (dayLater) {
            QList<orv::StoredCheck> rows;
            for (const orv::StoredCheck &row : orv::storedChecks()) {
                if (row.state != orv::PendingOutcome::kHeld && kindOf(row.operation, row.target) >= 0)
                    rows << row;
            }
            std::sort(rows.begin(), rows.end(), [](const orv::StoredCheck &a, const orv::StoredCheck &b) {
                return a.operation < b.operation;
            });
            if (!rows.isEmpty()) {
                orv::StoredCheck row = rows.at(pick(Top, rows.size()));
                row.startedMs -= 25LL * 3600 * 1000;
                orv::storeCheck(row);
                const int kind = kindOf(row.operation, row.target);
                aged.insert(kind);
                for (int id : m_dirty[kind])
                    m_calls[id].aged = true;
                m_dirty[kind].clear();
                note(QStringLiteral("a day passes for the stored check of %1").arg(nameOf(kind)));
            }
        }
        note(QStringLiteral("RESTART (world %1)").arg(m_world));
        see(dayLater ? "restart a day later" : m_depth > 0 ? "restart inside a wait or question" : "restart");
        // what the checks were before
        QMap<int, QString> before;
        for (orv::PendingOutcome *check : SimClock::checks()) {
            const int kind = kindOf(check->operation(), check->target());
            if (kind >= 0)
                before.insert(kind, stateName(check));
        }
        // the screens go with the program (one in its handler now is deleted once it returns)
        m_desk->closeAll();
        orv::PendingOutcome::forgetAll();
        orv::PendingOutcome::restoreStored();
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            if (aged.contains(it.key()))
                continue;
            const orv::PendingOutcome *now =
                orv::PendingOutcome::find(info(it.key()).operation, info(it.key()).target);
            const QString &was = it.value();
            // a call still waiting is checked again; an effect seen but not yet told comes back as
            // its row was stored before the effect was seen, and sees it again
            const QString stored = was == QLatin1String("done, not yet told") ? m_doneFrom[it.key()] : was;
            const QString expected = stored == QLatin1String("sending") ? QStringLiteral("checking") : stored;
            if (!now) {
                fail("restart",
                     QStringLiteral("the check of %1 (%2) did not come back after the restart")
                         .arg(nameOf(it.key()), was));
            } else if (stateName(now) != expected) {
                fail("restart",
                     QStringLiteral("the check of %1 was %2 before the restart and came back %3")
                         .arg(nameOf(it.key()), was, stateName(now)));
            }
        }
    }

    // The quit control of the main page: its question counts what is unresolved (answered: stay).
    void quit()
    {
        int unresolved = 0;
        for (int k = 0; k < kKinds; ++k)
            unresolved += m_dirty[k].isEmpty() ? 0 : 1;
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
        if (counted != unresolved)
            fail("quit",
                 QStringLiteral("the quit question counts %1 unresolved operations, %2 are (\"%3\")")
                     .arg(counted)
                     .arg(unresolved)
                     .arg(m_quitQuestion));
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

    void topStep()
    {
        QList<orv::PendingOutcome *> probing;
        QList<orv::PendingOutcome *> slow;
        for (orv::PendingOutcome *check : SimClock::checks()) {
            if (SimClock::stepTimer(check))
                probing << check;
            if (SimClock::slowTimer(check))
                slow << check;
        }
        const QList<int> late = lateCalls();
        // late calls land between probes, and as often after the last one or the check's end
        QList<int> after;
        for (int id : late) {
            const Call &c = m_calls[id];
            const orv::PendingOutcome *check =
                orv::PendingOutcome::find(info(c.kind).operation, info(c.kind).target);
            if (!check || check->state() == orv::PendingOutcome::Unconfirmed)
                after << id;
        }
        switch (choose(Top,
                       {30, probing.isEmpty() ? 0 : 28, slow.isEmpty() ? 0 : 5,
                        late.isEmpty()        ? 0
                            : after.isEmpty() ? 5
                                              : 14,
                        late.isEmpty() ? 0 : 3, 12, 5, 2, 3})) {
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
            fireSlow(slow.at(pick(Top, slow.size())));
            break;
        case 3:
            applyLate(!after.isEmpty() && chance(Top, 75) ? after.at(pick(Top, after.size()))
                                                          : late.at(pick(Top, late.size())));
            break;
        case 4: {
            const int id = late.at(pick(Top, late.size()));
            m_calls[id].late = false;
            note(QStringLiteral("the venue never applies call #%1").arg(id));
            break;
        }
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
        }
    }

    // One step inside a wait or an open question: `own` is the kind of the operator's action then
    // (-1 for none), whose own check fires only while its question is open.
    void nestedStep(int own, bool inQuestion)
    {
        if (m_depth >= 2 || !m_failure.isEmpty())
            return;
        ++m_depth;
        QList<orv::PendingOutcome *> probing;
        QList<orv::PendingOutcome *> mine;
        for (orv::PendingOutcome *check : SimClock::checks()) {
            if (!SimClock::stepTimer(check) && !SimClock::slowTimer(check))
                continue;
            const bool ownCheck = kindOf(check->operation(), check->target()) == own;
            if (ownCheck && inQuestion)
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
                        late.isEmpty() ? 0 : 6, own >= 0 ? 10 : 0, 6, 4})) {
        case 0: {
            see("own check read while its question is open");
            orv::PendingOutcome *check = mine.at(pick(Nested, mine.size()));
            if (SimClock::stepTimer(check))
                fireProbe(check);
            else
                fireSlow(check);
            break;
        }
        case 1: {
            orv::PendingOutcome *check = probing.at(pick(Nested, probing.size()));
            if (SimClock::stepTimer(check))
                fireProbe(check);
            else
                fireSlow(check);
            break;
        }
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
        }
        --m_depth;
    }

    void click(int kind)
    {
        Click c;
        c.id = ++m_clickSerial;
        c.kind = kind;
        c.tick = ++m_tick;
        c.world = m_world;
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
            m_desk->saveConsumption([this] {
                return Desk::Line{QStringLiteral("I%1").arg(++m_lineSerial), 1 + pick(Top, 2)};
            });
            break;
        case Queue:
            m_desk->swipeCard();
            break;
        }
        m_click = nullptr;
    }

    void fireProbe(orv::PendingOutcome *check)
    {
        const int kind = kindOf(check->operation(), check->target());
        note(QStringLiteral("probe of %1 (%2)").arg(nameOf(kind), stateName(check)));
        const QPointer<orv::PendingOutcome> fired(check);
        const int said = m_said[kind];
        const QString was = stateName(check);
        if (!SimClock::fireStep(check))
            fail("harness", QStringLiteral("the step of a check could not be fired"));
        afterProbe(kind, fired, said, was);
    }
    void fireSlow(orv::PendingOutcome *check)
    {
        const int kind = kindOf(check->operation(), check->target());
        note(QStringLiteral("slow read of %1").arg(nameOf(kind)));
        const QPointer<orv::PendingOutcome> fired(check);
        const int said = m_said[kind];
        const QString was = stateName(check);
        if (!SimClock::fireSlowRead(check))
            fail("harness", QStringLiteral("the slow read of a check could not be fired"));
        afterProbe(kind, fired, said, was);
    }
    // What a probe concluded: its effect seen (said now, or held as done while a road runs) ends
    // the right to send a repeat confirmed before it.
    void afterProbe(int kind, const QPointer<orv::PendingOutcome> &fired, int said, const QString &was)
    {
        if (kind < 0)
            return;
        if (fired && fired->state() == orv::PendingOutcome::Done)
            m_doneFrom[kind] = was;   // what its stored row still says until it is told
        if (m_said[kind] != said || (fired && fired->state() == orv::PendingOutcome::Done)) {
            m_effectTick[kind] = ++m_tick;
            if (m_said[kind] == said) {
                note(QStringLiteral("the check of %1 saw its effect (told once the road returns)")
                         .arg(nameOf(kind)));
                see("effect seen while a road runs");
            }
        } else if (fired && fired->changedElsewhere()) {
            see("changed elsewhere by its end, still guarded");
        }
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

    struct Call
    {
        int id = 0;
        int kind = 0;
        QJsonObject data;
        int clickTick = 0;
        QStringList lines;   // a save's item codes
        bool applied = false;
        bool late = false;   // the venue applies it at a later step
        bool aged = false;   // a day old: no longer guarded
    };

    bool apply(Call &call)
    {
        bool done = false;
        switch (call.kind) {
        case AddTime:
            done = m_venue.addHours(call.data.value(QStringLiteral("hours")).toInt());
            break;
        case Leave: {
            QStringList cards;
            for (const QJsonValue &v : call.data.value(QStringLiteral("cards")).toArray())
                cards << v.toString();
            done = m_venue.leave(cards);
            break;
        }
        case Save:
            done = m_venue.book(call.data.value(QStringLiteral("items")).toArray());
            break;
        case Queue:
            done = m_venue.enqueue(call.data.value(QStringLiteral("cardNo")).toString());
            break;
        }
        call.applied = call.applied || done;
        note(done ? QStringLiteral("venue applies call #%1").arg(call.id)
                  : QStringLiteral("venue refuses call #%1 (nothing changes)").arg(call.id));
        return done;
    }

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
        // a call the terminal no longer holds (a day old, or a confirmed repeat's success took it
        // over) lands like another desk's change of the same size: nothing tells them apart
        if (apply(call) && !m_dirty[call.kind].contains(id))
            m_ambiguousTick[call.kind] = m_tick;
    }

    // Another desk changes the target: the same change as the terminal's last unresolved call
    // (nothing tells them apart), or another one.
    void foreign(int kind)
    {
        ++m_tick;
        const Call *last = m_dirty[kind].isEmpty() ? nullptr : &m_calls[m_dirty[kind].last()];
        const bool same = chance(Foreign, 45);
        QString what;
        switch (kind) {
        case AddTime:
            if (same) {
                m_venue.addHours(last ? last->data.value(QStringLiteral("hours")).toInt() : 1);
                what = QStringLiteral("adds the same hours to 301");
            } else {
                // never the terminal's one hour: a count nothing could tell from its own add
                m_venue.hours301 += 3;
                what = QStringLiteral("sets 301's hours to %1").arg(m_venue.hours301);
            }
            break;
        case Leave:
            if (!Venue::occupied(m_venue.status302)) {
                const QString a = QStringLiteral("C%1").arg(++m_cardSerial);
                m_venue.reopen({a, QStringLiteral("C%1").arg(++m_cardSerial)});
                what = QStringLiteral("opens 302 again with %1 and one more").arg(a);
            } else if (same) {
                QStringList cards = m_venue.cards302;
                if (last) {
                    cards.clear();
                    for (const QJsonValue &v : last->data.value(QStringLiteral("cards")).toArray())
                        cards << v.toString();
                }
                m_venue.leave(cards);
                what = QStringLiteral("lets %1 leave 302").arg(cards.join(QLatin1Char(',')));
            } else {
                const QString card = QStringLiteral("B%1").arg(++m_cardSerial);
                m_venue.cards302 << card;
                what = QStringLiteral("adds card %1 to 302").arg(card);
            }
            break;
        case Save:
            if (same && last) {
                m_venue.book(last->data.value(QStringLiteral("items")).toArray());
                what = QStringLiteral("books the same lines on 0042");
            } else {
                m_venue.book(QJsonArray{
                    QJsonObject{{QStringLiteral("itemCode"), QStringLiteral("X%1").arg(++m_cardSerial)},
                                {QStringLiteral("num"), 1}}});
                what = QStringLiteral("books another line on 0042");
            }
            break;
        case Queue:
            if (m_venue.waiting(kGuest)) {
                m_venue.dequeue(kGuest);
                what = QStringLiteral("serves guest 0025 (its entry leaves the queue)");
            } else if (same) {
                m_venue.enqueue(kGuest);
                what = QStringLiteral("adds card 0025 to the queue");
            } else {
                const QString card = QStringLiteral("00%1").arg(60 + ++m_cardSerial);
                m_venue.enqueue(card);
                what = QStringLiteral("adds card %1 to the queue").arg(card);
            }
            break;
        }
        // the terminal's call, sent or about to be, cannot be told from it
        if (same && (kind != Save || last))
            m_ambiguousTick[kind] = m_tick;
        note(QStringLiteral("another desk %1").arg(what));
        see(same ? "another desk, same change" : "another desk, other change");
    }

    FakeReply arrive(const RecordedRequest &r)
    {
        if (r.path == QLatin1String("/api/bea01/cancelLock"))
            return ok();
        if (r.path == QLatin1String("/api/bca01/getTypeList"))
            return ok(QJsonArray());   // consumption entry's categories: none
        if (!m_failure.isEmpty())
            return r.method == "POST" ? FakeReply::dropped()
                                      : refusal(QStringLiteral("500"), QStringLiteral("忙"));
        const QJsonObject data = r.jsonData();
        if (r.method == "POST") {
            for (int k = 0; k < kKinds; ++k) {
                if (r.path == info(k).call)
                    return call(k, data);
            }
        } else if (r.path == kRoomRead || r.path == kOrderRead || r.path == kQueueRead) {
            return read(r.path, data);
        }
        note(QStringLiteral("unexpected request %1 %2").arg(QString::fromLatin1(r.method), r.path));
        return ok();
    }

    FakeReply read(const QString &path, const QJsonObject &query)
    {
        int &drops = m_drops[path];
        if (drops > 0) {
            --drops;
            return FakeReply::dropped();
        }
        const int world = m_world;
        const bool probe = !m_click || m_click->open;
        if (m_depth < 2 && chance(Nested, 12))
            nestedStep(m_click ? m_click->kind : -1, m_click && m_click->open);
        if (!m_failure.isEmpty() || world != m_world)
            return refusal(QStringLiteral("500"), QStringLiteral("忙"));
        const bool queue = path == kQueueRead;
        // a screen's own load (the order locked, the board's read of a room) fails, but never names
        // another target: what the screen then shows is the server's word, not a check's
        const bool load = m_desk->loading() || query.contains(QStringLiteral("lockMode"));
        auto how =
            ReadReply(choose(Read, {probe ? 60 : 70, 8, 4, 4, load ? 0 : 9, 5, queue || load ? 0 : 10}));
        const QString what = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
        static const char *const names[] = {"read", "fails",   "times out",     "gateway page",
                                            "{}",   "spoiled", "another target"};
        if (how != ReadReply::Good)
            see("read unread (failed, {}, another target...)");
        if (how != ReadReply::Good)
            note(QStringLiteral("%1 %2").arg(what, QLatin1String(names[int(how)])));
        switch (how) {
        case ReadReply::Good:
            break;
        case ReadReply::Failed:
            return refusal(QStringLiteral("500"), QStringLiteral("服务器繁忙"));
        case ReadReply::Dropped:
            drops = libcurl::kGetAttempts - 1;
            return FakeReply::dropped();
        case ReadReply::Gateway:
            return FakeReply::text("<html>502 Bad Gateway</html>", 502, "text/html");
        case ReadReply::Empty:
            return ok(QJsonObject());
        case ReadReply::Spoiled:
            return ok();
        case ReadReply::OtherTarget:
            if (path == kRoomRead)
                return ok(m_venue.roomDetail(
                    query.value(QStringLiteral("roomNo")).toString() == kAddRoom ? kLeaveRoom : kAddRoom));
            return ok(m_venue.cardOrder(QStringLiteral("0043")));
        }
        if (path == kRoomRead)
            return ok(m_venue.roomDetail(query.value(QStringLiteral("roomNo")).toString()));
        if (path == kOrderRead)
            return ok(m_venue.cardOrder(query.value(QStringLiteral("cardNo")).toString()));
        return ok(m_venue.queueLists());
    }

    FakeReply call(int kind, const QJsonObject &data)
    {
        Call c;
        c.id = m_calls.size();
        c.kind = kind;
        c.data = data;
        c.clickTick = m_click ? m_click->tick : m_tick;
        for (const QJsonValue &v : data.value(QStringLiteral("items")).toArray())
            c.lines << v.toObject().value(QStringLiteral("itemCode")).toString();
        note(QStringLiteral("sent: call #%1 %2%3")
                 .arg(c.id)
                 .arg(nameOf(kind),
                      c.lines.isEmpty() ? QString() : QLatin1Char(' ') + c.lines.join(QLatin1Char(','))));
        judgeSend(c);
        m_calls.append(c);
        m_dirty[kind].append(c.id);
        if (!m_failure.isEmpty())
            return FakeReply::dropped();
        const int world = m_world;
        if (m_depth < 2 && chance(Nested, 20))
            nestedStep(kind, false);
        if (!m_failure.isEmpty())
            return FakeReply::dropped();
        Call &call = m_calls[c.id];
        if (world != m_world) {
            // the program stopped during the wait: the venue took the call all the same
            switch (choose(Reply, {30, 40, 30})) {
            case 0:
                apply(call);
                break;
            case 1:
                call.late = true;
                note(QStringLiteral("call #%1 held by the venue").arg(call.id));
                break;
            default:
                note(QStringLiteral("call #%1 dropped by the venue").arg(call.id));
                break;
            }
            unknown(call);
            return FakeReply::dropped();
        }
        switch (choose(Reply, {30, 12, 14, 24, 15, 5})) {
        case 0:   // answered in time
            if (apply(call)) {
                note(QStringLiteral("answered: done"));
                resolved(kind, &call);
                return success(kind);
            }
            m_dirty[kind].removeAll(call.id);
            note(QStringLiteral("answered: refused"));
            return refused(kind);
        case 1:
            m_dirty[kind].removeAll(call.id);
            note(QStringLiteral("answered: refused"));
            return refused(kind);
        case 2:   // applied, the answer lost
            apply(call);
            note(QStringLiteral("the answer is lost"));
            unknown(call);
            return FakeReply::dropped();
        case 3:
            call.late = true;
            note(QStringLiteral("held by the venue, the terminal gives up"));
            unknown(call);
            return FakeReply::dropped();
        case 4:
            note(QStringLiteral("dropped by the venue, never applied"));
            unknown(call);
            return FakeReply::dropped();
        default:
            if (chance(Reply, 50))
                apply(call);
            note(QStringLiteral("answered by a gateway's error page"));
            unknown(call);
            return FakeReply::text("<html>504 Gateway Time-out</html>", 504, "text/html");
        }
    }

    static FakeReply success(int kind)
    {
        if (kind == Leave)
            return ok(QJsonObject{{QStringLiteral("allleave"), false}});
        return ok();
    }
    FakeReply refused(int kind) const
    {
        if (kind == Queue && m_venue.waiting(kGuest))
            return refusal(QStringLiteral("10174"), QStringLiteral("该手牌已在排队"));
        return refusal(QStringLiteral("1060"), QStringLiteral("操作失败"));
    }

    // ---------------------------------------------------------------------------------------
    // the promise

    // A call goes out: unasked only when nothing of it is unresolved; asked, only confirmed and
    // with no check saying done since the question.
    void judgeSend(const Call &call)
    {
        const QString name = nameOf(call.kind);
        const QString key = call.kind == AddTime || call.kind == Leave
            ? call.data.value(QStringLiteral("roomNo")).toString()
            : call.data.value(QStringLiteral("cardNo")).toString();
        if (key
            != (call.kind == AddTime     ? kAddRoom
                    : call.kind == Leave ? kLeaveRoom
                    : call.kind == Save  ? kCard
                                         : kGuest)) {
            fail("harness", QStringLiteral("%1 was sent for %2").arg(name, key));
            return;
        }
        if (!m_click || m_click->kind != call.kind) {
            fail("sent", QStringLiteral("%1 was sent with no operator action on it").arg(name));
            return;
        }
        if (m_click->world != m_world) {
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
            return;
        }
        if (!m_dirty[call.kind].isEmpty())
            fail("sent",
                 QStringLiteral("%1 was sent without a question while call #%2 of it is unresolved")
                     .arg(name)
                     .arg(m_dirty[call.kind].last()));
    }

    void unknown(const Call &call)
    {
        see("unknown outcome");
        for (const QString &code : call.lines)
            m_lines[code].held = true;
    }

    // The terminal knows: the call's success (`by`), or the effect said; the unresolved calls are.
    void resolved(int kind, const Call *by)
    {
        const QList<int> ids = by ? QList<int>{by->id} : m_dirty[kind];
        for (int id : ids) {
            for (const QString &code : m_calls[id].lines)
                m_lines[code].booked = true;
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
        appendLog(QStringLiteral("  toast: ") + text);
        if (!text.contains(kNotKept))
            return;
        for (auto it = m_lines.begin(); it != m_lines.end(); ++it) {
            if (text.contains(it.key()))
                it->named = true;
        }
    }

    int onQuestion(const QString &msg)
    {
        if (msg.contains(kQuitAsks)) {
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
        note(QStringLiteral("question: %1").arg(msg.left(msg.indexOf(QStringLiteral("：")))));
        see("repeat question");
        for (int n = choose(Question, {20, 35, 25, 20}); n > 0 && m_failure.isEmpty(); --n)
            nestedStep(c.kind, true);
        c.open = false;
        if (c.world != m_world) {
            note(QStringLiteral("the program stopped with the question open"));
            return 0;
        }
        c.answer = chance(Question, 65) ? 1 : 0;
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

    // The consumption lines the store and the check hold for card 0042 (marked lines' memo).
    QStringList heldInStore(bool *unconfirmed) const
    {
        QStringList codes;
        *unconfirmed = false;
        const orv::PendingOutcome *check = orv::PendingOutcome::find(info(Save).operation, info(Save).target);
        if (check) {
            for (const new_item_struct &line : orv::heldLines(check->memo()))
                codes << line.itemId;
            *unconfirmed = check->state() == orv::PendingOutcome::Unconfirmed;
        }
        for (const orv::StoredCheck &row : orv::storedChecks()) {
            if (row.operation != info(Save).operation || row.target != info(Save).target)
                continue;
            for (const new_item_struct &line : orv::heldLines(row.memo))
                codes << line.itemId;
            if (!check)
                *unconfirmed = row.state == orv::PendingOutcome::kHeld;
        }
        return codes;
    }

    void checkAtRest()
    {
        for (int k = 0; k < kKinds && m_failure.isEmpty(); ++k) {
            if (!m_dirty[k].isEmpty() && !guarded(k)) {
                const Call &c = m_calls[m_dirty[k].last()];
                fail("guarded",
                     QStringLiteral(
                         "call #%1 of %2 (%3 by the venue) is unresolved and nothing guards its target")
                         .arg(c.id)
                         .arg(nameOf(k),
                              c.applied ? QStringLiteral("applied") : QStringLiteral("not applied")));
            }
        }
        if (!m_failure.isEmpty())
            return;
        bool shownMarked = false;
        const QStringList store = heldInStore(&shownMarked);
        const QStringList shown = m_desk->consumptionLines();
        for (auto it = m_lines.cbegin(); it != m_lines.cend(); ++it) {
            const QString &code = it.key();
            if (it->booked) {
                if (shown.contains(code))
                    fail("lines",
                         QStringLiteral("line %1 is known booked but still in the entry list (the next save "
                                        "books it again)")
                             .arg(code));
            } else if (it->held && !it->named && !shown.contains(code) && !store.contains(code)) {
                fail("lines",
                     QStringLiteral("held line %1 of card 0042 is gone without a message").arg(code));
            } else if (it->held && !it->named && shownMarked && m_desk->showsCard() && store.contains(code)
                       && !shown.contains(code)) {
                fail("lines",
                     QStringLiteral("held line %1 is not shown on card 0042 although its save is unconfirmed")
                         .arg(code));
            }
            if (!m_failure.isEmpty())
                return;
        }
    }

    // ---------------------------------------------------------------------------------------

    Wire &m_wire;
    std::mt19937 m_rng[kStreams];
    int m_steps;
    int m_step = 0;
    int m_tick = 0;
    int m_depth = 0;
    int m_world = 0;
    int m_clickSerial = 0;
    int m_lineSerial = 0;
    int m_cardSerial = 0;
    QString m_failure;
    int m_failedStep = 0;
    QMap<QString, int> m_seen;
    QStringList m_trace;
    QString m_quitQuestion;

    QObject m_ctx;
    std::unique_ptr<orvtest::ConfirmAnswerer> m_answers;
    Venue m_venue;
    QVector<Call> m_calls;
    QList<int> m_dirty[kKinds];
    int m_ambiguousTick[kKinds] = {-1, -1, -1, -1};
    int m_said[kKinds] = {0, 0, 0, 0};         // done said, per kind
    int m_effectTick[kKinds] = {0, 0, 0, 0};   // when a check last saw its effect
    QString m_doneFrom[kKinds];                // the state a check held as done was in before
    struct LineState
    {
        bool held = false;     // sent in a call whose outcome was unknown
        bool booked = false;   // the terminal knows it booked
        bool named = false;    // a message said it could not be kept
    };
    QMap<QString, LineState> m_lines;
    QHash<QString, int> m_drops;
    Click *m_click = nullptr;
    std::unique_ptr<Desk> m_desk;
};

// -----------------------------------------------------------------------------------------------

struct SeedRange
{
    quint32 first = 0;
    quint32 last = 0;
};

int envInt(const char *name, int fallback)
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok ? v : fallback;
}

SeedRange seedRange()
{
    if (qEnvironmentVariableIsSet("ORVANE_SEED")) {
        const auto seed = quint32(qEnvironmentVariableIntValue("ORVANE_SEED"));
        return {seed, seed};
    }
    const QString range = qEnvironmentVariable("ORVANE_SEEDS", QStringLiteral("0-49"));
    const QStringList parts = range.split(QLatin1Char('-'));
    return {parts.value(0).toUInt(), parts.value(parts.size() - 1).toUInt()};
}

constexpr int kSteps = 40;

}   // namespace

class TestPendingInterleavings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void replaysIdentically();
    void fixedSeeds_data();
    void fixedSeeds();
    void generatedSeeds();

private:
    // Runs one seed; empty when it kept every promise, else what broke, how to replay it and the
    // schedule that led there.
    QString runSeed(quint32 seed, int steps, QStringList *trace = nullptr);

    QMap<QString, int> m_seen;

    QTemporaryDir m_dir;
    FakeCloudServer m_server;
    Wire m_wire;
};

void TestPendingInterleavings::initTestCase()
{
    QVERIFY(m_dir.isValid());
    qputenv(ServerSettings::kPathVariable, QFile::encodeName(m_dir.filePath("server.ini")));
    QVERIFY(m_server.start());
    m_server.setHandler([this](const RecordedRequest &r) { return std::optional<FakeReply>(m_wire.take(r)); },
                        [this] { m_wire.close(); });
    Sqlite store;   // the local settings the screens read
    QVERIFY(store.open() && store.createTable());
    store.close();
    MainClass::getInstance();
    orvtest::pointConfigAt(m_server);
    GlobalConfig *config = GlobalConfig::getInstance();
    if (!config->qtParams())
        config->setQtParams(new QtParamsDto(config));
    config->qtParams()->setPos_num(kStation);
    config->setOperCode(QStringLiteral("8001"));
    config->userInfo()->setStaffNo(QStringLiteral("8001"));
    config->userInfo()->setStaffName(QStringLiteral("李收银"));
    // the restorers the screen groups register at start-up
    Module1Register().init();
    Module2Register().init();
    Module4Register().init();
    libcurl::Limits limits;
    limits.totalTimeoutMs = 20000;   // never reached: unknown outcomes come from dropped connections
    limits.retryPauseMs = 1;
    libcurl::setLimits(limits);
    qInstallMessageHandler(keepLog);
}

void TestPendingInterleavings::cleanupTestCase()
{
    qInstallMessageHandler(nullptr);
    orv::PendingOutcome::setSchedule({});
    orv::PendingOutcome::setSlowPace(0);
    m_server.stop();
}

QString TestPendingInterleavings::runSeed(quint32 seed, int steps, QStringList *trace)
{
    QString failure;
    int at = 0;
    QStringList lines;
    {
        Sim sim(m_wire, seed, steps);
        if (!sim.run()) {
            failure = sim.failure();
            at = sim.failedAt();
        }
        for (auto it = sim.seen().cbegin(); it != sim.seen().cend(); ++it)
            m_seen[it.key()] += it.value();
        lines = sim.trace();
    }
    if (trace)
        *trace = lines;
    if (failure.isEmpty())
        return QString();
    return QStringLiteral("seed %1, step %2: %3\n  replay: ORVANE_SEED=%1 ORVANE_STEPS=%2\n%4\n%5")
        .arg(seed)
        .arg(at)
        .arg(failure, lines.join(QLatin1Char('\n')), logText());
}

// The same seed makes the same schedule and the same verdicts: nothing is decided by the clock.
void TestPendingInterleavings::replaysIdentically()
{
    for (quint32 seed : {11u, 12u, 13u}) {
        QStringList first;
        QStringList second;
        runSeed(seed, kSteps, &first);
        runSeed(seed, kSteps, &second);
        QCOMPARE(second, first);
    }
}

// Seeds that found faults, kept as rows (with the step they broke at). A seed's schedule follows the
// terminal's answers, so once a fault is mended the row runs a neighbouring schedule: still one that
// passes through the same corner.
void TestPendingInterleavings::fixedSeeds_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("steps");
    QTest::newRow("add time: changed elsewhere settles while the question is open, nothing guards")
        << 13u << 4;
    QTest::newRow("add time: a confirmed repeat refused, the first call unguarded") << 1189u << 7;
    QTest::newRow("add time: done while the question is open") << 1195u << 8;
    QTest::newRow("add time: done while the question is open, confirmed, booked twice") << 1061u << 10;
    QTest::newRow("consumption: a slow read says done under the question, saved twice") << 328u << 25;
    QTest::newRow("card add: unconfirmed, restarted, checking again") << 778u << 5;
    QTest::newRow("card add: a {} baseline of the queue, done though never applied") << 578u << 4;
    QTest::newRow("consumption: a repeat while changed elsewhere loses the held line") << 1012u << 7;
    QTest::newRow("add time: confirmed, its baseline unread, a later touch sends unasked") << 20u << 14;
    QTest::newRow("consumption: confirmed, its baseline spoiled, a later touch sends unasked") << 43u << 19;
    QTest::newRow("add time: done held under the question, a restart before it is told") << 420u << 32;
}

void TestPendingInterleavings::fixedSeeds()
{
    QFETCH(quint32, seed);
    QFETCH(int, steps);
    const QString failure = runSeed(seed, steps);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

// The seeds of ORVANE_SEEDS (or ORVANE_SEED alone); every failing one is named, with its replay.
void TestPendingInterleavings::generatedSeeds()
{
    if (qEnvironmentVariableIsSet("ORVANE_SEEDS") && qEnvironmentVariableIsEmpty("ORVANE_SEEDS")
        && !qEnvironmentVariableIsSet("ORVANE_SEED"))
        QSKIP("no seeds given to this entry");
    const SeedRange range = seedRange();
    const int steps = envInt("ORVANE_STEPS", kSteps);
    const bool traced = qEnvironmentVariableIsSet("ORVANE_TRACE");
    QStringList failed;
    for (quint32 seed = range.first; seed <= range.last; ++seed) {
        fprintf(stderr, "seed %u\n", seed);
        QStringList trace;
        const QString failure = runSeed(seed, steps, &trace);
        if (traced)
            fprintf(stderr, "%s\n", qPrintable(trace.join(QLatin1Char('\n'))));
        if (failure.isEmpty())
            continue;
        fprintf(stderr, "%s\n", qPrintable(failure));
        failed << failure.left(failure.indexOf(QLatin1Char('\n')));
    }
    QStringList reach;
    for (auto it = m_seen.cbegin(); it != m_seen.cend(); ++it)
        reach << QStringLiteral("  %1: %2").arg(it.key()).arg(it.value());
    fprintf(stderr, "what the seeds reached:\n%s\n", qPrintable(reach.join(QLatin1Char('\n'))));
    QVERIFY2(failed.isEmpty(),
             qPrintable(QStringLiteral("%1 seeds broke the promise:\n").arg(failed.size())
                        + failed.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestPendingInterleavings)
#include "tst_pendinginterleavings.moc"
