// The pending-outcome piece: a watched call is stored before it goes out; without an answer it is
// checked at the server on a schedule and on pushes; meanwhile the same operation on the same
// target sends nothing, other targets go on; the effect seen ends it as done (with the receipt not
// printed), none by the last probe leaves it unconfirmed, and the next send then needs the
// operator's confirmation; a change made elsewhere keeps guarding, past the end of the schedule; an
// unread verdict reads again. A guard lifts only on the seen effect: a confirmed repeat the server
// refuses puts it back. The repeat's answer is judged as it is given and up to the send, and what a
// check concludes waits while a road runs. Checks are stored and come back after a restart in their
// state; probes are background work.
#include "app/Ask.h"
#include "app/MainClass.h"
#include "app/pending/PendingOutcome.h"
#include "app/pending/PendingKnobs.h"
#include "app/UnknownSays.h"
#include "common/DlgManager.h"
#include "common/LocalSettings.h"
#include "common/ModalLevels.h"
#include "common/MyMessage.h"
#include "dto/rooms/RoomDetailRecords.h"
#include "net/ApiCall.h"
#include "net/BackgroundCalls.h"
#include "net/GlobalConfig.h"
#include "net/Libcurl.h"
#include "net/ServerSettings.h"
#include "serializer/OrvProperty.h"
#include "services/Bba01Service.h"

#include "DialogScript.h"
#include "FakeCloudServer.h"
#include "HeldAnswer.h"
#include "ServiceTestKit.h"
#include "ToastSpy.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <tuple>

using orvtest::FakeCloudServer;
using orvtest::FakeReply;

namespace {

const QString kSend = QStringLiteral("/t01/addTime");
const QString kRead = QStringLiteral("/bba01/getRoomDetail");
// The verdict when the reads were answered, but not with the room (a failure code, no data).
const QString kBusyUnread = orv::pending::unreadAnswered(QStringLiteral("房间301"));
const QString kKind = QStringLiteral("roomHours");
const QString kKeptKind = QStringLiteral("roomHoursKept");
const QString kElsewhere = QStringLiteral("房间301的时长已被其他操作改变，请核对后再操作");

// The check of the room's hours: effect when they are memo's "expected".
orv::Outcome hoursCheck(const QString &room, const QJsonObject &memo)
{
    const int expected = memo.value(QStringLiteral("expected")).toInt();
    return orv::Outcome(QStringLiteral("房间%1").arg(room))
        .probedBy(
            orv::probe(&Bba01Service::getRoomDetailNew1, {{QStringLiteral("roomNo"), room}},
                       [expected](const GetRoomDetailNew &r) { return r.data() && r.data()->hours() == expected; }))
        .doneSays(QStringLiteral("房间%1已加时").arg(room), QStringLiteral("加时单未打印"))
        .probedOnPush(orv::topicIs(QStringLiteral("ROOMSTATUS")), {room});
}

// The same judged on any read of a room's detail whose record names the room (a screen may load it
// by another key).
orv::Outcome recordCheck(const QString &room, const QJsonObject &memo)
{
    const int expected = memo.value(QStringLiteral("expected")).toInt();
    return orv::Outcome(QStringLiteral("房间%1").arg(room))
        .probedBy(orv::probe(
            &Bba01Service::getRoomDetailNew1, {{QStringLiteral("roomNo"), room}},
            [room, expected](const GetRoomDetailNew &r) {
                if (!r.data() || r.data()->roomNo() != room)
                    return orv::Seen::Unread;
                return r.data()->hours() == expected ? orv::Seen::Effect : orv::Seen::NoEffect;
            },
            orv::ReadsOf::Record))
        .doneSays(QStringLiteral("房间%1已加时").arg(room), QStringLiteral("加时单未打印"));
}

// The room's hours judged as an add (orv::CountAdded) of memo's "added" to its "before", the
// baseline kept with the check as it moves.
orv::Outcome countCheck(const QString &room, const QJsonObject &memo)
{
    const orv::CountAdded judge(memo.value(QStringLiteral("before")).toInt(), memo.value(QStringLiteral("added")).toInt());
    return orv::Outcome(QStringLiteral("房间%1").arg(room))
        .probedBy(orv::probe(&Bba01Service::getRoomDetailNew1, {{"roomNo", room}},
                             [room, judge](const GetRoomDetailNew &res) {
                                 if (!res.data() || res.data()->roomNo() != room)
                                     return orv::Seen::Unread;
                                 return judge(res.data()->hours());
                             }))
        .doneSays(QStringLiteral("房间%1已加时").arg(room))
        .elsewhereSays(kElsewhere)
        .restorable(QStringLiteral("countHours"), memo)
        .memoFollows([judge, memo] {
            QJsonObject kept = memo;
            kept.insert(QStringLiteral("before"), judge.before());
            return kept;
        });
}

// What the scripted probes of a check see: `queue` first, then `then`; `calls` counts them.
struct ProbeScript
{
    QList<orv::Seen> queue;
    orv::Seen then = orv::Seen::NoEffect;
    int calls = 0;
};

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
        orv::AskOptions options = orv::AskOptions().pending(m_pending, room, [this, room, expected, data] {
                const QJsonObject memo{{QStringLiteral("expected"), expected}};
                builtAtSend = m_sends ? m_sends() : -1;
                orv::Outcome outcome = (checkOf ? checkOf(room) : byRecord ? recordCheck(room, memo) : hoursCheck(room, memo))
                                           .restorable(kind, memo)
                                           .sent(kSend, data)
                                           .elsewhereSays(kElsewhere)
                                           .whenDone([this] { ++effects; })
                                           .whenUnconfirmed([this] { ++unconfirmed; })
                                           .whenUnknown([this] { ++unknown; })
                                           .whenChangedElsewhere([this] { ++elsewhere; });
                if (scripted)
                    outcome.probedBy(scripted);
                if (kind == kKeptKind)
                    outcome.keptWhenEnded();
                return outcome;
            });
        if (prepare)
            options.preparedBy([this] {
                ++prepared;
                return prepare();
            });
        auto res = orv::ask(this, [&] { return orv::call<ApiRes>(Post, kSend, data); }, options);
        return bool(res);
    }

    // Probes as `script` says (kept by the check, so it outlives this view model's sends).
    void probeBy(const std::shared_ptr<ProbeScript> &script)
    {
        scripted = [script] {
            ++script->calls;
            return script->queue.isEmpty() ? script->then : script->queue.takeFirst();
        };
    }

    QString kind = kKind;
    bool byRecord = false;         // judges the reads that name the room in their record
    std::function<orv::Outcome(const QString &room)> checkOf;   // the check instead of the hours
    orv::Probe scripted;           // replaces the read of the hours
    std::function<int()> m_sends;  // the sends the server has seen
    std::function<bool()> prepare; // after the admission: a baseline read, say
    int prepared = 0;
    int builtAtSend = -1;          // ... when the outcome was described
    int effects = 0;
    int unconfirmed = 0;
    int unknown = 0;
    int elsewhere = 0;
};

// The state of the stored row of `target`'s add, "" for none.
QString storedState(const QString &target = QStringLiteral("301"))
{
    for (const orv::StoredCheck &check : orv::storedChecks()) {
        if (check.operation == QLatin1String("addTime") && check.target == target)
            return check.state;
    }
    return QString();
}

// Runs `step` from the event loop, as a touch's step runs (a road's verdicts wait until it has
// returned there), and waits for it to end.
bool runInLoop(const std::function<void()> &step, int limitMs = 10000)
{
    bool ran = false;
    QTimer::singleShot(0, [&] {
        step();
        ran = true;
    });
    return QTest::qWaitFor([&] { return ran; }, limitMs);
}

// The repeat question as the program's dialog asks it: its own loop runs (checks go on meanwhile)
// until `until` holds (or a while passes), then the next of `answers` is given. What the screen
// had been told by then is noted.
class HeldQuestion : public QObject
{
public:
    HeldQuestion()
    {
        connect(MainClass::getInstance(), &MainClass::msgConfirmSignal, this,
                [this](const QString &, const QString &msg) { onAsked(msg); });
    }

    QList<int> answers;
    std::function<bool()> until;      // the question is answered once this holds
    std::function<void()> whenOpen;   // runs once the question is open
    std::function<QString()> seen;    // noted at each answer
    QStringList asked;
    QStringList noted;

private:
    void onAsked(const QString &msg)
    {
        asked << msg;
        QEventLoop loop;
        QTimer poll;
        poll.setInterval(20);
        connect(&poll, &QTimer::timeout, &loop, [&] {
            if (!until || until())
                loop.quit();
        });
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        if (whenOpen)
            QTimer::singleShot(0, whenOpen);
        poll.start();
        loop.exec();
        if (seen)
            noted << seen();
        MainClass::getInstance()->msgConfirmResult(answers.isEmpty() ? 0 : answers.takeFirst());
    }
};

// A dialog opened by the step of a pass that delivers an event to it (a delayed prompt's timer, a
// touch): `inside` runs in a loop of its own, as the program's dialogs do.
class DialogOnEvent : public QObject
{
public:
    std::function<void()> inside;

protected:
    bool event(QEvent *e) override
    {
        if (e->type() != QEvent::User)
            return QObject::event(e);
        inside();
        return true;
    }
};

// The room's hours as the probe reads them.
FakeReply hours(int h)
{
    return FakeReply::json(QJsonObject{{"code", "0"}, {"data", QJsonObject{{"roomNo", "301"}, {"hours", h}}}});
}

// A screen's read of room 301 and a check's probe put in order by events, not by times. The venue's
// stand-in tells them apart by a member only the screen's read sends (the check judges it all the
// same: it asks what the probe asks), answers each its own, and holds one of the two answers until
// what must come first has come.
class ReadOrder
{
public:
    ReadOrder(FakeCloudServer &server, const FakeReply &screen, const FakeReply &probe, bool holdScreen)
    {
        const QString path = FakeCloudServer::api(kRead);
        server.setHandler(
            [path, screen, probe, holdScreen, held = m_held](const orvtest::RecordedRequest &request)
                -> std::optional<FakeReply> {
                if (request.path != path)
                    return std::nullopt;
                const bool fromScreen = request.jsonData().contains(QStringLiteral("from"));
                if (fromScreen == holdScreen)
                    held->wait();
                return fromScreen ? screen : probe;
            },
            [held = m_held] { held->release(); });
        QObject::connect(&m_afterProbe, &QTimer::timeout, [this, &server, path] {
            if (server.requestCount(path) == 0)
                return;
            m_afterProbe.stop();
            read();
            release();
        });
    }
    ~ReadOrder() { release(); }   // a failed row leaves nothing held
    ReadOrder(const ReadOrder &) = delete;
    ReadOrder &operator=(const ReadOrder &) = delete;

