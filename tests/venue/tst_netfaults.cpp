// The terminal under network faults, against the local venue: the terminal's own view models in
// this process, logged in at the venue, with the venue silencing or closing the push stream, or
// failing a call while pushes come. Calls whose answer never comes are tested through the window
// in tst_unknownoutcomes and tst_pendingdesks.
#include "LocalVenue.h"
#include "MessageCapture.h"
#include "RoomRows.h"
#include "ToastSpy.h"
#include "VenueTerminal.h"
#include "Waits.h"

#include "app/MainClass.h"
#include "common/DlgManager.h"
#include "common/LogHandler.h"
#include "common/MyMessage.h"
#include "modules/module1/Module1Vm.h"
#include "net/Libcurl.h"
#include "net/SseClient.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using orvtest::lastWait;
using orvtest::waitFor;

namespace {

// The terminal's time limit for every call, short for the test.
constexpr int kTimeLimitMs = 2000;
// A keep-alive well within the terminal's silence limit (shortened with it).
const QStringList kVenueArgs{QStringLiteral("--keepalive-ms"), QStringLiteral("300")};
constexpr int kSilenceLimitMs = 1500;

}   // namespace

class TestNetFaults : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void silentStreamIsReopenedAndCaughtUp_data();
    void silentStreamIsReopenedAndCaughtUp();
    void failingRefreshShowsItsMessageOnce();
    void longFailureMessageIsCutInTheLog();
    void refreshAsksNoSupervisor();
    void closingStreamReloadsBounded();
    void boardReloadLogsLittle();

private:
    // The venue, the terminal logged in for `function`, a short time limit for every call.
    bool start(const QString &staffNo, const QString &function);
    // The board on the push stream, loaded.
    bool openBoard();
    int roomListRequests() const { return m_venue->requestsTo(QStringLiteral("/bba01/getRoomList")).size(); }
    int openStreams() const { return m_venue->state().value(QStringLiteral("openStreams")).toInt(); }
    // One "ROOMSTATUS" push, and the board's reload it causes has ended.
    bool pushAndReload();
    bool waitReloaded(const orvtest::MessageCapture &log);

    std::unique_ptr<orvtest::LocalVenue> m_venue;
    std::unique_ptr<orvtest::VenueTerminal> m_terminal;
    std::unique_ptr<Module1Vm> m_board;
};

void TestNetFaults::init()
{
    m_venue = std::make_unique<orvtest::LocalVenue>();
    QVERIFY2(m_venue->start({}, kVenueArgs), lastWait());
    orvtest::setWaitDiagnosis([this] { return m_venue->summary(); });
}

void TestNetFaults::cleanup()
{
    m_board.reset();
    MainClass::getInstance()->cleanup();
    m_terminal.reset();
    m_venue.reset();
    libcurl::setLimits(libcurl::Limits());
}

bool TestNetFaults::start(const QString &staffNo, const QString &function)
{
    m_terminal = std::make_unique<orvtest::VenueTerminal>(*m_venue);
    if (!m_terminal->connect() || !m_terminal->loginByCard(staffNo, function)) {
        qWarning("%s", qPrintable(m_terminal->failure()));
        return false;
    }
    libcurl::Limits limits;
    limits.totalTimeoutMs = kTimeLimitMs;
    libcurl::setLimits(limits);
    return true;
}

bool TestNetFaults::openBoard()
{
    MainClass *main = MainClass::getInstance();
    main->initMqtt();
    if (!main->pushClient())
        return false;
    main->pushClient()->setSilenceLimit(kSilenceLimitMs);
    if (!waitFor("the venue's push stream", [&] { return m_venue->state().value(QStringLiteral("openStreams")).toInt() == 1; }))
        return false;
    m_board = std::make_unique<Module1Vm>();
    if (!waitFor("the board's rooms", [&] { return !orvtest::roomText(m_board->pRoomModel(), "324", "roomNo").isEmpty(); }))
        return false;
    QTest::qWait(600);   // the first load's pushes have been taken
    return true;
}

bool TestNetFaults::pushAndReload()
{
    orvtest::MessageCapture log;
    m_venue->control("POST", QStringLiteral("push"),
                     {{QStringLiteral("topic"), QStringLiteral("ROOMSTATUS")}});
    return waitReloaded(log);
}

