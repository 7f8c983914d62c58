// The service without items against the fake cloud server: the entry's page choice, the start,
// the direct end's time rule, the card lookup, the item choice, and the end with a booking and
// the end receipt.
#include "ShortOutcomes.h"
#include "ToastSpy.h"
#include "modules/module6/EndServerVm.h"
#include "modules/module6/Module6Vm.h"
#include "modules/module6/StartServerVm.h"

#include "ClockFixture.h"
#include "ServiceTestKit.h"

#include "app/MainClass.h"
#include "app/pending/PendingOutcome.h"
#include "app/pending/PendingKnobs.h"
#include "common/LocalSettings.h"
#include "common/MyMessage.h"
#include "modules/module2/Module2Vm.h"
#include "net/GlobalConfig.h"
#include "net/Libcurl.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace clocktest;
using orvtest::FakeCloudServer;

Q_DECLARE_METATYPE(orvtest::FakeReply)

namespace {

const QString kWorkInfo = "/bda01/getStaffWorkInfo";
const QString kStatus = "/bda01/updateStaffWorkStatus";
const QString kTypes = "/bca01/getTypeList";
const QString kItems = "/bca01/getItemList";
const QString kCard = "/bca01/getCardOrderInfo";
const QString kBook = "/bca01/saveHandCardOrder";
const QDateTime kStart(QDate(2026, 12, 14), QTime(10, 0, 0));

} // namespace

class TestModule6Vm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void entryWithoutStaffId();
    void entryPages_data();
    void entryPages();
    void start();
    void directEnd_data();
    void directEnd();
    void unreadableStartEndsWithItems();
    void endRefusedBeforeBooking();
    void cardLookup();
    void itemChoice();
    void oneAreaChosenAlone();
    void booking_data();
    void booking();
    void bookingFailureThenRetry();
    void unknownOutcomes_data();
    void unknownOutcomes();
    void bookingJudge_data();
    void bookingJudge();
    void bookingRebases();
    void heldLinesComeBack();
    void durationTexts_data();
    void durationTexts();

private:
    // An end page whose service started kStart (or at `startText`, as the server sent it).
    std::unique_ptr<EndServerVm> endVm(qint64 secondsAfterStart, const QString &startText = QString());
    int count(const QString &call) const { return m_server.requestCount(FakeCloudServer::api(call)); }
    QJsonObject lastData(const QString &call) const
    {
        return sent(m_server, call);
    }

    FakeCloudServer m_server;
    StaffWorkInfoDto m_info;
};

void TestModule6Vm::initTestCase()
{
    QVERIFY(m_server.start());
    MainClass::getInstance();
    m_info.setId("ID-T01");
    m_info.setCode("T01");
    m_info.setName("小林");
    m_info.setServerStatus(1);
    m_info.setServerStartTime(kStart.toString("yyyy-MM-dd HH:mm:ss"));
}

void TestModule6Vm::init()
{
    orv::PendingKnobs::clearAll();
    orv::PendingKnobs::setSchedule({});
    libcurl::setLimits(libcurl::Limits());
    orvtest::resetServer(m_server);
    GlobalConfig *config = GlobalConfig::getInstance();
    config->stopServerPrintCount = 0;
    config->jsItemCount = 0;
    *config->workAreaList() = {{"D1", "水吧"}, {"D2", "餐厅"}};
}

void TestModule6Vm::entryWithoutStaffId()
{
    Module6Vm vm;
    QSignalSpy closed(&vm, &Module6Vm::onCloseSignal);
    vm.init("T01", QString());
    QCOMPARE(closed.count(), 1);
    QCOMPARE(m_server.requestCount(), 0);
}

void TestModule6Vm::entryPages_data()
{
    QTest::addColumn<int>("serverStatus");
    QTest::addColumn<int>("page");
    QTest::newRow("not serving") << 0 << 1;
    QTest::newRow("serving") << 1 << 2;
    QTest::newRow("unknown") << 2 << 0;
}

