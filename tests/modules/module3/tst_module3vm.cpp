// The service clock's view models against the fake cloud server: the entry's refusals and page
// choice, the start-clock page's requests and lookups, the running-clock page's operations under
// the operator's rights, the reload and the work voucher.
#include "ShortOutcomes.h"
#include "ToastSpy.h"
#include "app/Ask.h"
#include "modules/module3/DownServerVm.h"
#include "modules/module3/Module3Vm.h"
#include "modules/module3/UpServerVm.h"

#include "MessageCapture.h"
#include "ClockFixture.h"
#include "ServiceTestKit.h"

#include "app/MainClass.h"
#include "app/pending/PendingOutcome.h"
#include "app/pending/PendingKnobs.h"
#include "common/MyMessage.h"
#include "net/GlobalConfig.h"
#include "net/Libcurl.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace clocktest;
using orvtest::FakeCloudServer;

// Lets a FakeReply be a column of a test table: unknownOutcomes() fetches the reply that follows
// the operation from its data row.
Q_DECLARE_METATYPE(orvtest::FakeReply)

namespace {

// The paths are written without the prefix that FakeCloudServer::api() puts in front, the form
// that routeApi(), lastData() and count() take.
const QString kStaffInfo = "/bda01/getStaffInfo";
const QString kStart = "/bda01/startServer";
const QString kDirStart = "/bda01/dirStartServer";
const QString kCardCall = "/bca01/getCardOrderInfo";
const QString kAdd = "/bda01/addServer";
const QString kChange = "/bda01/changeServer";
const QString kRefund = "/bda01/chargeBack";
const QString kCard = "/bda01/changeCard";
const QString kType = "/bda01/changeAssignType";
const QString kEnd = "/bda01/endServer";

// As rights() checks them, in this order: add, change item, refund, change card, change clock
// type, stop.
const QStringList kAllRights{"990406", "990410", "990411", "990409", "990420", "990403"};

// Copies of the entry's result, as the pages get them: owned here.
struct Loaded
{
    // The technician and the lists handed to a page come from this entry, so a test keeps its
    // Loaded in scope for as long as the page's view model.
    Module3Vm entry;
    void load(FakeCloudServer &server, const orvtest::FakeReply &reply)
    {
        // The route stays in force after load(), so a page that reads the technician again gets
        // this same reply until the test routes another one.
        server.routeApi("GET", kStaffInfo, reply);
        entry.init("T01");
        // Drops the entry's own request, so that the counts in a test start at zero with the
        // page's first call.
        server.clearRequests();
    }
};

} // namespace

// Drives the view models directly, without QML, against one fake server shared by all tests. Each
// test routes its replies, calls the view model and then compares the requests, the toasts and the
// state left behind. The calls have returned their result by the next line, except in
// unknownOutcomes(), where the event loop has to run.
class TestModule3Vm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    // -- entry
    void refusals_data();
    void refusals();
    void pages_data();
    void pages();
    void serverErrorKeepsScreen();
    void copiesOutliveResult();

    // -- start-clock page
    void defaultClockType_data();
    void defaultClockType();
    void startRequests_data();
    void startRequests();
    void tiles();
    void lookups();
    void failedStartKeepsChoices();

    // -- running-clock page
    void rights_data();
    void rights();
    void refundVisibility_data();
    void refundVisibility();
    void addNumbers();
    void changeWithoutLine();
    void reloadThatCloses();
    void assignType();
    void voucher_data();
    void voucher();
    void stopWithoutSummary();
    void unknownOutcomes_data();
    void unknownOutcomes();

private:
    // The body of the last request to `call`, without what the request layer adds.
    QJsonObject lastData(const QString &call) const { return sent(m_server, call); }
    int count(const QString &call) const { return m_server.requestCount(FakeCloudServer::api(call)); }
    // Gives a running-clock page filled through a real entry, with the request log empty.
    std::unique_ptr<DownServerVm> runningVm(Loaded &loaded, const QJsonArray &running);

    FakeCloudServer m_server;
};

void TestModule3Vm::initTestCase()
{
    QVERIFY(m_server.start());
    MainClass::getInstance();
}

// Qt Test runs this before every test function and every data row. The knobs, the transfer limits
// and the configuration outlive a test, so a print count or a set of rights left by one row would
// otherwise decide the next.
void TestModule3Vm::init()
{
    orv::PendingKnobs::clearAll();
    orv::PendingKnobs::setSchedule({});
    libcurl::setLimits(libcurl::Limits());
    orvtest::resetServer(m_server);
    GlobalConfig *config = GlobalConfig::getInstance();
    config->jsAssignType = 0;
    config->jsItemCount = 0;
    config->stopServerPrintCount = 0;
    // With all rights held, a call that is not sent has another reason than a missing right;
    // rights() narrows the set itself.
    config->replacePermissions(kAllRights);
}

// ---------------------------------------------------------------------------------------------