    // Reads as a screen does.
    void read() { m_read = screenReads(); }
    // Reads as a screen once the check's probe has reached the venue, then lets the probe's answer go.
    void readAfterProbe() { m_afterProbe.start(5); }
    // The held answer goes.
    void release() { m_held->release(); }
    // The screen's read has been answered with success.
    bool wasRead() const { return m_read; }

private:
    static bool screenReads()
    {
        const orv::ResultPtr<GetRoomDetailNew> res(
            Bba01Service::getInstance()->getRoomDetailNew1({{"roomNo", "301"}, {"from", "screen"}}));
        return res && res->code() == orv::ResultCode::Ok;
    }

    std::shared_ptr<orvtest::HeldAnswer> m_held = std::make_shared<orvtest::HeldAnswer>();
    QTimer m_afterProbe;
    bool m_read = false;
};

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
    void busyVenuePushesReadLittle_data();
    void busyVenuePushesReadLittle();
    void buriedProbeReadsOn();
    void checkOutlivesItsViewModel();
    void refusalsAndSuccessesStartNoCheck_data();
    void refusalsAndSuccessesStartNoCheck();
    void probeTable_data();
    void probeTable();
    void restoredAfterRestart_data();
    void restoredAfterRestart();
    void probesAreBackgroundWork();
    void writtenAhead_data();
    void writtenAhead();
    void restartDuringTheWait_data();
    void restartDuringTheWait();
    void changedElsewhereKeepsGuarding_data();
    void changedElsewhereKeepsGuarding();
    void unreadReadsAgain_data();
    void unreadReadsAgain();
    void verdictToldLater_data();
    void verdictToldLater();
    void quitQuestion_data();
    void quitQuestion();
    void restoredInItsState_data();
    void restoredInItsState();
    void rebasedBaselineOutlivesARestart();
    void refusedRepeatKeepsTheGuard_data();
    void refusedRepeatKeepsTheGuard();
    void verdictDuringTheQuestion_data();
    void verdictDuringTheQuestion();
    void betweenTheAnswerAndTheSend_data();
    void betweenTheAnswerAndTheSend();
    void readsMadeElsewhere_data();
    void readsMadeElsewhere();
    void verdictReachesADialogOpenedNext();
    void baselineReadSeesTheEffect();
    void lastReadDecides_data();
    void lastReadDecides();
    void olderReadNeverRebases();
    void slowReadsUntilSeenOrADay_data();
    void slowReadsUntilSeenOrADay();
    void changesMeet_data();
    void changesMeet();
    void ownOtherCallLands_data();
    void ownOtherCallLands();
    void verdictsAreOwnWork();

private:
    int sends() const { return m_server.requestCount(FakeCloudServer::api(kSend)); }
    int reads() const { return m_server.requestCount(FakeCloudServer::api(kRead)); }
    // A read of room `query` made by a screen, not by a check.
    static bool screenReads(const QJsonObject &query)
    {
        const orv::ResultPtr<GetRoomDetailNew> res(Bba01Service::getInstance()->getRoomDetailNew1(query));
        return res && res->code() == orv::ResultCode::Ok;
    }
    // The operation on `room` runs into the time limit.
    void stallSend() { m_server.routeApi("POST", kSend, FakeReply::json(QJsonObject{{"code", "0"}}).delayed(1500)); }
    // Sends 301's add without an answer, its probes as `script` says, and waits for the state
    // `state` names: "unconfirmed", "unread", "elsewhere" (still probing) or "changed" (changed
    // elsewhere by the end of its schedule).
    bool reach(RoomVm &vm, const std::shared_ptr<ProbeScript> &script, const QString &state);

    QTemporaryDir m_dir;
    FakeCloudServer m_server;
};

void TestPendingOutcome::initTestCase()
{
    QVERIFY(m_dir.isValid());
    qputenv(ServerSettings::kPathVariable, QFile::encodeName(m_dir.filePath("server.ini")));
    QVERIFY(m_server.start());
    orv::PendingOutcome::addRestorer(kKind, &hoursCheck);
    orv::PendingOutcome::addRestorer(kKeptKind, [](const QString &room, const QJsonObject &memo) {
        return hoursCheck(room, memo).keptWhenEnded();
    });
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
    orv::PendingKnobs::setSchedule({0, 300, 600, 900});
}

void TestPendingOutcome::cleanup()
{
    orv::PendingKnobs::clearAll();
    orv::PendingKnobs::setSchedule({});
    orv::PendingKnobs::setSlowPace(0);
    m_server.setHandler({});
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
        toasts.expect(QStringLiteral("房间加时（房间301）：结果未知，正在核对…"), "info");
        toasts.expect(QStringLiteral("房间加时（房间301）：正在核对上次操作的结果，请稍候"), "info");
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
    toasts.expect(QStringLiteral("房间301已加时，加时单未打印"), "success");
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
    QTest::addColumn<int>("status");   // the HTTP status of the reads
    const QByteArray twoHours = R"({"code":"0","data":{"roomNo":"301","hours":2}})";
    QTest::newRow("read, repeat confirmed") << twoHours << 1 << orv::pending::kUnconfirmed << 200;
    QTest::newRow("read, repeat declined") << twoHours << 0 << orv::pending::kUnconfirmed << 200;
    // the server answered, without the room: not "no answer"
    QTest::newRow("unreadable, repeat confirmed")
        << QByteArray(R"({"code":"500","msg":"忙"})") << 1 << kBusyUnread << 200;
    QTest::newRow("spoiled reads, repeat declined") << QByteArray(R"({"code":"0"})") << 0 << kBusyUnread << 200;
    // a gateway's page: the server behind it gave no answer
    QTest::newRow("a gateway's page, repeat declined")
        << QByteArray("<html>502 Bad Gateway</html>") << 0 << orv::pending::kUnread << 502;
}

// No effect by the last probe: "服务器未确认该操作", or the "cannot check" verdict when no probe could
// read the room (a spoiled read is not a read); the next send asks first whether a repeat may be
// booked twice; declined it sends nothing and asks again next time.
void TestPendingOutcome::effectNeverSeen()
{
    QFETCH(QByteArray, read);
    QFETCH(int, answer);
    QFETCH(QString, verdict);
    QFETCH(int, status);
    stallSend();
    m_server.routeApi("GET", kRead, FakeReply::json(read, status));
    RoomVm vm;
    orvtest::ScriptedToasts toasts;
    toasts.expect(QStringLiteral("房间加时（房间301）：结果未知，正在核对…"), "info");
    toasts.expect(QStringLiteral("房间加时（房间301）：") + verdict, "error");
    QVERIFY(!vm.send("301", 3));
    QTRY_COMPARE(vm.unconfirmed, 1);
    QVERIFY(toasts.done());
    QCOMPARE(reads(), 4);   // once per step
    QVERIFY(vm.pending()->unconfirmed());
    QVERIFY(!vm.pending()->checking());
    QCOMPARE(vm.pending()->note(), verdict);
    QTest::qWait(700);   // proves that the check has ended: nothing more is read
    QCOMPARE(reads(), 4);
    // it still guards the repeat after a restart
    QCOMPARE(orv::storedChecks().value(0).state,
             verdict.startsWith(QStringLiteral("无法核对")) ? QStringLiteral("unread") : QStringLiteral("unconfirmed"));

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
    orv::PendingKnobs::setSchedule({0, 60000});
    stallSend();
    m_server.routeApi("GET", kRead, hours(2));
    RoomVm vm;
    QVERIFY(!vm.send("301", 3));
    QTRY_COMPARE(reads(), 1);   // at once
    emit MainClass::getInstance()->mqttSignal(QStringLiteral("STAFFSTATUS"), QString());
    QTest::qWait(400);   // proves that another topic reads nothing
    QCOMPARE(reads(), 1);
    m_server.routeApi("GET", kRead, hours(3));
    for (int i = 0; i < 3; ++i)   // a burst is one probe
        emit MainClass::getInstance()->mqttSignal(QStringLiteral("ROOMSTATUS"), QString());
    QTRY_COMPARE(vm.effects, 1);
    QCOMPARE(reads(), 2);
}

void TestPendingOutcome::busyVenuePushesReadLittle_data()
{
    QTest::addColumn<QString>("payload");   // what each push of another room's change carries
    QTest::addColumn<bool>("namesOthers");  // it names rooms or cards, not this one
    QTest::newRow("another room") << "302" << true;
    QTest::newRow("other rooms, a list") << "302, 303" << true;
    QTest::newRow("another room, a record") << R"({"roomNo":"302","status":"11"})" << true;
    QTest::newRow("another guest's call") << R"([{"cardNo":"0041","roomNo":"302","itemName":"足浴"}])" << true;
    QTest::newRow("nothing named") << "" << false;
    QTest::newRow("words only") << "room status changed" << false;
}

// Another room changes 10 times a second while room 301's check lives: a push that names others
// reads nothing, one that names nothing reads at most once per pace, and one naming 301 still
// reads at once. The check's own schedule is untouched.
void TestPendingOutcome::busyVenuePushesReadLittle()
{
    QFETCH(QString, payload);
    QFETCH(bool, namesOthers);
    orv::PendingKnobs::setSchedule({0, 600000});
    stallSend();
    m_server.routeApi("GET", kRead, hours(2));
    RoomVm vm;
    QVERIFY(!vm.send("301", 3));
    QTRY_COMPARE(reads(), 1);   // at once
    QElapsedTimer busy;
    busy.start();
    int pushed = 0;
    QTimer venue;
    venue.setInterval(100);
    connect(&venue, &QTimer::timeout, this, [&] {
        emit MainClass::getInstance()->mqttSignal(QStringLiteral("ROOMSTATUS"), payload);
        ++pushed;
    });
    venue.start();
    QTRY_COMPARE_WITH_TIMEOUT(pushed, 30, 30000);
    venue.stop();
    const qint64 tookMs = busy.elapsed();
    // 301 itself changes: read at once, whatever the pace
    m_server.routeApi("GET", kRead, hours(3));
    emit MainClass::getInstance()->mqttSignal(QStringLiteral("ROOMSTATUS"), QStringLiteral("301"));
    QTRY_COMPARE(vm.effects, 1);
    const int byOthers = reads() - 2;
    if (namesOthers)
        QCOMPARE(byOthers, 0);
    else
        QVERIFY2(byOthers <= 1 + tookMs / orv::PendingOutcome::kUnnamedPushPaceMs,
                 qPrintable(QStringLiteral("%1 reads in %2 ms").arg(byOthers).arg(tookMs)));
}