void TestModule6Vm::entryPages()
{
    QFETCH(int, serverStatus);
    QFETCH(int, page);
    m_server.routeApi("GET", kWorkInfo, ok(workInfo(serverStatus, kStart)));
    Module6Vm vm;
    QSignalSpy loader(&vm, &Module6Vm::setLoaderSignal);
    vm.init("T01", "ID-T01");
    QCOMPARE(lastData(kWorkInfo), (QJsonObject{{"staffId", "ID-T01"}}));
    QCOMPARE(vm.operStatus(), page);
    QCOMPARE(loader.count(), page == 0 ? 0 : 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(vm.pStaffWorkInfo());
    QCOMPARE(vm.pStaffWorkInfo()->code(), QString("T01"));

    // A failed query shows the message and leaves the screen empty.
    Module6Vm failed;
    orvtest::ScriptedToasts toasts;
    toasts.expect("员工不存在", "error");
    m_server.routeApi("GET", kWorkInfo, failure("员工不存在"));
    failed.init("T01", "ID-T01");
    QVERIFY(toasts.done());
    QCOMPARE(failed.operStatus(), 0);
}

void TestModule6Vm::start()
{
    StartServerVm vm;
    vm.init(nullptr);
    QVERIFY(!vm.isEnabled());
    orvtest::ScriptedToasts toasts;
    toasts.expect("未能获取到技师信息", "error");
    QVERIFY(!vm.startServer());
    QVERIFY(toasts.done());
    QCOMPARE(m_server.requestCount(), 0);

    StartServerVm ready;
    ready.init(&m_info);
    QCOMPARE(ready.staffNo(), QString("T01"));
    toasts.expect("该员工已在服务中", "error");
    m_server.routeApi("POST", kStatus, failure("该员工已在服务中"));
    QVERIFY(!ready.startServer());
    QVERIFY(ready.isEnabled());
    toasts.expect("操作成功", "success");
    m_server.routeApi("POST", kStatus, ok());
    QVERIFY(ready.startServer());
    QVERIFY(toasts.done());
    QCOMPARE(lastData(kStatus), (QJsonObject{{"staffId", "ID-T01"}, {"serverStatus", 1}}));
}

std::unique_ptr<EndServerVm> TestModule6Vm::endVm(qint64 secondsAfterStart, const QString &startText)
{
    auto vm = std::make_unique<EndServerVm>();
    vm->setClock([secondsAfterStart] { return kStart.addSecs(secondsAfterStart); });
    StaffWorkInfoDto info;
    info.setId(m_info.id());
    info.setCode(m_info.code());
    info.setName(m_info.name());
    info.setServerStatus(m_info.serverStatus());
    info.setServerStartTime(startText.isNull() ? m_info.serverStartTime() : startText);
    vm->init(&info);
    return vm;
}

void TestModule6Vm::directEnd_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("refusal");   // empty: the end goes through
    QTest::addColumn<QString>("timeSpan");

    const QString late = "超过允许直接下钟时间";
    QTest::newRow("959 s") << "2026-12-14 10:00:00" << qint64(959) << "" << "15分钟";
    QTest::newRow("960 s") << "2026-12-14 10:00:00" << qint64(960) << late << "16分钟";
    QTest::newRow("start in the future") << "2026-12-14 10:00:00" << qint64(-300) << "" << "-5分钟";
    QTest::newRow("T, 959 s") << "2026-12-14T10:00:00" << qint64(959) << "" << "15分钟";
    QTest::newRow("T, two hours") << "2026-12-14T10:00:00" << qint64(7200) << late << "120分钟";
    QTest::newRow("no seconds, 959 s") << "2026-12-14 10:00" << qint64(959) << "" << "15分钟";
    QTest::newRow("no seconds, 960 s") << "2026-12-14 10:00" << qint64(960) << late << "16分钟";
    QTest::newRow("T without seconds, two hours") << "2026-12-14T10:00" << qint64(7200) << late << "120分钟";
    QTest::newRow("unreadable") << "14.12.2026 10:00" << qint64(60) << "无法读取上钟时间，不能直接下钟"
                                << "0分钟";
    QTest::newRow("empty") << "" << qint64(60) << "无法读取上钟时间，不能直接下钟" << "0分钟";
}

