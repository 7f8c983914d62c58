// The pending-outcome piece: a call sent without an answer is checked at the server on a schedule
// and on pushes; meanwhile the same operation on the same target sends nothing, other targets go
// on; the effect seen ends it as done (with the receipt not printed), none by the last probe
// leaves it unconfirmed, and the next send then needs the operator's confirmation. Checks are
// stored and come back after a restart; probes are background work.
#include "app/Ask.h"
#include "app/MainClass.h"
#include "app/PendingOutcome.h"
#include "common/DlgManager.h"
#include "common/LocalSettings.h"
#include "common/ModalLevels.h"
#include "dto/rooms/RoomDetailRecords.h"
#include "net/ApiCall.h"
#include "net/GlobalConfig.h"
#include "net/Libcurl.h"
#include "net/ServerSettings.h"
#include "serializer/OrvProperty.h"
#include "services/Bba01Service.h"

#include "DialogScript.h"
#include "FakeCloudServer.h"
#include "ServiceTestKit.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using orvtest::FakeCloudServer;
using orvtest::FakeReply;

namespace {

const QString kSend = QStringLiteral("/t01/addTime");
const QString kRead = QStringLiteral("/bba01/getRoomDetail");
const QString kKind = QStringLiteral("roomHours");

// The check of the room's hours: effect when they are memo's "expected".
orv::Outcome hoursCheck(const QString &room, const QJsonObject &memo)
{
    const int expected = memo.value(QStringLiteral("expected")).toInt();
    return orv::Outcome(QStringLiteral("房间%1").arg(room))
        .probedBy(
            orv::probe(&Bba01Service::getRoomDetailNew1, {{QStringLiteral("roomNo"), room}},
                       [expected](GetRoomDetailNew &r) { return r.data() && r.data()->hours() == expected; }))
        .doneSays(QStringLiteral("房间%1已加时").arg(room), QStringLiteral("加时单未打印"))
        .probedOnPush(orv::topicIs(QStringLiteral("ROOMSTATUS")));
}

// A view model with one operation on rooms.
class RoomVm : public QObject
{
    Q_OBJECT
    ORV_PENDING(pending, "addTime", "房间加时")

public:
    using QObject::QObject;

    // Sends the operation on `room`; the check reads the room's hours and looks for `expected`.
    bool send(const QString &room, int expected)
    {
        const QJsonObject data{{QStringLiteral("roomNo"), room},
                               {QStringLiteral("passwd"), QStringLiteral("k3y")}};
        auto res = orv::ask(
            this, [&] { return orv::call<ApiRes>(Post, kSend, data); },
            orv::AskOptions().pending(m_pending, room, [this, room, expected, data] {
                const QJsonObject memo{{QStringLiteral("expected"), expected}};
                return hoursCheck(room, memo)
                    .restorable(kind, memo)
                    .sent(kSend, data)
                    .whenDone([this] { ++effects; })
                    .whenUnconfirmed([this] { ++unconfirmed; });
            }));
        return bool(res);
    }

    QString kind = kKind;
    int effects = 0;
    int unconfirmed = 0;
};

// The room's hours as the probe reads them.
FakeReply hours(int h)
{
    return FakeReply::json(QJsonObject{{"code", "0"}, {"data", QJsonObject{{"roomNo", "301"}, {"hours", h}}}});
}

}   // namespace

class TestPendingOutcome : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void effectSeenOnALaterProbe();
    void effectNeverSeen_data();
    void effectNeverSeen();
    void pushProbesAtOnce();
    void checkOutlivesItsViewModel();
    void refusalsAndSuccessesStartNoCheck_data();
    void refusalsAndSuccessesStartNoCheck();
    void probeTable_data();
    void probeTable();
    void restoredAfterRestart_data();
    void restoredAfterRestart();
    void probesAreBackgroundWork();

private:
    int sends() const { return m_server.requestCount(FakeCloudServer::api(kSend)); }
    int reads() const { return m_server.requestCount(FakeCloudServer::api(kRead)); }
    // The operation on `room` runs into the time limit.
    void stallSend() { m_server.routeApi("POST", kSend, FakeReply::json(QJsonObject{{"code", "0"}}).delayed(1500)); }

    QTemporaryDir m_dir;
    FakeCloudServer m_server;
};