// The over-time list is the reload's last call: once its answer is logged the reload has ended.
bool TestNetFaults::waitReloaded(const orvtest::MessageCapture &log)
{
    return waitFor("the board's reload", [&] { return log.contains(QStringLiteral("/bba01/getOverTime")); });
}

void TestNetFaults::silentStreamIsReopenedAndCaughtUp_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("silent (a relay that stopped)") << "silence";
    QTest::newRow("closed") << "close";
}

// A change made while the stream is silent or closed reaches no push; once the stream is open
// again the board loads once, and shows it. No polling follows.
void TestNetFaults::silentStreamIsReopenedAndCaughtUp()
{
    QFETCH(QString, fault);
    QVERIFY(start(QStringLiteral("0001"), QStringLiteral("ROOMINFO_CTRL")));
    QVERIFY(openBoard());
    const int before = roomListRequests();
    const int streams = m_venue->state().value(QStringLiteral("openStreams")).toInt();
    QCOMPARE(streams, 1);

    m_venue->control("POST", QStringLiteral("stream"), {{QStringLiteral("action"), fault}});
    const QJsonObject set = m_venue->control(
        "POST", QStringLiteral("set"),
        {{"what", "room"}, {"id", "106"}, {"fields", QJsonObject{{"remark", QStringLiteral("断流期间")}}}});
    QVERIFY2(!set.contains(QStringLiteral("error")), QJsonDocument(set).toJson().constData());
    QVERIFY2(waitFor("room 106's remark on the board",
                     [&] { return orvtest::roomText(m_board->pRoomModel(), "106", "remark") == QStringLiteral("断流期间"); }, 15000),
             lastWait());
    QCOMPARE(roomListRequests(), before + 1);
    QTest::qWait(2500);   // proves that nothing more is reloaded
    QCOMPARE(roomListRequests(), before + 1);
    QCOMPARE(m_venue->state().value(QStringLiteral("openStreams")).toInt(), 1);
}

// The room list fails while pushes come: its message shows once; after a reload that succeeded,
// a new failure shows once more. The operator's own choice shows its failure every time.
void TestNetFaults::failingRefreshShowsItsMessageOnce()
{
    QVERIFY(start(QStringLiteral("0001"), QStringLiteral("ROOMINFO_CTRL")));
    QVERIFY(openBoard());
    orvtest::ToastSpy shown;
    const QString busy = QStringLiteral("服务器繁忙");
    auto failRooms = [&] {
        m_venue->control("POST", QStringLiteral("fault"),
                         {{QStringLiteral("path"), QStringLiteral("/bba01/getRoomList")},
                          {QStringLiteral("code"), 500},
                          {QStringLiteral("msg"), busy}});
    };
    auto pushes = [&](int n) {
        const int before = roomListRequests();
        for (int i = 0; i < n; ++i) {
            m_venue->control("POST", QStringLiteral("push"), {{QStringLiteral("topic"), QStringLiteral("ROOMSTATUS")}});
            const int expected = before + i + 1;
            QVERIFY2(waitFor("the board's reload", [&] { return roomListRequests() >= expected; }), lastWait());
            QTest::qWait(50);
        }
    };

    failRooms();
    pushes(6);
    QCOMPARE(shown.texts().count(busy), 1);

    m_venue->control("POST", QStringLiteral("fault"),
                     {{QStringLiteral("path"), QStringLiteral("/bba01/getRoomList")}, {QStringLiteral("clear"), true}});
    pushes(1);
    failRooms();
    pushes(4);
    QCOMPARE(shown.texts().count(busy), 2);

    m_board->onSelectStatus(QStringLiteral("0"));
    m_board->onSelectStatus(QString());
    QCOMPARE(shown.texts().count(busy), 4);
}