void TestModule6Vm::directEnd()
{
    QFETCH(QString, start);
    QFETCH(qint64, seconds);
    QFETCH(QString, refusal);
    QFETCH(QString, timeSpan);
    auto vm = endVm(seconds, start);
    QCOMPARE(vm->timeSpan(), timeSpan);
    const bool allowed = refusal.isEmpty();
    orvtest::ScriptedToasts toasts;
    toasts.expect(allowed ? "操作成功" : refusal, allowed ? "success" : "error");
    QCOMPARE(vm->stopServer(), allowed);
    QVERIFY(toasts.done());
    QCOMPARE(count(kStatus), allowed ? 1 : 0);
    if (allowed)
        QCOMPARE(lastData(kStatus), (QJsonObject{{"staffId", "ID-T01"}, {"serverStatus", 0}}));
}

// An unreadable start still lets the service end with items.
void TestModule6Vm::unreadableStartEndsWithItems()
{
    auto vm = endVm(7200, "10:00");
    m_server.routeApi("GET", kCard, ok(QJsonObject{{"cardInfo", QJsonObject{{"cardNo", "A08"}, {"status", "1"}}}}));
    QVERIFY(vm->getOrderInfo("", "A08"));
    vm->addNewItem(0, {{"itemId", "I1"}, {"itemName", "可乐"}, {"price", 5}, {"num", 1}});
    orvtest::ScriptedToasts toasts;
    toasts.expect("操作成功", "success");
    QVERIFY(vm->stopServer(2));
    QVERIFY(toasts.done());
    QCOMPARE(count(kStatus), 1);
    QCOMPARE(count(kBook), 1);
}

// The end call refused by the server on "下钟并录单": its message, nothing booked, the page free.
void TestModule6Vm::endRefusedBeforeBooking()
{
    auto vm = endVm(30 * 60);
    m_server.routeApi("GET", kCard, ok(QJsonObject{{"cardInfo", QJsonObject{{"cardNo", "A08"}, {"status", "1"}}}}));
    QVERIFY(vm->getOrderInfo("", "A08"));
    vm->addNewItem(0, {{"itemId", "I1"}, {"itemName", "可乐"}, {"price", 5}, {"num", 1}});
    orvtest::ScriptedToasts toasts;
    toasts.expect("技师状态已变化", "error");
    m_server.routeApi("POST", kStatus, failure("技师状态已变化"));
    QVERIFY(!vm->stopServer(2));
    QVERIFY(toasts.done());
    QVERIFY(vm->isEnabled());
    QCOMPARE(count(kStatus), 1);
    QCOMPARE(count(kBook), 0);
    QCOMPARE(vm->newItemList()->rowCount(), 1);

    // Not ended on the server: the next press sends the end again, then books.
    toasts.expect("操作成功", "success");
    m_server.routeApi("POST", kStatus, ok());
    QVERIFY(vm->stopServer(2));
    QVERIFY(toasts.done());
    QCOMPARE(count(kStatus), 2);
    QCOMPARE(count(kBook), 1);
}

void TestModule6Vm::cardLookup()
{
    auto vm = endVm(60);
    QCOMPARE(vm->timeSpan(), QString("1分钟"));
    m_server.routeApi("GET", kCard, ok(QJsonObject{{"cardInfo", QJsonObject{{"cardNo", "A08"}, {"status", "1"}}}}));
    QVERIFY(vm->getOrderInfo("", "A08"));
    QCOMPARE(lastData(kCard), (QJsonObject{{"cardno", "A08"}}));
    QVERIFY(vm->getOrderInfo("E004", ""));
    QCOMPARE(lastData(kCard), (QJsonObject{{"cardUid", "E004"}}));
    QCOMPARE(vm->cardNo(), QString("A08"));

    orvtest::ScriptedToasts toasts;
    toasts.expect("当前手牌不处于在用状态", "error");
    m_server.routeApi("GET", kCard, ok(QJsonObject{{"cardInfo", QJsonObject{{"cardNo", "B02"}, {"status", "2"}}}}));
    QVERIFY(!vm->getOrderInfo("", "B02"));
    QVERIFY(toasts.done());
    QCOMPARE(vm->cardNo(), QString("A08"));
    m_server.routeApi("GET", kCard, ok());
    QVERIFY(!vm->getOrderInfo("", "B02"));
    QVERIFY(vm->isEnabled());

    // While the page is busy a lookup sends nothing and leaves the page busy.
    const int asked = count(kCard);
    vm->setIsEnabled(false);
    QVERIFY(!vm->getOrderInfo("", "A08"));
    QCOMPARE(count(kCard), asked);
    QVERIFY(!vm->isEnabled());
}