void TestModule3Vm::refusals_data()
{
    QTest::addColumn<QJsonValue>("data");
    QTest::addColumn<QString>("message");
    // A success without its data is the server's fault, not a refusal: said, and the page stays.
    QTest::newRow("no data") << QJsonValue() << orv::kSpoiledReply;
    // Here data did arrive but holds no staff record, which counts as a refusal naming the number
    // asked for.
    QTest::newRow("no staff record") << QJsonValue(QJsonObject{{"serverItem", QJsonArray()}})
                                     << "未找到工号【T01】信息";
    // The suspension is tested before the technician flag.
    QTest::newRow("suspended, not a technician")
        << QJsonValue(QJsonObject{{"staffInfo", staffRecord("1", {{"isStoped", 1}, {"isJsType", 0}})}})
        << "工号【T01】已暂停";
    QTest::newRow("not a technician")
        << QJsonValue(QJsonObject{{"staffInfo", staffRecord("1", {{"isJsType", 0}})}}) << "工号【T01】非技师项目";
    // State "2" belongs to neither page: pages_data() lists 1 and 4 for waiting, 5, 6 and 7 for
    // running.
    QTest::newRow("state 2") << QJsonValue(QJsonObject{{"staffInfo", staffRecord("2")}})
                             << "工号【T01】非[待钟/上钟]状态不允许操作";
}

void TestModule3Vm::refusals()
{
    QFETCH(QJsonValue, data);
    QFETCH(QString, message);
    m_server.routeApi("GET", kStaffInfo, ok(data));
    Module3Vm vm;
    // Both spies must exist before init(), which emits its signals before it returns.
    QSignalSpy closed(&vm, &Module3Vm::onCloseSignal);
    QSignalSpy loader(&vm, &Module3Vm::setLoaderSignal);
    orvtest::ScriptedToasts toasts;
    toasts.expect(message, "error");
    vm.init("T01");
    QVERIFY(toasts.done());
    // The reply without data is told apart by its message and leaves the screen open; the other
    // four rows close it once.
    QCOMPARE(closed.count(), message == orv::kSpoiledReply ? 0 : 1);
    QCOMPARE(loader.count(), 0);
    // Page 0 with no staff detail is the state before anything was loaded, so a refused technician
    // leaves no trace in the entry.
    QCOMPARE(vm.operStatus(), 0);
    QVERIFY(!vm.pStaffDetail());
    QCOMPARE(lastData(kStaffInfo).value("staffNo").toString(), QString("T01"));
}

// Waiting states lead to page 1, the start of a clock, and running states to page 2.
void TestModule3Vm::pages_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<int>("page");
    QTest::newRow("1") << "1" << 1;
    QTest::newRow("4") << "4" << 1;
    QTest::newRow("5") << "5" << 2;
    QTest::newRow("6") << "6" << 2;
    QTest::newRow("7") << "7" << 2;
}

void TestModule3Vm::pages()
{
    QFETCH(QString, state);
    QFETCH(int, page);
    m_server.routeApi("GET", kStaffInfo, staffInfo(staffRecord(state)));
    Module3Vm vm;
    // The copies are in place when the page is chosen: the new page reads them at once.
    bool readyAtSignal = false;
    // The lambda runs inside the emission, so it sees whether the detail was set at that very
    // moment; a check after init() would not notice a wrong order.
    connect(&vm, &Module3Vm::setLoaderSignal, this, [&] { readyAtSignal = vm.pStaffDetail() != nullptr; });
    QSignalSpy loader(&vm, &Module3Vm::setLoaderSignal);
    vm.init("T01");
    QCOMPARE(vm.operStatus(), page);
    // One signal per load: a second one would ask for the page again.
    QCOMPARE(loader.count(), 1);
    QVERIFY(readyAtSignal);
    // Empty lists still open the page.
    QVERIFY(vm.pServerList().isEmpty() && vm.pOnServerList().isEmpty());
}

void TestModule3Vm::serverErrorKeepsScreen()
{
    // An error reply differs from the refusals above: its text is shown, but the screen is not
    // closed, so the user can try again.
    m_server.routeApi("GET", kStaffInfo, failure("服务器繁忙"));
    Module3Vm vm;
    QSignalSpy closed(&vm, &Module3Vm::onCloseSignal);
    orvtest::ScriptedToasts toasts;
    toasts.expect("服务器繁忙", "error");
    vm.init("T01");
    QVERIFY(toasts.done());
    QCOMPARE(closed.count(), 0);
    QCOMPARE(vm.operStatus(), 0);
}

// The entry's technician and items must stay usable once the result object they were taken from is
// gone.
void TestModule3Vm::copiesOutliveResult()
{
    m_server.routeApi("GET", kStaffInfo,
                      staffInfo(staffRecord("5"), {serverItem("S1"), serverItem("S2", 128, 90)},
                                {runningLine("O1", "S1")}));
    Module3Vm vm;
    vm.init("T01");
    // Objects given to deleteLater() are destroyed here, as no event loop runs in this test.
    // Without this line a pointer into the result would still look valid below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(vm.pStaffDetail());
    QCOMPARE(vm.pStaffDetail()->cardNo(), QString("A08"));
    QCOMPARE(vm.pServerList().size(), 2);
    // The second item was built with price 128, so this also shows that the server's order is
    // kept.
    QCOMPARE(vm.pServerList().at(1)->price(), 128.0);
    QCOMPARE(vm.pOnServerList().size(), 1);
    QCOMPARE(vm.pOnServerList().at(0)->orderId(), QString("O1"));
    // A QObject parent deletes its children, so a copy still parented to the result would go away
    // with it.
    QVERIFY(!vm.pStaffDetail()->parent());
}

// ---------------------------------------------------------------------------------------------

void TestModule3Vm::defaultClockType_data()
{
    QTest::addColumn<int>("configured");
    QTest::addColumn<QString>("checked");
    QTest::newRow("2") << 2 << "2";
    // There are four types, "0" to "3"; a configured 7 matches none of them and "0" is checked
    // instead.
    QTest::newRow("no such type") << 7 << "0";
}