void TestPendingOutcome::initTestCase()
{
    QVERIFY(m_dir.isValid());
    qputenv(ServerSettings::kPathVariable, QFile::encodeName(m_dir.filePath("server.ini")));
    QVERIFY(m_server.start());
    orv::PendingOutcome::addRestorer(kKind, &hoursCheck);
    GlobalConfig::getInstance();
    MainClass::getInstance();
    libcurl::Limits limits = libcurl::limits();
    limits.totalTimeoutMs = 400;
    libcurl::setLimits(limits);
}

void TestPendingOutcome::init()
{
    orvtest::pointConfigAt(m_server);
    m_server.clearRoutes();
    m_server.clearRequests();
    orv::PendingOutcome::setSchedule({0, 300, 600, 900});
}

void TestPendingOutcome::cleanup()
{
    orv::PendingOutcome::clearAll();
    orv::PendingOutcome::setSchedule({});
    QTest::qWait(10);   // dropped checks go
}

// Time-out: the screen says the outcome is being checked, the same room sends nothing (a message
// says why), another room sends; the venue shows the hours on the third probe: done, the receipt
// that was not printed is said, the same room sends again without a question.
void TestPendingOutcome::effectSeenOnALaterProbe()
{
    stallSend();
    m_server.enqueue("GET", FakeCloudServer::api(kRead), hours(2));
    m_server.enqueue("GET", FakeCloudServer::api(kRead), hours(2));
    m_server.routeApi("GET", kRead, hours(3));
    RoomVm vm;
    QSignalSpy done(vm.pending(), &orv::PendingWatch::done);
    {
        orvtest::ScriptedToasts toasts;
        toasts.expect(QStringLiteral("房间加时（房间301）：结果未知，正在核对…"), "error");
        toasts.expect(QStringLiteral("房间加时（房间301）：正在核对上次操作的结果，请稍候"), "error");
        QVERIFY(!vm.send("301", 3));
        QVERIFY(vm.pending()->checking());
        QCOMPARE(vm.pending()->note(), orv::pending::kChecking);
        QVERIFY(!vm.send("301", 3));   // refused here, nothing sent
        QCOMPARE(sends(), 1);
        QVERIFY(toasts.done());
    }
    // another room goes on meanwhile (its call answered at once)
    m_server.routeApi("POST", kSend, FakeReply::json(QJsonObject{{"code", "0"}}));
    RoomVm other;
    QVERIFY(other.send("302", 1));
    QCOMPARE(sends(), 2);

    orvtest::ScriptedToasts toasts;
    toasts.expect(QStringLiteral("房间301已加时，加时单未打印"), "error");
    QTRY_COMPARE(vm.effects, 1);
    QCOMPARE(reads(), 3);
    QCOMPARE(done.count(), 1);
    QVERIFY(!vm.pending()->checking());
    QCOMPARE(vm.pending()->note(), QStringLiteral("房间301已加时，加时单未打印"));
    QVERIFY(!orv::PendingOutcome::find("addTime", "301"));
    QVERIFY(orv::storedChecks().isEmpty());
    QVERIFY(vm.send("301", 4));
    QCOMPARE(sends(), 3);
    QCOMPARE(vm.pending()->note(), QString());
    QTest::qWait(1000);   // nothing more is probed
    QCOMPARE(reads(), 3);
    QCOMPARE(vm.unconfirmed, 0);
    QVERIFY(toasts.done());
}

void TestPendingOutcome::effectNeverSeen_data()
{
    QTest::addColumn<QByteArray>("read");   // what the probes read
    QTest::addColumn<int>("answer");        // the operator's answer to the repeat's confirmation
    QTest::addColumn<QString>("verdict");
    const QByteArray twoHours = R"({"code":"0","data":{"roomNo":"301","hours":2}})";
    QTest::newRow("read, repeat confirmed") << twoHours << 1 << orv::pending::kUnconfirmed;
    QTest::newRow("read, repeat declined") << twoHours << 0 << orv::pending::kUnconfirmed;
    QTest::newRow("unreadable, repeat confirmed")
        << QByteArray(R"({"code":"500","msg":"忙"})") << 1 << orv::pending::kUnread;
    QTest::newRow("spoiled reads, repeat declined")
        << QByteArray(R"({"code":"0"})") << 0 << orv::pending::kUnread;
}

