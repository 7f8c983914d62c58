// Consumption entry's view model against the fake cloud server: loading and locking, the item
// choice, line edits, the save body, refunds, reprints and the unlock when the screen goes.
#include "app/pending/PendingKnobs.h"
#include "app/Ask.h"
#include "modules/module2/ConsumeReceipt.h"
#include "modules/module2/Module2Vm.h"

#include "FakeCloudServer.h"
#include "MessageCapture.h"
#include "Module2Fixture.h"
#include "ServiceTestKit.h"

#include "app/MainClass.h"
#include "common/Figures.h"
#include "common/LocalSettings.h"
#include "common/Sqlite.h"
#include "dto/orders/OrderRecords.h"
#include "dto/system/QtParamsDto.h"
#include "net/ReadMade.h"

#include <QPointer>
#include <QScopeGuard>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace m2test;
using orvtest::FakeCloudServer;
using orvtest::FakeReply;

namespace {

// A line as a save sent it (and its check holds it).
new_item_struct sentLine(const QString &itemId, const QString &name, double num, double price)
{
    new_item_struct line;
    line.itemId = itemId;
    line.itemName = name;
    line.num = num;
    line.price = price;
    return line;
}

const QString kCardCall = "/bca01/getCardOrderInfo";
const QString kRoomCall = "/bca01/getHisRoomOrderInfo";
const QString kUnlock = "/bea01/cancelLock";
const QString kItems = "/bca01/getItemList";
const QString kSaveCard = "/bca01/saveHandCardOrder";
const QString kSaveRoom = "/bca01/saveHisRoomOrder";

QStringList texts(const QJsonValue &array)
{
    QStringList out;
    for (const QJsonValue &v : array.toArray())
        out.append(v.toString());
    return out;
}

} // namespace

class TestModule2Vm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void loadRequests_data();
    void loadRequests();
    void loadWhileBusy();
    void missingCard();
    void replacedLoadsUnlock_data();
    void replacedLoadsUnlock();
    void roomCards();
    void departments_data();
    void departments();
    void nameCodeSearch();
    void addedLines();
    void addedItemChosen_data();
    void addedItemChosen();
    void saveBodies_data();
    void saveBodies();
    void saveOnRoom();
    void saveWithoutData();
    void saveFailureKeepsEverything();
    void refunds();
    void refundLinesFollowTheirOrder_data();
    void refundLinesFollowTheirOrder();
    void failedRoomStillReleasesTheCard();
    void fractionalRefunds_data();
    void fractionalRefunds();
    void refundOfNothing_data();
    void refundOfNothing();
    void changeNum_data();
    void changeNum();
    void typedQuantityBeyondInt_data();
    void typedQuantityBeyondInt();
    void settingsReadOnOpening_data();
    void settingsReadOnOpening();
    void cardSummaryIsReadOnly();
    void reprint();
    void cleanWithoutOrder();
    void destructionUnlocks();
    void saveSeenBooked_data();
    void saveSeenBooked();
    void saveCheckRebases_data();
    void saveCheckRebases();
    void repeatWithinOneSecond_data();
    void repeatWithinOneSecond();
    void bookingApartWithinOneSecond_data();
    void bookingApartWithinOneSecond();
    void saveReadsItsBaseline_data();
    void saveReadsItsBaseline();
    void heldLinesStayWithTheirCard();
    void checkedLinesShownApart();

private:
    // A view model with card A1 loaded (ordered line O1 of 3) and the item grid I1..I3.
    std::unique_ptr<Module2Vm> loadedVm();
    void addLine(Module2Vm &vm, int tile, const QVariantMap &extra = {});
    QJsonObject lastData(const QString &call) const
    {
        return m_server.lastRequest(FakeCloudServer::api(call)).jsonData();
    }
    int count(const QString &call) const { return m_server.requestCount(FakeCloudServer::api(call)); }

    FakeCloudServer m_server;
};

void TestModule2Vm::initTestCase()
{
    QVERIFY(m_server.start());
    Sqlite store;   // the local settings the screen reads
    QVERIFY(store.open() && store.createTable());
    store.close();
    MainClass::getInstance();
}

void TestModule2Vm::init()
{
    orvtest::resetServer(m_server);
    // a venue without categories (a success with no data at all would be a spoiled reply)
    m_server.routeApi("GET", "/bca01/getTypeList", ok(QJsonArray()));
    setOperator(kTwoAreas);
}

std::unique_ptr<Module2Vm> TestModule2Vm::loadedVm()
{
    m_server.routeApi("GET", kCardCall, cardOrder("A1", {orderLine("O1", "I1", 3)}, 30));
    m_server.routeApi("GET", kItems, ok(QJsonArray{item("I1"), item("I2", 5), item("I3", 8)}));
    auto vm = std::make_unique<Module2Vm>();
    vm->getItemListApi(QString(), QString(), QString());
    vm->getOrderInfo(QString(), "A1", QString());
    m_server.clearRequests();
    return vm;
}