void TestModule3Vm::defaultClockType()
{
    QFETCH(int, configured);
    QFETCH(QString, checked);
    // Set before the view model is made, because the default is expected right after construction,
    // without init().
    GlobalConfig::getInstance()->jsAssignType = configured;
    UpServerVm vm;
    QCOMPARE(vm.pTypeModel()->checkedType(), checked);
    QCOMPARE(vm.pTypeModel()->rowCount(), 4);
}

// The state of the technician decides the call: "4" goes to the plain start, "1" to the direct
// start. In the "4" row a pusher is passed to save() as well, yet the expected body has no
// "pushNo".
void TestModule3Vm::startRequests_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("pushNo");
    QTest::addColumn<QString>("call");
    QTest::addColumn<QJsonObject>("body");
    // Waiting after a clock ("4"): the card, room and clock type of the record are pre-filled.
    QTest::newRow("4") << "4" << "P9" << kStart
                       << QJsonObject{{"staffNo", "T01"}, {"itemCode", "S1"}, {"cardNo", "A08"},
                                      {"pzMode", "1"}, {"roomNo", "V02"}};
    // State "1" takes nothing from the record: the card goes out empty, the empty room is left
    // out, and the type is the configured 0 and not the record's "1".
    QTest::newRow("1") << "1" << "" << kDirStart
                       << QJsonObject{{"staffNo", "T01"}, {"itemCode", "S1"}, {"cardNo", ""}, {"pzMode", "0"}};
    // The direct start carries the pusher when one is given; in the row above, an empty one leaves
    // the member out.
    QTest::newRow("1 with pusher") << "1" << "P9" << kDirStart
                                   << QJsonObject{{"staffNo", "T01"}, {"itemCode", "S1"}, {"cardNo", ""},
                                                  {"pzMode", "0"}, {"pushNo", "P9"}};
}

void TestModule3Vm::startRequests()
{
    QFETCH(QString, state);
    QFETCH(QString, pushNo);
    QFETCH(QString, call);
    QFETCH(QJsonObject, body);
    Loaded loaded;
    // The running line on S1 checks that tile, which is why the body names S1 although the test
    // chooses nothing.
    loaded.load(m_server, staffInfo(staffRecord(state), {serverItem("S1"), serverItem("S2")}, {runningLine("O1", "S1")}));
    UpServerVm vm;
    vm.init(loaded.entry.pStaffDetail(), loaded.entry.pServerList(), loaded.entry.pOnServerList());
    // 1 means that an item is chosen and the start may go on; tiles() shows the 0 for no choice.
    QCOMPARE(vm.checkPushNo(), 1);
    orvtest::ScriptedToasts toasts;
    toasts.expect("起钟成功", "success");
    QVERIFY(vm.save(pushNo));
    QVERIFY(toasts.done());
    // One request for both steps, so checkPushNo() has asked the server nothing.
    QCOMPARE(m_server.requestCount(), 1);
    // The bodies are compared as a whole: a member too many fails just like a missing one.
    QCOMPARE(lastData(call), body);
    QVERIFY(!vm.isEnabled());   // the page closes
}

void TestModule3Vm::tiles()
{
    Loaded loaded;
    // The first line checks the offered S2; the second names X9, which is not on offer. Two
    // offered items and one extra tile make the three rows below.
    loaded.load(m_server, staffInfo(staffRecord("1"), {serverItem("S1"), serverItem("S2")},
                                    {runningLine("O1", "S2"), runningLine("O2", "X9")}));
    UpServerVm vm;
    vm.init(loaded.entry.pStaffDetail(), loaded.entry.pServerList(), loaded.entry.pOnServerList());
    const QVector<server_struct> rows = vm.pServerModel()->getAll();
    QCOMPARE(rows.size(), 3);
    QVERIFY(!rows.at(0).isChecked && rows.at(1).isChecked);
    QCOMPARE(rows.at(2).itemId, QString("X9"));   // no longer offered: a tile of its own
    QVERIFY(!rows.at(2).isChecked);
    QCOMPARE(rows.at(2).addTimes, 0);
    // The record holds card A08 and room V02, but a technician in state "1" starts with both
    // fields empty.
    QVERIFY(vm.cardNo().isEmpty() && vm.roomNo().isEmpty());

    // Without service items the running items give no tiles, and nothing can start.
    Loaded bare;
    // The same running line on S2 that checked a tile above, now with no item on offer.
    bare.load(m_server, staffInfo(staffRecord("1"), {}, {runningLine("O1", "S2")}));
    UpServerVm empty;
    empty.init(bare.entry.pStaffDetail(), bare.entry.pServerList(), bare.entry.pOnServerList());
    QCOMPARE(empty.pServerModel()->rowCount(), 0);
    orvtest::ScriptedToasts toasts;
    // Expected twice, once for checkPushNo() and once for save(), as both test the choice on their
    // own.
    toasts.expect("请选择起钟项目", "error");
    toasts.expect("请选择起钟项目", "error");
    QCOMPARE(empty.checkPushNo(), 0);
    QVERIFY(!empty.save(QString()));
    QVERIFY(toasts.done());
    QCOMPARE(m_server.requestCount(), 0);
}