// No effect by the last probe: "服务器未确认该操作", or the "cannot check" verdict when no probe could
// read the room (a spoiled read is not a read); the next send asks first whether a repeat may be
// booked twice; declined it sends nothing and asks again next time.
void TestPendingOutcome::effectNeverSeen()
{
    QFETCH(QByteArray, read);
    QFETCH(int, answer);
    QFETCH(QString, verdict);
    stallSend();
    m_server.routeApi("GET", kRead, FakeReply::json(read));
    RoomVm vm;
    orvtest::ScriptedToasts toasts;
    toasts.expect(QStringLiteral("房间加时（房间301）：结果未知，正在核对…"), "error");
    toasts.expect(QStringLiteral("房间加时（房间301）：") + verdict, "error");
    QVERIFY(!vm.send("301", 3));
    QTRY_COMPARE(vm.unconfirmed, 1);
    QVERIFY(toasts.done());
    QCOMPARE(reads(), 4);   // once per step
    QVERIFY(vm.pending()->unconfirmed());
    QVERIFY(!vm.pending()->checking());
    QCOMPARE(vm.pending()->note(), verdict);
    QTest::qWait(700);
    QCOMPARE(reads(), 4);   // the check has ended
    // it still guards the repeat after a restart
    QCOMPARE(orv::storedChecks().value(0).state,
             verdict == orv::pending::kUnread ? QStringLiteral("unread") : QStringLiteral("unconfirmed"));

    orvtest::DialogScript script;
    script.answerConfirmsOf(MainClass::getInstance());
    script.expectConfirm(QStringLiteral("再次提交可能重复记账"), answer);
    m_server.routeApi("POST", kSend, FakeReply::json(QJsonObject{{"code", "0"}}));
    QCOMPARE(vm.send("301", 3), answer == 1);
    QVERIFY2(script.done(), qPrintable(script.report()));
    QCOMPARE(sends(), answer == 1 ? 2 : 1);
    QCOMPARE(vm.pending()->unconfirmed(), answer != 1);
    QCOMPARE(orv::storedChecks().size(), answer == 1 ? 0 : 1);
    if (answer != 1) {
        script.expectConfirm(QStringLiteral("重复记账"), 1);
        QVERIFY(vm.send("301", 3));
        QVERIFY2(script.done(), qPrintable(script.report()));
        QCOMPARE(sends(), 2);
    }
    QVERIFY(!orv::PendingOutcome::find("addTime", "301"));
    QCOMPARE(vm.effects, 0);
}

// A push of the target's topic probes before the next step; other topics do not.
void TestPendingOutcome::pushProbesAtOnce()
{
    orv::PendingOutcome::setSchedule({0, 60000});
    stallSend();
    m_server.routeApi("GET", kRead, hours(2));
    RoomVm vm;
    QVERIFY(!vm.send("301", 3));
    QTRY_COMPARE(reads(), 1);   // at once
    emit MainClass::getInstance()->mqttSignal(QStringLiteral("STAFFSTATUS"), QString());
    QTest::qWait(400);
    QCOMPARE(reads(), 1);
    m_server.routeApi("GET", kRead, hours(3));
    for (int i = 0; i < 3; ++i)   // a burst is one probe
        emit MainClass::getInstance()->mqttSignal(QStringLiteral("ROOMSTATUS"), QString());
    QTRY_COMPARE(vm.effects, 1);
    QCOMPARE(reads(), 2);
}

// The screen goes while its check runs: the check goes on, keeps a new screen from sending the
// same operation on the room, and says the effect; the gone view model is not called.
void TestPendingOutcome::checkOutlivesItsViewModel()
{
    stallSend();
    m_server.routeApi("GET", kRead, hours(2));
    auto *gone = new RoomVm;
    QVERIFY(!gone->send("301", 3));
    delete gone;
    RoomVm again;
    QVERIFY(!again.send("301", 3));
    QCOMPARE(sends(), 1);
    QVERIFY(again.pending()->checking());
    QSignalSpy done(again.pending(), &orv::PendingWatch::done);
    m_server.routeApi("GET", kRead, hours(3));
    QTRY_COMPARE(done.count(), 1);
    QCOMPARE(again.effects, 0);   // the check was the gone one's
    QCOMPARE(again.pending()->note(), QStringLiteral("房间301已加时，加时单未打印"));
}

void TestPendingOutcome::refusalsAndSuccessesStartNoCheck_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("drop");
    QTest::addColumn<bool>("pending");
    QTest::newRow("success") << QByteArray(R"({"code":"0"})") << false << false;
    QTest::newRow("refusal") << QByteArray(R"({"code":"1060","msg":"房间301不是休息房"})") << false << false;
    QTest::newRow("connection closed while waiting") << QByteArray() << true << true;
}