// A line for the tile, with the tile's record as the screen reads it at the touch.
void TestModule2Vm::addLine(Module2Vm &vm, int tile, const QVariantMap &extra)
{
    const item_struct item = vm.itemList()->getOne(tile);
    QVariantMap data{{"itemId", item.itemId},     {"itemName", "品"},          {"num", 1},
                     {"price", item.price},       {"departNo", "D1"},          {"departName", "水吧"},
                     {"staffNo", "8001"},         {"isTemp", item.isTemp},     {"isJsxm", item.isJsxm},
                     {"isWeighed", item.isWeighed}, {"isDeskNo", item.isDeskNo}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        data.insert(it.key(), it.value());
    vm.addNewItem(tile, data);
}

void TestModule2Vm::loadRequests_data()
{
    QTest::addColumn<QString>("rfid");
    QTest::addColumn<QString>("cardNo");
    QTest::addColumn<QString>("roomNo");
    QTest::addColumn<QStringList>("calls");

    QTest::newRow("swiped card") << "E0041" << "" << "" << QStringList{kCardCall};
    QTest::newRow("typed card") << "" << "A1" << "" << QStringList{kCardCall};
    QTest::newRow("room") << "" << "" << "V01" << QStringList{kRoomCall};
    // The card loaded first is replaced by the room at once: its lock goes.
    QTest::newRow("card and room") << "" << "A1" << "V01" << QStringList{kCardCall, kRoomCall, kUnlock};
    QTest::newRow("nothing") << "" << "" << "" << QStringList{};
}

void TestModule2Vm::loadRequests()
{
    QFETCH(QString, rfid);
    QFETCH(QString, cardNo);
    QFETCH(QString, roomNo);
    QFETCH(QStringList, calls);
    m_server.routeApi("GET", kCardCall, cardOrder("A1", {orderLine("O1", "I1", 3)}, 30, "常客"));
    m_server.routeApi("GET", kRoomCall, roomOrder("V01", {orderLine("O2", "I2", 1), orderLine("O3", "I2", 1)}, 20));

    Module2Vm vm;
    QVERIFY(vm.getOrderInfo(rfid, cardNo, roomNo));
    const QList<orvtest::RecordedRequest> sent = m_server.requests();
    QCOMPARE(sent.size(), calls.size());
    for (int i = 0; i < calls.size(); ++i) {
        QCOMPARE(sent.at(i).path, FakeCloudServer::api(calls.at(i)));
        if (calls.at(i) == kUnlock)
            continue;
        const QJsonObject data = sent.at(i).jsonData();
        QCOMPARE(data.value("lockMode"), QJsonValue(1));   // the number, not the text
        QCOMPARE(data.value("cardUid").toString(), rfid);
        QCOMPARE(data.value("cardNo").toString(), cardNo);
        QCOMPARE(data.value("roomNo").toString(), roomNo);
        QCOMPARE(data.contains("cardUid"), !rfid.isEmpty());
        QCOMPARE(data.contains("roomNo"), !roomNo.isEmpty());
    }
    QVERIFY(vm.isEnabled());
    if (calls.isEmpty()) {
        QVERIFY(vm.cardNo().isEmpty() && vm.roomNo().isEmpty() && !vm.cardDto());
        return;
    }
    // The room wins when both load; the card was replaced and released.
    const bool room = !roomNo.isEmpty();
    QCOMPARE(vm.roomNo(), room ? QString("V01") : QString());
    QCOMPARE(vm.cardNo(), room ? QString() : QString("A1"));
    QCOMPARE(vm.isCustMode(), room);
    QCOMPARE(vm.oldAmount(), room ? 20.0 : 30.0);
    QCOMPARE(vm.totalAmount(), vm.oldAmount());
    QCOMPARE(vm.oldItemList()->rowCount(), room ? 2 : 1);
    QCOMPARE(vm.remark(), room ? QString() : QString("【A1】常客"));
    QCOMPARE(count(kUnlock), room && !cardNo.isEmpty() ? 1 : 0);
}

void TestModule2Vm::loadWhileBusy()
{
    Module2Vm vm;
    vm.setIsEnabled(false);
    QVERIFY(!vm.getOrderInfo(QString(), "A1", QString()));
    QCOMPARE(m_server.requestCount(), 0);
    QVERIFY(!vm.isEnabled());
}

void TestModule2Vm::missingCard()
{
    Module2Vm vm;
    m_server.routeApi("GET", kCardCall, cardOrder("A1"));
    QVERIFY(vm.getOrderInfo(QString(), "A1", QString()));
    orvtest::ScriptedToasts toasts;
    toasts.expect("未找到手牌信息", "error");
    m_server.routeApi("GET", kCardCall, ok(QJsonObject{{"amount", 0}, {"orderList", QJsonArray()}}));
    QVERIFY(!vm.getOrderInfo(QString(), "B2", QString()));
    QVERIFY(toasts.done());
    QVERIFY(vm.cardNo().isEmpty());
    QVERIFY(vm.isEnabled());

    // A refusal shows the server's text; a success without data says the reply was spoiled.
    toasts.expect("手牌已被其他终端锁定", "error");
    m_server.routeApi("GET", kCardCall, failure("手牌已被其他终端锁定"));
    QVERIFY(!vm.getOrderInfo(QString(), "B2", QString()));
    toasts.expect(orv::kSpoiledReply, "error");
    m_server.routeApi("GET", kCardCall, FakeReply::json(QByteArray(R"({"code":"0","msg":"ok"})")));
    QVERIFY(!vm.getOrderInfo(QString(), "B2", QString()));
    QVERIFY(toasts.done());
    QCOMPARE(count(kUnlock), 0);   // failed loads release nothing
}

void TestModule2Vm::replacedLoadsUnlock_data()
{
    QTest::addColumn<QString>("first");   // "card:X" or "room:X"
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("secondFails");
    QTest::addColumn<QStringList>("cards");   // released by the second load
    QTest::addColumn<QStringList>("rooms");

    QTest::newRow("card to card") << "card:A1" << "card:B2" << false << QStringList{"A1"} << QStringList{};
    QTest::newRow("card to room") << "card:A1" << "room:V01" << false << QStringList{"A1"} << QStringList{};
    QTest::newRow("room to card") << "room:V01" << "card:A1" << false << QStringList{} << QStringList{"V01"};
    QTest::newRow("room to room") << "room:V01" << "room:V02" << false << QStringList{} << QStringList{"V01"};
    QTest::newRow("same card") << "card:A1" << "card:A1" << false << QStringList{} << QStringList{};
    QTest::newRow("failed load") << "card:A1" << "card:B2" << true << QStringList{} << QStringList{};
}

void TestModule2Vm::replacedLoadsUnlock()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, secondFails);
    QFETCH(QStringList, cards);
    QFETCH(QStringList, rooms);

    Module2Vm vm;
    auto load = [&](const QString &what, bool fails) {
        const QString no = what.section(':', 1);
        const bool card = what.startsWith("card");
        if (fails)
            m_server.routeApi("GET", card ? kCardCall : kRoomCall, failure("被锁定"));
        else if (card)
            m_server.routeApi("GET", kCardCall, cardOrder(no));
        else
            m_server.routeApi("GET", kRoomCall, roomOrder(no));
        return vm.getOrderInfo(QString(), card ? no : QString(), card ? QString() : no);
    };
    QVERIFY(load(first, false));
    QCOMPARE(count(kUnlock), 0);
    QCOMPARE(load(second, secondFails), !secondFails);
    if (cards.isEmpty() && rooms.isEmpty()) {
        QCOMPARE(count(kUnlock), 0);
        return;
    }
    QCOMPARE(count(kUnlock), 1);
    const QJsonObject body = lastData(kUnlock);
    QCOMPARE(body.value("lockMode"), QJsonValue("1"));
    QCOMPARE(texts(body.value("cardList")), cards);
    QCOMPARE(texts(body.value("roomList")), rooms);

    // What the screen holds now is released when it is cleared.
    m_server.clearRequests();
    vm.cleanData();
    const QJsonObject now = lastData(kUnlock);
    QCOMPARE(texts(now.value("cardList")) + texts(now.value("roomList")), QStringList{second.section(':', 1)});
}

void TestModule2Vm::roomCards()
{
    Module2Vm vm;
    m_server.routeApi("GET", "/bba01/getRoomDetail",
                      ok(QJsonObject{{"roomNo", "V01"},
                                     {"cardList", QJsonArray{QJsonObject{{"cardNo", "A1"}}, QJsonObject{{"cardNo", "B2"}}}}}));
    QCOMPARE(vm.getRoomCards("V01"), (QStringList{"A1", "B2"}));
    QCOMPARE(lastData("/bba01/getRoomDetail").value("roomNo").toString(), QString("V01"));

    m_server.routeApi("GET", "/bba01/getRoomDetail", FakeReply::json(QByteArray(R"({"code":"0","msg":"ok"})")));
    QCOMPARE(vm.getRoomCards("V01"), QStringList());
    orvtest::ScriptedToasts toasts;
    toasts.expect("房间不存在", "error");
    m_server.routeApi("GET", "/bba01/getRoomDetail", failure("房间不存在"));
    QCOMPARE(vm.getRoomCards("V09"), QStringList());
    QVERIFY(toasts.done());
    QVERIFY(vm.isEnabled());
}

void TestModule2Vm::departments_data()
{
    QTest::addColumn<QStringList>("itemDeparts");
    QTest::addColumn<bool>("operatorHasAreas");
    QTest::addColumn<QStringList>("candidates");   // "" entry: refused with the message

    QTest::newRow("no departments: all areas") << QStringList{} << true << QStringList{"D1", "D2"};
    QTest::newRow("no departments, no areas") << QStringList{} << false << QStringList{};
    QTest::newRow("matching areas in item order") << QStringList{"D2", "D9", "D1"} << true << QStringList{"D2", "D1"};
    QTest::newRow("no area matches") << QStringList{"D9", "D3"} << true << QStringList{};
    QTest::newRow("no areas: from the directory") << QStringList{"D3", "D5"} << false << QStringList{"D3"};
}

void TestModule2Vm::departments()
{
    QFETCH(QStringList, itemDeparts);
    QFETCH(bool, operatorHasAreas);
    QFETCH(QStringList, candidates);
    setOperator(operatorHasAreas ? kTwoAreas : QList<area_type_struct>{});
    m_server.routeApi("GET", "/bca01/getDepartments",
                      ok(QJsonArray{QJsonObject{{"code", "D3"}, {"name", "前厅"}}, QJsonObject{{"code", "D9"}, {"name", "后厨"}}}));
    QJsonObject tile = item("I1");
    tile.insert("departments", QJsonArray::fromStringList(itemDeparts));
    m_server.routeApi("GET", kItems, ok(QJsonArray{tile}));
    Module2Vm vm;
    vm.init(QString());   // fills the directory (D3, D9 known even where the operator has areas)
    vm.getItemListApi(QString(), QString(), QString());

    orvtest::ScriptedToasts toasts;
    if (candidates.isEmpty())
        toasts.expect("项目未设置部门", "error");
    QCOMPARE(vm.checkDepart(0), !candidates.isEmpty());
    QVERIFY(toasts.done());
    QStringList shown;
    for (int i = 0; i < vm.areaList()->rowCount(); ++i)
        shown.append(vm.areaList()->getMap(i).value("areaId").toString());
    QCOMPARE(shown, candidates);
    if (candidates == QStringList{"D3"})
        QCOMPARE(vm.areaList()->getMap(0).value("areaName").toString(), QString("前厅"));
}

void TestModule2Vm::nameCodeSearch()
{
    m_server.routeApi("GET", kItems, ok(QJsonArray{item("I1"), item("I2")}));
    Module2Vm vm;
    vm.getItemListApi("T1", QString(), QString());
    const QJsonObject byType = lastData(kItems);
    QCOMPARE(byType.value("onType").toString(), QString("T1"));
    QCOMPARE(byType.value("ver"), QJsonValue(1));
    QCOMPARE(texts(byType.value("departList")), (QStringList{"D1", "D2"}));
    QVERIFY(byType.contains("plu") && byType.value("plu").toString().isEmpty());
    QVERIFY(!byType.contains("barCode"));
    QCOMPARE(vm.itemList()->rowCount(), 2);

    m_server.clearRequests();
    vm.queryPlu("K");   // one character keeps the grid, asks nothing
    QCOMPARE(m_server.requestCount(), 0);
    QCOMPARE(vm.itemList()->rowCount(), 2);

    QSignalSpy typeSignal(&vm, &Module2Vm::typeListChanged);
    m_server.routeApi("GET", kItems, ok(QJsonArray{item("K1")}));
    vm.queryPlu("KL");
    const QJsonObject byName = lastData(kItems);
    QCOMPARE(byName.value("plu").toString(), QString("KL"));
    QVERIFY(!byName.contains("ver") && !byName.contains("onType"));
    QCOMPARE(vm.itemList()->rowCount(), 1);
    QCOMPARE(typeSignal.count(), 1);

    m_server.clearRequests();
    vm.queryPlu("");   // empties the grid without a request
    QCOMPARE(m_server.requestCount(), 0);
    QCOMPARE(vm.itemList()->rowCount(), 0);

    // Without work areas the key is left out.
    setOperator({});
    vm.queryPlu("KL");
    QVERIFY(!lastData(kItems).contains("departList"));
}