// Goes through the card lookup's outcomes on one view model, so each step also proves what the
// step before left in place.
void TestModule3Vm::lookups()
{
    UpServerVm vm;
    orvtest::ScriptedToasts toasts;
    const QJsonObject card{{"cardNo", "A08"}, {"status", "1"}};
    const QJsonArray lines{QJsonObject{{"itemCode", "I1"}, {"itemName", "可乐"}, {"qty", 2}, {"price", 5}}};

    // By reader id: the card's number as the server knows it.
    m_server.routeApi("GET", kCardCall, ok(QJsonObject{{"cardInfo", card}, {"orderList", lines}}));
    QVERIFY(vm.getOrderInfo("E004", ""));
    QCOMPARE(lastData(kCardCall).value("cardUid").toString(), QString("E004"));
    // With a reader id the card number is left out of the request altogether, not sent empty.
    QVERIFY(!lastData(kCardCall).contains("cardNo"));
    QCOMPARE(vm.cardNo(), QString("A08"));
    QCOMPARE(vm.oldItemList()->rowCount(), 1);

    // Unknown card: the card and the lines stay.
    toasts.expect("未找到手牌信息", "error");
    // The reply has no "cardInfo", which is what an unknown card looks like; the empty order list
    // in it must not replace the lines on show.
    m_server.routeApi("GET", kCardCall, ok(QJsonObject{{"orderList", QJsonArray()}}));
    QVERIFY(!vm.getOrderInfo("", "B1"));
    // The number asked for was B1, but the page still holds A08: a failed lookup does not take
    // over what was typed.
    QCOMPARE(lastData(kCardCall).value("cardNo").toString(), QString("B1"));
    QCOMPARE(vm.cardNo(), QString("A08"));
    QCOMPARE(vm.oldItemList()->rowCount(), 1);

    // Neither key: the lines are shown, the card stays.
    m_server.routeApi("GET", kCardCall, ok(QJsonObject{{"orderList", QJsonArray()}}));
    QVERIFY(vm.getOrderInfo("", ""));
    QVERIFY(!lastData(kCardCall).contains("cardNo") && !lastData(kCardCall).contains("cardUid"));
    QCOMPARE(vm.cardNo(), QString("A08"));
    // The step before failed with the same empty list and kept the line; this one succeeds and so
    // clears it.
    QCOMPARE(vm.oldItemList()->rowCount(), 0);

    // A refusal shows its text; a success without data says nothing.
    toasts.expect("手牌不存在", "error");
    m_server.routeApi("GET", kCardCall, failure("手牌不存在"));
    QVERIFY(!vm.getOrderInfo("", "B1"));
    m_server.routeApi("GET", kCardCall, ok());
    QVERIFY(!vm.getOrderInfo("", "B1"));
    QVERIFY(toasts.done());
    // Failed lookups give the page back, so another card can be tried.
    QVERIFY(vm.isEnabled());

    // While the page is disabled a lookup returns false before any request is made.
    vm.setIsEnabled(false);
    m_server.clearRequests();
    QVERIFY(!vm.getOrderInfo("", "B1"));
    QCOMPARE(m_server.requestCount(), 0);
}

// After a refusal the user must be able to press start again without choosing item, type and room
// anew.
void TestModule3Vm::failedStartKeepsChoices()
{
    Loaded loaded;
    loaded.load(m_server, staffInfo(staffRecord("1"), {serverItem("S1"), serverItem("S2")}));
    UpServerVm vm;
    vm.init(loaded.entry.pStaffDetail(), loaded.entry.pServerList(), loaded.entry.pOnServerList());
    // Row 1 is S2 and type row 3 is "3"; both differ from the defaults, so a reset to them would
    // be seen.
    vm.pServerModel()->onChecked(1);
    vm.pTypeModel()->onChecked(3);
    vm.setRoomNo("V09");
    orvtest::ScriptedToasts toasts;
    toasts.expect("技师不在待钟状态", "error");
    m_server.routeApi("POST", kDirStart, failure("技师不在待钟状态"));
    QVERIFY(!vm.save(QString()));
    QVERIFY(toasts.done());
    QVERIFY(vm.isEnabled());
    QCOMPARE(checkedItemId(*vm.pServerModel()), QString("S2"));
    QCOMPARE(vm.pTypeModel()->checkedType(), QString("3"));
    QCOMPARE(vm.roomNo(), QString("V09"));
    // A room that is filled in goes out with the direct start, while startRequests() shows an
    // empty one left out.
    QCOMPARE(lastData(kDirStart).value("roomNo").toString(), QString("V09"));
}

// ---------------------------------------------------------------------------------------------

std::unique_ptr<DownServerVm> TestModule3Vm::runningVm(Loaded &loaded, const QJsonArray &running)
{
    // State "5" opens the running page; the 25 minutes left, clock type "1" and card A08 that
    // later tests rely on come from staffRecord().
    loaded.load(m_server, staffInfo(staffRecord("5"), {serverItem("S1"), serverItem("S2")}, running));
    auto vm = std::make_unique<DownServerVm>();
    vm->init(loaded.entry.pStaffDetail(), loaded.entry.pServerList(), loaded.entry.pOnServerList());
    return vm;
}