void TestModule6Vm::itemChoice()
{
    auto vm = endVm(60);
    QVERIFY(vm->areaId().isEmpty());   // two areas: the chooser waits
    m_server.routeApi("GET", kTypes, ok(QJsonArray{QJsonObject{{"code", "T1"}, {"name", "饮品"}},
                                                   QJsonObject{{"code", "T2"}, {"name", "小吃"}}}));
    m_server.routeApi("GET", kItems, ok(QJsonArray{saleItem("I1", 10), saleItem("I2", 5)}));
    vm->selectArea("D2", "餐厅");
    QCOMPARE(lastData(kTypes), (QJsonObject{{"selAreaId", "D2"}}));
    QCOMPARE(lastData(kItems), (QJsonObject{{"selAreaId", "D2"}, {"typeId", "T1"}}));
    QCOMPARE(vm->itemList()->rowCount(), 2);

    // A refused category load keeps the grid and the mark: the marked category's items stay shown.
    orvtest::ScriptedToasts refused;
    refused.expect("服务器繁忙", "error");
    m_server.routeApi("GET", kItems, failure("服务器繁忙"));
    vm->getItemListApi("T2", "", "");
    QCOMPARE(vm->itemList()->rowCount(), 2);
    QCOMPARE(vm->typeList()->checkedId(), QString("T1"));
    QVERIFY(refused.done());

    // A category without items empties the grid (the page says so) and marks the category.
    m_server.routeApi("GET", kItems, ok(QJsonArray{}));
    vm->getItemListApi("T2", "", "");
    QCOMPARE(vm->itemList()->rowCount(), 0);
    QCOMPARE(vm->typeList()->rows().at(1).checked, true);
    QCOMPARE(vm->typeList()->rows().at(0).checked, false);
    QCOMPARE(vm->typeList()->checkedId(), QString("T2"));

    // An empty category reply keeps the categories.
    m_server.routeApi("GET", kTypes, ok(QJsonArray{}));
    vm->getItemTypeApi();
    QCOMPARE(vm->typeList()->rowCount(), 2);

    // A search without hits empties the grid; an empty text clears it without a call.
    vm->queryPlu("ZZ");
    QCOMPARE(lastData(kItems), (QJsonObject{{"selAreaId", "D2"}, {"plucode", "ZZ"}}));
    QCOMPARE(vm->itemList()->rowCount(), 0);
    m_server.routeApi("GET", kItems, ok(QJsonArray{saleItem("I1", 10)}));
    vm->queryPlu("P");
    QCOMPARE(vm->itemList()->rowCount(), 1);
    m_server.clearRequests();
    vm->queryPlu("");
    QCOMPARE(vm->itemList()->rowCount(), 0);
    QCOMPARE(m_server.requestCount(), 0);
}

void TestModule6Vm::oneAreaChosenAlone()
{
    *GlobalConfig::getInstance()->workAreaList() = {{"D1", "水吧"}};
    m_server.routeApi("GET", kTypes, ok(QJsonArray{QJsonObject{{"code", "T1"}, {"name", "饮品"}}}));
    m_server.routeApi("GET", kItems, ok(QJsonArray{saleItem("I1", 10)}));
    EndServerVm vm;
    QCOMPARE(vm.areaId(), QString("D1"));
    QCOMPARE(vm.areaName(), QString("水吧"));
    QCOMPARE(vm.itemList()->rowCount(), 1);
    QCOMPARE(vm.itemColumns(), 8);
}

void TestModule6Vm::booking_data()
{
    QTest::addColumn<int>("copies");
    QTest::newRow("no receipt") << 0;
    QTest::newRow("two copies") << 2;
}