void TestModule2Vm::addedLines()
{
    auto vm = loadedVm();
    addLine(*vm, 1, {{"tagIds", QVariantList{QVariantMap{{"code", "G1"}}}}, {"remark", "少冰"}});
    QCOMPARE(vm->newItemList()->rowCount(), 1);
    const new_item_struct line = vm->newItemList()->get().at(0);
    QCOMPARE(line.itemId, QString("I2"));
    QCOMPARE(line.remark, QString("少冰"));
    QCOMPARE(line.tagIds.size(), 1);
    QCOMPARE(line.status, LineStatus::Normal);
    QCOMPARE(vm->newAmount(), 5.0);
    QCOMPARE(vm->totalAmount(), 35.0);
    QCOMPARE(vm->getNewItemIndex("I2"), 0);
    QCOMPARE(vm->getNewItemIndex("I9"), -1);
    QVERIFY(!vm->isNeedDeskNo());

    // A record without an item code at a row outside the grid, and a busy view model, add nothing.
    vm->addNewItem(7, {{"num", 1}});
    vm->setIsEnabled(false);
    addLine(*vm, 0);
    vm->setIsEnabled(true);
    QCOMPARE(vm->newItemList()->rowCount(), 1);
    QCOMPARE(m_server.requestCount(), 0);   // adding lines asks the server nothing

    // A tap merge on an item code goes to its first line whatever its status.
    vm->refund(0, 1, QString());   // a refund line of I1 (row 0)
    QCOMPARE(vm->getNewItemIndex("I1"), 0);
    vm->addNum(vm->getNewItemIndex("I1"), 1);   // a refund line never reaches zero
    QCOMPARE(vm->newItemList()->get().at(0).num, -1.0);
}

// The item of a new line: the record's "itemId" found in the grid by its code, else the row at
// `index`; its flags from the grid's item, from the record only when the grid no longer holds it.
void TestModule2Vm::addedItemChosen_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QVariantMap>("record");
    QTest::addColumn<QString>("itemId");   // "": nothing added
    QTest::addColumn<QString>("weighed");
    QTest::addColumn<QString>("deskNo");

    // the grid: I1 plain, W1 weighed and asking for a desk number
    QTest::newRow("code in the record, row of another item") << 1 << QVariantMap{{"itemId", "I1"}} << "I1"
                                                             << "0"
                                                             << "0";
    QTest::newRow("code in the record, its flags ignored")
        << 0 << QVariantMap{{"itemId", "I1"}, {"isWeighed", "1"}, {"isDeskNo", "1"}} << "I1"
        << "0"
        << "0";
    QTest::newRow("no code: the row at index") << 1 << QVariantMap{{"num", 0.5}} << "W1"
                                               << "1"
                                               << "1";
    QTest::newRow("code the grid no longer holds: the record's flags")
        << 0 << QVariantMap{{"itemId", "G9"}, {"itemName", "旧品"}, {"isWeighed", "1"}} << "G9"
        << "1"
        << "0";
    QTest::newRow("no code, row outside the grid") << 5 << QVariantMap{{"num", 1}} << ""
                                                   << ""
                                                   << "";
    QTest::newRow("no code, no row") << -1 << QVariantMap{} << ""
                                     << ""
                                     << "";
}

void TestModule2Vm::addedItemChosen()
{
    QFETCH(int, index);
    QFETCH(QVariantMap, record);
    QFETCH(QString, itemId);
    QFETCH(QString, weighed);
    QFETCH(QString, deskNo);
    auto vm = loadedVm();
    QJsonObject seeds = item("W1", 32);
    seeds.insert("isWeighed", "1");
    seeds.insert("isDeskNo", "1");
    m_server.routeApi("GET", kItems, ok(QJsonArray{item("I1"), seeds}));
    vm->getItemListApi(QString(), QString(), QString());
    QCOMPARE(vm->itemList()->indexOf("W1"), 1);

    vm->addNewItem(index, record);
    if (itemId.isEmpty()) {
        QCOMPARE(vm->newItemList()->rowCount(), 0);
        QVERIFY(vm->saveBody(QString()).value("items").toArray().isEmpty());
        return;
    }
    QCOMPARE(vm->newItemList()->rowCount(), 1);
    const new_item_struct line = vm->newItemList()->rows().at(0);
    QCOMPARE(line.itemId, itemId);
    QCOMPARE(line.isWeighed, weighed);
    QCOMPARE(line.isDeskNo, deskNo);
    QCOMPARE(vm->saveBody(QString()).value("items").toArray().at(0).toObject().value("itemCode").toString(),
             itemId);
}

void TestModule2Vm::saveBodies_data()
{
    QTest::addColumn<QString>("lines");   // n normal, g gift, r refund of 2, t set-price gift, j technician, d desk
    QTest::addColumn<QStringList>("flags");

    QTest::newRow("normal gift refund") << "ngr" << QStringList{"isDel", "isFree", "isNormal"};
    QTest::newRow("gifts only") << "gg" << QStringList{"isFree"};
    QTest::newRow("set-price gift") << "t" << QStringList{"isFree"};
    QTest::newRow("refund only") << "r" << QStringList{"isDel"};
    QTest::newRow("technician") << "j" << QStringList{"isNormal"};
    QTest::newRow("desk line and plain line") << "dn" << QStringList{"isNormal"};
}

void TestModule2Vm::saveBodies()
{
    QFETCH(QString, lines);
    QFETCH(QStringList, flags);
    QJsonArray grid{item("I1"), item("I2", 5)};
    QJsonObject temp = item("T1", 0);
    temp.insert("isTemp", "1");
    QJsonObject tech = item("J1", 188);
    tech.insert("isJsxm", "1");
    QJsonObject desk = item("K1", 20);
    desk.insert("isDeskNo", "1");
    grid << temp << tech << desk;
    auto vm = loadedVm();
    m_server.routeApi("GET", kItems, ok(grid));
    vm->getItemListApi(QString(), QString(), QString());

    // Lines are added in reverse so that the body lists them in the order of `lines`.
    for (int i = lines.size() - 1; i >= 0; --i) {
        switch (lines.at(i).toLatin1()) {
        case 'n': addLine(*vm, 1); break;
        case 'g': addLine(*vm, 0, {{"tagIds", QVariantList{QVariantMap{{"code", "G1"}, {"tags", QVariantList{QVariantMap{{"code", "a"}, {"name", "热"}}}}}}}}); vm->giveFree(0); break;
        case 'r': vm->refund(0, 2, QString()); break;
        case 't': addLine(*vm, 2, {{"price", 66.0}}); vm->giveFree(0); break;
        case 'j': addLine(*vm, 3, {{"serviceType", "1"}, {"pushNo", "9001"}, {"overFlg", 2}, {"isAdd", true}}); break;
        case 'd': addLine(*vm, 4); break;
        }
    }
    m_server.routeApi("POST", kSaveCard, ok(QJsonObject{{"orderArea", "水吧"}, {"orderDate", "2026-12-14 10:00:00"}}));
    QVERIFY(vm->save("T08"));
    QCOMPARE(count(kSaveCard), 1);
    const QJsonObject body = lastData(kSaveCard);
    QCOMPARE(body.value("lockMode"), QJsonValue("1"));
    QCOMPARE(body.value("cardNo").toString(), QString("A1"));
    QVERIFY(!body.contains("mode") && !body.contains("roomUid"));
    QStringList present;
    for (const char *f : {"isDel", "isFree", "isNormal"}) {
        if (body.contains(f)) {
            QCOMPARE(body.value(f), QJsonValue(1));
            present.append(f);
        }
    }
    QCOMPARE(present, flags);

    const QJsonArray items = body.value("items").toArray();
    QCOMPARE(items.size(), lines.size());
    for (int i = 0; i < lines.size(); ++i) {
        const QJsonObject o = items.at(i).toObject();
        QVERIFY(o.contains("itemCode") && o.contains("departNo") && o.contains("status"));
        switch (lines.at(i).toLatin1()) {
        case 'n':
            QCOMPARE(o.value("status"), QJsonValue(1));
            QCOMPARE(o.value("num"), QJsonValue(1));
            QVERIFY(!o.contains("price") && !o.contains("tags") && !o.contains("deskNo"));
            QCOMPARE(o.value("staffNo").toString(), QString("8001"));
            break;
        case 'g':
            QCOMPARE(o.value("status"), QJsonValue(3));
            QCOMPARE(o.value("price"), QJsonValue(0));
            QCOMPARE(o.value("isFree"), QJsonValue(1));
            QCOMPARE(o.value("tags").toArray().size(), 1);
            break;
        case 't':
            QCOMPARE(o.value("price"), QJsonValue(0));   // a gift's set price is not sent
            QCOMPARE(o.value("isFree"), QJsonValue(1));
            break;
        case 'r':
            QCOMPARE(o.value("status"), QJsonValue(2));
            QCOMPARE(o.value("num"), QJsonValue(2));
            QCOMPARE(o.value("orderId").toString(), QString("O1"));
            QVERIFY(!o.contains("staffNo") && !o.contains("price") && !o.contains("tags"));
            break;
        case 'j':
            QCOMPARE(o.value("pzMode").toString(), QString("1"));
            QCOMPARE(o.value("pushNo").toString(), QString("9001"));
            QCOMPARE(o.value("overFlg"), QJsonValue(2));
            QCOMPARE(o.value("isAdd"), QJsonValue(1));
            break;
        case 'd':
            QCOMPARE(o.value("deskNo").toString(), QString("T08"));
            break;
        }
    }
    // A save with data ends the order: the lock goes, the screen empties.
    QCOMPARE(count(kUnlock), 1);
    QCOMPARE(vm->newItemList()->rowCount(), 0);
    QVERIFY(vm->cardNo().isEmpty() && !vm->cardDto());
}

