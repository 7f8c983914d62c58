// The terminal under network faults, against the local venue: the terminal's own view models in
// this process, logged in at the venue, with the venue stalling a call past the terminal's time
// limit, silencing or closing the push stream, or failing a call while pushes come. Saves whose
// answer never comes are tested through the window in tst_unknownoutcomes.
#include "LocalVenue.h"
#include "MessageCapture.h"
#include "VenueTerminal.h"
#include "Waits.h"

#include "app/MainClass.h"
#include "common/MyMessage.h"
#include "modules/module1/Module1Vm.h"
#include "modules/module3/DownServerVm.h"
#include "net/Libcurl.h"
#include "net/SseClient.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using orvtest::lastWait;
using orvtest::waitFor;

namespace {

// The terminal gives up after this; the venue stalls a call longer, then does it. The clock
// stop's re-check is held back (within the time limit) until then; the calls that go through the
// pending-outcome piece are tested without such help in tst_unknownoutcomes.
constexpr int kTimeLimitMs = 2000;
constexpr int kStallMs = 3000;
constexpr int kRecheckHeldMs = 1500;
// A keep-alive well within the terminal's silence limit (shortened with it).
const QStringList kVenueArgs{QStringLiteral("--keepalive-ms"), QStringLiteral("300")};
constexpr int kSilenceLimitMs = 1500;

void stall(const orvtest::LocalVenue &venue, const QString &call)
{
    venue.control("POST", QStringLiteral("fault"),
                  {{QStringLiteral("path"), call}, {QStringLiteral("delayMs"), kStallMs}, {QStringLiteral("count"), 1}});
}

QStringList toasts(const QSignalSpy &spy)
{
    QStringList out;
    for (const QList<QVariant> &args : spy)
        out << args.at(0).toString();
    return out;
}

QString roleText(const QAbstractItemModel *model, const QString &roomNo, const QByteArray &role)
{
    const QHash<int, QByteArray> roles = model->roleNames();
    for (int i = 0; i < model->rowCount(); ++i) {
        if (model->data(model->index(i, 0), roles.key("roomNo")).toString() == roomNo)
            return model->data(model->index(i, 0), roles.key(role)).toString();
    }
    return QString();
}

}   // namespace

class TestNetFaults : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void clockStopWithoutAnswer();
    void silentStreamIsReopenedAndCaughtUp_data();
    void silentStreamIsReopenedAndCaughtUp();
    void failingRefreshShowsItsMessageOnce();
    void boardReloadLogsLittle();

private:
    // The venue, the terminal logged in for `function`, a short time limit for every call.
    bool start(const QString &staffNo, const QString &function);
    // The board on the push stream, loaded.
    bool openBoard();
    int roomListRequests() const { return m_venue->requestsTo(QStringLiteral("/bba01/getRoomList")).size(); }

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
    if (!waitFor("the board's rooms", [&] { return !roleText(m_board->pRoomModel(), "324", "roomNo").isEmpty(); }))
        return false;
    QTest::qWait(600);   // the first load's pushes have been taken
    return true;
}

// Technician 801's stop runs into the time limit while the venue stops the clock: the clock is
// read again, the technician is no longer serving, the operator is told the voucher was not
// printed; nothing is sent again.
void TestNetFaults::clockStopWithoutAnswer()
{
    QVERIFY(start(QStringLiteral("801"), QStringLiteral("STAFF_QTZ_CTRL")));
    QSignalSpy shown(MyMessage::getInstance(), &MyMessage::showMessageSignal);
    DownServerVm vm;
    vm.setStaffNo(QStringLiteral("801"));
    int printed = 0;
    vm.setPrinter([&](int, const QVariant &) { ++printed; });
    m_venue->control("POST", QStringLiteral("fault"),
                     {{QStringLiteral("path"), QStringLiteral("/bda01/getStaffInfo")},
                      {QStringLiteral("delayMs"), kRecheckHeldMs},
                      {QStringLiteral("count"), 1}});
    stall(*m_venue, QStringLiteral("/bda01/endServer"));
    QVERIFY(vm.stopServer());
    QVERIFY2(toasts(shown).contains(QStringLiteral("技师801已停钟，工单未打印")), qPrintable(toasts(shown).join('|')));
    QCOMPARE(printed, 0);
    QCOMPARE(m_venue->requestsTo(QStringLiteral("/bda01/endServer")).size(), 1);
    QVERIFY(vm.isEnabled());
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
                     [&] { return roleText(m_board->pRoomModel(), "106", "remark") == QStringLiteral("断流期间"); }, 15000),
             lastWait());
    QCOMPARE(roomListRequests(), before + 1);
    QTest::qWait(2500);
    QCOMPARE(roomListRequests(), before + 1);
    QCOMPARE(m_venue->state().value(QStringLiteral("openStreams")).toInt(), 1);
}

// The room list fails while pushes come: its message shows once; after a reload that succeeded,
// a new failure shows once more. The operator's own choice shows its failure every time.
void TestNetFaults::failingRefreshShowsItsMessageOnce()
{
    QVERIFY(start(QStringLiteral("0001"), QStringLiteral("ROOMINFO_CTRL")));
    QVERIFY(openBoard());
    QSignalSpy shown(MyMessage::getInstance(), &MyMessage::showMessageSignal);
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
    QCOMPARE(toasts(shown).count(busy), 1);

    m_venue->control("POST", QStringLiteral("fault"),
                     {{QStringLiteral("path"), QStringLiteral("/bba01/getRoomList")}, {QStringLiteral("clear"), true}});
    pushes(1);
    failRooms();
    pushes(4);
    QCOMPARE(toasts(shown).count(busy), 2);

    m_board->onSelectStatus(QStringLiteral("0"));
    m_board->onSelectStatus(QString());
    QCOMPARE(toasts(shown).count(busy), 4);
}

// What a board reload writes to the day's log: every reply of a reload, a large room list in part.
void TestNetFaults::boardReloadLogsLittle()
{
    // the board of a venue of 600 rooms
    m_venue = std::make_unique<orvtest::LocalVenue>();
    QVERIFY2(m_venue->start({}, kVenueArgs + QStringList{QStringLiteral("--rooms"), QStringLiteral("600")}), lastWait());
    QVERIFY(start(QStringLiteral("0001"), QStringLiteral("ROOMINFO_CTRL")));
    QVERIFY(openBoard());
    orvtest::MessageCapture capture;
    const int before = roomListRequests();
    m_venue->control("POST", QStringLiteral("push"), {{QStringLiteral("topic"), QStringLiteral("ROOMSTATUS")}});
    QVERIFY2(waitFor("the board's reload", [&] { return roomListRequests() == before + 1; }), lastWait());
    QTest::qWait(600);
    qint64 bytes = 0;
    for (const QString &line : capture.lines())
        bytes += line.toUtf8().size() + 1;
    qInfo("bytes logged per board reload of 600 rooms: %lld", bytes);
    QVERIFY2(bytes < 16 * 1024, qPrintable(QString::number(bytes)));
}

QTEST_MAIN(TestNetFaults)
#include "tst_netfaults.moc"