// A background refresh that keeps failing with a huge message: every line it logs (the exchange
// record, the failure not shown again) quotes at most the first 2048 characters, and each only once:
// the repeats are short lines that count them.
void TestNetFaults::longFailureMessageIsCutInTheLog()
{
    QVERIFY(start(QStringLiteral("0001"), QStringLiteral("ROOMINFO_CTRL")));
    QVERIFY(openBoard());
    const QString huge = QStringLiteral("服务器繁忙") + QString(20000 - 5, QLatin1Char('m'));
    m_venue->control("POST", QStringLiteral("fault"),
                     {{QStringLiteral("path"), QStringLiteral("/bba01/getRoomList")},
                      {QStringLiteral("code"), 500},
                      {QStringLiteral("msg"), huge}});
    orvtest::MessageCapture capture;
    const int before = roomListRequests();
    const int reloads = 4;
    for (int i = 0; i < reloads; ++i) {
        m_venue->control("POST", QStringLiteral("push"),
                         {{QStringLiteral("topic"), QStringLiteral("ROOMSTATUS")}});
        QVERIFY2(waitFor("the board's reload", [&] { return roomListRequests() >= before + i + 1; }),
                 lastWait());
        QTest::qWait(50);
    }
    QVERIFY2(roomListRequests() == before + reloads,
             qPrintable(QString::number(roomListRequests() - before)));
    const QString all = capture.lines().join('\n');
    // the reply's record and the first failure not shown
    QVERIFY2(capture.count(QStringLiteral("服务器繁忙")) == 2, qPrintable(all.left(3000)));
    QCOMPARE(capture.count(QStringLiteral("background refresh failed again, not shown: 服务器繁忙")), 1);
    QCOMPARE(capture.count(QStringLiteral("(message of 20000 characters, the first 2048 logged)")), 1);
    QCOMPARE(capture.count(QStringLiteral("/bba01/getRoomList same failure again, ")), reloads - 1);
    QCOMPARE(
        capture.count(QStringLiteral("background refresh failed again, not shown: same failure again, ")),
        reloads - 2);
    for (const QString &message : capture.lines()) {
        for (const QString &line : stampedLine(QtDebugMsg, message).split('\n'))
            QVERIFY2(line.size() < 2048 + 400, qPrintable(line.left(300)));
    }
}

// A reload that a push runs, answered "1021", opens no keypad: it is a failed refresh, whose message
// shows once; the board keeps its rooms. The operator's own choice asks a supervisor.
void TestNetFaults::refreshAsksNoSupervisor()
{
    QVERIFY(start(QStringLiteral("0001"), QStringLiteral("ROOMINFO_CTRL")));
    QVERIFY(openBoard());
    orvtest::ToastSpy shown;
    QSignalSpy asked(DlgManager::getInstance(), &DlgManager::authSignal);   // nobody answers: cancelled
    const int rooms = m_board->pRoomModel()->rowCount();
    m_venue->control("POST", QStringLiteral("auth"),
                     {{QStringLiteral("path"), QStringLiteral("/bba01/getRoomList")}});
    for (int i = 0; i < 3; ++i)
        QVERIFY2(pushAndReload(), lastWait());
    QCOMPARE(asked.count(), 0);
    QCOMPARE(shown.texts(), QStringList{QStringLiteral("该操作需要主管授权")});
    QCOMPARE(m_board->pRoomModel()->rowCount(), rooms);

    m_board->onSelectStatus(QStringLiteral("0"));
    QCOMPARE(asked.count(), 1);
    QCOMPARE(shown.texts().count(QStringLiteral("该操作需要主管授权")), 2);
}