// Only an unknown outcome starts a check; a refusal shows its message as before.
void TestPendingOutcome::refusalsAndSuccessesStartNoCheck()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, drop);
    QFETCH(bool, pending);
    m_server.routeApi("POST", kSend, drop ? FakeReply::dropped() : FakeReply::json(reply));
    m_server.routeApi("GET", kRead, hours(2));
    RoomVm vm;
    vm.send("301", 3);
    QCOMPARE(vm.pending()->checking(), pending);
    QCOMPARE(orv::PendingOutcome::all().size(), pending ? 1 : 0);
    QTest::qWait(50);
    QCOMPARE(reads(), pending ? 1 : 0);
}

void TestPendingOutcome::probeTable_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("seen");
    QTest::newRow("effect") << QByteArray(R"({"code":"0","data":{"hours":3}})") << int(orv::Seen::Effect);
    QTest::newRow("no effect") << QByteArray(R"({"code":"0","data":{"hours":2}})") << int(orv::Seen::NoEffect);
    QTest::newRow("spoiled: no data") << QByteArray(R"({"code":"0"})") << int(orv::Seen::Unread);
    QTest::newRow("spoiled: data of another type")
        << QByteArray(R"({"code":"0","data":[]})") << int(orv::Seen::Unread);
    QTest::newRow("refused") << QByteArray(R"({"code":"500","data":{"hours":3}})") << int(orv::Seen::Unread);
    QTest::newRow("not the server's") << QByteArray("<html>502</html>") << int(orv::Seen::Unread);
}

// orv::probe: the test sees only the reads that succeeded.
void TestPendingOutcome::probeTable()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, seen);
    m_server.routeApi("GET", kRead, FakeReply::json(reply));
    const orv::Probe probe = orv::probe(&Bba01Service::getRoomDetailNew1, {{QStringLiteral("roomNo"), "301"}},
                                        [](GetRoomDetailNew &r) { return r.data() && r.data()->hours() == 3; });
    QCOMPARE(int(probe()), seen);
    QCOMPARE(m_server.requests(FakeCloudServer::api(kRead)).value(0).jsonData().value("roomNo").toString(),
             QStringLiteral("301"));
}

void TestPendingOutcome::restoredAfterRestart_data()
{
    QTest::addColumn<QString>("kind");        // of the stored check
    QTest::addColumn<int>("ageHours");        // since it was sent
    QTest::addColumn<QString>("comesBack");   // "checking", "unconfirmed" or "" (dropped)
    QTest::newRow("restorer: checked again") << kKind << 0 << "checking";
    QTest::newRow("restorer, 23 hours old: checked again") << kKind << 23 << "checking";
    QTest::newRow("no restorer: guarded") << "retired" << 0 << "unconfirmed";
    QTest::newRow("older than a day: dropped") << kKind << 25 << "";
}

