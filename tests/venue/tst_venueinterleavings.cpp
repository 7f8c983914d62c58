// The generated test of unknown outcomes (tests/app/SimRun.h) against the local venue itself, in
// this process over loopback: a venue::VenueServer on free ports, fresh for every seed, the
// terminal's own code logged in there as at start-up (VenueTerminal), and another desk (terminal
// PAD02) with a login of its own. Every request of the terminal passes the venue's protocol checks
// (signature, session, nonce, members' types) as it arrives, then waits at the venue until the
// schedule has decided what happens to it; the schedule's faults are the venue's own knobs
// ("/__venue/fault": fail, drop, spoil, and hold, which closes the connection at once and keeps the
// call until "/__venue/release" applies or drops it; on the time-out road hold without the cut,
// the connection open until the terminal's limit passes, or slow and held until the terminal has
// gone, then applied and answered; a booking answered without its time, "set answers" for that call
// alone), and the venue's rules and records are the model. Nothing waits
// on the clock but a call sent down the time-out road (its request alone given a short limit): the
// terminal learns of a held call from its closed connection, and the checks' reads are fired by
// the schedule.
//
//   ORVANE_SEED=<n> tst_venueinterleavings generatedSeeds      (ORVANE_TRACE=1 prints it)
#include "app/pending/PendingKnobs.h"
#include "SimRun.h"
#include "VenueClient.h"

#include "LocalVenue.h"
#include "VenueTerminal.h"

#include "app/MainClass.h"
#include "common/Sqlite.h"
#include "net/Libcurl.h"

#include <QMutex>
#include <QSet>
#include <QtTest>

namespace {

using namespace sim;

// The calls the venue has listed as held, told by its threads.
class HeldCalls
{
public:
    void list(qint64 id)
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_ids.insert(id);
        }
        m_cv.notify_all();
    }
    // False only past the harness's safety net.
    bool awaitListed(qint64 id)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cv.wait_for(lock, std::chrono::milliseconds(kWaitNetMs), [&] { return m_ids.contains(id); });
    }
    void clear()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_ids.clear();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    QSet<qint64> m_ids;
};

// The local venue in this process, its calls from terminal PAD01 handed to the schedule.
class LoopbackWorld : public World
{
public:
    LoopbackWorld()
    {
        m_arrivals.setDecide([this](const venue::CallSeen &seen) { return arrived(seen); });
        m_answers.setDecide([this](const venue::CallSeen &seen) { return answered(seen); });
    }
    ~LoopbackWorld() override { stop(); }

    // The venue goes; a call of the terminal still at the venue (a lock given back as a screen
    // closed) ends without the schedule.
    void stop()
    {
        m_terminal.reset();
        m_other.reset();
        m_arrivals.close();
        m_answers.close();
        if (m_server)
            m_server->stop();
        m_server.reset();
        m_arrivals.open();
        m_answers.open();
    }

    void attach(Schedule *schedule) override { m_schedule = schedule; }