// The venue closes the stream each time it opens: the terminal waits longer before each new
// stream, and the board reloads at most once per spacing however often the stream comes back.
// A stream silent longer than the spacing is caught up at once when it is open again.
void TestNetFaults::closingStreamReloadsBounded()
{
    QVERIFY(start(QStringLiteral("0001"), QStringLiteral("ROOMINFO_CTRL")));
    QVERIFY(openBoard());
    SseClient *client = MainClass::getInstance()->pushClient();
    SseClient::Timing timing;
    timing.firstDelayMs = 200;
    timing.maxDelayMs = 1600;
    timing.reloadSpacingMs = 3000;
    client->setTiming(timing);
    client->setSilenceLimit(4000);

    const int before = roomListRequests();
    QElapsedTimer storm;
    storm.start();
    QObject scope;   // the client outlives this test
    QStringList trace;
    int ends = 0;
    connect(client, &SseClient::disconnected, &scope, [&] {
        trace << QStringLiteral("end %1").arg(storm.elapsed());
        ++ends;
    });
    connect(client, &SseClient::connected, &scope,
            [&] { trace << QStringLiteral("get %1").arg(storm.elapsed()); });
    const int closes = 9;
    for (int i = 0; i < closes; ++i) {
        QVERIFY2(waitFor("an open stream",
                         [&] { return ends == i && client->isConnected() && openStreams() == 1; }),
                 lastWait());
        m_venue->control("POST", QStringLiteral("stream"),
                         {{QStringLiteral("action"), QStringLiteral("close")}});
        QVERIFY2(waitFor("the stream closed", [&] { return ends == i + 1; }), lastWait());
    }
    QVERIFY2(waitFor("the stream open again", [&] { return client->isConnected() && openStreams() == 1; }),
             lastWait());
    const qint64 lasted = storm.elapsed();
    // 200, 400, 800, then 1600 ms between the streams
    QVERIFY2(lasted >= (200 + 400 + 800 + 1600 * (closes - 3)) * 9 / 10, qPrintable(trace.join(',')));
    QCOMPARE(client->nextReconnectDelay(), 1600);
    const int reloads = roomListRequests() - before;
    qInfo("%d board reloads while the stream closed %d times in %lld ms", reloads, closes, lasted);
    QVERIFY2(reloads >= 1 && reloads <= 1 + (lasted + 2999) / 3000,
             qPrintable(QStringLiteral("%1 reloads in %2 ms").arg(reloads).arg(lasted)));

    // A change while the stream passes nothing: the reopening loads it at once.
    m_venue->control("POST", QStringLiteral("stream"),
                     {{QStringLiteral("action"), QStringLiteral("silence")}});
    const QJsonObject set = m_venue->control(
        "POST", QStringLiteral("set"),
        {{"what", "room"}, {"id", "106"}, {"fields", QJsonObject{{"remark", QStringLiteral("静默期间")}}}});
    QVERIFY2(!set.contains(QStringLiteral("error")), QJsonDocument(set).toJson().constData());
    QSignalSpy reopened(client, &SseClient::reopened);
    QVERIFY2(reopened.wait(15000), "no reopening");
    QVERIFY2(
        waitFor(
            "room 106's remark on the board",
            [&] { return orvtest::roomText(m_board->pRoomModel(), "106", "remark") == QStringLiteral("静默期间"); },
            3000),
        lastWait());
}

// What a board reload of 600 rooms writes to the day's log, each line as the writer stamps it:
// with nothing changed every reply is one short line; with one room changed, the room list in part.
void TestNetFaults::boardReloadLogsLittle()
{
    m_venue = std::make_unique<orvtest::LocalVenue>();
    QVERIFY2(m_venue->start({}, kVenueArgs + QStringList{QStringLiteral("--rooms"), QStringLiteral("600")}), lastWait());
    QVERIFY(start(QStringLiteral("0001"), QStringLiteral("ROOMINFO_CTRL")));
    QVERIFY(openBoard());
    auto bytesOf = [](const orvtest::MessageCapture &capture) {
        qint64 bytes = 0;
        for (const QString &line : capture.lines()) {
            if (line.contains(QLatin1String("/bba01/")))
                bytes += stampedLine(QtDebugMsg, line).toUtf8().size() + 1;
        }
        return bytes;
    };

    qint64 unchanged = 0;
    {
        orvtest::MessageCapture same;
        QVERIFY2(pushAndReload(), lastWait());
        unchanged = bytesOf(same);
        QVERIFY2(same.count(QStringLiteral("reply unchanged")) == 4, qPrintable(same.lines().join('\n')));
    }

    // One room changed: the venue pushes, the board reloads.
    orvtest::MessageCapture changed;
    const QJsonObject set = m_venue->control(
        "POST", QStringLiteral("set"),
        {{"what", "room"}, {"id", "106"}, {"fields", QJsonObject{{"remark", QStringLiteral("一间")}}}});
    QVERIFY2(!set.contains(QStringLiteral("error")), QJsonDocument(set).toJson().constData());
    QVERIFY2(waitReloaded(changed), lastWait());
    const qint64 oneRoom = bytesOf(changed);

    qInfo("bytes logged per board reload of 600 rooms: %lld with nothing changed, %lld with one room changed",
          unchanged, oneRoom);
    QVERIFY2(unchanged < 1500, qPrintable(QString::number(unchanged)));
    QVERIFY2(changed.count(QStringLiteral("reply unchanged")) >= 2, qPrintable(changed.lines().join('\n')));
    QVERIFY2(oneRoom < 4500, qPrintable(QString::number(oneRoom)));
}

QTEST_MAIN(TestNetFaults)
#include "tst_netfaults.moc"