void TestModule3Vm::rights_data()
{
    QTest::addColumn<QStringList>("rights");
    // Listed in the order in which rights() tries the operations, since the comparison there is by
    // position.
    QTest::addColumn<QStringList>("sent");   // the calls that go out when every operation is tried
    QTest::newRow("all") << kAllRights << QStringList{kAdd, kChange, kRefund, kCard, kType, kEnd};
    QTest::newRow("none") << QStringList{} << QStringList{};
    // Changing the item needs the add right as well.
    QTest::newRow("change without add") << QStringList{"990410"} << QStringList{};
    // The add right alone does not let an item be changed, and the row above shows the same for
    // the change right alone; the change needs both.
    QTest::newRow("add only") << QStringList{"990406"} << QStringList{kAdd};
    QTest::newRow("refund, card, type, stop")
        << QStringList{"990411", "990409", "990420", "990403"} << QStringList{kRefund, kCard, kType, kEnd};
}

// Tries every operation whatever the rights are, so the view model itself has to hold back what is
// not allowed, not just the page's buttons.
void TestModule3Vm::rights()
{
    QFETCH(QStringList, rights);
    // This local name hides clocktest::sent() for the rest of the function; the calls are read
    // from the server's log below.
    QFETCH(QStringList, sent);
    GlobalConfig::getInstance()->replacePermissions(rights);
    Loaded loaded;
    // Two lines, because the refund below is for O2: the first of several lines is not refundable.
    auto vm = runningVm(loaded, {runningLine("O1", "S1"), runningLine("O2", "S1")});
    QCOMPARE(vm->isAddEnabled(), rights.contains("990406"));
    QCOMPARE(vm->isChgEnabled(), rights.contains("990410"));
    QCOMPARE(vm->isRefundEnabled(), rights.contains("990411"));
    QCOMPARE(vm->isCardEnabled(), rights.contains("990409"));
    QCOMPARE(vm->isTypeEnabled(), rights.contains("990420"));
    QCOMPARE(vm->isStopEnabled(), rights.contains("990403"));

    // The reloads after the operations find the technician still in state "5" with both lines, so
    // the page stays open and O2 can still be refunded.
    m_server.routeApi("GET", kStaffInfo,
                      staffInfo(staffRecord("5"), {serverItem("S1")}, {runningLine("O1", "S1"), runningLine("O2", "S1")}));
    m_server.routeApi("POST", kEnd, ok(QJsonObject{{"staffNo", "T01"}, {"surplus", 0}, {"list", QJsonArray()}}));
    vm->addServer("S1", 1);
    // Checked after the add and not before, since the reload that follows an add rebuilds the
    // lines and drops the check that changeServer() needs.
    vm->onChecked(1);
    vm->changeServer("S2");
    vm->chargeBack("O2");
    vm->chgHandCard("B02");
    // Type 2, as the type in force is "1" and choosing that again would send nothing.
    vm->chgAssignType(2);
    QCOMPARE(vm->stopServer(), rights.contains("990403"));
    QStringList calls;
    for (const orvtest::RecordedRequest &r : m_server.requests()) {
        // Takes off the four characters of the prefix, so the path can be compared with the
        // constants above.
        const QString call = r.path.mid(4);
        // Reads of the technician happen around the operations and are not what the rights decide,
        // so they are left out.
        if (call != kStaffInfo)
            calls << call;
    }
    QCOMPARE(calls, sent);
    // Whether sent or held back, no operation may leave the page disabled.
    QVERIFY(vm->isEnabled());
}

void TestModule3Vm::refundVisibility_data()
{
    QTest::addColumn<QJsonArray>("running");
    QTest::addColumn<QList<bool>>("visible");
    // A single line may be refunded. With two, the first is the started clock and just the later
    // one may go.
    QTest::newRow("one line") << QJsonArray{runningLine("O1", "S1")} << QList<bool>{true};
    QTest::newRow("two lines") << QJsonArray{runningLine("O1", "S1"), runningLine("O2", "S1")}
                               << QList<bool>{false, true};
    // Status "2" takes the refund away even from a single line, which the first row would allow.
    QTest::newRow("pre-settled") << QJsonArray{runningLine("O1", "S1", "2")} << QList<bool>{false};
}

void TestModule3Vm::refundVisibility()
{
    QFETCH(QJsonArray, running);
    QFETCH(QList<bool>, visible);
    Loaded loaded;
    auto vm = runningVm(loaded, running);
    QList<bool> shown;
    for (const on_server_struct &line : vm->pOnServerModel()->getAll())
        shown << line.isVisRefund;
    QCOMPARE(shown, visible);
    // From "leftMins" of the staff record; the checked type in the next line comes from its
    // "pzMode".
    QCOMPARE(vm->surplus(), 25);
    QCOMPARE(vm->pTypeModel()->checkedType(), QString("1"));
}

void TestModule3Vm::addNumbers()
{
    Loaded loaded;
    auto vm = runningVm(loaded, {runningLine("O1", "S1")});
    m_server.routeApi("GET", kStaffInfo, staffInfo(staffRecord("5"), {serverItem("S1")}, {runningLine("O1", "S1")}));
    orvtest::ScriptedToasts toasts;
    // A count below one is sent as 1, so 0 and -1 both ask for one clock, while 3 goes out as 3.
    // The comparison is with a JSON number; the text "3" would fail.
    for (int n : {0, -1, 3}) {
        toasts.expect("加钟成功", "success");
        vm->addServer("S1", n);
        QCOMPARE(lastData(kAdd).value("num"), QJsonValue(n > 0 ? n : 1));
        QCOMPARE(lastData(kAdd).value("itemCode").toString(), QString("S1"));
    }
    QVERIFY(toasts.done());
    // each add reads the clock just before (what the check of an add without an answer compares
    // with) and again after its success
    QCOMPARE(count(kStaffInfo), 6);

    // A refusal reloads nothing.
    toasts.expect("加钟失败", "error");
    // Replaces the success for this call. The earlier six reads were two for each of the three
    // adds; a refused add makes the first of them and stops there.
    m_server.routeApi("POST", kAdd, failure("加钟失败"));
    vm->addServer("S1", 1);
    QVERIFY(toasts.done());
    QCOMPARE(count(kStaffInfo), 7);   // the read before the send only
    QVERIFY(vm->isEnabled());
}