    bool fresh(QString *error) override
    {
        stop();
        m_server = std::make_unique<venue::VenueServer>();
        m_answered.clear();   // a fresh venue numbers its calls from 1 again
        m_bare = 0;
        m_held.clear();
        const QJsonObject seed = venueSeed();
        if (!m_server->loadSeed(seed, error))
            return false;
        m_server->setWorkerThreads(8);
        if (!m_server->start(0, -1, error))
            return false;
        m_server->observeCalls(
            [this](const venue::CallSeen &seen) {
                if (!ours(seen))
                    return;
                arriving();
                m_arrivals.take(seen, true);
            },
            [this](const venue::CallSeen &seen) {
                if (ours(seen) && !seen.dropped)
                    m_answers.take(seen, true);
            },
            [this](const venue::CallSeen &seen) {
                if (ours(seen))
                    m_held.list(seen.id);
            });
        m_venue.attach(m_server->apiPort(), m_server->apiPort(), seed);
        // a supervisor's authorisation is the window tests' (the model's venue asks for none)
        for (const QString &path : {QStringLiteral("/bba01/cancelRoom"), QStringLiteral("/bda01/chargeBack")})
            m_venue.control("POST", QStringLiteral("auth"), {{QStringLiteral("path"), path}, {QStringLiteral("off"), true}});
        m_terminal = std::make_unique<orvtest::VenueTerminal>(m_venue);
        if (!m_terminal->connect() || !signIn(error)) {
            *error = QStringLiteral("the terminal: ") + m_terminal->failure();
            return false;
        }
        const QJsonObject other = m_venue.terminal(1);
        m_other = std::make_unique<venuetest::VenueClient>(m_server->apiPort(), m_venue.appid(),
                                                           other.value(QStringLiteral("deviceNo")).toString(),
                                                           other.value(QStringLiteral("deviceKey")).toString());
        const QJsonObject login = m_other->login(
            {{QStringLiteral("cardUid"), m_venue.staff(QStringLiteral("0002")).value(QStringLiteral("card")).toString()}});
        if (login.value(QStringLiteral("code")).toString() != QLatin1String("0")) {
            *error = QStringLiteral("the other desk's login: ") + login.value(QStringLiteral("msg")).toString();
            return false;
        }
        return true;
    }
    QJsonObject otherDesk(const char *method, const QString &path, const QJsonObject &data) override
    {
        return m_other->send(method, path, data);
    }
    bool release(qint64 requestId, bool apply) override
    {
        // the schedule decided to hold it as the call came; the venue lists it a moment later, on
        // its own thread, and only a listed call can be let go
        if (!m_held.awaitListed(requestId))
            return false;
        const QJsonObject done = m_venue.control("POST", QStringLiteral("release"),
                                                 {{QStringLiteral("id"), requestId}, {QStringLiteral("drop"), !apply}});
        if (done.value(QStringLiteral("released")).toInt() != 1)
            return false;
        // its answer reaches the schedule before this returns
        return !apply || m_answers.pumpUntil([&] { return m_answered.contains(requestId); });
    }
    bool awaitAnswer(qint64 requestId) override
    {
        return m_answers.pumpUntil([&] { return m_answered.contains(requestId); });
    }
    bool gives(Fault::How how) const override { return how != Fault::Gateway; }
    bool awaitArrival(const std::function<bool()> &arrived) override { return m_arrivals.pumpUntil(arrived); }
    bool signIn(QString *error) override
    {
        if (m_terminal->loginByCard(QStringLiteral("0001"), QStringLiteral("ROOMINFO_CTRL")))
            return true;
        *error = m_terminal->failure();
        return false;
    }

private:
    bool ours(const venue::CallSeen &seen) const
    {
        return seen.device == kTerminal;
    }
    void answerForm(const QString &orderDate)
    {
        m_venue.control("POST", QStringLiteral("set"),
                        {{QStringLiteral("what"), QStringLiteral("answers")},
                         {QStringLiteral("fields"), QJsonObject{{QStringLiteral("orderDate"), orderDate}}}});
    }
    static Request request(const venue::CallSeen &seen)
    {
        return Request{seen.id, seen.method.toLatin1(), seen.call, seen.data};
    }

    // On the GUI thread, inside the terminal's wait: the schedule's fault for this call, set at
    // the venue before the venue takes it.
    bool arrived(const venue::CallSeen &seen)
    {
        if (!m_schedule)
            return true;
        if (!seen.accepted) {
            m_schedule->refused(request(seen), seen.reason);
            return true;
        }
        const Fault f = m_schedule->decide(request(seen));
        // for this call alone: set by path, another desk's call of the path arriving meanwhile
        // could take it
        QJsonObject fault{{QStringLiteral("path"), seen.call}, {QStringLiteral("id"), seen.id}};
        switch (f.how) {
        case Fault::None:
        case Fault::Gateway:
            return true;
        case Fault::Bare:
            // the venue's answers leave the booking's time out until this call is answered
            answerForm(QStringLiteral("absent"));
            m_bare = seen.id;
            return true;
        case Fault::Fail:
            fault.insert(QStringLiteral("code"), f.code);
            fault.insert(QStringLiteral("msg"), f.msg);
            break;
        case Fault::Drop:
            fault.insert(QStringLiteral("drop"), true);
            break;
        case Fault::Spoil:
            fault.insert(QStringLiteral("code"), QStringLiteral("0"));
            if (!f.data.isUndefined())
                fault.insert(QStringLiteral("data"), f.data);
            break;
        case Fault::Hold:
            fault.insert(QStringLiteral("hold"), true);
            fault.insert(QStringLiteral("cut"), true);
            break;
        case Fault::Stall:
            // the connection stays open: the terminal's time limit passes
            fault.insert(QStringLiteral("hold"), true);
            break;
        case Fault::Slow:
            // slow past the terminal's limit, then answered once the terminal has gone
            fault.insert(QStringLiteral("delayMs"), kTimeLimitMs);
            fault.insert(QStringLiteral("hold"), true);
            fault.insert(QStringLiteral("untilGone"), true);
            break;
        }
        m_venue.control("POST", QStringLiteral("fault"), fault);
        return true;
    }
    // On the GUI thread: the venue answered (or applied, once let go) a call of the terminal.
    bool answered(const venue::CallSeen &seen)
    {
        m_answered.insert(seen.id);
        if (seen.id == m_bare) {
            answerForm(QString());
            m_bare = 0;
        }
        if (m_schedule && seen.method == QLatin1String("POST"))
            m_schedule->answered(request(seen), seen.code);
        return true;
    }