void TestModule2Vm::saveOnRoom()
{
    m_server.routeApi("GET", kRoomCall, roomOrder("V01"));
    m_server.routeApi("GET", kItems, ok(QJsonArray{item("I1")}));
    Module2Vm vm;
    QVERIFY(!vm.save(QString()));   // nothing loaded
    vm.getItemListApi(QString(), QString(), QString());
    addLine(vm, 0);
    QVERIFY(!vm.save(QString()));   // still nothing loaded
    QVERIFY(vm.getOrderInfo(QString(), QString(), "V01"));
    m_server.routeApi("POST", kSaveRoom, ok(QJsonObject{{"orderDate", "2026-12-14 10:00:00"}}));
    QVERIFY(vm.save(QString()));
    const QJsonObject body = lastData(kSaveRoom);
    QCOMPARE(body.value("mode"), QJsonValue(1));
    QCOMPARE(body.value("roomUid").toString(), QString("RO-V01"));
    QVERIFY(!body.contains("cardNo"));
    QCOMPARE(count(kSaveCard), 0);
    QCOMPARE(texts(lastData(kUnlock).value("roomList")), QStringList{"V01"});
}

void TestModule2Vm::saveWithoutData()
{
    auto vm = loadedVm();
    addLine(*vm, 0);
    m_server.routeApi("POST", kSaveCard, FakeReply::json(QByteArray(R"({"code":"0","msg":"ok"})")));
    orvtest::ScriptedToasts toasts;
    toasts.expect("操作成功", "success");
    orvtest::MessageCapture log;
    QVERIFY(vm->save(QString()));
    QVERIFY(toasts.done());
    // The booked lines do not stay to be booked again; the lock goes with them.
    QCOMPARE(vm->newItemList()->rowCount(), 0);
    QVERIFY(vm->cardNo().isEmpty());
    QCOMPARE(count(kUnlock), 1);
    QCOMPARE(log.count("without reply data"), 1);
}

void TestModule2Vm::saveFailureKeepsEverything()
{
    auto vm = loadedVm();
    addLine(*vm, 0);
    m_server.routeApi("POST", kSaveCard, failure("库存不足"));
    orvtest::ScriptedToasts toasts;
    toasts.expect("库存不足", "error");
    QVERIFY(!vm->save(QString()));
    QVERIFY(toasts.done());
    QCOMPARE(vm->newItemList()->rowCount(), 1);
    QCOMPARE(vm->cardNo(), QString("A1"));
    QCOMPARE(count(kUnlock), 0);
    QVERIFY(vm->isEnabled());
    vm->setIsEnabled(false);
    QVERIFY(!vm->save(QString()));   // busy
}

void TestModule2Vm::refunds()
{
    auto vm = loadedVm();
    addLine(*vm, 0);   // a normal line of the same item does not count
    QCOMPARE(vm->checkRefundNum(0), 3.0);
    vm->refund(0, 1, QString());
    QCOMPARE(vm->checkRefundNum(0), 2.0);
    vm->refund(0, 2, QString());
    QCOMPARE(vm->newItemList()->rowCount(), 2);
    const new_item_struct refund = vm->newItemList()->get().at(0);
    QCOMPARE(refund.num, -3.0);
    QCOMPARE(refund.minNum, -3.0);
    QCOMPARE(refund.orderId, QString("O1"));
    QCOMPARE(vm->checkRefundNum(0), 0.0);
    QCOMPARE(vm->newAmount(), 10.0 - 30.0);

    orvtest::ScriptedToasts toasts;
    toasts.expect("当前已无可退数量", "error");
    vm->refund(0, 1, QString());
    QVERIFY(toasts.done());
    QCOMPARE(vm->newItemList()->get().at(0).num, -3.0);
}

// A refund line belongs to the order it was taken from: a load that replaces the card or room
// takes it away (it would be booked on the next guest's order); sale and gift lines stay.
void TestModule2Vm::refundLinesFollowTheirOrder_data()
{
    QTest::addColumn<QString>("next");   // the second load: "card:X", "room:X", "fail:X"
    QTest::addColumn<QList<int>>("kept");   // statuses of the lines left, newest first

    const QList<int> all{LineStatus::Refund, LineStatus::Gift, LineStatus::Normal};
    const QList<int> sales{LineStatus::Gift, LineStatus::Normal};
    QTest::newRow("another card") << "card:B2" << sales;
    QTest::newRow("a room") << "room:V01" << sales;
    QTest::newRow("the same card again") << "card:A1" << all;
    QTest::newRow("a load that fails") << "fail:B2" << all;
}

void TestModule2Vm::refundLinesFollowTheirOrder()
{
    QFETCH(QString, next);
    QFETCH(QList<int>, kept);
    auto vm = loadedVm();
    addLine(*vm, 1);
    addLine(*vm, 2);
    vm->giveFree(0);
    vm->refund(0, 1, QString());
    QCOMPARE(vm->newItemList()->rowCount(), 3);

    const QString no = next.section(':', 1);
    if (next.startsWith("card"))
        m_server.routeApi("GET", kCardCall, cardOrder(no));
    else if (next.startsWith("room"))
        m_server.routeApi("GET", kRoomCall, roomOrder(no));
    else
        m_server.routeApi("GET", kCardCall, failure("被锁定"));
    const bool room = next.startsWith("room");
    vm->getOrderInfo(QString(), room ? QString() : no, room ? no : QString());

    QList<int> statuses;
    for (const new_item_struct &line : vm->newItemList()->rows())
        statuses.append(line.status);
    QCOMPARE(statuses, kept);
    QCOMPARE(vm->newAmount(), vm->newItemList()->getAmount());

    // What is saved goes to the order now held, without another order's refund.
    if (next.startsWith("fail"))   // the save reads the order it goes to first
        m_server.routeApi("GET", kCardCall, cardOrder("A1", {orderLine("O1", "I1", 3)}, 30));
    m_server.routeApi("POST", room ? kSaveRoom : kSaveCard, ok(QJsonObject{{"orderDate", "2026-12-14 10:00:00"}}));
    QVERIFY(vm->save(QString()));
    const QJsonObject body = lastData(room ? kSaveRoom : kSaveCard);
    if (!room)
        QCOMPARE(body.value("cardNo").toString(), next.startsWith("card") ? no : QString("A1"));
    QCOMPARE(body.contains("isDel"), kept.contains(LineStatus::Refund));
    for (const QJsonValue &line : body.value("items").toArray()) {
        if (line.toObject().value("status").toInt() == LineStatus::Refund)
            QCOMPARE(line.toObject().value("orderId").toString(), QString("O1"));
    }
}

// A load of a card and a room that replaces the card and then fails on the room still releases
// the card it replaced.
void TestModule2Vm::failedRoomStillReleasesTheCard()
{
    auto vm = loadedVm();
    m_server.routeApi("GET", kCardCall, cardOrder("B2"));
    m_server.routeApi("GET", kRoomCall, failure("房间不存在"));
    QVERIFY(!vm->getOrderInfo(QString(), "B2", "V09"));
    QCOMPARE(count(kUnlock), 1);
    QCOMPARE(texts(lastData(kUnlock).value("cardList")), QStringList{"A1"});
    QCOMPARE(vm->cardDto()->cardNo(), QString("B2"));
    QVERIFY(vm->isEnabled());

    // Released once: clearing releases only the card held now.
    vm->cleanData();
    QCOMPARE(count(kUnlock), 2);
    QCOMPARE(texts(lastData(kUnlock).value("cardList")), QStringList{"B2"});
}