// The check is stored when it starts (the secret of the request masked); a restart (the checks in
// memory forgotten, the store read again) begins it again through its kind's restorer, with the same
// schedule and texts; without a restorer it guards the repeat; a day old it is gone.
void TestPendingOutcome::restoredAfterRestart()
{
    QFETCH(QString, kind);
    QFETCH(int, ageHours);
    QFETCH(QString, comesBack);
    stallSend();
    m_server.routeApi("GET", kRead, hours(2));
    {
        RoomVm vm;
        vm.kind = kind;
        QVERIFY(!vm.send("301", 3));
    }
    const QList<orv::StoredCheck> stored = orv::storedChecks();
    QCOMPARE(stored.size(), 1);
    orv::StoredCheck check = stored.first();
    QCOMPARE(check.operation, QStringLiteral("addTime"));
    QCOMPARE(check.target, QStringLiteral("301"));
    QCOMPARE(check.title, QStringLiteral("房间加时"));
    QCOMPARE(check.label, QStringLiteral("房间301"));
    QCOMPARE(check.kind, kind);
    QCOMPARE(check.state, QStringLiteral("checking"));
    QCOMPARE(check.memo, (QJsonObject{{"expected", 3}}));
    QCOMPARE(check.request,
             (QJsonObject{{"path", kSend}, {"data", QJsonObject{{"roomNo", "301"}, {"passwd", "***"}}}}));
    QVERIFY(qAbs(check.startedMs - QDateTime::currentMSecsSinceEpoch()) < 60000);
    check.startedMs -= qint64(ageHours) * 3600 * 1000;
    QVERIFY(orv::storeCheck(check));

    orv::PendingOutcome::forgetAll();
    QVERIFY(orv::PendingOutcome::all().isEmpty());
    QCOMPARE(orv::PendingOutcome::unresolvedCount(), 1);   // the quit control still asks
    const int readsBefore = reads();
    QCOMPARE(orv::PendingOutcome::restoreStored(), comesBack.isEmpty() ? 0 : 1);
    QCOMPARE(orv::PendingOutcome::restoreStored(), 0);   // held now: not twice

    RoomVm again;
    again.pending()->setTarget(QStringLiteral("301"));
    QSignalSpy done(again.pending(), &orv::PendingWatch::done);
    if (comesBack == QLatin1String("checking")) {
        QVERIFY(again.pending()->checking());
        QVERIFY(!again.send("301", 3));   // refused while checked: nothing sent
        QCOMPARE(sends(), 1);
        QTRY_VERIFY(reads() > readsBefore);
        orvtest::ScriptedToasts toasts;
        toasts.expect(QStringLiteral("房间301已加时，加时单未打印"), "error");
        m_server.routeApi("GET", kRead, hours(3));
        QTRY_COMPARE(done.count(), 1);
        QVERIFY(toasts.done());
        QVERIFY(orv::storedChecks().isEmpty());
        return;
    }
    QTest::qWait(200);
    QCOMPARE(reads(), readsBefore);   // nothing to probe with, or nothing left
    m_server.routeApi("POST", kSend, FakeReply::json(QJsonObject{{"code", "0"}}));
    orvtest::DialogScript script;
    script.answerConfirmsOf(MainClass::getInstance());
    if (comesBack == QLatin1String("unconfirmed")) {
        QVERIFY(again.pending()->unconfirmed());
        QCOMPARE(again.pending()->note(), orv::pending::kUnconfirmed);
        QCOMPARE(orv::PendingOutcome::find("addTime", "301")->heading(),
                 QStringLiteral("房间加时（房间301）"));
        script.expectConfirm(
            QStringLiteral("房间加时（房间301）：服务器未确认上次的操作，再次提交可能重复记账"), 1);
    }
    QVERIFY(again.send("301", 3));
    QVERIFY2(script.done(), qPrintable(script.report()));
    QCOMPARE(sends(), 2);
    QVERIFY(orv::storedChecks().isEmpty());
    QCOMPARE(done.count(), 0);
}

// A probe asks no supervisor on "1021" (the probe then read nothing) and lets the operator's touches
// through while it waits; a call a touch sends inside that wait blocks input as every call does,
// and both end.
void TestPendingOutcome::probesAreBackgroundWork()
{
    orv::PendingOutcome::setSchedule({0, 60000});
    QSignalSpy asked(DlgManager::getInstance(), &DlgManager::authSignal);
    stallSend();
    m_server.routeApi("GET", kRead,
                      FakeReply::json(QJsonObject{{"code", "1021"}, {"msg", "需要授权"}}).delayed(350));
    RoomVm vm;
    QVERIFY(!vm.send("301", 3));
    m_server.enqueue("POST", FakeCloudServer::api(kSend),
                     FakeReply::json(QJsonObject{{"code", "0"}}).delayed(200));

    bool inProbe = false;
    bool swallowedInProbe = true;
    bool swallowedInNested = false;
    bool nestedSent = false;
    RoomVm other;
    QTimer touch;   // the operator's touch, while the probe waits
    touch.setSingleShot(true);
    connect(&touch, &QTimer::timeout, [&] {
        inProbe = reads() == 1 && vm.pending()->checking();   // received, not answered yet
        swallowedInProbe = ModalLevels::swallowsInput();
        QTimer::singleShot(100, [&] { swallowedInNested = ModalLevels::swallowsInput(); });
        nestedSent = other.send("302", 1);
    });
    touch.start(100);
    QTRY_VERIFY(nestedSent);
    QVERIFY(inProbe);
    QVERIFY(!swallowedInProbe);
    QVERIFY(swallowedInNested);
    QTest::qWait(400);   // the probe has its answer
    QCOMPARE(reads(), 1);
    QCOMPARE(asked.count(), 0);
    QVERIFY(vm.pending()->checking());   // read nothing: no verdict before the last step
}

QTEST_MAIN(TestPendingOutcome)
#include "tst_pendingoutcome.moc"
