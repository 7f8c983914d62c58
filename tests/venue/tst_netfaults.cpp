// The terminal under network faults, against the local venue: the terminal's own view models in
// this process, logged in at the venue, with the venue stalling a call past the terminal's time
// limit, silencing or closing the push stream, or failing a call while pushes come.
#include "LocalVenue.h"
#include "MessageCapture.h"
#include "VenueTerminal.h"
#include "Waits.h"

#include "app/MainClass.h"
#include "common/MyMessage.h"
#include "modules/module1/Module1Vm.h"
#include "modules/module1/OpenMassVm.h"
#include "modules/module2/ItemModels.h"
#include "modules/module2/Module2Vm.h"
#include "modules/module2/OrderLineModels.h"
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

// The terminal gives up after this; the venue stalls a call longer, then does it. A re-check
// that should see the stalled call done is itself held back (within the time limit) until then.
constexpr int kTimeLimitMs = 2000;
constexpr int kStallMs = 3000;
constexpr int kRecheckHeldMs = 1500;
// A keep-alive well within the terminal's silence limit (shortened with it).
const QStringList kVenueArgs{QStringLiteral("--keepalive-ms"), QStringLiteral("300")};
constexpr int kSilenceLimitMs = 1500;

QJsonArray partOf(const orvtest::LocalVenue &venue, const QString &part)
{
    return venue.state(part).value(part).toArray();
}

QJsonObject recordOf(const orvtest::LocalVenue &venue, const QString &part, const char *key, const QString &id)
{
    for (const QJsonValue &v : partOf(venue, part)) {
        if (v.toObject().value(QLatin1String(key)).toVariant().toString() == id)
            return v.toObject();
    }
    return {};
}

int linesOf(const orvtest::LocalVenue &venue, const QString &cardNo)
{
    int n = 0;
    for (const QJsonValue &v : partOf(venue, QStringLiteral("orders")))
        n += v.toObject().value(QStringLiteral("cardNo")).toString() == cardNo ? 1 : 0;
    return n;
}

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
    void retriedSaveBooksOnce();
    void openingWithoutAnswer();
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

// The save runs into the time limit and the venue books it later: the operator is told the
// outcome is unknown, the entered lines leave the screen and the order is read again, so saving
// again sends nothing; the venue holds the line once.
void TestNetFaults::retriedSaveBooksOnce()
{
    const QString card = QStringLiteral("0042");
    QVERIFY(start(QStringLiteral("0002"), QStringLiteral("CONSUME_CTRL")));
    QSignalSpy shown(MyMessage::getInstance(), &MyMessage::showMessageSignal);
    Module2Vm vm;
    vm.init(QString());
    QVERIFY(vm.getOrderInfo(QString(), card, QString()));
    vm.getItemListApi(QString(), QString(), QString());
    int cola = -1;
    for (int i = 0; i < vm.itemList()->rowCount(); ++i) {
        if (vm.itemList()->getOne(i).itemId == QLatin1String("1004"))
            cola = i;
    }
    QVERIFY(cola >= 0);
    const item_struct item = vm.itemList()->getOne(cola);
    vm.addNewItem(cola, {{"itemName", item.itemName}, {"num", 1}, {"price", item.price},
                         {"departNo", item.departs.value(0)}, {"staffNo", QString()}});
    QCOMPARE(vm.newItemList()->rowCount(), 1);
    const int before = linesOf(*m_venue, card);

    stall(*m_venue, QStringLiteral("/bca01/saveHandCardOrder"));
    QVERIFY(!vm.save(QString()));
    QVERIFY2(toasts(shown).contains(QStringLiteral("请求超时，结果未知，请核对后再操作")), qPrintable(toasts(shown).join('|')));
    QCOMPARE(vm.newItemList()->rowCount(), 0);
    QCOMPARE(vm.cardNo(), card);
    QVERIFY(vm.isEnabled());
    QVERIFY2(waitFor("the stalled save booked", [&] { return linesOf(*m_venue, card) == before + 1; }), lastWait());

    // The operator saves again: nothing is offered for it.
    QVERIFY(!vm.save(QString()));
    QCOMPARE(m_venue->requestsTo(QStringLiteral("/bca01/saveHandCardOrder")).size(), 1);
    // Read again, the booked line is among the ordered ones.
    QVERIFY(vm.getOrderInfo(QString(), card, QString()));
    QCOMPARE(vm.oldItemList()->rowCount(), before + 1);
    QCOMPARE(linesOf(*m_venue, card), before + 1);
    QCOMPARE(m_venue->rejections().size(), 0);
}

