// The queue and hand-card service against the fake cloud server: every call's method, path and
// data as the callers build them, the class of its result and the mapping of its reply, which
// waits let the operator's input through, and transport failures.
#include "dto/queues/BathQueueRecords.h"
#include "dto/queues/HandCardRecords.h"
#include "dto/queues/RuvaZ5QueueRecords.h"
#include "dto/queues/SelfOrderRecords.h"
#include "dto/queues/WxBindRecords.h"
#include "services/Baa01Service.h"

#include "ServiceTable.h"

#include <QJsonArray>
#include <QMouseEvent>
#include <QtTest>

using orvtest::FakeCloudServer;
using orvtest::FakeReply;
using QueueCall = servicetest::Call<Baa01Service>;

// Builds one table of calls in callsOnTheWire_data and runs it twice: in callsOnTheWire the fake
// server answers, in unreachableServer nobody does. A second, smaller table drives the input test,
// in which a call is held open while a mouse press is sent to a Screen. Calls block until they
// have a result, so that press has to come from a timer that fires inside the wait. Registering
// the metatype lets a std::function that takes the service travel through a QTest data column.
Q_DECLARE_METATYPE(QueueCall)

namespace {

// Stands for a screen: counts the mouse presses that reach it.
class Screen : public QObject
{
public:
    int presses = 0;
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::MouseButtonPress)
            ++presses;
        return QObject::event(e);
    }
};

// Delivery is synchronous and runs through the application's event filters before Screen::event,
// so the count can be compared as soon as this returns.
void touch(Screen &screen)
{
    const QPointF p(4, 4);
    QMouseEvent press(QEvent::MouseButtonPress, p, p, p, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&screen, &press);
}

} // namespace

class TestBaa01Service : public orvtest::ServiceFixture
{
    Q_OBJECT

private slots:
    void singleInstance();
    void callsOnTheWire_data();
    void callsOnTheWire();
    // Qt Test finds a slot's rows by the _data suffix. Delegating keeps a single table, so a new
    // row is tested with and without a server.
    void unreachableServer_data() { callsOnTheWire_data(); }
    void unreachableServer();
    void queueCallsSwallowInput_data();
    void queueCallsSwallowInput();

private:
    // A borrowed singleton, shared by the slots and not deleted here.
    Baa01Service *service = Baa01Service::getInstance();
};

void TestBaa01Service::singleInstance()
{
    QCOMPARE(Baa01Service::getInstance(), service);
    // Without a parent, no other QObject deletes the shared instance.
    QVERIFY(!service->parent());
}