void TestModule6Vm::booking()
{
    QFETCH(int, copies);
    GlobalConfig::getInstance()->stopServerPrintCount = copies;
    auto vm = endVm(45 * 60);
    QList<js_server_print> printed;
    vm->setPrinter([&](int kind, const QVariant &record) {
        QCOMPARE(kind, 50);
        printed << record.value<js_server_print>();
    });
    orvtest::ScriptedToasts toasts;
    toasts.expect("手牌号不能为空", "error");
    QVERIFY(!vm->stopServer(2));
    m_server.routeApi("GET", kCard, ok(QJsonObject{{"cardInfo", QJsonObject{{"cardNo", "A08"}, {"status", "1"}}}}));
    QVERIFY(vm->getOrderInfo("", "A08"));
    toasts.expect("请选择需要录入的项目", "error");
    QVERIFY(!vm->stopServer(2));
    QCOMPARE(count(kStatus), 0);

    vm->addNewItem(0, {{"itemId", "I1"}, {"itemName", "可乐"}, {"price", 5}, {"num", 1}, {"status", 1},
                       {"remark", ""}, {"sellFlg", QVariant()}, {"serverType", QVariant()}});
    vm->addNewItem(1, {{"itemId", "I2"}, {"itemName", "果盘"}, {"price", 20}, {"num", 1}, {"status", 1},
                       {"remark", "少冰"}});
    vm->addNum(vm->getNewItemIndex("I1"), 1);
    QCOMPARE(vm->getNewItemIndex("I9"), -1);
    vm->setRoomNo("W3");
    toasts.expect("操作成功", "success");
    QVERIFY(vm->stopServer(2));
    QVERIFY(toasts.done());
    // Newest line first, as the list shows them.
    const QJsonObject expected{
        {"items", QJsonArray{QJsonObject{{"id", "I2"}, {"status", 1}, {"orderType", 0}, {"remark", "少冰"},
                                         {"roomNo", "W3"}, {"num", 1}},
                             QJsonObject{{"id", "I1"}, {"status", 1}, {"orderType", 0}, {"roomNo", "W3"},
                                         {"num", 2}}}},
        {"opType", 2},
        {"mode", 0},
        {"hardCardId", "A08"},
        {"isNormal", true}};
    QCOMPARE(lastData(kBook), expected);
    QCOMPARE(printed.size(), copies > 0 ? 1 : 0);
    if (printed.isEmpty())
        return;
    const js_server_print &r = printed.first();
    QCOMPARE(r.techNo, QString("T01"));
    QCOMPARE(r.positionNo, QString("W3"));
    QCOMPARE(r.cardNo, QString("A08"));
    QCOMPARE(r.startTime, QString("2026-12-14 10:00:00"));
    QCOMPARE(r.endTime, QString("2026-12-14 10:45:00"));
    QCOMPARE(r.dueTime, r.startTime);   // the lines carry no clock minutes
    QCOMPARE(r.durationText, QString("45分钟 45"));
    QCOMPARE(r.items.size(), 2);
    QCOMPARE(r.items.at(1).itemName, QString("可乐"));
    QCOMPARE(r.items.at(1).qty, 2.0);
    QCOMPARE(r.items.at(1).amount, 10.0);
    QCOMPARE(r.items.at(1).price, 5.0);
}

void TestModule6Vm::bookingFailureThenRetry()
{
    auto vm = endVm(30 * 60);
    m_server.routeApi("GET", kCard, ok(QJsonObject{{"cardInfo", QJsonObject{{"cardNo", "A08"}, {"status", "1"}}}}));
    QVERIFY(vm->getOrderInfo("", "A08"));
    vm->addNewItem(0, {{"itemId", "I1"}, {"itemName", "可乐"}, {"price", 5}, {"num", 1}});
    orvtest::ScriptedToasts toasts;
    toasts.expect("库存不足", "error");
    m_server.routeApi("POST", kBook, failure("库存不足"));
    QVERIFY(!vm->stopServer(2));
    QVERIFY(vm->isEnabled());
    QCOMPARE(count(kStatus), 1);
    QCOMPARE(vm->newItemList()->rowCount(), 1);

    // The service is ended: a second press books only.
    toasts.expect("操作成功", "success");
    m_server.routeApi("POST", kBook, ok());
    QVERIFY(vm->stopServer(2));
    QCOMPARE(count(kStatus), 1);
    QCOMPARE(count(kBook), 2);
    // and the direct end closes without a call, past the time limit too.
    toasts.expect("操作成功", "success");
    QVERIFY(vm->stopServer(1));
    QVERIFY(toasts.done());
    QCOMPARE(count(kStatus), 1);
}