// A dialog opened while a probe waits buries that wait (it returns once the dialog closes): a push
// reads again from inside the dialog, and the effect it finds is said there, not when it closes.
void TestPendingOutcome::buriedProbeReadsOn()
{
    orv::PendingKnobs::setSchedule({0, 60000});
    stallSend();
    m_server.routeApi("GET", kRead, hours(3));
    m_server.enqueue("GET", FakeCloudServer::api(kRead), hours(2).delayed(300));
    RoomVm vm;
    QVERIFY(!vm.send("301", 3));
    bool opened = false;
    bool doneWhileOpen = false;
    QTimer::singleShot(100, [&] {   // inside the first probe's wait
        opened = true;
        QEventLoop dialog;
        QTimer::singleShot(500, [] {
            emit MainClass::getInstance()->mqttSignal(QStringLiteral("ROOMSTATUS"), QString());
        });
        QTimer::singleShot(4000, &dialog, &QEventLoop::quit);
        QTimer poll;
        connect(&poll, &QTimer::timeout, &dialog, [&] {
            if (vm.effects == 1) {
                doneWhileOpen = true;
                dialog.quit();
            }
        });
        poll.start(20);
        dialog.exec();
    });
    QTRY_VERIFY(opened);
    QTRY_COMPARE_WITH_TIMEOUT(vm.effects, 1, 8000);
    QVERIFY(doneWhileOpen);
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
    QTest::qWait(50);   // proves that nothing is read without a check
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
                                        [](const GetRoomDetailNew &r) { return r.data() && r.data()->hours() == 3; });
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
    QTest::newRow("older than a day, memo kept: held, unguarded") << kKeptKind << 25 << "held";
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
    // the row names its call too, for the checks that refer to it
    QVERIFY(!check.memo.value("callId").toString().isEmpty());
    check.memo.remove("callId");
    QCOMPARE(check.memo, (QJsonObject{{"expected", 3}}));
    QCOMPARE(check.request,
             (QJsonObject{{"path", kSend}, {"data", QJsonObject{{"roomNo", "301"}, {"passwd", "***"}}}}));
    QVERIFY(qAbs(check.startedMs - QDateTime::currentMSecsSinceEpoch()) < 60000);
    check.startedMs -= qint64(ageHours) * 3600 * 1000;
    QVERIFY(orv::storeCheck(check));

    orv::PendingKnobs::forgetAll();
    QVERIFY(orv::PendingOutcome::all().isEmpty());
    QCOMPARE(orv::PendingOutcome::unresolvedCount(), 1);   // the quit control still asks
    const int readsBefore = reads();
    const bool held = comesBack == QLatin1String("held");
    QCOMPARE(orv::PendingOutcome::restoreStored(), comesBack.isEmpty() || held ? 0 : 1);
    QCOMPARE(storedState(), held ? QStringLiteral("held") : QString(comesBack.isEmpty() ? "" : storedState()));
    if (held)
        QCOMPARE(orv::PendingOutcome::unresolvedCount(), 0);   // it guards nothing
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
        toasts.expect(QStringLiteral("房间301已加时，加时单未打印"), "success");
        m_server.routeApi("GET", kRead, hours(3));
        QTRY_COMPARE(done.count(), 1);
        QVERIFY(toasts.done());
        QVERIFY(orv::storedChecks().isEmpty());
        return;
    }
    QTest::qWait(200);   // proves that nothing is read: nothing to probe with, or nothing left
    QCOMPARE(reads(), readsBefore);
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
    QVERIFY(orv::storedChecks().isEmpty());   // a held memo too: the send's own row replaced it
    QCOMPARE(done.count(), 0);
}

