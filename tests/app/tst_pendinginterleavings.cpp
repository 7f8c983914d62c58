// The generated test of unknown outcomes (SimRun.h) against the venue's own model called in this
// process: the fake cloud server hands each request of the terminal to the schedule, which decides
// what happens to it, and the model (tools/venue's VenueModel, seeded from venue.json) answers it,
// holds it or applies it later, as the local venue does. Fast: no second server, no threads of the
// venue, so it runs many seeds; tst_venueinterleavings runs the same schedules against the local
// venue over loopback.
//
// Where this venue differs from the local venue, and why no fault can hide there:
//   - no protocol checks: signature, session and nonce are not checked here (the model knows no
//     login), so a call the terminal signs with an old session or sends with a used nonce passes.
//     The loopback test runs the same schedules, restarts and logins through the venue's checks.
//   - a gateway's error page (HTTP 502/504, the call done or not) is a fault only this venue gives;
//     the local venue has no such knob. The terminal's road for it ends like a dropped answer.
//   - a call kept past the terminal's time limit: the fake server keeps the connection open until
//     the terminal has closed it, as the local venue does, but a slow call is applied as the
//     schedule decides it (nothing of the terminal runs while it waits) rather than once the
//     terminal went; the loopback test's venue applies and answers such calls once the terminal
//     has gone, its own hold and slow knobs.
//   - the venue's own pushes are not sent: both tests send the schedule's pushes instead (a push
//     only makes a check read sooner and a desk reload; what they read is the venue's).
//   - the supervisor rules (a "1021" answer) of the venue's HTTP side are not applied: no call the
//     schedule makes needs a supervisor there, so both venues answer them alike.
// The replies, the venue's rules and its records are the local venue's own code.
//
//   ORVANE_SEED=<n> tst_pendinginterleavings generatedSeeds      (ORVANE_TRACE=1 prints it)
//   ORVANE_STILL_CLOCK=1 ... generatedSeeds: the venue's clock stands still (every booking in one second)
#include "SimRun.h"

#include "app/MainClass.h"
#include "app/pending/PendingOutcome.h"
#include "app/pending/PendingKnobs.h"
#include "common/Sqlite.h"
#include "dto/system/QtParamsDto.h"
#include "dto/system/UserDto.h"
#include "net/GlobalConfig.h"
#include "net/Libcurl.h"
#include "net/ServerSettings.h"

#include "FakeCloudServer.h"
#include "ServiceTestKit.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

using orvtest::FakeCloudServer;
using orvtest::FakeReply;
using orvtest::RecordedRequest;

namespace {

using namespace sim;

FakeReply envelope(const QJsonObject &reply)
{
    return FakeReply::json(reply);
}

// The venue's model behind the fake cloud server.
class ModelWorld : public World
{
public:
    void attach(Schedule *schedule) override { m_schedule = schedule; }

    bool fresh(QString *error) override { return m_venue.load(error); }
    void setStillClock(bool still) { m_venue.setStillClock(still); }
    QJsonObject otherDesk(const char *, const QString &path, const QJsonObject &data) override
    {
        return m_venue.call(kOtherTerminal, path, data);
    }
    bool release(qint64 requestId, bool apply) override
    {
        if (!m_venue.holds(requestId))
            return false;
        const Request r = m_venue.take(requestId);
        if (apply) {
            const QJsonObject reply = m_venue.call(kTerminal, r.path, r.data);
            if (m_schedule)
                m_schedule->answered(r, reply.value(QStringLiteral("code")).toString());
        }
        return true;
    }
    bool awaitAnswer(qint64) override { return true; }   // applied as the schedule decided
    bool gives(Fault::How) const override { return true; }
    bool signIn(QString *) override { return true; }
    bool awaitArrival(const std::function<bool()> &arrived) override { return m_gate->pumpUntil(arrived); }
    void setGate(Gate<RecordedRequest, FakeReply> *gate) { m_gate = gate; }