void TestModule6Vm::unknownOutcomes_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("read");                 // what the check reads
    QTest::addColumn<orvtest::FakeReply>("before");    // until the server has done it
    QTest::addColumn<orvtest::FakeReply>("after");     // once it has
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("doneNote");
    const QJsonObject card{{"cardNo", "A08"}, {"status", "1"}};
    QTest::newRow("开始服务") << "start" << kStatus << kWorkInfo << ok(workInfo(0, kStart)) << ok(workInfo(1, kStart))
                            << "开始服务（技师T01）" << "技师T01已开始服务";
    QTest::newRow("直接下钟") << "end" << kStatus << kWorkInfo << ok(workInfo(1, kStart)) << ok(workInfo(0, kStart))
                            << "下钟（技师T01）" << "技师T01已下钟";
    QTest::newRow("下钟并录单: the end") << "endBook" << kStatus << kWorkInfo << ok(workInfo(1, kStart))
                                     << ok(workInfo(0, kStart)) << "下钟（技师T01）" << "技师T01已下钟，项目未录入";
    QTest::newRow("下钟并录单: the booking")
        << "book" << kBook << kCard << ok(QJsonObject{{"cardInfo", card}, {"orderList", QJsonArray()}})
        << ok(QJsonObject{{"cardInfo", card},
                          {"orderList", QJsonArray{QJsonObject{{"orderId", "OL1"}, {"itemCode", "I1"}, {"qty", 1}}}}})
        << "下钟录单（手牌A08）" << "手牌A08的项目已录入，技师T01已下钟，结钟单未打印";
}

// An end, a start or a booking that gets no answer: the check starts (the transport's
// "请核对后再操作" is not shown), a second press sends nothing while it runs (the booking's lines
// are off the list meanwhile), the server as it was counts as not done and the server with the
// effect ends it as done: a direct end or a booking closes the page, an end with items leaves
// the booking to the next press, which sends only the booking.
void TestModule6Vm::unknownOutcomes()
{
    QFETCH(QString, op);
    QFETCH(QString, call);
    QFETCH(QString, read);
    QFETCH(orvtest::FakeReply, before);
    QFETCH(orvtest::FakeReply, after);
    QFETCH(QString, heading);
    QFETCH(QString, doneNote);
    GlobalConfig::getInstance()->stopServerPrintCount = 1;
    StartServerVm start;
    start.init(&m_info);
    auto end = endVm(60);
    QSignalSpy closed(end.get(), &EndServerVm::closeSignal);
    m_server.routeApi("GET", kCard, ok(QJsonObject{{"cardInfo", QJsonObject{{"cardNo", "A08"}, {"status", "1"}}}}));
    QVERIFY(end->getOrderInfo("", "A08"));
    end->addNewItem(0, {{"itemId", "I1"}, {"itemName", "可乐"}, {"price", 5}, {"num", 1}});
    if (op == "book")
        m_server.routeApi("POST", kStatus, ok());   // the end goes through, the booking does not answer
    orvtest::shortenOutcomes();
    m_server.routeApi("GET", read, before);
    m_server.routeApi("POST", call, ok().delayed(600));
    auto run = [&] {
        if (op == "start")
            QVERIFY(!start.startServer());
        if (op == "end")
            QVERIFY(!end->stopServer(1));
        if (op == "endBook" || op == "book")
            QVERIFY(!end->stopServer(2));
    };
    orvtest::ToastSpy shown;
    run();
    QVERIFY(start.isEnabled() && end->isEnabled());
    QVERIFY2(shown.texts() == QStringList{heading + "：" + orv::pending::kChecking}, qPrintable(shown.texts().join('|')));
    QCOMPARE(end->newItemList()->rowCount(), op == "book" ? 0 : 1);
    run();
    QCOMPARE(count(call), 1);
    QVERIFY2(shown.texts().contains(heading + "：正在核对上次操作的结果，请稍候"), qPrintable(shown.texts().join('|')));
    QTest::qWait(700);   // probes of the server as it was: not done
    QCOMPARE(orv::PendingOutcome::all().size(), 1);
    m_server.routeApi("GET", read, after);
    QTRY_VERIFY2_WITH_TIMEOUT(shown.texts().contains(doneNote), qPrintable(shown.texts().join('|')), 10000);
    QCOMPARE(orv::PendingOutcome::all().size(), 0);
    QCOMPARE(count(call), 1);
    QCOMPARE(closed.count(), op == "end" || op == "book" ? 1 : 0);
    if (op == "endBook") {
        // the next press books only
        m_server.routeApi("POST", kBook, ok());
        QVERIFY(end->stopServer(2));
        QCOMPARE(count(kStatus), 1);
        QCOMPARE(count(kBook), 1);
    }
}