void TestBaa01Service::callsOnTheWire_data()
{
    servicetest::addCallColumns();
    // Copied into each row's lambda, which runs only after this function has returned.
    Baa01Service *s = service;
    // The fixture argument may be left out. addCall then stores an empty name, the server answers
    // with its bare envelope, and checkCall does not look for data.
    const auto row = [](auto &&...args) { servicetest::addCall(args...); };
// Wraps a call for later and gives every row the return type ApiRes *, though some methods return
// a derived class. Braces do not protect commas in macro arguments, so an object with several
// members is named first and passed by that name.
#define QUEUE_CALL(method, data) [=]() -> ApiRes * { return s->method(data); }

    const QJsonObject card{{"cardNo", "0A1B2C3D"}, {"cardUid", "11223344"}};
    // The path ends in getHardCardInfo although the method is getHardCardDetail; the fixture
    // follows the path.
    row("getHardCardDetail", QUEUE_CALL(getHardCardDetail, card), "GET", "/baa01/getHardCardInfo", card,
        &GetHardCardDetail::staticMetaObject, "baa01/getHardCardInfo");
    // The key is cardno here, not cardNo as in the object above. Keys are compared exactly, so the
    // difference matters.
    const QJsonObject selfCard{{"cardno", "0A1B2C3D"}, {"cardUid", "11223344"}};
    row("getCardSelfOrder", QUEUE_CALL(getCardSelfOrder, selfCard), "GET", "/baa01/getCardSelfOrder",
        selfCard, &GetCardSelfOrder::staticMetaObject, "baa01/getCardSelfOrder");
    const QJsonObject self{{"id", "so-5521"}};
    row("selfInput", QUEUE_CALL(selfInput, self), "POST", "/baa01/selfInput", self,
        &ApiRes::staticMetaObject);
    const QJsonObject pkg{{"cardId", "c-9"}, {"orderId", "o-3"}, {"type", 2}, {"checkMode", 2}, {"pkgTktId", "tk-02"}};
    row("editPkgCards", QUEUE_CALL(editPkgCards, pkg), "POST", "/baa01/editPkgCards", pkg,
        &ApiRes::staticMetaObject);
    const QJsonObject save{{"cardNo", "0A1B2C3D"}};
    row("SaveHandCard", QUEUE_CALL(SaveHandCard, save), "POST", "/baa01/saveHandCard", save,
        &ApiRes::staticMetaObject);
    // One object serves four operations on a queue entry; only the path tells the server which one
    // is meant.
    const QJsonObject entry{{"orderId", "bq-1"}, {"posNo", "A01"}};
    row("cancelBathQueue", QUEUE_CALL(cancelBathQueue, entry), "POST", "/baa01/cancelBathQueue", entry,
        &ApiRes::staticMetaObject);
    row("recallBathQueue", QUEUE_CALL(recallBathQueue, entry), "POST", "/baa01/recallBathQueue", entry,
        &ApiRes::staticMetaObject);
    row("crossBathQueue", QUEUE_CALL(crossBathQueue, entry), "POST", "/baa01/crossBathQueue", entry,
        &ApiRes::staticMetaObject);
    row("finishBathQueue", QUEUE_CALL(finishBathQueue, entry), "POST", "/baa01/finishBathQueue", entry,
        &ApiRes::staticMetaObject);
    const QJsonObject add{{"posNo", "A01"}, {"cardUid", "11223344"}, {"cardNo", "0A1B2C3D"}, {"type", 1}, {"isSame", 1}};
    row("addBathQueue", QUEUE_CALL(addBathQueue, add), "POST", "/baa01/addBathQueue", add,
        &ApiRes::staticMetaObject);
    // An empty orderId is a member like any other and must reach the server as "", not be left
    // out.
    const QJsonObject next{{"count", 1}, {"orderId", ""}, {"posNo", "A01"}};
    row("callNextBathQueue", QUEUE_CALL(callNextBathQueue, next), "POST", "/baa01/callNextBathQueue", next,
        &ApiRes::staticMetaObject);
    const QJsonObject sort{{"orderId", "bq-2"}, {"posNo", "A01"}, {"type", 3}};
    row("sortBathQueue", QUEUE_CALL(sortBathQueue, sort), "POST", "/baa01/sortBathQueue", sort,
        &ApiRes::staticMetaObject);
    // The RuvaZ5 screens send the operator code themselves; theirs wins over the terminal's.
    const QJsonObject z5entry{{"orderId", "rq-1"}, {"operCode", "0001"}};
    // withIdentity starts with an empty operCode and inserts the row's members over it, so the
    // expected value becomes "0001".
    row("cancelRuvaZ5Queue", QUEUE_CALL(cancelRuvaZ5Queue, z5entry), "POST", "/baa01/cancelRuvaZ5Queue",
        z5entry, &ApiRes::staticMetaObject);
    // This call names the staff member; its neighbours for cancelling and sorting send an orderId.
    const QJsonObject z5staff{{"staffNo", "3005"}, {"type", 1}, {"operCode", "0001"}};
    row("crossRuvaZ5Queue", QUEUE_CALL(crossRuvaZ5Queue, z5staff), "POST", "/baa01/crossRuvaZ5Queue", z5staff,
        &ApiRes::staticMetaObject);
    const QJsonObject z5next{{"orderId", ""}, {"roomNo", "A101"}, {"operCode", "0001"}};
    row("callNextRuvaZ5Queue", QUEUE_CALL(callNextRuvaZ5Queue, z5next), "POST", "/baa01/callNextRuvaZ5Queue",
        z5next, &ApiRes::staticMetaObject);
    // type is the text "1" here but the number 1 in the object before it. The comparison
    // distinguishes them, so the service must not convert either.
    const QJsonObject z5add{{"cardNo", "0A1B2C3D"}, {"type", "1"}, {"itemNo", "I01"}, {"staffNo", "3005"},
                            {"operCode", "0001"}, {"cardUid", "11223344"}};
    row("addRuvaZ5Queue", QUEUE_CALL(addRuvaZ5Queue, z5add), "POST", "/baa01/addRuvaZ5Queue", z5add,
        &ApiRes::staticMetaObject);
    const QJsonObject z5sort{{"orderId", "rq-2"}, {"operCode", "0001"}, {"type", 2}};
    row("sortRuvaZ5Queue", QUEUE_CALL(sortRuvaZ5Queue, z5sort), "POST", "/baa01/sortRuvaZ5Queue", z5sort,
        &ApiRes::staticMetaObject);
    // itemName holds non-Latin text, so this row also shows that such text arrives unchanged.
    const QJsonObject again{{"posNo", "A01"}, {"cardNo", "0A000012"}, {"roomNo", "A101"}, {"itemName", "推拿"}};
    row("reruvaZ5Queue", QUEUE_CALL(reruvaZ5Queue, again), "POST", "/baa01/reruvaZ5Queue", again,
        &ApiRes::staticMetaObject);
    // Path and fixture are spelt with Odr where the method has Order. The same holds for the
    // detail call below.
    row("getTrmSelfOrderSum", QUEUE_CALL(getTrmSelfOrderSum, QJsonObject()), "GET", "/baa01/getTrmSelfOdrSum",
        QJsonObject(), &GetTrmSelfOrderSum::staticMetaObject, "baa01/getTrmSelfOdrSum");
    row("getTrmSelfOrderDetail", QUEUE_CALL(getTrmSelfOrderDetail, QJsonObject()), "GET",
        "/baa01/getTrmSelfOdrDetail", QJsonObject(), &GetTrmSelfOrderDetail::staticMetaObject,
        "baa01/getTrmSelfOdrDetail");
    const QJsonObject tickets{{"cardType", "M"}};
    row("getPkgTktsList", QUEUE_CALL(getPkgTktsList, tickets), "GET", "/baa01/getPkgTktsList", tickets,
        &GetPkgTktsList::staticMetaObject, "baa01/getPkgTktsList");
    const QJsonObject station{{"posNo", "A01"}};
    row("getBathQueueList", QUEUE_CALL(getBathQueueList, station), "GET", "/baa01/getBathQueueList", station,
        &GetBathQueueList::staticMetaObject, "baa01/getBathQueueList");
    const QJsonObject log{{"dateType", 1}, {"page", 1}, {"limit", 150}};
    row("getBathQueuePassLog", QUEUE_CALL(getBathQueuePassLog, log), "GET", "/baa01/getBathQueuePassLog", log,
        &GetBathQuqeuePassLogList::staticMetaObject, "baa01/getBathQueuePassLog");
    // The fixture is the _full variant, so its name does not simply repeat the path as in the
    // other rows that have one.
    row("getRuvaZ5QueueList", QUEUE_CALL(getRuvaZ5QueueList, station), "GET", "/baa01/getRuvaZ5QueueList",
        station, &GetRuvaZ5QueueList::staticMetaObject, "baa01/getRuvaZ5QueueList_full");
    row("getRuvaZ5ItemList", QUEUE_CALL(getRuvaZ5ItemList, QJsonObject()), "GET", "/baa01/getRuvaZ5ItemList",
        QJsonObject(), &GetRuvaZ5ItemList::staticMetaObject, "baa01/getRuvaZ5ItemList");
    const QJsonObject uid{{"cardUid", "11223344"}};
    row("getWxBindQrcode", QUEUE_CALL(getWxBindQrcode, uid), "GET", "/baa01/getWxBindQrcode", uid,
        &GetWxBindQrcode::staticMetaObject, "baa01/getWxBindQrcode");
#undef QUEUE_CALL
}