    // A request of the terminal: what the schedule decides, the model answering.
    FakeReply answer(const RecordedRequest &recorded)
    {
        Request r;
        r.id = ++m_requests;
        r.method = recorded.method;
        r.path = recorded.path.mid(4);   // without "/api"
        r.data = recorded.jsonData();
        const Fault f = m_schedule ? m_schedule->decide(r) : Fault();
        const auto acted = [&] {
            const QJsonObject reply = m_venue.call(kTerminal, r.path, r.data);
            if (m_schedule && r.method == "POST")
                m_schedule->answered(r, reply.value(QStringLiteral("code")).toString());
            return reply;
        };
        switch (f.how) {
        case Fault::None:
            return envelope(acted());
        case Fault::Bare: {
            QJsonObject reply = acted();
            QJsonObject data = reply.value(QStringLiteral("data")).toObject();
            data.remove(QStringLiteral("orderDate"));
            reply.insert(QStringLiteral("data"), data);
            return envelope(reply);
        }
        case Fault::Fail:
            return envelope({{QStringLiteral("code"), f.code}, {QStringLiteral("msg"), f.msg}});
        case Fault::Drop:
            return FakeReply::dropped();
        case Fault::Spoil: {
            QJsonObject e{{QStringLiteral("code"), QStringLiteral("0")}, {QStringLiteral("msg"), QStringLiteral("ok")}};
            if (!f.data.isUndefined())
                e.insert(QStringLiteral("data"), f.data);
            return envelope(e);
        }
        case Fault::Hold:
            m_venue.hold(r);
            return FakeReply::dropped();
        case Fault::Stall:
            m_venue.hold(r);
            return FakeReply::dropped().heldUntilGone();
        case Fault::Slow:
            // applied now, its answer never reaches the terminal: nothing of the terminal runs
            // while it waits, so this is the venue answering once the terminal has given up
            acted();
            return FakeReply::dropped().heldUntilGone();
        case Fault::Gateway:
            if (f.acts)
                acted();
            return FakeReply::text("<html>504 Gateway Time-out</html>", r.method == "POST" ? 504 : 502, "text/html");
        }
        return FakeReply::dropped();
    }

private:
    ModelVenue m_venue;
    Schedule *m_schedule = nullptr;
    Gate<RecordedRequest, FakeReply> *m_gate = nullptr;
    qint64 m_requests = 0;
};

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
    void lateArrivals_data();
    void lateArrivals();
    void oneSecond_data();
    void oneSecond();
    void generatedSeeds();

private:
    // Runs one seed; empty when it kept every promise, else what broke, how to replay it and the
    // schedule that led there.
    QString runSeed(quint32 seed, int steps, QStringList *trace = nullptr);

    QMap<QString, int> m_seen;

    QTemporaryDir m_dir;
    FakeCloudServer m_server;
    Gate<RecordedRequest, FakeReply> m_gate;
    ModelWorld m_world;
};

void TestPendingInterleavings::initTestCase()
{
    QVERIFY(m_dir.isValid());
    qputenv(ServerSettings::kPathVariable, QFile::encodeName(m_dir.filePath("server.ini")));
    m_gate.setDecide([this](const RecordedRequest &r) { return m_world.answer(r); });
    QVERIFY(m_server.start());
    m_world.setGate(&m_gate);
    m_server.setHandler(
        [this](const RecordedRequest &r) {
            m_world.arriving();
            return std::optional<FakeReply>(m_gate.take(r, FakeReply::dropped()));
        },
        [this] { m_gate.close(); });
    Sqlite store;   // the local settings the screens read
    QVERIFY(store.open() && store.createTable());
    store.close();
    MainClass::getInstance();
    orvtest::pointConfigAt(m_server);
    GlobalConfig *config = GlobalConfig::getInstance();
    if (!config->qtParams())
        config->setQtParams(new QtParamsDto(config));
    config->qtParams()->setPos_num(kStation);
    config->setOperCode(QStringLiteral("0001"));
    config->userInfo()->setStaffNo(QStringLiteral("0001"));
    config->userInfo()->setStaffName(QStringLiteral("林经理"));
    registerRestorers();
    libcurl::Limits limits;
    limits.totalTimeoutMs = kLongLimitMs;   // reached only by a call the schedule sends down the time-out road
    limits.retryPauseMs = 1;
    libcurl::setLimits(limits);
    qInstallMessageHandler(SeedLog::handler);
}