namespace {

// The card's order as the server reads it: {orderId, itemCode, qty} lines.
orvtest::FakeReply cardOrder(const QString &card, const QJsonArray &lines)
{
    return ok(QJsonObject{{"cardInfo", QJsonObject{{"cardNo", card}, {"status", "1"}}}, {"orderList", lines}});
}

QJsonObject orderLine(const QString &id, const QString &code, double qty)
{
    return QJsonObject{{"orderId", id}, {"itemCode", code}, {"qty", qty}};
}

// 可乐 (I1) once, booked on A08 whose order held line OL0 before.
QJsonObject bookingMemo()
{
    new_item_struct line;
    line.itemId = "I1";
    line.itemName = "可乐";
    line.num = 1;
    line.price = 5;
    QJsonObject memo = orv::heldMemo({line}, {{"OL0", 1}});
    memo.insert("staffNo", "T01");
    return memo;
}

}   // namespace

// The booking's check reads that card's order and sees exactly the order before plus the lines
// sent; another card's order, an empty record or a failure is no read of it.
void TestModule6Vm::bookingJudge_data()
{
    QTest::addColumn<orvtest::FakeReply>("read");
    QTest::addColumn<int>("seen");
    const QJsonObject before = orderLine("OL0", "I7", 1);
    QTest::newRow("booked") << cardOrder("A08", {before, orderLine("OL1", "I1", 1)}) << int(orv::Seen::Effect);
    QTest::newRow("not yet") << cardOrder("A08", {before}) << int(orv::Seen::NoEffect);
    QTest::newRow("booked, and another desk's like it") << cardOrder("A08", {before, orderLine("OL1", "I1", 1),
                                                                           orderLine("OL2", "I1", 1)})
                                                        << int(orv::Seen::Elsewhere);
    QTest::newRow("another quantity") << cardOrder("A08", {before, orderLine("OL1", "I1", 2)})
                                      << int(orv::Seen::Elsewhere);
    QTest::newRow("card number in another case") << cardOrder("a08", {before, orderLine("OL1", "I1", 1)})
                                                 << int(orv::Seen::Effect);
    QTest::newRow("another card's order with the line") << cardOrder("A09", {before, orderLine("OL1", "I1", 1)})
                                                        << int(orv::Seen::Unread);
    QTest::newRow("empty record") << ok(QJsonObject()) << int(orv::Seen::Unread);
    QTest::newRow("no data") << ok() << int(orv::Seen::Unread);
    QTest::newRow("failure") << failure("忙") << int(orv::Seen::Unread);
}

void TestModule6Vm::bookingJudge()
{
    QFETCH(orvtest::FakeReply, read);
    QFETCH(int, seen);
    m_server.routeApi("GET", kCard, read);
    const orv::Outcome check = EndServerVm::storedBookingCheck("A08", bookingMemo());
    QCOMPARE(int(check.probe()), seen);
    QVERIFY(check.keepsMemo);   // its lines outlive a check that stops guarding
}