// A probe asks no supervisor on "1021" (the probe then read nothing) and lets the operator's touches
// through while it waits; a call a touch sends inside that wait blocks input as every call does,
// and both end.
void TestPendingOutcome::probesAreBackgroundWork()
{
    orv::PendingKnobs::setSchedule({0, 60000});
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

void TestPendingOutcome::writtenAhead_data()
{
    QTest::addColumn<QString>("reply");   // "ok", "refused" or "late" (past the time limit)
    QTest::addColumn<bool>("vmGoes");     // the view model goes during the wait
    QTest::newRow("success") << "ok" << false;
    QTest::newRow("stated failure") << "refused" << false;
    QTest::newRow("unknown") << "late" << false;
    QTest::newRow("success, the view model gone") << "ok" << true;
    QTest::newRow("unknown, the view model gone") << "late" << true;
}

// The outcome is described before the request goes out and stored as "sending" during the wait; a
// success or a stated failure removes the row, an unknown outcome makes it the check, also when
// the view model has gone meanwhile (its whenUnknown then does not run).
void TestPendingOutcome::writtenAhead()
{
    QFETCH(QString, reply);
    QFETCH(bool, vmGoes);
    const QByteArray body = reply == QLatin1String("refused") ? R"({"code":"1060","msg":"房间301不是休息房"})"
                                                               : R"({"code":"0"})";
    m_server.routeApi("POST", kSend, FakeReply::json(body).delayed(reply == QLatin1String("late") ? 1500 : 250));
    m_server.routeApi("GET", kRead, hours(2));
    QPointer<RoomVm> vm = new RoomVm;
    vm->m_sends = [this] { return sends(); };
    QString during;
    orv::PendingOutcome::State inMemory = orv::PendingOutcome::Checking;
    QTimer::singleShot(150, [&] {
        during = storedState();
        if (const orv::PendingOutcome *check = orv::PendingOutcome::find("addTime", "301"))
            inMemory = check->state();
        if (vmGoes)
            delete vm;
    });
    vm->send("301", 3);
    QCOMPARE(during, QStringLiteral("sending"));
    QCOMPARE(inMemory, orv::PendingOutcome::Sending);
    QCOMPARE(bool(vm), !vmGoes);
    if (vm)
        QCOMPARE(vm->builtAtSend, 0);   // described before the call went out
    const bool unknown = reply == QLatin1String("late");
    QCOMPARE(storedState(), unknown ? QStringLiteral("checking") : QString());
    const orv::PendingOutcome *check = orv::PendingOutcome::find("addTime", "301");
    QCOMPARE(check != nullptr, unknown);
    if (!unknown)
        return;
    QCOMPARE(check->state(), orv::PendingOutcome::Checking);
    if (vm)
        QCOMPARE(vm->unknown, 1);
    QTRY_VERIFY(reads() > 0);   // probed, owner or not
    m_server.routeApi("GET", kRead, hours(3));
    QTRY_VERIFY(!orv::PendingOutcome::find("addTime", "301"));
    QVERIFY(orv::storedChecks().isEmpty());
    delete vm;
}

void TestPendingOutcome::restartDuringTheWait_data()
{
    QTest::addColumn<bool>("repeat");   // the wait is a confirmed repeat's, else the first send's
    QTest::newRow("first send") << false;
    QTest::newRow("confirmed repeat") << true;
}

// The program restarts while the call waits (the venue applies it later): the stored "sending" row
// is checked like any other after the restart, the next same send is refused while it runs, and the
// late effect ends it as done. A confirmed repeat keeps the old guard until its own row replaces it.
void TestPendingOutcome::restartDuringTheWait()
{
    QFETCH(bool, repeat);
    orv::PendingKnobs::setSchedule({0, 300, 600, 3000});
    m_server.routeApi("GET", kRead, hours(2));
    RoomVm vm;
    orvtest::DialogScript script;
    script.answerConfirmsOf(MainClass::getInstance());
    if (repeat) {
        stallSend();
        orv::PendingKnobs::setSchedule({0, 100});
        QVERIFY(!vm.send("301", 3));
        QTRY_COMPARE(vm.unconfirmed, 1);
        orv::PendingKnobs::setSchedule({0, 300, 600, 3000});
        script.expectConfirm(QStringLiteral("再次提交可能重复记账"), 1);
    }
    const int sendsBefore = sends();
    stallSend();
    QStringList during;
    QTimer::singleShot(150, [&] {
        during << storedState() << QString::number(orv::storedChecks().size());
        orv::PendingKnobs::forgetAll();   // the power fails ...
        orv::PendingOutcome::restoreStored();   // ... and the program comes back
    });
    QVERIFY(!vm.send("301", 3));
    QVERIFY2(script.done(), qPrintable(script.report()));
    QCOMPARE(during, (QStringList{"sending", "1"}));
    QCOMPARE(sends(), sendsBefore + 1);
    // the restored check guards the room: the same send goes nowhere while it runs
    QVERIFY(vm.pending()->checking());
    QCOMPARE(storedState(), QStringLiteral("checking"));
    QVERIFY(!vm.send("301", 3));
    QCOMPARE(sends(), sendsBefore + 1);
    m_server.routeApi("GET", kRead, hours(3));   // the venue applied it late
    QSignalSpy done(vm.pending(), &orv::PendingWatch::done);
    QTRY_COMPARE(done.count(), 1);
    QVERIFY(orv::storedChecks().isEmpty());
    QCOMPARE(sends(), sendsBefore + 1);
}

void TestPendingOutcome::changedElsewhereKeepsGuarding_data()
{
    QTest::addColumn<QList<int>>("probes");   // what each probe sees, the slow reads after the schedule too
    QTest::addColumn<QString>("ends");        // "done" in its schedule, "done late" after it, "guarded"
    const int effect = int(orv::Seen::Effect);
    const int none = int(orv::Seen::NoEffect);
    const int elsewhere = int(orv::Seen::Elsewhere);
    QTest::newRow("changed elsewhere, then its own late effect") << QList<int>{elsewhere, none, effect} << "done";
    QTest::newRow("changed elsewhere, its own effect after the last probe")
        << QList<int>{elsewhere, elsewhere, none, none, none, effect} << "done late";
    QTest::newRow("changed elsewhere, nothing of its own") << QList<int>{elsewhere, elsewhere, none, none}
                                                          << "guarded";
}

// A probe sees the target changed otherwise: the elsewhere text is said, the page is told each time,
// the check keeps probing and a send of the same operation asks first meanwhile (the control is not
// blocked); its own late effect still ends it as done. Without it by the end of its schedule the
// check is unconfirmed: it still guards (the same send asks first), says the elsewhere text, and
// reads again at the slow pace, so its own effect landing later is still seen and said.
void TestPendingOutcome::changedElsewhereKeepsGuarding()
{
    QFETCH(QList<int>, probes);
    QFETCH(QString, ends);
    orv::PendingKnobs::setSlowPace(150);
    stallSend();
    auto seen = std::make_shared<QList<int>>(probes);
    RoomVm vm;
    vm.scripted = [seen] { return seen->isEmpty() ? orv::Seen::NoEffect : orv::Seen(seen->takeFirst()); };
    orvtest::ScriptedToasts toasts;
    toasts.expect(QStringLiteral("房间加时（房间301）：结果未知，正在核对…"), "info");
    toasts.expect(kElsewhere, "info");
    QVERIFY(!vm.send("301", 3));
    QTRY_COMPARE(vm.elsewhere, 1);
    QVERIFY(toasts.done());
    QCOMPARE(vm.pending()->note(), kElsewhere);
    QVERIFY(!vm.pending()->checking());
    QCOMPARE(storedState(), QStringLiteral("elsewhere"));
    QCOMPARE(orv::PendingOutcome::runningCount(), 1);
    orvtest::DialogScript script;
    script.answerConfirmsOf(MainClass::getInstance());
    script.expectConfirm(QStringLiteral("房间加时（房间301）：服务器未确认上次的操作，再次提交可能重复记账"), 0);
    QVERIFY(!vm.send("301", 3));   // asked first, declined: nothing sent
    QVERIFY2(script.done(), qPrintable(script.report()));
    QCOMPARE(sends(), 1);
    if (ends == QLatin1String("done")) {
        toasts.expect(QStringLiteral("房间301已加时，加时单未打印"), "success");
        QTRY_COMPARE(vm.effects, 1);
        QVERIFY(toasts.done());
    } else {
        toasts.expect(kElsewhere, "info");   // said again as it ends its schedule
        QTRY_COMPARE(vm.unconfirmed, 1);
        QVERIFY(toasts.done());
        QCOMPARE(vm.elsewhere, 2);
        QVERIFY(vm.pending()->unconfirmed());
        QCOMPARE(vm.pending()->note(), kElsewhere);
        QCOMPARE(storedState(), QStringLiteral("elsewhereUnconfirmed"));
        QCOMPARE(orv::PendingOutcome::runningCount(), 0);
        QCOMPARE(orv::PendingOutcome::unconfirmedCount(), 1);
        if (ends == QLatin1String("done late")) {
            toasts.expect(QStringLiteral("房间301已加时，加时单未打印"), "success");
            QTRY_COMPARE(vm.effects, 1);
            QVERIFY(toasts.done());
        } else {
            QTest::qWait(500);   // the slow reads see nothing of its own
            QVERIFY(vm.pending()->unconfirmed());   // still guarded
            script.expectConfirm(QStringLiteral("房间加时（房间301）：服务器未确认上次的操作"), 0);
            QVERIFY(!vm.send("301", 3));
            QVERIFY2(script.done(), qPrintable(script.report()));
            QCOMPARE(sends(), 1);
            QCOMPARE(vm.effects, 0);
            return;
        }
    }
    QVERIFY(orv::storedChecks().isEmpty());
    m_server.routeApi("POST", kSend, FakeReply::json(QJsonObject{{"code", "0"}}));
    QVERIFY(vm.send("301", 3));   // no question: its effect was seen
    QVERIFY2(script.done(), qPrintable(script.report()));
}

void TestPendingOutcome::unreadReadsAgain_data()
{
    QTest::addColumn<int>("hoursBack");   // what the read finds when the server answers again
    QTest::addColumn<QString>("says");
    QTest::addColumn<QString>("kind");
    QTest::newRow("the effect") << 3 << QStringLiteral("房间301已加时，加时单未打印") << "success";
    QTest::newRow("read, not there") << 2 << QStringLiteral("房间加时（房间301）：服务器未确认该操作") << "error";
}

// No probe could read the target: after the unread verdict the check reads again at a slow pace
// while the program runs and settles with the usual texts once a read succeeds. Unread counts as
// not confirmed, not as running. Settled unconfirmed it still reads, and its note follows the last
// read: the reads failing again make it unread again.
void TestPendingOutcome::unreadReadsAgain()
{
    QFETCH(int, hoursBack);
    QFETCH(QString, says);
    QFETCH(QString, kind);
    orv::PendingKnobs::setSlowPace(300);
    stallSend();
    m_server.routeApi("GET", kRead, FakeReply::json(QJsonObject{{"code", "500"}, {"msg", "忙"}}));
    RoomVm vm;
    QVERIFY(!vm.send("301", 3));
    QCOMPARE(orv::PendingOutcome::runningCount(), 1);
    QTRY_COMPARE(vm.unconfirmed, 1);
    QCOMPARE(vm.pending()->note(), kBusyUnread);
    QCOMPARE(orv::PendingOutcome::runningCount(), 0);
    QCOMPARE(orv::PendingOutcome::unconfirmedCount(), 1);
    const int readsAtVerdict = reads();
    QTRY_VERIFY(reads() >= readsAtVerdict + 2);   // still unread: it keeps trying
    QCOMPARE(vm.pending()->note(), kBusyUnread);
    orvtest::ScriptedToasts toasts;
    toasts.expect(says, kind);
    m_server.routeApi("GET", kRead, hours(hoursBack));   // the server is back
    QTRY_VERIFY(toasts.done());
    if (hoursBack == 3) {
        QCOMPARE(vm.effects, 1);
        QVERIFY(orv::storedChecks().isEmpty());
        return;
    }
    QCOMPARE(vm.pending()->note(), orv::pending::kUnconfirmed);
    QCOMPARE(storedState(), QStringLiteral("unconfirmed"));
    const int readsSettled = reads();
    QTRY_VERIFY(reads() > readsSettled);   // it has not seen its effect: it reads on
    QCOMPARE(vm.pending()->note(), orv::pending::kUnconfirmed);
    m_server.routeApi("GET", kRead, FakeReply::json(QJsonObject{{"code", "500"}, {"msg", "忙"}}));
    QTRY_COMPARE(vm.pending()->note(), kBusyUnread);
    QCOMPARE(storedState(), QStringLiteral("unread"));
    QVERIFY(vm.pending()->unconfirmed());   // still guarded
}

// What a check concludes is told later, so that the toast shows it behind what it shows then: the
// operator's own message of the touch ("结果未知，正在核对…", an information) is told at once and keeps
// its time. The verdict comes in its kind: done a success, a change made elsewhere an information,
// unconfirmed and unread an error (the clerk must look).
void TestPendingOutcome::verdictToldLater_data()
{
    QTest::addColumn<QList<int>>("probes");   // what the scripted probes see, in turn
    QTest::addColumn<int>("then");            // and after those
    QTest::addColumn<QString>("says");        // the verdict's text begins so
    QTest::addColumn<QString>("kind");
    const int effect = int(orv::Seen::Effect);
    const int none = int(orv::Seen::NoEffect);
    const int unread = int(orv::Seen::Unread);
    QTest::newRow("done") << QList<int>{none, effect} << none << QStringLiteral("房间301已加时，加时单未打印")
                          << "success";
    QTest::newRow("changed elsewhere")
        << QList<int>{int(orv::Seen::Elsewhere)} << none << kElsewhere << "info";
    QTest::newRow("unconfirmed") << QList<int>{} << none
                                 << QStringLiteral("房间加时（房间301）：服务器未确认该操作") << "error";
    QTest::newRow("unread") << QList<int>{} << unread
                            << QStringLiteral("房间加时（房间301）：无法核对操作结果") << "error";
}

void TestPendingOutcome::verdictToldLater()
{
    QFETCH(QList<int>, probes);
    QFETCH(int, then);
    QFETCH(QString, says);
    QFETCH(QString, kind);
    stallSend();
    auto seen = std::make_shared<QList<int>>(probes);
    RoomVm vm;
    vm.scripted = [seen, then] { return orv::Seen(seen->isEmpty() ? then : seen->takeFirst()); };
    MyMessage *message = MyMessage::getInstance();
    QList<std::tuple<QString, QString, bool>> told;
    const QMetaObject::Connection toast = connect(message, &MyMessage::showMessageSignal, message,
                                                  [&](const QString &msg, const QString &type) {
                                                      told.append({msg, type, message->toldLater()});
                                                  });
    QVERIFY(!vm.send("301", 3));
    QTRY_VERIFY(vm.effects + vm.elsewhere + vm.unconfirmed > 0);
    QTRY_VERIFY(told.size() >= 2);
    disconnect(toast);
    QCOMPARE(told.first(),
             std::make_tuple(QStringLiteral("房间加时（房间301）：结果未知，正在核对…"),
                             QStringLiteral("info"), false));
    QVERIFY2(std::get<0>(told.at(1)).startsWith(says), qPrintable(std::get<0>(told.at(1))));
    QCOMPARE(std::get<1>(told.at(1)), kind);
    QVERIFY(std::get<2>(told.at(1)));
}

void TestPendingOutcome::quitQuestion_data()
{
    QTest::addColumn<QStringList>("states");   // of the stored checks
    QTest::addColumn<QString>("question");     // "" for none
    QTest::newRow("nothing") << QStringList{} << QString();
    QTest::newRow("running") << QStringList{"checking", "sending"} << "有2项操作正在核对，仍要退出吗？";
    QTest::newRow("not confirmed") << QStringList{"unconfirmed"} << "有1项操作服务器未确认，仍要退出吗？";
    QTest::newRow("unread") << QStringList{"unread"} << "有1项操作无法核对，仍要退出吗？";
    QTest::newRow("all, held memos aside")
        << QStringList{"checking", "elsewhere", "unconfirmed", "unread", "held"}
        << "有2项操作正在核对，1项操作服务器未确认，1项操作无法核对，仍要退出吗？";
    QTest::newRow("changed elsewhere by its end: not confirmed")
        << QStringList{"elsewhereUnconfirmed", "elsewhere"} << "有1项操作正在核对，1项操作服务器未确认，仍要退出吗？";
}

// The quit control counts the checks still running apart from those the server did not confirm,
// and of those the ones it could not read at all; a held memo is no check.
void TestPendingOutcome::quitQuestion()
{
    QFETCH(QStringList, states);
    QFETCH(QString, question);
    int n = 0;
    for (const QString &state : states) {
        orv::StoredCheck check;
        check.operation = QStringLiteral("addTime");
        check.target = QString::number(301 + n++);
        check.state = state;
        check.startedMs = QDateTime::currentMSecsSinceEpoch();
        QVERIFY(orv::storeCheck(check));
    }
    orvtest::DialogScript script;
    script.answerConfirmsOf(MainClass::getInstance());
    if (!question.isEmpty())
        script.expectConfirm(question, 0);
    QCOMPARE(MainClass::getInstance()->confirmQuit(), question.isEmpty());
    QVERIFY2(script.done(), qPrintable(script.report()));
}

bool TestPendingOutcome::reach(RoomVm &vm, const std::shared_ptr<ProbeScript> &script, const QString &state)
{
    orv::PendingKnobs::setSlowPace(100);
    orv::PendingKnobs::setSchedule(state == QLatin1String("elsewhere") ? QVector<int>{0, 60000}
                                                                         : QVector<int>{0, 100, 200, 300});
    script->then = state == QLatin1String("unread") ? orv::Seen::Unread : orv::Seen::NoEffect;
    if (state == QLatin1String("elsewhere") || state == QLatin1String("changed"))
        script->queue = {orv::Seen::Elsewhere};
    vm.probeBy(script);
    stallSend();
    vm.send("301", 3);
    return QTest::qWaitFor([&] {
        const orv::PendingOutcome *check = orv::PendingOutcome::find("addTime", "301");
        if (!check)
            return false;
        if (state == QLatin1String("elsewhere"))
            return check->state() == orv::PendingOutcome::Elsewhere;
        if (state == QLatin1String("changed"))
            return check->changedElsewhere();
        if (state == QLatin1String("unread"))
            return check->unread();
        return check->state() == orv::PendingOutcome::Unconfirmed;
    });
}

void TestPendingOutcome::restoredInItsState_data()
{
    QTest::addColumn<QString>("stored");   // the state the row was stored in
    QTest::addColumn<int>("state");        // the check's after the restart
    QTest::addColumn<QString>("note");
    const QString elsewhere = QStringLiteral("房间301已被其他操作改变，请核对后再操作");
    QTest::newRow("checking") << "checking" << int(orv::PendingOutcome::Checking) << orv::pending::kChecking;
    QTest::newRow("changed elsewhere, probing") << "elsewhere" << int(orv::PendingOutcome::Elsewhere) << elsewhere;
    QTest::newRow("unconfirmed stays unconfirmed, reads slowly")
        << "unconfirmed" << int(orv::PendingOutcome::Unconfirmed) << orv::pending::kUnconfirmed;
    QTest::newRow("unread stays unread, reads slowly")
        << "unread" << int(orv::PendingOutcome::Unconfirmed) << orv::pending::kUnread;
    QTest::newRow("changed elsewhere by its end stays so, reads slowly")
        << "elsewhereUnconfirmed" << int(orv::PendingOutcome::Unconfirmed) << elsewhere;
}

// A restart brings each stored check back in the state it was stored in: one still running checks
// again, one the server did not confirm (unconfirmed, unread, changed elsewhere by its end) reads
// again at the slow pace. Each guards the same send.
void TestPendingOutcome::restoredInItsState()
{
    QFETCH(QString, stored);
    QFETCH(int, state);
    QFETCH(QString, note);
    orv::PendingKnobs::setSchedule({0, 60000});
    orv::PendingKnobs::setSlowPace(150);
    stallSend();
    m_server.routeApi("GET", kRead, hours(2));
    {
        RoomVm vm;
        QVERIFY(!vm.send("301", 3));
    }
    orv::StoredCheck row = orv::storedChecks().value(0);
    row.state = stored;
    QVERIFY(orv::storeCheck(row));
    orv::PendingKnobs::forgetAll();
    QTest::qWait(50);   // lets the forgotten checks go (not a verdict)
    const int readsBefore = reads();
    QCOMPARE(orv::PendingOutcome::restoreStored(), 1);
    const orv::PendingOutcome *check = orv::PendingOutcome::find("addTime", "301");
    QVERIFY(check);
    QCOMPARE(int(check->state()), state);
    QCOMPARE(check->stateNote(), note);
    QCOMPARE(storedState(), stored);
    QTRY_VERIFY(reads() > readsBefore);
    RoomVm again;
    orvtest::DialogScript script;
    script.answerConfirmsOf(MainClass::getInstance());
    if (state != int(orv::PendingOutcome::Checking))
        script.expectConfirm(QStringLiteral("再次提交可能重复记账"), 0);
    QVERIFY(!again.send("301", 3));
    QVERIFY2(script.done(), qPrintable(script.report()));
    QCOMPARE(sends(), 1);
}

// 加时's baseline moved by a change made elsewhere is stored with the check: restored after a
// restart in that state, the check reads its own late add as done, not as elsewhere again.
void TestPendingOutcome::rebasedBaselineOutlivesARestart()
{
    orv::PendingOutcome::addRestorer(QStringLiteral("countHours"), &countCheck);
    orv::PendingKnobs::setSchedule({0, 60000});
    m_server.routeApi("GET", kRead, hours(5));   // 2 before, 1 added: 5 was made elsewhere
    RoomVm vm;
    vm.pending()->setTarget("301");
    orv::PendingOutcome::begin("addTime", "房间加时", "301", countCheck("301", {{"before", 2}, {"added", 1}}), &vm);
    QTRY_COMPARE(storedState(), QStringLiteral("elsewhere"));
    QCOMPARE(orv::storedChecks().value(0).memo.value("before").toInt(), 5);
    orv::PendingKnobs::forgetAll();
    m_server.routeApi("GET", kRead, hours(6));   // its own add lands
    QSignalSpy done(vm.pending(), &orv::PendingWatch::done);
    QCOMPARE(orv::PendingOutcome::restoreStored(), 1);
    QTRY_COMPARE(done.count(), 1);
    QCOMPARE(vm.pending()->note(), QStringLiteral("房间301已加时"));
    QVERIFY(orv::storedChecks().isEmpty());
}

void TestPendingOutcome::refusedRepeatKeepsTheGuard_data()
{
    QTest::addColumn<QString>("state");
    QTest::newRow("unconfirmed") << "unconfirmed";
    QTest::newRow("unread") << "unread";
    QTest::newRow("changed elsewhere, still probing") << "elsewhere";
    QTest::newRow("changed elsewhere by its end") << "changed";
}

// The operator confirms a repeat and the server refuses it: the first call's outcome is as unknown
// as before, so its check comes back as it was (in memory and stored) and the next send asks
// again; it still ends done when the first call's effect shows.
void TestPendingOutcome::refusedRepeatKeepsTheGuard()
{
    QFETCH(QString, state);
    auto script = std::make_shared<ProbeScript>();
    RoomVm vm;
    QVERIFY(reach(vm, script, state));
    const orv::StoredCheck before = orv::storedChecks().value(0);
    const orv::PendingOutcome *first = orv::PendingOutcome::find("addTime", "301");
    const QString note = first->stateNote();

    orvtest::DialogScript dialogs;
    dialogs.answerConfirmsOf(MainClass::getInstance());
    dialogs.expectConfirm(QStringLiteral("再次提交可能重复记账"), 1);
    m_server.routeApi("POST", kSend, FakeReply::json(QJsonObject{{"code", "1060"}, {"msg", "房间301不是休息房"}}));
    QVERIFY(!vm.send("301", 3));
    QCOMPARE(sends(), 2);
    const orv::PendingOutcome *back = orv::PendingOutcome::find("addTime", "301");
    QVERIFY(back);
    QCOMPARE(back, first);
    QCOMPARE(back->stateNote(), note);
    QCOMPARE(vm.pending()->note(), note);
    const orv::StoredCheck after = orv::storedChecks().value(0);
    QCOMPARE(orv::storedChecks().size(), 1);
    QCOMPARE(after.state, before.state);
    QCOMPARE(after.memo, before.memo);
    QCOMPARE(after.request, before.request);
    QCOMPARE(after.startedMs, before.startedMs);

    dialogs.expectConfirm(QStringLiteral("再次提交可能重复记账"), 0);
    QVERIFY(!vm.send("301", 3));   // asks again: still guarded
    QVERIFY2(dialogs.done(), qPrintable(dialogs.report()));
    QCOMPARE(sends(), 2);
    if (state == QLatin1String("unconfirmed"))
        return;   // nothing reads it
    script->then = orv::Seen::Effect;   // the first call lands after all
    if (back->state() == orv::PendingOutcome::Elsewhere)
        orv::PendingOutcome::find("addTime", "301")->probeNow();   // its next step is far off
    QTRY_COMPARE(vm.effects, 1);
    QVERIFY(orv::storedChecks().isEmpty());
}

void TestPendingOutcome::verdictDuringTheQuestion_data()
{
    QTest::addColumn<QString>("state");      // the check's when the question opens
    QTest::addColumn<int>("verdict");        // what its reads see while the question is open (-1: nothing new)
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<bool>("sent");          // the repeat went
    QTest::addColumn<QString>("done");       // said after the answer ("" for nothing)
    const int effect = int(orv::Seen::Effect);
    const int elsewhere = int(orv::Seen::Elsewhere);
    const QString done = QStringLiteral("房间301已加时，加时单未打印");
    QTest::newRow("effect seen, yes: nothing sent") << "unread" << effect << QList<int>{1} << false << done;
    QTest::newRow("effect seen, no") << "unread" << effect << QList<int>{0} << false << done;
    QTest::newRow("effect seen while changed elsewhere, yes: nothing sent")
        << "elsewhere" << effect << QList<int>{1} << false << done;
    QTest::newRow("changed elsewhere again, yes: asked again, yes")
        << "elsewhere" << elsewhere << QList<int>{1, 1} << true << "";
    QTest::newRow("changed elsewhere again, yes: asked again, no")
        << "changed" << elsewhere << QList<int>{1, 0} << false << "";
    QTest::newRow("nothing new, yes: the repeat goes") << "unconfirmed" << -1 << QList<int>{1} << true << "";
}

// The repeat question stays open while the check reads on. What it reads is judged when the
// operator answers: the effect seen sends nothing (the done text is said, the page told done only
// after the answer), a change made elsewhere asks again with what was read, otherwise the repeat
// goes. While the question is open nothing of the verdict reaches the page.
void TestPendingOutcome::verdictDuringTheQuestion()
{
    QFETCH(QString, state);
    QFETCH(int, verdict);
    QFETCH(QList<int>, answers);
    QFETCH(bool, sent);
    QFETCH(QString, done);
    auto script = std::make_shared<ProbeScript>();
    RoomVm vm;
    QVERIFY(reach(vm, script, state));
    const orv::PendingOutcome *check = orv::PendingOutcome::find("addTime", "301");
    const int elsewhereBefore = check->elsewhereSeen();
    const int effectsBefore = vm.effects;
    const int elsewhereToldBefore = vm.elsewhere;
    QSignalSpy doneSignal(vm.pending(), &orv::PendingWatch::done);
    orvtest::ToastSpy toasts;

    HeldQuestion question;
    question.answers = answers;
    bool first = true;
    question.whenOpen = [&] {
        if (!first)
            return;
        first = false;
        if (verdict < 0)
            return;
        script->then = orv::Seen(verdict);
        orv::PendingOutcome::find("addTime", "301")->probeNow();   // one probing on its schedule reads now
    };
    question.until = [&] {
        if (verdict < 0)
            return true;
        const orv::PendingOutcome *now = orv::PendingOutcome::find("addTime", "301");
        if (!now)
            return true;
        if (verdict == int(orv::Seen::Effect))
            return now->state() == orv::PendingOutcome::Done;
        return question.asked.size() > 1 || now->elsewhereSeen() > elsewhereBefore;
    };
    question.seen = [&] {
        script->then = orv::Seen::NoEffect;   // nothing further while the answer is judged
        const bool said = !done.isEmpty() && toasts.texts().contains(done);
        return QStringLiteral("%1/%2/%3/%4")
            .arg(vm.effects - effectsBefore)
            .arg(doneSignal.count())
            .arg(vm.elsewhere - elsewhereToldBefore)
            .arg(said ? QStringLiteral("said") : QStringLiteral("unsaid"));
    };
    m_server.routeApi("POST", kSend, FakeReply::json(QJsonObject{{"code", "0"}}));
    bool result = true;
    QVERIFY(runInLoop([&] { result = vm.send("301", 3); }));
    QCOMPARE(result, sent);
    QCOMPARE(sends(), sent ? 2 : 1);
    QCOMPARE(question.asked.size(), answers.size());
    // nothing of the verdict reached the page while the question was open
    QCOMPARE(question.noted.value(0), QStringLiteral("0/0/0/unsaid"));
    if (verdict == int(orv::Seen::Elsewhere)) {
        QVERIFY2(question.asked.value(1).contains(kElsewhere), qPrintable(question.asked.value(1)));
        QVERIFY(vm.elsewhere > elsewhereToldBefore);   // told before the second question
    }
    if (!done.isEmpty()) {
        QTRY_COMPARE(doneSignal.count(), 1);
        QCOMPARE(vm.effects, effectsBefore + 1);
        QVERIFY2(toasts.texts().contains(done), qPrintable(toasts.texts().join('|')));
        QVERIFY(!orv::PendingOutcome::find("addTime", "301"));
        QVERIFY(orv::storedChecks().isEmpty());
        QCOMPARE(vm.pending()->note(), done);
    } else if (!sent) {
        QVERIFY(orv::PendingOutcome::find("addTime", "301"));   // still guarded
    }
}

void TestPendingOutcome::betweenTheAnswerAndTheSend_data()
{
    QTest::addColumn<QString>("meanwhile");   // while the road reads its baseline after the answer
    QTest::addColumn<bool>("sent");
    QTest::newRow("the baseline read fails: the old row stays, the next touch asks again")
        << "read fails" << false;
    QTest::newRow("the effect seen: nothing sent") << "effect" << false;
    QTest::newRow("changed elsewhere: asked again, read again") << "elsewhere" << true;
    QTest::newRow("nothing new: the repeat goes") << "" << true;
}

// After the operator's "yes" the road reads its baseline (a nested wait) before it sends: a read that
// fails sends nothing and keeps the old check and row (the next touch asks again); the effect seen
// meanwhile sends nothing; a change made elsewhere meanwhile asks again, and the road reads again
// after the new answer.
void TestPendingOutcome::betweenTheAnswerAndTheSend()
{
    QFETCH(QString, meanwhile);
    QFETCH(bool, sent);
    auto script = std::make_shared<ProbeScript>();
    RoomVm vm;
    QVERIFY(reach(vm, script, QStringLiteral("changed")));
    const orv::StoredCheck rowBefore = orv::storedChecks().value(0);
    const QString base = QStringLiteral("/t01/base");
    m_server.routeApi("GET", base,
                      meanwhile == QLatin1String("read fails")
                          ? FakeReply::json(QJsonObject{{"code", "500"}, {"msg", "忙"}})
                          : FakeReply::json(QJsonObject{{"code", "0"}}).delayed(50));
    const QPointer<orv::PendingOutcome> check = orv::PendingOutcome::find("addTime", "301");
    vm.prepare = [&] {
        const int elsewhere = check ? check->elsewhereSeen() : 0;
        if (vm.prepared == 1 && !meanwhile.isEmpty() && meanwhile != QLatin1String("read fails"))
            script->then = meanwhile == QLatin1String("effect") ? orv::Seen::Effect : orv::Seen::Elsewhere;
        orv::ResultPtr<ApiRes> read(orv::call<ApiRes>(Get, base, {}));
        if (vm.prepared == 1 && !meanwhile.isEmpty()) {
            // the check reads on during the baseline's wait (a nested loop, as a request waits)
            QEventLoop wait;
            QTimer poll;
            QObject::connect(&poll, &QTimer::timeout, &wait, [&] {
                const orv::PendingOutcome *now = orv::PendingOutcome::find("addTime", "301");
                if (!now || now->state() == orv::PendingOutcome::Done || now->elsewhereSeen() > elsewhere)
                    wait.quit();
            });
            poll.start(20);
            QTimer::singleShot(3000, &wait, &QEventLoop::quit);
            wait.exec();
        }
        script->then = orv::Seen::NoEffect;
        return read && read->code() == orv::ResultCode::Ok;
    };
    HeldQuestion question;
    question.answers = {1, 1};
    m_server.routeApi("POST", kSend, FakeReply::json(QJsonObject{{"code", "0"}}));
    QSignalSpy doneSignal(vm.pending(), &orv::PendingWatch::done);
    bool result = !sent;
    QVERIFY(runInLoop([&] { result = vm.send("301", 3); }));
    QCOMPARE(result, sent);
    QCOMPARE(sends(), sent ? 2 : 1);
    if (meanwhile == QLatin1String("read fails")) {
        QCOMPARE(orv::PendingOutcome::find("addTime", "301"), check);
        const orv::StoredCheck rowAfter = orv::storedChecks().value(0);
        QCOMPARE(rowAfter.state, rowBefore.state);
        QCOMPARE(rowAfter.memo, rowBefore.memo);
        QCOMPARE(rowAfter.startedMs, rowBefore.startedMs);
        // the answer belonged to that touch: the next one asks again, and declined sends nothing
        m_server.routeApi("GET", base, FakeReply::json(QJsonObject{{"code", "0"}}));
        question.answers = {0};
        QVERIFY(runInLoop([&] { result = vm.send("301", 3); }));
        QVERIFY(!result);
        QCOMPARE(question.asked.size(), 2);
        QCOMPARE(sends(), 1);
        QCOMPARE(orv::PendingOutcome::find("addTime", "301"), check);
    } else if (meanwhile == QLatin1String("effect")) {
        QTRY_COMPARE(doneSignal.count(), 1);
        QVERIFY(orv::storedChecks().isEmpty());
    } else if (meanwhile == QLatin1String("elsewhere")) {
        QCOMPARE(question.asked.size(), 2);
        QVERIFY2(question.asked.value(1).contains(kElsewhere), qPrintable(question.asked.value(1)));
        QCOMPARE(vm.prepared, 2);
    }
    if (sent)
        QVERIFY(orv::storedChecks().isEmpty());   // the repeat's answer ended its own row
}

void TestPendingOutcome::readsMadeElsewhere_data()
{
    QTest::addColumn<QString>("state");       // the check's when the screen reads
    QTest::addColumn<QJsonObject>("query");   // what the screen's read asks
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("judged");         // the check takes it: done
    QTest::addColumn<bool>("byRecord");       // the check judges any read by the record it carries
    const QByteArray three = R"({"code":"0","data":{"roomNo":"301","hours":3}})";
    const QJsonObject room{{"roomNo", "301"}};
    QTest::newRow("by record, the same read") << "checking" << room << three << true << true;
    QTest::newRow("by record, another key of the room") << "unconfirmed" << QJsonObject{{"roomId", "R301"}}
                                                        << three << true << true;
    QTest::newRow("by record, another room's read carrying this room's record")
        << "checking" << QJsonObject{{"roomNo", "302"}} << three << false << true;
    QTest::newRow("checking, the same read") << "checking" << room << three << true << false;
    QTest::newRow("unconfirmed, the same read") << "unconfirmed" << room << three << true << false;
    QTest::newRow("the same read asking more") << "checking" << QJsonObject{{"roomNo", "301"}, {"lockMode", 1}}
                                               << three << true << false;
    QTest::newRow("another room's read") << "checking" << QJsonObject{{"roomNo", "302"}} << three << false << false;
    QTest::newRow("a failed read") << "checking" << room << QByteArray(R"({"code":"500","data":{"hours":3}})")
                                   << false << false;
    QTest::newRow("a spoiled read") << "unconfirmed" << room << QByteArray(R"({"code":"0"})") << false << false;
}

// A read is a read wherever it is made: a screen's own read of the room, outside the check, is
// judged by it. Seen, the check is done at once (a road that read sends nothing), but nothing is
// said or called back from inside the call that read: only once control is back in the event loop.
// A read of another room, a failure or a spoiled read tells it nothing; nor does, for a check that
// judges reads by the record they carry, another room's read whatever record it carries.
void TestPendingOutcome::readsMadeElsewhere()
{
    QFETCH(QString, state);
    QFETCH(QJsonObject, query);
    QFETCH(QByteArray, reply);
    QFETCH(bool, judged);
    QFETCH(bool, byRecord);
    orv::PendingKnobs::setSchedule(state == QLatin1String("checking") ? QVector<int>{0, 60000} : QVector<int>{0});
    stallSend();
    m_server.routeApi("GET", kRead, hours(2));
    RoomVm vm;
    vm.byRecord = byRecord;
    QVERIFY(!vm.send("301", 3));
    QTRY_COMPARE(reads(), 1);
    const QPointer<orv::PendingOutcome> check = orv::PendingOutcome::find("addTime", "301");
    if (state == QLatin1String("unconfirmed"))
        QTRY_COMPARE(vm.unconfirmed, 1);   // said
    QCOMPARE(int(check->state()), int(state == QLatin1String("checking") ? orv::PendingOutcome::Checking
                                                                         : orv::PendingOutcome::Unconfirmed));
    QSignalSpy done(vm.pending(), &orv::PendingWatch::done);
    orvtest::ToastSpy toasts;
    m_server.routeApi("GET", kRead, FakeReply::json(reply));
    int stateInside = -1;
    int toldInside = -1;
    QVERIFY(runInLoop([&] {
        QCOMPARE(screenReads(query), reply.contains("\"code\":\"0\""));
        stateInside = check ? int(check->state()) : -1;
        toldInside = done.count() + vm.effects + toasts.texts().size();
    }));
    if (!judged) {
        QTest::qWait(50);   // proves that nothing is concluded
        QVERIFY(check && check->state() != orv::PendingOutcome::Done);
        QCOMPARE(vm.effects, 0);
        return;
    }
    QCOMPARE(stateInside, int(orv::PendingOutcome::Done));
    QCOMPARE(toldInside, 0);
    QTRY_COMPARE(done.count(), 1);
    QCOMPARE(vm.effects, 1);
    QCOMPARE(toasts.texts(), QStringList{QStringLiteral("房间301已加时，加时单未打印")});
    QVERIFY(!orv::PendingOutcome::find("addTime", "301"));
    QVERIFY(orv::storedChecks().isEmpty());
}

// A road ends in one step of a pass of the event loop (a touch whose send the watch let through),
// and the next step of the same pass opens a dialog: the dialog's loop does not keep the checks'
// verdicts back until it closes. A read inside it shows the first call's effect: told there.
void TestPendingOutcome::verdictReachesADialogOpenedNext()
{
    orv::PendingKnobs::setSchedule({0});
    stallSend();
    m_server.routeApi("GET", kRead, hours(2));
    RoomVm vm;
    QVERIFY(!vm.send("301", 3));
    QTRY_COMPARE(vm.unconfirmed, 1);
    m_server.routeApi("GET", kRead, hours(3));   // the call landed
    orvtest::ToastSpy toasts;
    bool opened = false;
    bool toldInside = false;
    DialogOnEvent dialog;
    dialog.inside = [&] {
        opened = true;
        QEventLoop loop;
        QTimer::singleShot(0, &loop, [] { QVERIFY(screenReads({{"roomNo", "301"}})); });   // the dialog's load
        QTimer poll;
        connect(&poll, &QTimer::timeout, &loop, [&] {
            if (toasts.texts().contains(QStringLiteral("房间301已加时，加时单未打印")))
                loop.quit();
            // a frame asked for, as a drawn dialog's loop has
            QCoreApplication::postEvent(&dialog, new QEvent(QEvent::UpdateRequest));
        });
        poll.start(20);
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
        toldInside = vm.effects == 1;
    };
    RoomVm other;
    QTimer::singleShot(0, [&] {
        QCoreApplication::postEvent(&dialog, new QEvent(QEvent::User));   // the pass's next step
        QVERIFY(other.pending()->admit(QStringLiteral("302")));
    });
    QTRY_VERIFY(opened);
    QVERIFY(toldInside);
    QVERIFY(!orv::PendingOutcome::find("addTime", "301"));
}

// The road's own read before a repeat is a read of the check's target: after the operator's "yes"
// it finds the first call's effect, so nothing is sent and the done text is said.
void TestPendingOutcome::baselineReadSeesTheEffect()
{
    orv::PendingKnobs::setSchedule({0});
    stallSend();
    m_server.routeApi("GET", kRead, FakeReply::json(QJsonObject{{"code", "500"}, {"msg", "忙"}}));
    RoomVm vm;
    QVERIFY(!vm.send("301", 3));
    QTRY_VERIFY(vm.pending()->unconfirmed());
    QCOMPARE(vm.pending()->note(), kBusyUnread);
    m_server.routeApi("GET", kRead, hours(3));   // the first call landed
    vm.prepare = [] { return screenReads({{"roomNo", "301"}}); };
    HeldQuestion question;
    question.answers = {1};
    m_server.routeApi("POST", kSend, FakeReply::json(QJsonObject{{"code", "0"}}));
    orvtest::ToastSpy toasts;
    bool result = true;
    QVERIFY(runInLoop([&] { result = vm.send("301", 3); }));
    QVERIFY(!result);
    QCOMPARE(vm.prepared, 1);
    QCOMPARE(sends(), 1);
    QTRY_COMPARE(vm.effects, 1);
    QVERIFY2(toasts.texts().contains(QStringLiteral("房间301已加时，加时单未打印")), qPrintable(toasts.texts().join('|')));
    QVERIFY(orv::storedChecks().isEmpty());
}

void TestPendingOutcome::lastReadDecides_data()
{
    QTest::addColumn<QString>("before");   // what read the room before the last probe failed
    QTest::addColumn<int>("found");        // the hours it found (3: the effect)
    QTest::addColumn<QString>("verdict");
    QTest::newRow("a read that went out later answers while the last probe's fails")
        << "later screen read" << 2 << orv::pending::kUnconfirmed;
    QTest::newRow("a read that went out earlier answers after the last probe failed")
        << "earlier screen read" << 2 << kBusyUnread;
    QTest::newRow("an earlier probe read the room") << "earlier probe" << 2 << kBusyUnread;
    QTest::newRow("a read that went out earlier finds the effect after the last probe failed")
        << "earlier screen read" << 3 << QStringLiteral("房间301已加时，加时单未打印");
}

// The verdict comes from the last read by when its request went out, not by when it answered, nor
// from any read before it: the check's last probe fails. A screen's read that went out after the
// probe's answers first and counts; one that went out before it, or an earlier probe that read the
// room, says nothing once the last probe has failed, unless it found the effect (a confirmed
// repeat's baseline read answering after a probe that failed: nothing may be sent then).
void TestPendingOutcome::lastReadDecides()
{
    QFETCH(QString, before);
    QFETCH(int, found);
    QFETCH(QString, verdict);
    const QString room = QStringLiteral("301");
    const bool screenFirst = before == QLatin1String("earlier screen read");
    const bool screenLater = before == QLatin1String("later screen read");
    orv::PendingKnobs::setSchedule(before == QLatin1String("earlier probe") ? QVector<int>{0, 100}
                                                                             : QVector<int>{screenFirst ? 100 : 0});
    orv::PendingKnobs::setSlowPace(60000);
    RoomVm vm;
    vm.pending()->setTarget(room);
    const FakeReply busy = FakeReply::json(QJsonObject{{"code", "500"}, {"msg", "忙"}});
    // An earlier screen's read is answered once the check has taken its last probe's failure; a
    // later one goes out once the probe has reached the venue, whose failure waits for its answer.
    std::unique_ptr<ReadOrder> order;
    if (before == QLatin1String("earlier probe")) {
        m_server.enqueue("GET", FakeCloudServer::api(kRead), hours(found));
        m_server.enqueue("GET", FakeCloudServer::api(kRead), busy);
    } else {
        order = std::make_unique<ReadOrder>(m_server, hours(found), busy, screenFirst);
    }
    QObject watching;   // goes before the order it releases
    if (screenFirst) {
        connect(vm.pending(), &orv::PendingWatch::changed, &watching, [&] {
            if (vm.pending()->unconfirmed())
                order->release();
        });
    }
    QVERIFY(runInLoop([&] {
        orv::PendingOutcome::begin("addTime", "房间加时", room, hoursCheck(room, {{"expected", 3}}), &vm);
        if (screenFirst)
            QTimer::singleShot(0, [&] { order->read(); });
        else if (screenLater)
            order->readAfterProbe();
    }));
    const auto read = [&] { return !order || order->wasRead(); };
    QTRY_VERIFY2(read(), "the screen's read was not answered");
    if (found == 3) {
        QTRY_VERIFY(!orv::PendingOutcome::find("addTime", room));
        QCOMPARE(vm.pending()->note(), verdict);
        QVERIFY(orv::storedChecks().isEmpty());
        return;
    }
    QTRY_VERIFY(vm.pending()->unconfirmed());
    QTest::qWait(50);   // proves that nothing more is read: the slow pace is a minute
    QCOMPARE(reads(), 2);
    QCOMPARE(vm.pending()->note(), verdict);
    QCOMPARE(storedState(),
             verdict.startsWith(QStringLiteral("无法核对")) ? QStringLiteral("unread") : QStringLiteral("unconfirmed"));
}

// A count-judged add (2 hours, 1 added): the check's probe goes out first and reads 7 slowly; a
// screen's read that went out after it reads 4 first, another desk's change, and the baseline moves
// to 4. The probe's older 7 never moves it back: the own add landing later (5) is seen as done.
void TestPendingOutcome::olderReadNeverRebases()
{
    orv::PendingKnobs::setSchedule({0, 60000});
    RoomVm vm;
    vm.pending()->setTarget("301");
    // the screen's read goes out once the probe has reached the venue; the probe's 7 waits for its 4
    ReadOrder order(m_server, hours(4), hours(7), false);
    QVERIFY(runInLoop([&] {
        orv::PendingOutcome::begin("addTime", "房间加时", "301", countCheck("301", {{"before", 2}, {"added", 1}}), &vm);
        order.readAfterProbe();
    }));
    QTRY_VERIFY2(order.wasRead(), "the screen's read was not answered");
    QCOMPARE(reads(), 2);
    m_server.setHandler({});
    QCOMPARE(storedState(), QStringLiteral("elsewhere"));
    QCOMPARE(orv::storedChecks().value(0).memo.value("before").toInt(), 4);
    QCOMPARE(orv::PendingOutcome::find("addTime", "301")->elsewhereSeen(), 1);
    m_server.routeApi("GET", kRead, hours(5));
    QVERIFY(orv::PendingOutcome::find("addTime", "301")->probeNow());
    QTRY_VERIFY(!orv::PendingOutcome::find("addTime", "301"));
    QCOMPARE(vm.pending()->note(), QStringLiteral("房间301已加时"));
}

void TestPendingOutcome::slowReadsUntilSeenOrADay_data()
{
    QTest::addColumn<QString>("then");   // "effect": the call lands later; "day": a day passes
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("stored");   // the row afterwards
    QTest::newRow("read, not there, then it lands") << "effect" << kKind << "";
    QTest::newRow("a day passes") << "day" << kKind << "";
    QTest::newRow("a day passes, memo kept") << "day" << kKeptKind << "held";
}

// A plain unconfirmed check (its last read found no effect) reads on at the slow pace: its call
// landing later is seen and said. A day after its call it stops guarding while the program runs.
void TestPendingOutcome::slowReadsUntilSeenOrADay()
{
    QFETCH(QString, then);
    QFETCH(QString, kind);
    QFETCH(QString, stored);
    orv::PendingKnobs::setSchedule({0});
    orv::PendingKnobs::setSlowPace(150);
    stallSend();
    m_server.routeApi("GET", kRead, hours(2));
    RoomVm vm;
    vm.kind = kind;
    QVERIFY(!vm.send("301", 3));
    QTRY_VERIFY(vm.pending()->unconfirmed());
    QCOMPARE(vm.pending()->note(), orv::pending::kUnconfirmed);
    const int readsAtVerdict = reads();
    QTRY_VERIFY(reads() > readsAtVerdict);
    if (then == QLatin1String("effect")) {
        m_server.routeApi("GET", kRead, hours(3));
        QTRY_COMPARE(vm.effects, 1);
    } else {
        const qint64 later = QDateTime::currentMSecsSinceEpoch() + 25LL * 3600 * 1000;
        orv::PendingKnobs::setClock([later] { return later; });
        QTRY_VERIFY(!orv::PendingOutcome::find("addTime", "301"));
        orv::PendingKnobs::setClock({});
        QCOMPARE(vm.effects, 0);
        QVERIFY(!vm.pending()->asksFirst());
    }
    QCOMPARE(storedState(), stored);
}

QTEST_MAIN(TestPendingOutcome)
#include "tst_pendingoutcome.moc"

void TestPendingOutcome::changesMeet_data()
{
    QTest::addColumn<QStringList>("mine");
    QTest::addColumn<QStringList>("theirs");
    QTest::addColumn<bool>("meet");
    QTest::newRow("anything meets a part") << QStringList() << QStringList{"hours"} << true;
    QTest::newRow("the same part") << QStringList{"status", "card:0011"} << QStringList{"card:0011"} << true;
    QTest::newRow("other parts") << QStringList{"hours"} << QStringList{"plan", "status"} << false;
    QTest::newRow("any line meets a line") << QStringList{"line:1005"} << QStringList{"line:*"} << true;
    QTest::newRow("any line is no refund") << QStringList{"refund:OL7"} << QStringList{"line:*"} << false;
    QTest::newRow("another card") << QStringList{"card:0011"} << QStringList{"card:0012"} << false;
}

void TestPendingOutcome::changesMeet()
{
    QFETCH(QStringList, mine);
    QFETCH(QStringList, theirs);
    QFETCH(bool, meet);
    QCOMPARE(orv::Changes::meet(mine, theirs), meet);
    QCOMPARE(orv::Changes::meet(theirs, mine), meet);
}

void TestPendingOutcome::ownOtherCallLands_data()
{
    QTest::addColumn<bool>("counted");       // the check's effect is a count (it has a baseline), or a state
    QTest::addColumn<bool>("answered");      // the other call was answered, or its outcome is unknown
    QTest::addColumn<QString>("scope");      // what the other call may change
    QTest::addColumn<QStringList>("parts");
    QTest::addColumn<QString>("first");      // what the read showing the effect says: "done", "elsewhere"
    QTest::addColumn<QString>("later");      // ... and a read of this call's effect after it

    const QString room = orv::changes::room(QStringLiteral("301"));
    QTest::newRow("a state, another call sets it") << false << true << room << QStringList{"hours"} << "elsewhere"
                                                  << "elsewhere";
    QTest::newRow("a state, another call without an answer") << false << false << room << QStringList{"hours"}
                                                             << "elsewhere" << "elsewhere";
    QTest::newRow("a state, another call of anything there") << false << true << room << QStringList() << "elsewhere"
                                                             << "elsewhere";
    QTest::newRow("a state, another part") << false << true << room << QStringList{"plan"} << "done" << "";
    QTest::newRow("a state, another room") << false << true << orv::changes::room(QStringLiteral("302"))
                                           << QStringList{"hours"} << "done" << "";
    QTest::newRow("a count, another call sets it") << true << true << room << QStringList{"hours"} << "elsewhere"
                                                  << "done";
    QTest::newRow("a count, another call without an answer") << true << false << room << QStringList{"hours"}
                                                             << "elsewhere" << "elsewhere";
}

// The check's call is sent without an answer; then another call of this terminal that no check
// watches goes out and may change what the check reads. A read showing the check's effect after it
// is a change made elsewhere when that call may have made it (answered, or without an answer), never
// done: a state stays in doubt for as long as the check, a count takes the read as its baseline and
// sees its own add after it. A call of other parts or of another target is apart.
void TestPendingOutcome::ownOtherCallLands()
{
    QFETCH(bool, counted);
    QFETCH(bool, answered);
    QFETCH(QString, scope);
    QFETCH(QStringList, parts);
    QFETCH(QString, first);
    QFETCH(QString, later);

    orv::PendingKnobs::setSchedule({0, 60000});   // probed by the row
    stallSend();
    m_server.routeApi("GET", kRead, hours(1));
    RoomVm vm;
    vm.checkOf = [counted](const QString &room) {
        const QString scope = orv::changes::room(room);
        if (!counted)
            return hoursCheck(room, {{QStringLiteral("expected"), 3}})
                .changesIn(scope, {QStringLiteral("hours")});
        const orv::CountAdded judge(1, 2);
        const auto read = [room](const orv::CountAdded &take) {
            return orv::probe(&Bba01Service::getRoomDetailNew1, {{"roomNo", room}},
                              [take](const GetRoomDetailNew &res) { return take(res.data()->hours()); });
        };
        return orv::Outcome(QStringLiteral("房间%1").arg(room))
            .probedBy(read(judge))
            .changesIn(scope, {QStringLiteral("hours")},
                       orv::probe(&Bba01Service::getRoomDetailNew1, {{"roomNo", room}},
                                  [judge](const GetRoomDetailNew &res) {
                                      judge.moveTo(res.data()->hours());
                                      return orv::Seen::Elsewhere;
                                  })
                           .judge);
    };
    QVERIFY(!vm.send("301", 3));
    QTRY_VERIFY(reads() >= 1);   // the check's first read: nothing yet
    orv::PendingOutcome *check = orv::PendingOutcome::find(QStringLiteral("addTime"), QStringLiteral("301"));
    QVERIFY(check && check->state() == orv::PendingOutcome::Checking);

    const QString other = QStringLiteral("/t01/other");
    m_server.routeApi("POST", other,
                      answered ? FakeReply::json(QJsonObject{{"code", "0"}})
                               : FakeReply::json(QJsonObject{{"code", "0"}}).delayed(1500));
    QObject screen;
    QVERIFY(runInLoop([&] {
        orv::ask(&screen, [] { return orv::call<ApiRes>(Post, QStringLiteral("/t01/other"), QJsonObject()); },
                 orv::unknownSays(QStringLiteral("其他")).changing(orv::Changes().in(scope, parts)));
    }));

    const auto probe = [&](int h) {
        m_server.routeApi("GET", kRead, hours(h));
        const int before = reads();
        return runInLoop([&] {
            if (check)
                check->probeNow();
        }) && QTest::qWaitFor([&] { return reads() > before; }, 5000);
    };
    const auto said = [&] {
        return vm.effects > 0 ? QStringLiteral("done") : vm.elsewhere > 0 ? QStringLiteral("elsewhere")
                                                                          : QStringLiteral("none");
    };
    // Told once back in the loop: waits for the word; none is proved by nothing said meanwhile.
    const auto verdictIs = [&](const QString &expected) {
        if (expected != QLatin1String("none"))
            return QTest::qWaitFor([&] { return said() == expected; }, 5000);
        QTest::qWait(50);   // proves that nothing is said
        return said() == expected;
    };
    QVERIFY(probe(3));
    QVERIFY2(verdictIs(first), qPrintable(QStringLiteral("said: ") + said()));
    if (later.isEmpty())
        return;
    // the own add landing after it: 5 hours for a count, the same state again for a state
    QVERIFY(probe(counted ? 5 : 3));
    QVERIFY2(verdictIs(later), qPrintable(QStringLiteral("said: ") + said()));
    QCOMPARE(vm.effects, later == QLatin1String("done") ? 1 : 0);
    QCOMPARE(sends(), 1);
    if (later != QLatin1String("done"))
        QVERIFY(vm.pending()->asksFirst());   // guarded: the next send asks
}

// What a verdict does runs as the program's own work: a page's reload when a check saw its effect
// asks no supervisor for "1021" (its failure is the reload's) and lets input through its wait.
void TestPendingOutcome::verdictsAreOwnWork()
{
    stallSend();
    m_server.routeApi("GET", kRead, hours(3));
    const QString reload = QStringLiteral("/t01/reload");
    m_server.routeApi("GET", reload,
                      FakeReply::json(QJsonObject{{"code", "1021"}, {"msg", QStringLiteral("需要主管授权")}}));
    QSignalSpy asked(DlgManager::getInstance(), &DlgManager::authSignal);
    RoomVm vm;
    bool ownWork = false;
    QString code;
    QObject done;
    connect(vm.pending(), &orv::PendingWatch::done, &done, [&] {
        ownWork = orv::BackgroundCalls::letsInputThrough();
        orv::ResultPtr<ApiRes> res(orv::call<ApiRes>(Get, reload, QJsonObject()));
        code = res->code();
    });
    QVERIFY(!vm.send("301", 3));
    QTRY_COMPARE(vm.effects, 1);
    QTRY_COMPARE(code, QStringLiteral("1021"));
    QVERIFY(ownWork);
    QCOMPARE(asked.count(), 0);
}