// Room 103 opened for card 0031 runs into the time limit while the venue opens it: the page looks
// at the room, finds it open, says its receipt was not printed and is done; nothing is sent again
// and nothing prints. Stalled once more and the venue refusing meanwhile, a vacant room is said
// to be vacant and the page stays.
void TestNetFaults::openingWithoutAnswer()
{
    m_terminal = std::make_unique<orvtest::VenueTerminal>(*m_venue);
    QVERIFY(m_terminal->printToFile({{QStringLiteral("is_open_room_print"), QStringLiteral("1")}}));
    QVERIFY(m_terminal->connect() && m_terminal->loginByCard(QStringLiteral("0001"), QStringLiteral("ROOMINFO_CTRL")));
    libcurl::Limits limits;
    limits.totalTimeoutMs = kTimeLimitMs;
    libcurl::setLimits(limits);
    QSignalSpy shown(MyMessage::getInstance(), &MyMessage::showMessageSignal);

    {
        OpenMassVm vm;
        vm.init(QStringLiteral("103"), QStringLiteral("103"));
        vm.getCardInfo(QStringLiteral("0031"), QString());
        QCOMPARE(vm.pCardListModel()->rowCount(), 1);
        // the venue opens the room only after the terminal has given up
        m_venue->control("POST", QStringLiteral("fault"),
                         {{QStringLiteral("path"), QStringLiteral("/bba01/getRoomDetail")},
                          {QStringLiteral("delayMs"), kRecheckHeldMs},
                          {QStringLiteral("count"), 1}});
        stall(*m_venue, QStringLiteral("/bba01/openMassRoom"));
        QVERIFY(vm.save());
        QVERIFY(vm.isEnabled());
    }
    const QStringList seen = toasts(shown);
    QVERIFY2(seen.contains(QStringLiteral("请求超时，结果未知，请核对后再操作")), qPrintable(seen.join('|')));
    QVERIFY2(seen.contains(QStringLiteral("房间103已开房，开房单未打印")), qPrintable(seen.join('|')));
    QCOMPARE(recordOf(*m_venue, QStringLiteral("rooms"), "code", QStringLiteral("103")).value(QStringLiteral("status")).toString(),
             QStringLiteral("11"));
    QCOMPARE(m_venue->requestsTo(QStringLiteral("/bba01/openMassRoom")).size(), 1);
    QVERIFY(m_terminal->receipts().isEmpty());

    // The same with a call the venue never does (it stalls, then refuses): still vacant.
    shown.clear();
    OpenMassVm vm;
    vm.init(QStringLiteral("104"), QStringLiteral("104"));
    vm.getCardInfo(QStringLiteral("0032"), QString());
    m_venue->control("POST", QStringLiteral("fault"),
                     {{QStringLiteral("path"), QStringLiteral("/bba01/openMassRoom")},
                      {QStringLiteral("delayMs"), kStallMs},
                      {QStringLiteral("code"), QStringLiteral("500")},
                      {QStringLiteral("count"), 1}});
    QVERIFY(!vm.save());
    QVERIFY2(toasts(shown).contains(QStringLiteral("房间104仍为空闲房，未开房，可重新开房")), qPrintable(toasts(shown).join('|')));
    QCOMPARE(vm.pCardListModel()->rowCount(), 1);   // the page stays as it was, for another try
    QVERIFY(vm.save());
    QCOMPARE(recordOf(*m_venue, QStringLiteral("rooms"), "code", QStringLiteral("104")).value(QStringLiteral("status")).toString(),
             QStringLiteral("11"));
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