// Another desk's line on the card moves the order the booking is judged against: the booking landing
// later is seen, also by the check rebuilt from the memo it stored (a restart); its lines and
// staff stay in the memo.
void TestModule6Vm::bookingRebases()
{
    const orv::Outcome check = EndServerVm::storedBookingCheck("A08", bookingMemo());
    const QJsonObject before = orderLine("OL0", "I7", 1);
    const QJsonObject other = orderLine("OL2", "I9", 1);
    m_server.routeApi("GET", kCard, cardOrder("A08", {before, other}));
    QCOMPARE(int(check.probe()), int(orv::Seen::Elsewhere));
    QVERIFY(check.memoNow);
    const QJsonObject moved = check.memoNow();
    QCOMPARE(orv::orderedBefore(moved), (QHash<QString, double>{{"OL0", 1}, {"OL2", 1}}));
    QCOMPARE(orv::heldLines(moved).size(), 1);
    QCOMPARE(moved.value("staffNo").toString(), QString("T01"));
    m_server.routeApi("GET", kCard, cardOrder("A08", {before, other, orderLine("OL3", "I1", 1)}));
    QCOMPARE(int(check.probe()), int(orv::Seen::Effect));
    QCOMPARE(int(EndServerVm::storedBookingCheck("A08", moved).probe()), int(orv::Seen::Effect));
    // judged against the order before the first read, the same order is not this booking alone
    QCOMPARE(int(EndServerVm::storedBookingCheck("A08", bookingMemo()).probe()), int(orv::Seen::Elsewhere));
}

// A booking that no longer guards (its row "held"): its lines come back marked when its card is on
// the page, leave with another card, come back with it; the operator removing them ends the row.
void TestModule6Vm::heldLinesComeBack()
{
    orv::StoredCheck held;
    held.operation = "serviceBook";
    held.target = "A08";
    held.title = "下钟录单";
    held.label = "手牌A08";
    held.kind = EndServerVm::kBookingCheck;
    held.state = orv::PendingOutcome::kHeld;
    held.memo = bookingMemo();
    held.startedMs = QDateTime::currentMSecsSinceEpoch() - 25LL * 3600 * 1000;
    QVERIFY(orv::storeCheck(held));
    auto vm = endVm(60);
    vm->addNewItem(0, {{"itemId", "I2"}, {"itemName", "果盘"}, {"price", 20}, {"num", 1}});
    auto marked = [&] {
        QStringList out;
        for (const new_item_struct &line : vm->newItemList()->rows())
            out << line.itemId + (line.unconfirmed ? "*" : "");
        return out.join(' ');
    };
    m_server.routeApi("GET", kCard, cardOrder("A08", {}));
    QVERIFY(vm->getOrderInfo("", "A08"));
    QCOMPARE(marked(), QString("I2 I1*"));
    m_server.routeApi("GET", kCard, cardOrder("A09", {}));
    QVERIFY(vm->getOrderInfo("", "A09"));
    QCOMPARE(marked(), QString("I2"));
    m_server.routeApi("GET", kCard, cardOrder("A08", {}));
    QVERIFY(vm->getOrderInfo("", "A08"));
    QCOMPARE(marked(), QString("I2 I1*"));
    QCOMPARE(orv::storedChecks().size(), 1);
    vm->deleteNewItem(1);
    QCOMPARE(marked(), QString("I2"));
    QVERIFY(orv::storedChecks().isEmpty());
}

void TestModule6Vm::durationTexts_data()
{
    QTest::addColumn<int>("served");   // seconds
    QTest::addColumn<int>("due");      // minutes after the start
    QTest::addColumn<QString>("text");
    QTest::newRow("45 min, 15 early") << 45 * 60 << 60 << "45分钟 -15";
    QTest::newRow("65 min, on time") << 65 * 60 << 65 << "1小时5分钟 0";
    QTest::newRow("3599 s") << 3599 << 0 << "59分钟 59";
    QTest::newRow("3600 s") << 3600 << 0 << "1小时0分钟 60";
}

void TestModule6Vm::durationTexts()
{
    QFETCH(int, served);
    QFETCH(int, due);
    QFETCH(QString, text);
    QCOMPARE(EndServerVm::durationText(kStart, kStart.addSecs(60 * due), kStart.addSecs(served)), text);
}

QTEST_MAIN(TestModule6Vm)
#include "tst_module6vm.moc"