void TestModule3Vm::changeWithoutLine()
{
    Loaded loaded;
    auto vm = runningVm(loaded, {runningLine("O1", "S1")});
    orvtest::ScriptedToasts toasts;
    toasts.expect("请先选择需要换钟的项目", "error");
    // No line is checked yet, so the view model does not know which order to change and refuses
    // without a request.
    vm->changeServer("S2");
    QVERIFY(toasts.done());
    QCOMPARE(m_server.requestCount(), 0);
    QVERIFY(vm->isEnabled());

    // The reply names order O3, not O1, so the lines shown afterwards can only come from the
    // reload.
    m_server.routeApi("GET", kStaffInfo, staffInfo(staffRecord("5"), {serverItem("S1")}, {runningLine("O3", "S2")}));
    toasts.expect("换钟成功", "success");
    vm->onChecked(0);
    QVERIFY(vm->isSelectedItem());
    vm->changeServer("S2");
    QVERIFY(toasts.done());
    // The order is that of the checked line; S2 is the item it is changed to.
    QCOMPARE(lastData(kChange).value("orderId").toString(), QString("O1"));
    QCOMPARE(lastData(kChange).value("itemCode").toString(), QString("S2"));
    // The reload rebuilt the lines: the check is gone.
    QVERIFY(!vm->isSelectedItem());
    QCOMPARE(vm->pOnServerModel()->getAll().at(0).orderId, QString("O3"));
}

void TestModule3Vm::reloadThatCloses()
{
    Loaded loaded;
    auto vm = runningVm(loaded, {runningLine("O1", "S1")});
    QSignalSpy closed(vm.get(), &DownServerVm::onCloseSignal);
    orvtest::ScriptedToasts toasts;
    toasts.expect("当前技师状态发生变化", "error");
    toasts.expect("退钟成功", "success");
    // State "1" means that the clock is no longer running, so a reload that finds it has nothing
    // left to show.
    m_server.routeApi("GET", kStaffInfo, staffInfo(staffRecord("1")));
    vm->chargeBack("O1");
    QVERIFY(toasts.done());
    // The notice of the changed state comes first, as the reload runs before the success of the
    // refund is told.
    QCOMPARE(toasts.shown().at(0).first, QString("当前技师状态发生变化"));
    QCOMPARE(closed.count(), 1);

    // A failed reload closes as well; the success then says the list was not read.
    toasts.expect("网络异常", "error");
    toasts.expect("操作成功，但列表未更新", "error");
    // The card change itself still succeeds; just the reading afterwards fails.
    m_server.routeApi("GET", kStaffInfo, failure("网络异常"));
    vm->chgHandCard("B02");
    QVERIFY(toasts.done());
    // The spy counts on from the first close, so 2 means one more.
    QCOMPARE(closed.count(), 2);
    QCOMPARE(lastData(kCard).value("cardNo").toString(), QString("B02"));
}

void TestModule3Vm::assignType()
{
    Loaded loaded;
    auto vm = runningVm(loaded, {runningLine("O1", "S1")});
    // The type in force ("1") and a row outside the types send nothing.
    vm->chgAssignType(1);
    // The types take rows 0 to 3, so 4 is the first one past the end.
    vm->chgAssignType(4);
    QCOMPARE(m_server.requestCount(), 0);

    // The type shown after the change is taken from this record, so it has to carry the new "3".
    m_server.routeApi("GET", kStaffInfo, staffInfo(staffRecord("5", {{"pzMode", "3"}}), {}, {runningLine("O1", "S1")}));
    orvtest::ScriptedToasts toasts;
    toasts.expect("更换成功", "success");
    vm->chgAssignType(3);
    QVERIFY(toasts.done());
    // The type travels as text: toString() gives an empty string for a JSON number, and the
    // comparison would fail.
    QCOMPARE(lastData(kType).value("newType").toString(), QString("3"));
    QCOMPARE(vm->pTypeModel()->checkedType(), QString("3"));
    m_server.clearRequests();
    // "3" is now the type in force, so the same choice that was sent a moment ago sends nothing.
    vm->chgAssignType(3);
    QCOMPARE(m_server.requestCount(), 0);
}

// The setting is the number of copies up to 9; beyond that it is cut, so 1000 prints nine.
void TestModule3Vm::voucher_data()
{
    QTest::addColumn<int>("setting");
    QTest::addColumn<int>("copies");
    QTest::newRow("none") << 0 << 0;
    QTest::newRow("two") << 2 << 2;
    QTest::newRow("nine") << 9 << 9;
    QTest::newRow("a large count is capped") << 1000 << 9;
}