void TestBaa01Service::callsOnTheWire()
{
    // checkCall demands that the server has seen exactly one request, so a row must not send
    // anything before this.
    servicetest::checkCall(server);
}

void TestBaa01Service::unreachableServer()
{
    // This callback is reached only when the result's class and its transport failure have already
    // checked out.
    servicetest::checkCallUnreachable([](ApiRes *res) {
        // hasData counts a record that merely exists as data, so this class is examined field by
        // field instead. The name comparison is also what justifies the static_cast.
        if (QByteArray(res->metaObject()->className()) == "GetWxBindQrcode") {
            // Its record is there from the start and stays empty.
            auto *wx = static_cast<GetWxBindQrcode *>(res);
            // QVERIFY returns from the lambda only, which is enough because nothing follows it in
            // the slot.
            QVERIFY(wx->data());
            QVERIFY(wx->cardNo().isEmpty() && wx->qrcode().isEmpty());
        } else {
            QVERIFY(!servicetest::hasData(res));
        }
    });
}

void TestBaa01Service::queueCallsSwallowInput_data()
{
    QTest::addColumn<QueueCall>("make");
    QTest::addColumn<QString>("path");
    // How many touches may reach the screen during the wait; each row here expects 0.
    QTest::addColumn<int>("presses");
    QTest::newRow("getBathQueueList swallows") << QueueCall([](Baa01Service *s) -> ApiRes * {
        return s->getBathQueueList({{"posNo", "A01"}});
    }) << "/baa01/getBathQueueList" << 0;
    QTest::newRow("getRuvaZ5QueueList swallows") << QueueCall([](Baa01Service *s) -> ApiRes * {
        return s->getRuvaZ5QueueList({{"posNo", "A01"}});
    }) << "/baa01/getRuvaZ5QueueList" << 0;
    QTest::newRow("getRuvaZ5ItemList swallows")
        << QueueCall([](Baa01Service *s) -> ApiRes * { return s->getRuvaZ5ItemList({}); })
        << "/baa01/getRuvaZ5ItemList" << 0;
    QTest::newRow("addBathQueue swallows") << QueueCall([](Baa01Service *s) -> ApiRes * {
        return s->addBathQueue({{"posNo", "A01"}});
    }) << "/baa01/addBathQueue" << 0;
}