// A refund line carries the exact quantity chosen, so the fraction a weighed item is refunded in
// is never lost, and what remains refundable is exactly what was not refunded. Whether a line is
// refunded by weight comes from its item's record (read by its code) or from its unit, never from
// the booked quantity: a countable line refuses a fraction with a message, 1.00 kg takes half.
void TestModule2Vm::fractionalRefunds_data()
{
    QTest::addColumn<double>("ordered");
    QTest::addColumn<QString>(
        "weighedBy");   // "item": its record says so, "unit": the line's unit, "": neither
    QTest::addColumn<QList<double>>("refunds");
    QTest::addColumn<QList<double>>("lines");   // the refund line after each (0: none)
    QTest::addColumn<QList<double>>("left");    // the refundable quantity after each
    QTest::addColumn<QStringList>("messages");  // the error each refund shows ("" none)

    const QString none;
    const QString used = QStringLiteral("当前已无可退数量");
    const QString whole = QStringLiteral("该项目按整数数量录入，请输入整数");
    QTest::newRow("1.5 then 1 of a weighed 2.5")
        << 2.5 << "item" << QList<double>{1.5, 1} << QList<double>{-1.5, -2.5} << QList<double>{1, 0}
        << QStringList{none, none};
    QTest::newRow("2 then the rest of 2.35")
        << 2.35 << "item" << QList<double>{2, 0.35} << QList<double>{-2, -2.35} << QList<double>{0.35, 0}
        << QStringList{none, none};
    QTest::newRow("tenths of 0.3") << 0.3 << "item" << QList<double>{0.1, 0.1, 0.1}
                                   << QList<double>{-0.1, -0.2, -0.3} << QList<double>{0.2, 0.1, 0}
                                   << QStringList{none, none, none};
    QTest::newRow("half of a weighed 1.00") << 1.0 << "item" << QList<double>{0.5} << QList<double>{-0.5}
                                            << QList<double>{0.5} << QStringList{none};
    QTest::newRow("half of 1.00 kg by its unit")
        << 1.0 << "unit" << QList<double>{0.5, 0.5} << QList<double>{-0.5, -1} << QList<double>{0.5, 0}
        << QStringList{none, none};
    // More than remains is refused; the line stays as it was.
    QTest::newRow("beyond the rest") << 2.5 << "item" << QList<double>{1.5, 1.5} << QList<double>{-1.5, -1.5}
                                     << QList<double>{1, 1} << QStringList{none, used};
    // 可乐 booked 3: half a can is refused, whole cans are refunded.
    QTest::newRow("a half of whole units")
        << 3.0 << "" << QList<double>{1.5, 1, 0.5, 2} << QList<double>{0, -1, -1, -3}
        << QList<double>{3, 2, 2, 0} << QStringList{whole, none, whole, none};
}

void TestModule2Vm::fractionalRefunds()
{
    QFETCH(double, ordered);
    QFETCH(QString, weighedBy);
    QFETCH(QList<double>, refunds);
    QFETCH(QList<double>, lines);
    QFETCH(QList<double>, left);
    QFETCH(QStringList, messages);
    QJsonObject line = orderLine("O1", "I1", ordered);
    line.insert("unit", weighedBy == "unit" ? "kg" : "瓶");
    m_server.routeApi("GET", kCardCall, cardOrder("A1", {line}, ordered * 10));
    QJsonObject record = item("I1");
    record.insert("isWeighed", weighedBy == "item" ? "1" : "0");
    m_server.routeApi("GET", kItems, ok(weighedBy == "unit" ? QJsonArray{} : QJsonArray{record}));
    Module2Vm vm;
    QVERIFY(vm.getOrderInfo(QString(), "A1", QString()));
    for (int i = 0; i < refunds.size(); ++i) {
        orvtest::ScriptedToasts toasts;
        if (!messages.at(i).isEmpty())
            toasts.expect(messages.at(i), "error");
        vm.refund(0, refunds.at(i), QString());
        QVERIFY2(toasts.done(), qPrintable(QString::number(i)));
        QCOMPARE(vm.newItemList()->rowCount(), lines.at(i) == 0 ? 0 : 1);
        if (lines.at(i) != 0)
            QCOMPARE(vm.newItemList()->rows().at(0).num, lines.at(i));
        QCOMPARE(vm.checkRefundNum(0), left.at(i));
        QCOMPARE(vm.newAmount(), lines.at(i) * 10);
    }
    // the item's record is read once, by its code, and only when the unit does not tell
    QCOMPARE(count(kItems), weighedBy == "unit" ? 0 : 1);
    if (weighedBy != "unit")
        QCOMPARE(lastData(kItems).value("plu").toString(), QString("I1"));
}

// A refund of nothing or less changes nothing: no line, no message.
void TestModule2Vm::refundOfNothing_data()
{
    QTest::addColumn<double>("num");
    QTest::newRow("zero") << 0.0;
    QTest::newRow("negative") << -1.0;
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN();
}

void TestModule2Vm::refundOfNothing()
{
    QFETCH(double, num);
    auto vm = loadedVm();
    orvtest::ScriptedToasts toasts;
    vm->refund(0, num, QString());
    QCOMPARE(vm->newItemList()->rowCount(), 0);
    vm->refund(0, 1, QString());
    vm->refund(0, num, QString());   // nor does it change a refund line already entered
    QCOMPARE(vm->newItemList()->rows().at(0).num, -1.0);
    QCOMPARE(vm->checkRefundNum(0), 2.0);
    QVERIFY(toasts.done());
}

// A typed quantity: a weight on a weighed line (three decimals), a whole number on any other; a
// fraction there is refused with a message and the line stays as it was, never cut.
void TestModule2Vm::changeNum_data()
{
    QTest::addColumn<QString>("line");   // "counted", "weighed", "refund"
    QTest::addColumn<double>("typed");
    QTest::addColumn<double>("expected");
    QTest::addColumn<QString>("toast");

    const QString whole = QStringLiteral("该项目按整数数量录入，请输入整数");
    QTest::newRow("counted 2") << "counted" << 2.0 << 2.0 << "";
    QTest::newRow("counted half") << "counted" << 0.5 << 1.0 << whole;
    QTest::newRow("counted 2.7") << "counted" << 2.7 << 1.0 << whole;
    QTest::newRow("weighed 1.5") << "weighed" << 1.5 << 1.5 << "";
    QTest::newRow("weighed 0.855") << "weighed" << 0.855 << 0.855 << "";
    QTest::newRow("weighed 2") << "weighed" << 2.0 << 2.0 << "";
    QTest::newRow("refund within") << "refund" << 2.0 << -2.0 << "";
    QTest::newRow("refund all") << "refund" << 3.0 << -3.0 << "";
    QTest::newRow("refund beyond") << "refund" << 4.0 << -1.0 << "超过最大可退数量，最多可退3";
    QTest::newRow("refund half") << "refund" << 0.5 << -1.0 << whole;
}

void TestModule2Vm::changeNum()
{
    QFETCH(QString, line);
    QFETCH(double, typed);
    QFETCH(double, expected);
    QFETCH(QString, toast);
    auto vm = loadedVm();
    if (line == "refund")
        vm->refund(0, 1, QString());
    else if (line == "weighed")   // an item the grid no longer holds: the record's flags
        vm->addNewItem(0, {{"itemId", "W9"}, {"price", 10}, {"num", 1}, {"isWeighed", "1"}});
    else
        addLine(*vm, 0);
    orvtest::ScriptedToasts toasts;
    if (!toast.isEmpty())
        toasts.expect(toast, "error");
    vm->changeNum(0, typed);
    QVERIFY(toasts.done());
    QCOMPARE(vm->newItemList()->get().at(0).num, expected);
    QCOMPARE(vm->newAmount(), orv::roundMoney(expected * 10));
}

// The quantity typed on the page reaches changeNum as a JavaScript number: one that does not fit
// an int is refused with a message, never wrapped (4294967298 once became 2).
void TestModule2Vm::typedQuantityBeyondInt_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("expected");
    QTest::addColumn<QString>("toast");

    QTest::newRow("wraps to 2") << "4294967298" << 1.0 << "数量超出范围";
    QTest::newRow("wraps below zero") << "3000000000" << 1.0 << "数量超出范围";
    QTest::newRow("the largest int") << "2147483647" << 2147483647.0 << "";
    QTest::newRow("a fraction is refused") << "7.9" << 1.0 << "该项目按整数数量录入，请输入整数";
}