void TestModule3Vm::voucher()
{
    QFETCH(int, setting);
    QFETCH(int, copies);
    GlobalConfig::getInstance()->stopServerPrintCount = setting;
    // Must come before the stop that logs it. Qt Test fails the row if the warning does not
    // appear, so the capping has to be logged and not just done.
    if (setting > copies)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("stop_server_print_count 1000 .*9 copies"));
    Loaded loaded;
    auto vm = runningVm(loaded, {runningLine("O1", "S1")});
    QList<end_server_print_struct> printed;
    QStringList order;
    orvtest::ScriptedToasts toasts;
    toasts.expect("停钟成功", "success");
    QObject scope;   // the connection ends with this test
    connect(MyMessage::getInstance(), &MyMessage::showMessageSignal, &scope, [&] { order << "toast"; });
    // Takes the place of the real printer and collects what would be printed, together with the
    // state of the page at that moment.
    vm->setPrinter([&](int kind, const QVariant &record) {
        QCOMPARE(kind, 13);
        printed << record.value<end_server_print_struct>();
        // The text records a page that is still disabled, so printing too early shows up as a
        // difference in the order list.
        order << (vm->isEnabled() ? "print" : "print while busy");
    });
    auto line = [](const QString &name, double qty) {
        return QJsonObject{{"itemName", name}, {"pzModeVal", "点钟"}, {"qty", qty}, {"amount", 98},
                           {"sTime", "10:00"}, {"eTime", "11:00"}};
    };
    // Three lines of one item, all marked "点钟" by the server, one with a broken quantity, and a
    // technician who is 12 minutes over.
    m_server.routeApi("POST", kEnd,
                      ok(QJsonObject{{"staffNo", "T01"}, {"roomNo", "V02"}, {"cardNo", "A08"}, {"surplus", -12},
                                     {"list", QJsonArray{line("足疗", 1.9), line("足疗", 1), line("足疗", 1)}}}));
    QVERIFY(vm->stopServer());
    QVERIFY(toasts.done());
    // The printer is called once per copy, not once with a count.
    QCOMPARE(printed.size(), copies);
    // "停钟成功" first, and the page is free again before the voucher prints.
    QStringList expected{"toast"};
    for (int i = 0; i < copies; ++i)
        expected << "print";
    QCOMPARE(order, expected);
    QCOMPARE(lastData(kEnd).value("staffNo").toString(), QString("T01"));
    // Without a copy there is no record to look at, and first() on an empty list is not allowed.
    if (copies == 0)
        return;
    const end_server_print_struct &v = printed.first();
    QCOMPARE(v.techNo, QString("T01"));
    QCOMPARE(v.operNo, QString("T01"));
    // A negative value reaches the voucher with its sign.
    QCOMPARE(v.surplusMinutes, -12);
    QCOMPARE(v.items.size(), 3);
    // The first line keeps the server's text; the later ones are relabelled as added clocks,
    // although they arrived with the same "点钟".
    QCOMPARE(v.items.at(0).clockText, QString("点钟"));
    QCOMPARE(v.items.at(1).clockText, QString("加钟"));
    QCOMPARE(v.items.at(2).clockText, QString("加钟"));
    QCOMPARE(v.items.at(0).qty, 1);   // truncated
    // The lines carry an "amount" but no "price" member, so the price stays at 0 and is not filled
    // from the 98.
    QCOMPARE(v.items.at(0).price, 0.0);
}

void TestModule3Vm::stopWithoutSummary()
{
    // Two copies are configured, so the missing print below is due to the missing summary and not
    // to the setting.
    GlobalConfig::getInstance()->stopServerPrintCount = 2;
    Loaded loaded;
    auto vm = runningVm(loaded, {runningLine("O1", "S1")});
    int prints = 0;
    vm->setPrinter([&](int, const QVariant &) { ++prints; });
    orvtest::MessageCapture log;
    orvtest::ScriptedToasts toasts;
    toasts.expect("停钟成功", "success");
    m_server.routeApi("POST", kEnd, ok());
    // The server has stopped the clock, so the stop counts as done even with nothing to print.
    QVERIFY(vm->stopServer());
    QVERIFY(toasts.done());
    QCOMPARE(prints, 0);
    QCOMPARE(log.count("without a summary"), 1);
    QVERIFY(vm->isEnabled());

    toasts.expect("技师未上钟", "error");
    m_server.routeApi("POST", kEnd, failure("技师未上钟"));
    // A refusal is the other case: the stop returns false and the server's text is shown.
    QVERIFY(!vm->stopServer());
    QVERIFY(toasts.done());
}