void TestBaa01Service::queueCallsSwallowInput()
{
    QFETCH(QueueCall, make);
    QFETCH(QString, path);
    QFETCH(int, presses);
    // Only paths that begin with /baa01/add are routed as POST: addBathQueue is, the three list
    // calls are GET. A row for a POST call with another path would be routed as GET.
    const QByteArray method = path.startsWith("/baa01/add") ? "POST" : "GET";
    // Touch once the request is at the server, whose reply is held back: the call is waiting.
    Screen screen;
    // Limits the test to one touch: the timer ticks every 5 ms, so a 300 ms wait would otherwise
    // send dozens.
    bool touched = false;
    server.routeApi(method, path, FakeReply::json(R"({"code":"0"})").delayed(300));
    QTimer poll;
    poll.setInterval(5);
    // Before the request arrives the count is 0 and the tick does nothing, so the touch cannot
    // come too early. The lambda refers to locals by reference and runs while they are alive,
    // since the timer is stopped before the slot ends.
    connect(&poll, &QTimer::timeout, &screen, [&] {
        if (touched || server.requestCount(FakeCloudServer::api(path)) == 0)
            return;
        touch(screen);
        touched = true;
    });
    poll.start();
    // Blocks for about 300 ms; the poll timer fires inside this wait.
    orv::ResultPtr<ApiRes> res(make(service));
    poll.stop();
    QCOMPARE(res->code(), orv::ResultCode::Ok);
    // Without this check, a touch that did not happen would also leave presses at 0 and pass.
    QVERIFY(touched);
    QCOMPARE(screen.presses, presses);
    touch(screen);   // after the wait, input flows again
    // With 0 expected during the wait, the count must now be exactly 1: this touch arrives and the
    // swallowed one is not delivered late.
    QCOMPARE(screen.presses, presses + 1);
}

QTEST_MAIN(TestBaa01Service)
#include "tst_baa01service.moc"