void TestModule2Vm::typedQuantityBeyondInt()
{
    QFETCH(QString, typed);
    QFETCH(double, expected);
    QFETCH(QString, toast);
    auto vm = loadedVm();
    addLine(*vm, 0);
    QQmlEngine engine;
    QQmlEngine::setObjectOwnership(vm.get(), QQmlEngine::CppOwnership);
    engine.globalObject().setProperty("vm", engine.newQObject(vm.get()));
    orvtest::ScriptedToasts toasts;
    if (!toast.isEmpty())
        toasts.expect(toast, "error");
    const QJSValue result = engine.evaluate("vm.changeNum(0, " + typed + ")");
    QVERIFY2(!result.isError(), qPrintable(result.toString()));
    QVERIFY(toasts.done());
    QCOMPARE(vm->newItemList()->rows().at(0).num, expected);
}

// The screen's settings are read when it opens: grid columns, small pictures, the remark switch.
void TestModule2Vm::settingsReadOnOpening_data()
{
    QTest::addColumn<int>("consItemCount");
    QTest::addColumn<QString>("smallImg");
    QTest::addColumn<int>("showRemark");
    QTest::addColumn<int>("columns");
    QTest::addColumn<bool>("small");

    QTest::newRow("defaults") << 0 << "" << 0 << 8 << false;
    QTest::newRow("four columns are too few") << 4 << "0" << 0 << 8 << false;
    QTest::newRow("six columns, small, remark") << 6 << "1" << 1 << 6 << true;
    QTest::newRow("a flag other than 1 is off") << 10 << "true" << 2 << 10 << false;
}

void TestModule2Vm::settingsReadOnOpening()
{
    QFETCH(int, consItemCount);
    QFETCH(QString, smallImg);
    QFETCH(int, showRemark);
    QFETCH(int, columns);
    QFETCH(bool, small);
    GlobalConfig *config = GlobalConfig::getInstance();
    config->consItemCount = consItemCount;
    if (!config->qtParams())
        config->setQtParams(new QtParamsDto);
    config->qtParams()->setIs_input_bill_show_remark(showRemark);
    MainClass::getInstance()->setSqlData("is_small_img_mode", smallImg);

    Module2Vm vm;
    QCOMPARE(vm.itemColumns(), columns);
    QCOMPARE(vm.isSmallImgMode(), small);
    QCOMPARE(vm.isShowRemark(), showRemark == 1);

    // Read each time the screen opens: a change reaches the next screen.
    MainClass::getInstance()->setSqlData("is_small_img_mode", small ? "" : "1");
    config->qtParams()->setIs_input_bill_show_remark(showRemark == 1 ? 0 : 1);
    Module2Vm next;
    QCOMPARE(next.isSmallImgMode(), !small);
    QCOMPARE(next.isShowRemark(), showRemark != 1);
    config->consItemCount = 0;
    config->qtParams()->setIs_input_bill_show_remark(0);
    MainClass::getInstance()->setSqlData("is_small_img_mode", "");
}

// The card summary is the view model's own: QML reads it and cannot replace it.
void TestModule2Vm::cardSummaryIsReadOnly()
{
    auto vm = loadedVm();
    const QMetaProperty property =
        vm->metaObject()->property(vm->metaObject()->indexOfProperty("cardDto"));
    QVERIFY(property.isValid());
    QVERIFY(property.isReadable());
    QVERIFY(!property.isWritable());
    QSignalSpy changed(vm.get(), SIGNAL(cardDtoChanged()));
    m_server.routeApi("GET", kCardCall, cardOrder("B2"));
    QVERIFY(vm->getOrderInfo(QString(), "B2", QString()));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(vm->cardDto()->cardNo(), QString("B2"));
}

void TestModule2Vm::reprint()
{
    auto vm = loadedVm();
    m_server.routeApi("GET", "/bca01/getRePrintOrderList", failure("无此订单"));
    vm->reprint("O404");   // nothing printed, nothing shown
    QCOMPARE(lastData("/bca01/getRePrintOrderList").value("orderId").toString(), QString("O404"));

    ReprintDto a;
    a.setItemName("可乐");
    a.setQty(2);
    a.setAmount(20);
    a.setStaffNo("8001");
    a.setCreateTime("2026-12-14 09:00:00");
    a.setNum("A1");
    a.setPzMode("1");
    a.setWorkMode("1");
    ReprintDto b;
    b.setItemName("茶");
    const consumer_print_struct record = reprintReceipt({&a, &b}, "8001", "李收银");
    QCOMPARE(record.orderKind, 1);
    QCOMPARE(record.orderDate, QString("2026-12-14 09:00:00"));
    QCOMPARE(record.cardNo, QString("A1"));   // the last non-empty "num"
    QCOMPARE(record.operName, QString("李收银"));
    QCOMPARE(record.items.size(), 2);
    QCOMPARE(record.items.at(0).isAdd, QString("1"));
    QCOMPARE(record.items.at(0).pzMode, QString("1"));
    QCOMPARE(record.items.at(1).status, 0);
}

void TestModule2Vm::cleanWithoutOrder()
{
    m_server.routeApi("GET", "/bca01/getTypeList", ok(QJsonArray{QJsonObject{{"code", "T1"}, {"name", "酒水"}}}));
    m_server.routeApi("GET", kItems, ok(QJsonArray{item("I1")}));
    Module2Vm vm;
    vm.cleanData();
    QCOMPARE(count(kUnlock), 0);
    QCOMPARE(count("/bca01/getTypeList"), 1);
    QCOMPARE(lastData("/bca01/getTypeList").value("ver"), QJsonValue(1));
    QCOMPARE(lastData(kItems).value("onType").toString(), QString("T1"));
    QCOMPARE(orvtest::roleValue(*vm.typeList(), 0, "checked").toBool(), true);
    QCOMPARE(vm.itemList()->rowCount(), 1);
}

void TestModule2Vm::destructionUnlocks()
{
    QSignalSpy ended(MainClass::getInstance(), &MainClass::destructSignal);
    {
        auto vm = loadedVm();
        QPointer<HandCardInfoDto> card = vm->cardDto();
        QVERIFY(card);
    }
    QCOMPARE(ended.count(), 1);
    QCOMPARE(ended.first().first().toString(), QString("module2"));
    QCOMPARE(count(kUnlock), 1);
    QCOMPARE(texts(lastData(kUnlock).value("cardList")), QStringList{"A1"});

    { Module2Vm idle; }
    QCOMPARE(ended.count(), 2);
    QCOMPARE(count(kUnlock), 1);   // nothing loaded: nothing to release
}

// The test of a save whose answer never came: its lines among the order read again.
void TestModule2Vm::saveSeenBooked_data()
{
    // lines: "item qty" for a normal line, "-orderId qty" for a refund; ordered: "id:item:qty"
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("now");
    QTest::addColumn<int>("seen");
    const int effect = int(orv::Seen::Effect);
    const int none = int(orv::Seen::NoEffect);
    const int elsewhere = int(orv::Seen::Elsewhere);

    QTest::newRow("a new line, same item and quantity")
        << QStringList{"I1 2"} << QStringList{"O1:I1:3"} << QStringList{"O1:I1:3", "O9:I1:2"} << effect;
    QTest::newRow("not booked yet") << QStringList{"I1 2"} << QStringList{"O1:I1:3"} << QStringList{"O1:I1:3"}
                                    << none;
    QTest::newRow("an ordered line of the item from before does not count")
        << QStringList{"I1 3"} << QStringList{"O1:I1:3"} << QStringList{"O1:I1:3"} << none;
    QTest::newRow("another quantity")
        << QStringList{"I1 2"} << QStringList{} << QStringList{"O9:I1:1"} << elsewhere;
    QTest::newRow("two lines of one item need two new lines")
        << QStringList{"I1 1", "I1 1"} << QStringList{} << QStringList{"O9:I1:1"} << elsewhere;
    QTest::newRow("two lines of one item, both booked")
        << QStringList{"I1 1", "I1 1"} << QStringList{} << QStringList{"O9:I1:1", "O10:I1:1"} << effect;
    QTest::newRow("a refund lowered its line")
        << QStringList{"-O1 1"} << QStringList{"O1:I1:3"} << QStringList{"O1:I1:2"} << effect;
    QTest::newRow("a refund not yet")
        << QStringList{"-O1 1"} << QStringList{"O1:I1:3"} << QStringList{"O1:I1:3"} << none;
    QTest::newRow("a whole refund: the line is gone")
        << QStringList{"-O1 3"} << QStringList{"O1:I1:3"} << QStringList{} << effect;
    QTest::newRow("a whole refund, the line still there")
        << QStringList{"-O1 3"} << QStringList{"O1:I1:3"} << QStringList{"O1:I1:3"} << none;
    QTest::newRow("lines and a refund, all there") << QStringList{"I2 1", "-O1 1"} << QStringList{"O1:I1:3"}
                                                   << QStringList{"O1:I1:2", "O9:I2:1"} << effect;
    QTest::newRow("lines and a refund, the refund missing")
        << QStringList{"I2 1", "-O1 1"} << QStringList{"O1:I1:3"} << QStringList{"O1:I1:3", "O9:I2:1"}
        << elsewhere;
    // exactly the order before plus this save: another desk's identical add is not ours
    QTest::newRow("another desk's identical line as well")
        << QStringList{"I1 1"} << QStringList{} << QStringList{"O9:I1:1", "O10:I1:1"} << elsewhere;
    QTest::newRow("only another desk's identical line")
        << QStringList{"I1 1", "I2 1"} << QStringList{} << QStringList{"O9:I1:1"} << elsewhere;
    QTest::newRow("an ordered line refunded elsewhere besides")
        << QStringList{"I2 1"} << QStringList{"O1:I1:3"} << QStringList{"O1:I1:2", "O9:I2:1"} << elsewhere;
    QTest::newRow("a refund lowered more than sent")
        << QStringList{"-O1 1"} << QStringList{"O1:I1:3"} << QStringList{"O1:I1:1"} << elsewhere;
}