void TestPendingInterleavings::cleanupTestCase()
{
    qInstallMessageHandler(nullptr);
    orv::PendingKnobs::setSchedule({});
    orv::PendingKnobs::setSlowPace(0);
    m_server.stop();
}

QString TestPendingInterleavings::runSeed(quint32 seed, int steps, QStringList *trace)
{
    return sim::runSeed(m_world, "tst_pendinginterleavings", seed, steps, &m_seen, trace);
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
// terminal's answers, so once a fault is mended the row runs a neighbouring schedule.
void TestPendingInterleavings::fixedSeeds_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("steps");
    // found by the schedules of four kinds against a hand-written model of the venue; they now run
    // the schedules of every kind against the venue's own model
    QTest::newRow("seed 13 (add time: changed elsewhere settled while the question was open)") << 13u << 4;
    QTest::newRow("seed 1189 (add time: a confirmed repeat refused, the first call unguarded)") << 1189u << 7;
    QTest::newRow("seed 1195 (add time: done while the question was open)") << 1195u << 8;
    QTest::newRow("seed 1061 (add time: done under the question, confirmed, booked twice)") << 1061u << 10;
    QTest::newRow("seed 328 (consumption: a slow read said done under the question)") << 328u << 25;
    QTest::newRow("seed 778 (card add: unconfirmed, restarted, checking again)") << 778u << 5;
    QTest::newRow("seed 578 (card add: a {} baseline of the queue)") << 578u << 4;
    QTest::newRow("seed 1012 (consumption: a repeat while changed elsewhere lost the held line)") << 1012u << 7;
    QTest::newRow("seed 20 (add time: a baseline unread, a later touch sent unasked)") << 20u << 14;
    QTest::newRow("seed 43 (consumption: a baseline spoiled, a later touch sent unasked)") << 43u << 19;
    QTest::newRow("seed 420 (add time: done held under the question, a restart before it was told)") << 420u << 32;
    // found beyond the ranges of the entries: a room's check taking a reply to another room's read,
    // and the harness owning one read of a firing while the check ran a deferred second one
    QTest::newRow("seed 3191 (leave: another room's record read as this room's)") << 3191u << 14;
    QTest::newRow("seed 3513 (leave: another room's record read as this room's)") << 3513u << 32;
    QTest::newRow("seed 3771 (add time: another room's record read as this room's)") << 3771u << 15;
    QTest::newRow("seed 4091 (leave: another room's record read as this room's)") << 4091u << 32;
    QTest::newRow("seed 4173 (add time: another room's record read as this room's)") << 4173u << 39;
    QTest::newRow("seed 3148 (the harness: a check's deferred second read in one firing)") << 3148u << 18;
    // mends no other seed or row guarded, each row red without its mend: a desk's repeat counted from
    // lists below its check's, a read of another room carrying a checked room's record, 下 made by the
    // neighbour's 上, a push reaching a check whose read a dialog buries, 重叫's claim apart from the
    // calls of the waiting
    QTest::newRow("seed 24 (叫下一位: a repeat counted from a read below its check's calls)") << 24u << 34;
    QTest::newRow("seed 665 (开房: another room's read carrying this room's record)") << 665u << 13;
    QTest::newRow("seed 212 (下0020: the neighbour's 上 landed, the same swap)") << 212u << 15;
    QTest::newRow("seed 64 (上0021: a push while a dialog buries its running read)") << 64u << 22;
    QTest::newRow("seed 2119 (重叫: its own effect beside an unresolved 叫下一位)") << 2119u << 28;
    // found with the new kinds: the terminal's own cancel that landed before another desk opened the
    // room again, its own 叫0020 that landed before its check took a change elsewhere for its
    // baseline; and in the harness a day-old 停钟 whose change is then another desk's, a 上 that had
    // no row above it to pass, another desk's service start for its booking that undid 下钟
    QTest::newRow("seed 85 (离房: the own cancel landed, the room opened again elsewhere)") << 85u << 26;
    QTest::newRow("seed 1031 (叫下一位: the own 叫0020 landed, its check rebased since)") << 1031u << 33;
    QTest::newRow("seed 341 (退钟: a day-old 停钟's change is another desk's)") << 341u << 28;
    QTest::newRow("seed 2305 (the harness: 上0021 at the head of its list changes nothing)") << 2305u << 35;
    QTest::newRow("seed 6158 (the harness: a service started for a booking undoes 下钟)") << 6158u << 23;
    // a read that showed 加时's effect, which the own 更改方案 may have made too, followed by a
    // confirmed repeat of it
    QTest::newRow("seed 16072 (加时: its effect read beside an own 更改方案, then sent again)") << 16072u << 40;
    // a read answered after an own call that went out while it waited
    QTest::newRow("seed 22056 (新增手牌: its read answered after an own 手牌拆房 into the room)") << 22056u << 40;
    // the RuvaZ5 desk's 服务叫号 landed late; the next one asks, and a read inside the question shows
    // its effect beside another desk's change of the lists: seen, nothing is sent
    QTest::newRow("seed 24577 (服务叫号: its effect read inside the repeat question)") << 24577u << 40;
    // a later read without the other call's effect, told apart only where nothing of it stays
    QTest::newRow("seed 85, 30 steps (离房: the own cancel's cards stay gone, 301 opened again elsewhere)")
        << 85u << 30;
    QTest::newRow("seed 290 (叫0020: the own 叫下一位's check rebased on the read both showed)") << 290u << 36;
}