// Each row pairs an operation with the technician before it and after it. The difference between
// the two is what lets the check tell that the operation took place.
void TestModule3Vm::unknownOutcomes_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("state");      // the technician's work state when the page opens
    QTest::addColumn<QJsonArray>("running");
    QTest::addColumn<orvtest::FakeReply>("after");   // the technician once the server has done it
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("doneNote");
    const QJsonArray items{serverItem("S1"), serverItem("S2")};
    const QJsonArray one{runningLine("O1", "S1")};
    const QJsonArray two{runningLine("O1", "S1"), runningLine("O2", "S1")};
    // One line before, two after: the added line is the evidence.
    QTest::newRow("加钟") << "add" << kAdd << "5" << one << staffInfo(staffRecord("5"), items, two) << "加钟（技师T01）"
                        << "技师T01已加钟";
    // The number of lines stays the same; order O1 moving from S1 to S2 shows the change.
    QTest::newRow("换钟") << "change" << kChange << "5" << one
                        << staffInfo(staffRecord("5"), items, {runningLine("O1", "S2")}) << "换钟（技师T01）"
                        << "技师T01已换钟";
    // The refunded O2 is missing afterwards. It starts with two lines, since the operation refunds
    // the second.
    QTest::newRow("退钟") << "refund" << kRefund << "5" << two << staffInfo(staffRecord("5"), items, one)
                        << "退钟（技师T01）" << "技师T01已退钟";
    // The lines are equal before and after, so only the card, A08 before and A09 after, can settle
    // it; the next row does the same with the clock type.
    QTest::newRow("手牌") << "card" << kCard << "5" << one
                        << staffInfo(staffRecord("5", {{"cardNo", "A09"}}), items, one) << "更换手牌（技师T01）"
                        << "技师T01已更换手牌";
    QTest::newRow("类型") << "type" << kType << "5" << one
                        << staffInfo(staffRecord("5", {{"pzMode", "2"}}), items, one) << "更换钟类型（技师T01）"
                        << "技师T01已更换钟类型";
    // The state falls from "5" to "1"; the last row is the reverse, a start that takes it from "1"
    // to "5".
    QTest::newRow("停钟") << "stop" << kEnd << "5" << one << staffInfo(staffRecord("1"), items) << "停钟（技师T01）"
                        << "技师T01已停钟";
    QTest::newRow("起钟") << "start" << kDirStart << "1" << QJsonArray() << staffInfo(staffRecord("5"), items, one)
                        << "起钟（技师T01）" << "技师T01已起钟";
}

// An operation on the clock that gets no answer: the check starts (the transport's "请核对后再操作"
// is not shown), a second one sends nothing while it runs, the technician as he was counts as not
// done and the technician with the operation's effect ends it as done.
void TestModule3Vm::unknownOutcomes()
{
    QFETCH(QString, op);
    QFETCH(QString, call);
    QFETCH(QString, state);
    QFETCH(QJsonArray, running);
    QFETCH(orvtest::FakeReply, after);
    QFETCH(QString, heading);
    QFETCH(QString, doneNote);
    Loaded loaded;
    loaded.load(m_server, staffInfo(staffRecord(state), {serverItem("S1"), serverItem("S2")}, running));
    // Both pages exist in every row but one alone is filled, so the checks below need not ask
    // which operation runs.
    DownServerVm down;
    UpServerVm up;
    if (op == "start") {
        up.init(loaded.entry.pStaffDetail(), loaded.entry.pServerList(), loaded.entry.pOnServerList());
        // A start needs a chosen item, and with no running line nothing is checked beforehand.
        up.pServerModel()->onChecked(0);
    } else {
        down.init(loaded.entry.pStaffDetail(), loaded.entry.pServerList(), loaded.entry.pOnServerList());
        // The change of item needs a checked line; the other operations on this page do without
        // it.
        down.onChecked(0);
    }
    QSignalSpy closed(&down, &DownServerVm::onCloseSignal);
    // Has to come before the operation, whose waiting times it shortens.
    orvtest::shortenOutcomes();
    // The reply would be a success but is held back for so long that the request ends without an
    // answer.
    m_server.routeApi("POST", call, ok().delayed(600));
    // Kept as one function so that the second attempt is exactly the first one again. A failing
    // QVERIFY inside leaves just the lambda, not the test.
    auto run = [&] {
        if (op == "add") down.addServer("S1", 1);
        if (op == "change") down.changeServer("S2");
        if (op == "refund") down.chargeBack("O2");
        if (op == "card") down.chgHandCard("A09");
        if (op == "type") down.chgAssignType(2);
        if (op == "stop") QVERIFY(!down.stopServer());
        if (op == "start") QVERIFY(!up.save(QString()));
    };
    orvtest::ToastSpy shown;
    run();
    // The check goes on in the background; the page is free while it runs.
    QVERIFY(down.isEnabled() && up.isEnabled());
    // The whole list is compared, so one toast and no other may have appeared by now.
    QVERIFY2(shown.texts() == QStringList{heading + "：" + orv::pending::kChecking}, qPrintable(shown.texts().join('|')));
    run();
    // The second attempt was stopped before the network; otherwise an add could be booked twice.
    QCOMPARE(count(call), 1);
    QVERIFY2(shown.texts().contains(heading + "：正在核对上次操作的结果，请稍候"), qPrintable(shown.texts().join('|')));
    // Waiting with qWait() keeps the event loop running, which the probes need. They still get the
    // reply routed by load().
    QTest::qWait(700);   // probes of the technician as he was: not done
    // Still open: finding the technician unchanged does not yet end the check.
    QCOMPARE(orv::PendingOutcome::all().size(), 1);
    // From here on the server shows the effect of the operation, and the next probe can find it.
    m_server.routeApi("GET", kStaffInfo, after);
    // The probe comes on its own timer, so the note is polled for, up to ten seconds.
    QTRY_VERIFY2_WITH_TIMEOUT(shown.texts().contains(doneNote), qPrintable(shown.texts().join('|')), 10000);
    QCOMPARE(orv::PendingOutcome::all().size(), 0);
    // The result was found by reading alone; the operation was not sent again.
    QCOMPARE(count(call), 1);
    if (op == "stop")
        QCOMPARE(closed.count(), 1);   // the screen closes as after a stop
    // The new line may arrive after the note, hence the polling here as well.
    if (op == "add")
        QTRY_COMPARE(down.pOnServerModel()->rowCount(), 2);   // the page shows the clock as the server has it
}

QTEST_MAIN(TestModule3Vm)
#include "tst_module3vm.moc"