void TestModule2Vm::saveSeenBooked()
{
    QFETCH(QStringList, sent);
    QFETCH(QStringList, before);
    QFETCH(QStringList, now);
    QFETCH(int, seen);

    QVector<new_item_struct> lines;
    for (const QString &text : sent) {
        const QStringList parts = text.split(' ');
        new_item_struct line;
        if (parts.at(0).startsWith('-')) {
            line.status = LineStatus::Refund;
            line.orderId = parts.at(0).mid(1);
            line.num = -parts.at(1).toDouble();
        } else {
            line.itemId = parts.at(0);
            line.num = parts.at(1).toDouble();
        }
        lines << line;
    }
    QHash<QString, double> ordered;
    for (const QString &text : before)
        ordered.insert(text.section(':', 0, 0), text.section(':', 2).toDouble());
    std::vector<std::unique_ptr<OldOrderItemDto>> owned;
    QList<OldOrderItemDto *> order;
    for (const QString &text : now) {
        owned.push_back(std::make_unique<OldOrderItemDto>());
        owned.back()->setOrderId(text.section(':', 0, 0));
        owned.back()->setItemCode(text.section(':', 1, 1));
        owned.back()->setQty(text.section(':', 2).toDouble());
        order << owned.back().get();
    }
    QCOMPARE(int(orv::saveSeen(lines, ordered, order)), seen);
}

// A save's check that reads the order changed elsewhere judges from that order on: exactly it plus
// the lines sent is still the effect, so the save landing later is seen. The moved order is
// stored with the check (a check rebuilt from its memo after each read judges the same). The
// reads follow one another ("|"), lines "id:item:qty"; the save sent one I1, the order held O1.
void TestModule2Vm::saveCheckRebases_data()
{
    QTest::addColumn<QString>("reads");
    QTest::addColumn<QString>("seen");   // E effect, N none yet, X changed elsewhere
    QTest::newRow("another desk's line, then ours") << "O1:I9:1 O5:X1:1|O1:I9:1 O5:X1:1 O6:I1:1"
                                                    << "XE";
    QTest::newRow("another desk's, once more, then ours")
        << "O1:I9:1 O5:X1:1|O1:I9:1 O5:X1:1 O7:I1:2|O1:I9:1 O5:X1:1 O7:I1:2 O8:I1:1"
        << "XXE";
    QTest::newRow("ours with another desk's at once: never said")
        << "O1:I9:1 O5:X1:1 O6:I1:1|O1:I9:1 O5:X1:1 O6:I1:1"
        << "XN";
    QTest::newRow("refunded elsewhere, then ours") << "O1:I9:0.5|O1:I9:0.5 O6:I1:1"
                                                   << "XE";
}

void TestModule2Vm::saveCheckRebases()
{
    QFETCH(QString, reads);
    QFETCH(QString, seen);
    new_item_struct line;
    line.itemId = "I1";
    line.itemName = "可乐";
    line.num = 1;
    line.price = 10;
    QJsonObject memo = orv::heldMemo({line}, {{"O1", 1}});
    const orv::Outcome check = orv::saveOrderCheck("card:A1", memo);
    const auto letter = [](orv::Seen s) {
        return s == orv::Seen::Effect   ? 'E'
            : s == orv::Seen::NoEffect  ? 'N'
            : s == orv::Seen::Elsewhere ? 'X'
                                        : 'U';
    };
    QString said;
    QString saidRestored;
    for (const QString &read : reads.split('|')) {
        QJsonArray lines;
        for (const QString &l : read.split(' '))
            lines.append(orderLine(l.section(':', 0, 0), l.section(':', 1, 1), l.section(':', 2).toDouble()));
        m_server.routeApi("GET", kCardCall, cardOrder("A1", lines));
        said += letter(check.probe());
        const orv::Outcome restored = orv::saveOrderCheck("card:A1", memo);
        saidRestored += letter(restored.probe());
        QVERIFY(restored.memoNow);
        memo = restored.memoNow();
        QCOMPARE(orv::heldLines(memo).size(), 1);   // the lines stay with it
    }
    QCOMPARE(said, seen);
    QCOMPARE(saidRestored, seen);
}

namespace {

// An order line "id:item:qty" booked at 09:00:ss ("id:item:qty:ss").
QJsonObject timedLine(const QString &text)
{
    QJsonObject line = orderLine(text.section(':', 0, 0), text.section(':', 1, 1), text.section(':', 2, 2).toDouble());
    line.insert("createTime", "2026-12-14 09:00:" + text.section(':', 3, 3));
    return line;
}

QJsonArray timedLines(const QString &read)
{
    QJsonArray lines;
    for (const QString &l : read.split(' '))
        lines.append(timedLine(l));
    return lines;
}

char seenLetter(orv::Seen s)
{
    return s == orv::Seen::Effect ? 'E' : s == orv::Seen::NoEffect ? 'N' : s == orv::Seen::Elsewhere ? 'X' : 'U';
}

}   // namespace

// A first call watched after its confirmed repeat (one I1, answered at 09:00:`at`) counts from the
// repeat's lines; the order held O1, one I1 booked at 09:00:00. The venue writes times in seconds:
// where a line of the baseline and a new one share the repeat's item, quantity and second, nothing
// tells which is the repeat's, and the first call is never said landed on such a read.
void TestModule2Vm::repeatWithinOneSecond_data()
{
    QTest::addColumn<QString>("at");
    QTest::addColumn<QString>("reads");   // "|" between reads
    QTest::addColumn<QString>("seen");    // E effect, N none yet, X changed elsewhere

    QTest::newRow("told apart by its second, then the first call lands")
        << "05" << "O1:I1:1:00 O2:I1:1:05|O1:I1:1:00 O2:I1:1:05 O3:I1:1:09" << "NE";
    QTest::newRow("the repeat within the baseline line's second: never the first call's")
        << "00" << "O1:I1:1:00 O2:I1:1:00|O1:I1:1:00 O2:I1:1:00 O3:I1:1:09" << "NX";
    QTest::newRow("no line at the repeat's time: never the first call's")
        << "07" << "O1:I1:1:00 O2:I1:1:05|O1:I1:1:00 O2:I1:1:05 O3:I1:1:09" << "NX";
}

void TestModule2Vm::repeatWithinOneSecond()
{
    QFETCH(QString, at);
    QFETCH(QString, reads);
    QFETCH(QString, seen);
    const new_item_struct cola = sentLine("I1", "可乐", 1, 10);
    orv::Outcome check = orv::saveOrderCheck("card:A1", orv::heldMemo({cola}, {{"O1", 1}}));
    QVERIFY(check.takeInRepeat);
    check.takeInRepeat(orv::heldMemo({cola}, {}),
                       {{"at", "2026-12-14 09:00:" + at}, {"lines", QJsonArray{QJsonObject{{"item", "I1"}, {"qty", 1}}}}});
    QString said;
    for (const QString &read : reads.split('|')) {
        m_server.routeApi("GET", kCardCall, cardOrder("A1", timedLines(read)));
        said += seenLetter(check.probe());
    }
    QCOMPARE(said, seen);
}