void TestPendingInterleavings::fixedSeeds()
{
    QFETCH(quint32, seed);
    QFETCH(int, steps);
    const QString failure = runSeed(seed, steps);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

// Seeds whose verdict changed with the machine's load: a call on the time-out road reaching the
// venue after the terminal had given up was taken for a send nobody asked for. The venue now takes
// every such call late (a loaded machine the test makes), and the seed keeps its schedule.
void TestPendingInterleavings::lateArrivals_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("steps");
    if (lateSeedRows(kSteps))
        return;
    QTest::newRow("seed 9712 (取消排队 on the time-out road, taken after the terminal gave up)") << 9712u << 40;
}

void TestPendingInterleavings::lateArrivals()
{
    QFETCH(quint32, seed);
    QFETCH(int, steps);
    const QString failure = runLate(m_world, "tst_pendinginterleavings", seed, steps,
                                    qEnvironmentVariableIsSet("ORVANE_LATE_SEEDS"));
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

// Generated seeds (with their draws toward the rules' situations) that broke a promise when the venue
// wrote bookings of different calls in the same second (a fast run; the venue's times are seconds),
// run with the venue's clock standing still.
void TestPendingInterleavings::oneSecond_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("steps");
    QTest::newRow("seed 358 (下钟录单: its repeat booked in the second of an earlier line of the same item)")
        << 358u << 30;
}

void TestPendingInterleavings::oneSecond()
{
    QFETCH(quint32, seed);
    QFETCH(int, steps);
    m_world.setStillClock(true);
    const auto moving = qScopeGuard([this] { m_world.setStillClock(false); });
    const QString failure = sim::runSeed(m_world, "tst_pendinginterleavings", seed, steps, &m_seen, nullptr, true);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

// The seeds of ORVANE_SEEDS (or ORVANE_SEED alone); every failing one is named, with its replay.
void TestPendingInterleavings::generatedSeeds()
{
    m_world.setStillClock(qEnvironmentVariableIsSet("ORVANE_STILL_CLOCK"));
    const auto moving = qScopeGuard([this] { m_world.setStillClock(false); });
    testSeeds(m_world, "tst_pendinginterleavings", QStringLiteral("0-49"), kSteps, &m_seen);
}

// The checks in the same order every run (the registry's hash), so that a seed replays.
int main(int argc, char *argv[])
{
    qSetGlobalQHashSeed(0);
    QTEST_MAIN_IMPL(TestPendingInterleavings)
}
#include "tst_pendinginterleavings.moc"