    std::unique_ptr<venue::VenueServer> m_server;
    orvtest::LocalVenue m_venue;
    std::unique_ptr<orvtest::VenueTerminal> m_terminal;
    std::unique_ptr<venuetest::VenueClient> m_other;
    Gate<venue::CallSeen, bool> m_arrivals;
    Gate<venue::CallSeen, bool> m_answers;
    HeldCalls m_held;
    QSet<qint64> m_answered;
    qint64 m_bare = 0;   // the call answered without the booking's time
    Schedule *m_schedule = nullptr;
};

constexpr int kSteps = 40;

}   // namespace

class TestVenueInterleavings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void replaysIdentically();
    void lateArrivals_data();
    void lateArrivals();
    void generatedSeeds();

private:
    QMap<QString, int> m_seen;
    std::unique_ptr<LoopbackWorld> m_world;
};

void TestVenueInterleavings::initTestCase()
{
    Sqlite store;   // the local settings the screens read
    QVERIFY(store.open() && store.createTable());
    store.close();
    MainClass::getInstance();
    registerRestorers();
    libcurl::Limits limits;
    limits.totalTimeoutMs = kLongLimitMs;   // reached only by a call the schedule sends down the time-out road
    limits.retryPauseMs = 1;
    libcurl::setLimits(limits);
    m_world = std::make_unique<LoopbackWorld>();
    qInstallMessageHandler(SeedLog::handler);
}

void TestVenueInterleavings::cleanupTestCase()
{
    qInstallMessageHandler(nullptr);
    m_world.reset();
    orv::PendingKnobs::setSchedule({});
    orv::PendingKnobs::setSlowPace(0);
    libcurl::setLimits(libcurl::Limits());
}

// The same seed makes the same schedule and the same verdicts at the venue too: the replay line of
// a failure replays it.
void TestVenueInterleavings::replaysIdentically()
{
    if (qEnvironmentVariableIsSet("ORVANE_SEEDS") && !qEnvironmentVariableIsEmpty("ORVANE_SEEDS"))
        QSKIP("a range of seeds runs in this entry");
    QStringList first;
    QStringList second;
    runSeed(*m_world, "tst_venueinterleavings", 7, kSteps, &m_seen, &first);
    runSeed(*m_world, "tst_venueinterleavings", 7, kSteps, &m_seen, &second);
    QCOMPARE(second, first);
}

// Seeds whose verdict changed with the machine's load (the terminal's limit passed before the
// venue took its call): the venue takes every call of the time-out road late, and the seed keeps
// its promise and its schedule.
void TestVenueInterleavings::lateArrivals_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("steps");
    if (lateSeedRows(kSteps))
        return;
    QTest::newRow("seed 1741 (重叫 on the time-out road, taken after the terminal gave up)") << 1741u << 40;
    QTest::newRow("seed 2002 (消费保存 on the time-out road, taken after the terminal gave up)") << 2002u << 40;
    // the verdict of 服务排队 and the venue applying a held call, delivered in either order in one step
    QTest::newRow("seed 325 (服务排队 said and call #10 applied in one step, in the machine's order)") << 325u << 40;
}

void TestVenueInterleavings::lateArrivals()
{
    if (qEnvironmentVariableIsSet("ORVANE_SEEDS") && !qEnvironmentVariableIsEmpty("ORVANE_SEEDS"))
        QSKIP("a range of seeds runs in this entry");
    QFETCH(quint32, seed);
    QFETCH(int, steps);
    const QString failure = runLate(*m_world, "tst_venueinterleavings", seed, steps,
                                    qEnvironmentVariableIsSet("ORVANE_LATE_SEEDS"));
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

void TestVenueInterleavings::generatedSeeds()
{
    testSeeds(*m_world, "tst_venueinterleavings", QStringLiteral("0-9"), kSteps, &m_seen);
}

// The checks in the same order every run (the registry's hash), so that a seed replays.
int main(int argc, char *argv[])
{
    qSetGlobalQHashSeed(0);
    QTEST_MAIN_IMPL(TestVenueInterleavings)
}
#include "tst_venueinterleavings.moc"