// Another booking of this terminal (one I1, answered at 09:00:05) is set apart from what a save's
// check reads only where a line shows it as its own; the check's baseline held O1 (one I1, booked at
// 09:00:`base`) and, where a read moved it there, the booking's own line O2.
void TestModule2Vm::bookingApartWithinOneSecond_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<bool>("o2Counted");
    QTest::addColumn<QString>("read");
    QTest::addColumn<bool>("apart");

    QTest::newRow("a new line at its second") << "00" << false << "O1:I1:1:00 O2:I1:1:05" << true;
    QTest::newRow("its line in the baseline already") << "00" << true << "O1:I1:1:00 O2:I1:1:05" << true;
    QTest::newRow("no line at its second") << "00" << false << "O1:I1:1:00 O2:I1:1:06" << false;
    QTest::newRow("a baseline line and a new one of its second")
        << "05" << false << "O1:I1:1:05 O2:I1:1:05" << false;
    QTest::newRow("its line counted, a new one of the same second")
        << "00" << true << "O1:I1:1:00 O2:I1:1:05 O3:I1:1:05" << false;
}

void TestModule2Vm::bookingApartWithinOneSecond()
{
    QFETCH(QString, base);
    QFETCH(bool, o2Counted);
    QFETCH(QString, read);
    QFETCH(bool, apart);
    QHash<QString, double> before{{"O1", 1}};
    if (o2Counted)
        before.insert("O2", 1);
    const orv::Outcome check = orv::saveOrderCheck("card:A1", orv::heldMemo({sentLine("I1", "可乐", 1, 10)}, before));
    QVERIFY(check.setApart);
    QJsonArray lines = timedLines(read);
    // the baseline line's own time
    QJsonObject first = lines.at(0).toObject();
    first.insert("createTime", "2026-12-14 09:00:" + base);
    lines.replace(0, first);
    m_server.routeApi("GET", kCardCall, cardOrder("A1", lines));
    const QJsonObject identity{{"at", "2026-12-14 09:00:05"},
                               {"lines", QJsonArray{QJsonObject{{"item", "I1"}, {"qty", 1}}}}};
    // the check takes the read as the terminal's read observer hands it over
    int offered = 0;
    bool setApart = false;
    orv::setReadObserver([&](const orv::ReadMade &made) {
        ++offered;
        setApart = check.setApart(made, identity);
    });
    const auto restore = qScopeGuard([] { orv::setReadObserver(&orv::PendingOutcome::judgeRead); });
    check.probe();
    QCOMPARE(offered, 1);
    QCOMPARE(setApart, apart);
}

void TestModule2Vm::saveReadsItsBaseline_data()
{
    QTest::addColumn<QByteArray>("read");   // the card's order just before the save
    QTest::addColumn<bool>("sent");
    QTest::newRow("read") << QByteArray() << true;
    QTest::newRow("refused") << QByteArray(R"({"code":"500","msg":"忙"})") << false;
    QTest::newRow("spoiled") << QByteArray(R"({"code":"0"})") << false;
    QTest::newRow("an empty record") << QByteArray(R"({"code":"0","data":{}})") << false;
    QTest::newRow("another card's order")
        << QByteArray(R"({"code":"0","data":{"cardInfo":{"cardNo":"B2"},"orderList":[]}})") << false;
}

// The save reads the card's order just before it sends (the check's baseline): a read that fails,
// is spoiled or is not this card's sends nothing and says which read it could not make.
void TestModule2Vm::saveReadsItsBaseline()
{
    QFETCH(QByteArray, read);
    QFETCH(bool, sent);
    auto vm = loadedVm();
    addLine(*vm, 0);
    if (!read.isEmpty())
        m_server.routeApi("GET", kCardCall, FakeReply::json(read));
    m_server.routeApi("POST", kSaveCard, ok(QJsonObject{{"orderDate", "2026-12-14 10:00:00"}}));
    orvtest::ScriptedToasts toasts;
    toasts.expect(sent ? QStringLiteral("操作成功") : QStringLiteral("无法读取手牌A1当前的项目，请稍后再试"),
                  sent ? "success" : "error");
    QCOMPARE(vm->save(QString()), sent);
    QVERIFY(toasts.done());
    QCOMPARE(count(kCardCall), 1);
    QCOMPARE(lastData(kCardCall).value("cardNo").toString(), QString("A1"));
    QCOMPARE(count(kSaveCard), sent ? 1 : 0);
    QCOMPARE(vm->newItemList()->rowCount(), sent ? 0 : 1);
    QVERIFY(vm->isEnabled());
}

// Lines a save's check no longer guards but never saw booked are held for their card: they come
// back marked when it is shown, never move to another card with the lines entered, are held again
// when their save fails, and are let go when the operator removes them.
void TestModule2Vm::heldLinesStayWithTheirCard()
{
    const new_item_struct water = sentLine("I2", "矿泉水", 2, 5);
    orv::StoredCheck held;
    held.operation = "saveOrder";
    held.target = "card:A1";
    held.kind = orv::kSaveCheck;
    held.state = orv::PendingOutcome::kHeld;
    held.memo = orv::heldMemo({water}, {});
    held.startedMs = QDateTime::currentMSecsSinceEpoch();
    QVERIFY(orv::storeCheck(held));
    const auto marked = [](Module2Vm &vm) {
        int n = 0;
        for (const new_item_struct &line : vm.newItemList()->rows())
            n += line.unconfirmed;
        return n;
    };

    auto vm = loadedVm();
    QCOMPARE(marked(*vm), 1);
    QCOMPARE(vm->newAmount(), 10.0);
    addLine(*vm, 0);
    // another card: the entered line goes with the screen, the held one stays with A1
    m_server.routeApi("GET", kCardCall, cardOrder("B2"));
    QVERIFY(vm->getOrderInfo(QString(), "B2", QString()));
    QCOMPARE(vm->newItemList()->rowCount(), 1);
    QCOMPARE(marked(*vm), 0);
    m_server.routeApi("GET", kCardCall, cardOrder("A1", {orderLine("O1", "I1", 3)}, 30));
    QVERIFY(vm->getOrderInfo(QString(), "A1", QString()));
    QCOMPARE(marked(*vm), 1);

    // a save that fails takes the stored row with it: the held line is held again
    m_server.routeApi("POST", kSaveCard, failure("库存不足"));
    QVERIFY(!vm->save(QString()));
    QCOMPARE(orv::keptMemo("saveOrder", "card:A1").value("lines").toArray().size(), 1);

    // removed by the operator: nothing is held any more
    for (int i = 0; i < vm->newItemList()->rowCount(); ++i) {
        if (vm->newItemList()->rows().at(i).unconfirmed) {
            vm->deleteNewItem(i);
            break;
        }
    }
    QVERIFY(orv::keptMemo("saveOrder", "card:A1").isEmpty());
    QVERIFY(orv::storedChecks().isEmpty());
}

// While a save of card A1 is checked (begun on another screen, or before a restart), A1 shows its
// lines apart: not among the lines entered, not in their amount; its refund counts against what is
// left to refund, and a further refund is a line of its own. Another card does not show them; the
// check ended, A1 does not either.
void TestModule2Vm::checkedLinesShownApart()
{
    const new_item_struct water = sentLine("I2", "矿泉水", 2, 6);
    new_item_struct refund = sentLine("I1", "可乐", -1, 10);
    refund.status = LineStatus::Refund;
    refund.orderId = "O1";
    m_server.routeApi("GET", kCardCall, cardOrder("A1", {orderLine("O1", "I1", 3)}, 30));
    const QString target = "card:A1";
    QPointer<orv::PendingOutcome> check = orv::PendingOutcome::begin(
        "saveOrder", "消费保存", target, orv::saveOrderCheck(target, orv::heldMemo({water, refund}, {{"O1", 3}})),
        nullptr);
    QVERIFY(check);

    auto vm = loadedVm();
    QCOMPARE(vm->checkingList()->rowCount(), 2);
    QCOMPARE(vm->checkingAmount(), 2.0);   // 2 × 6 and a refund of 10
    QCOMPARE(vm->newItemList()->rowCount(), 0);
    QCOMPARE(vm->checkRefundNum(0), 2.0);
    vm->refund(0, 2, QString());
    QCOMPARE(vm->newItemList()->rowCount(), 1);
    QCOMPARE(vm->newItemList()->rows().at(0).num, -2.0);
    QCOMPARE(vm->checkingList()->rows().at(1).num, -1.0);
    QCOMPARE(vm->checkRefundNum(0), 0.0);
    QCOMPARE(vm->newAmount(), -20.0);

    m_server.routeApi("GET", kCardCall, cardOrder("B2"));
    QVERIFY(vm->getOrderInfo(QString(), "B2", QString()));
    QCOMPARE(vm->checkingList()->rowCount(), 0);
    m_server.routeApi("GET", kCardCall, cardOrder("A1", {orderLine("O1", "I1", 3)}, 30));
    QVERIFY(vm->getOrderInfo(QString(), "A1", QString()));
    QCOMPARE(vm->checkingList()->rowCount(), 2);
    check->dismiss();
    QCOMPARE(vm->checkingList()->rowCount(), 0);
    QCOMPARE(vm->checkingAmount(), 0.0);
    orv::PendingKnobs::clearAll();
}

QTEST_MAIN(TestModule2Vm)
#include "tst_module2vm.moc"
