// The pages that move a room to an empty room and change its kind, against the fake cloud
// server: what each load and save sends (keys and their JSON types), the input checks and their
// order, the busy flag, and the choices a failure keeps or drops.
#include "RoomReplies.h"
#include "ServiceTestKit.h"
#include "dto/rooms/RoomDetailRecords.h"
#include "dto/system/SysConfig1Dto.h"
#include "modules/module1/PickListModels.h"
#include "modules/module1/RoomKindVms.h"
#include "modules/module1/RoomMoveVms.h"
#include "net/GlobalConfig.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using orvtest::FakeCloudServer;
using orvtest::FakeReply;

namespace {

using roomfx::failed;
using roomfx::ok;

// Bare paths: routeApi() and checkWire() take them as they are, while requestCount() needs them
// wrapped by FakeCloudServer::api().
const QString kEmpty = QStringLiteral("/bba01/getEmptyRoomList");
const QString kPlans = QStringLiteral("/bba01/getPlanList");
const QString kMove = QStringLiteral("/bba01/changeRoom");
const QString kToRest = QStringLiteral("/bba01/massToRestRoom");
const QString kToMass = QStringLiteral("/bba01/restToMassRoom");
const QString kCardInfo = QStringLiteral("/baa01/getHardCardInfo");

// Empty rooms "code" with the tile text "<code> 房".
QJsonArray rooms(const QStringList &codes)
{
    QJsonArray out;
    for (const QString &code : codes)
        out.append(QJsonObject{{"code", code}, {"vals", code + QStringLiteral(" 房")}});
    return out;
}

// The name is built from the code, so "P01" becomes "方案P01" and a test can tell planId and
// planName apart.
QJsonArray plans(const QStringList &codes)
{
    QJsonArray out;
    for (const QString &code : codes)
        out.append(QJsonObject{{"code", code}, {"name", QStringLiteral("方案") + code}});
    return out;
}

// Body of a card lookup; `no` is the number as the venue spells it, which may differ in case from
// what was typed.
QJsonObject card(const QString &no)
{
    return QJsonObject{{"cardNo", no}, {"status", "1"}};
}

// The data members a call sent, less those the request road adds.
QStringList sentKeys(const orvtest::RecordedRequest &request)
{
    // Comparing the complete list of keys catches a member sent in excess as well as one left out.
    QStringList keys = request.jsonData().keys();
    for (const char *road : {"appid", "deviceNo", "operCode"})
        keys.removeAll(QLatin1String(road));
    // Sorted, so the expected lists in the tests have to be written in alphabetical order.
    keys.sort();
    return keys;
}

// One role over all rows, top to bottom; comparing it checks number, order and content of the rows
// at once.
QStringList column(const QAbstractItemModel &model, const QByteArray &role)
{
    QStringList out;
    for (int i = 0; i < model.rowCount(); ++i)
        out << orvtest::roleValue(model, i, role).toString();
    return out;
}

// Row numbers rather than keys, so a choice that stays on the same index after a reload is
// noticed.
QList<int> checkedRows(const QAbstractItemModel &model)
{
    QList<int> out;
    for (int i = 0; i < model.rowCount(); ++i) {
        if (orvtest::roleValue(model, i, "isChecked").toBool())
            out << i;
    }
    return out;
}

// A room's detail as the room-detail dialog keeps it, with these cards.
std::unique_ptr<RoomDetailDto> detailWith(const QStringList &cards)
{
    // The room is 102 throughout. A number given twice yields two records, which
    // initListsTheRoom() needs to show that the page drops the repeat.
    auto detail = std::make_unique<RoomDetailDto>();
    detail->setRoomNo(QStringLiteral("102"));
    Array<RoomCardsDto *> list;
    for (const QString &no : cards) {
        auto *c = new RoomCardsDto;
        c->setCardNo(no);
        list.append(c);
    }
    detail->setCardList(list);
    return detail;
}

// Calls `save` with the flag observed: returns what it gave, `flips` the flag's signals.
template<class Vm>
bool saveCounting(Vm &vm, int *flips)
{
    // The spy is set up before save() so that both changes count: 2 means the flag went down and
    // came up again, 0 that the save stopped without touching it.
    QSignalSpy busy(&vm, &Vm::isEnabledChanged);
    const bool result = vm.save();
    *flips = busy.size();
    return result;
}

} // namespace

// A test routes the replies it wants on `server`, drives a view model and asserts right after the
// call, because a load or save is finished when it returns. Routes therefore have to be in place
// before the call that uses them, and a later route for the same path replaces the earlier one.
class TestRoomChangeVms : public orvtest::ServiceFixture
{
    Q_OBJECT

    std::unique_ptr<SysConfig1Dto> m_config;

    // m_config owns the record and GlobalConfig is handed the bare pointer, so the member has to
    // live as long as the page under test may read the settings.
    void setOpenHours(int hours)
    {
        m_config.reset(new SysConfig1Dto);
        m_config->setBf_open_hours(hours);
        m_config->setIs_open_free_box_when_open_room(1);
        GlobalConfig::getInstance()->setSysConfig1(m_config.get());
    }

    // A move page opened for room 102 over the rooms `targets`; with one plan reply for all.
    template<class Vm>
    void open(Vm &vm, const QStringList &targets)
    {
        // Routed first because init() loads at once. No plans are routed here: a test with a
        // single target has to route kPlans before open(), as that target's plans are fetched
        // during init().
        server.routeApi("GET", kEmpty, ok(rooms(targets)));
        vm.init(QStringLiteral("102"));
    }

private slots:
    // Qt Test runs this before each test function and again for each data row, so no route, count
    // or setting carries over.
    void init()
    {
        orvtest::resetServer(server);
        // The pointer is withdrawn before the record is destroyed; the other way round
        // GlobalConfig would for a moment refer to a deleted object.
        GlobalConfig::getInstance()->setSysConfig1(nullptr);
        m_config.reset();
    }

    // Runs after a failed test too, so the settings pointer is gone before the fixture and its
    // m_config are destroyed.
    void cleanup() { GlobalConfig::getInstance()->setSysConfig1(nullptr); }

    // --- moving to an empty room -------------------------------------------------------------

    void firstLoadListsEveryTarget()
    {
        MassChgRoomVm vm;
        orvtest::checkModel(vm.pEmptyRoomModel());
        // Both spies are attached before open(), otherwise signals sent during the first load
        // would go unseen.
        QSignalSpy roomId(&vm, &MassChgRoomVm::roomIdChanged);
        QSignalSpy busy(&vm, &MassChgRoomVm::isEnabledChanged);
        open(vm, {"103", "104", "215"});
        // An empty roomNo asks for all empty rooms; a typed number goes out in the same member, as
        // singleTargetIsChosen() shows.
        orvtest::checkWire(server.lastRequest(), "GET", kEmpty, {{"roomNo", ""}});
        QCOMPARE(sentKeys(server.lastRequest()), QStringList{"roomNo"});
        QCOMPARE(column(*vm.pEmptyRoomModel(), "tempId"), (QStringList{"103", "104", "215"}));
        QCOMPARE(column(*vm.pEmptyRoomModel(), "tempName"), (QStringList{"103 房", "104 房", "215 房"}));
        QVERIFY(checkedRows(*vm.pEmptyRoomModel()).isEmpty());
        QCOMPARE(vm.roomId(), QStringLiteral("102"));
        // The room number is set without a signal, and a load leaves the busy flag alone: that
        // flag belongs to save().
        QCOMPARE(roomId.size(), 0);
        QCOMPARE(busy.size(), 0);
    }

    // One room found by its number is chosen; on the rest page its plans come at once and a
    // single plan is chosen too, so the move can follow.
    void singleTargetIsChosen()
    {
        MassChgRoomVm mass;
        open(mass, {"103", "104"});
        server.routeApi("GET", kEmpty, ok(rooms({"215"})));
        mass.getRoomInfo(QStringLiteral("215"));
        QCOMPARE(server.lastRequest().jsonData().value("roomNo").toString(), QStringLiteral("215"));
        // Two rooms were listed unchosen before; the reply with one room replaces them and row 0
        // is ticked without a tap.
        QCOMPARE(checkedRows(*mass.pEmptyRoomModel()), QList<int>{0});
        // A massage room is moved without a plan, so choosing a target there asks for none.
        QCOMPARE(server.requestCount(FakeCloudServer::api(kPlans)), 0);

        RestChgRoomVm rest;
        orvtest::checkModel(rest.pPlanListModel());
        server.routeApi("GET", kPlans, ok(plans({"P03"})));
        open(rest, {"215"});
        QCOMPARE(checkedRows(*rest.pEmptyRoomModel()), QList<int>{0});
        // The last request is already the plan query, so the room list, the choice of 215 and its
        // plans all happened inside init().
        orvtest::checkWire(server.lastRequest(), "GET", kPlans, {{"roomNo", "215"}, {"planType", 1}});
        // JSON has one number type, which Qt reports as double; a planType sent as the text "1"
        // would fail here.
        QVERIFY(server.lastRequest().jsonData().value("planType").isDouble());
        QCOMPARE(checkedRows(*rest.pPlanListModel()), QList<int>{0});
        // Nothing has been tapped on this page: the one room and its one plan are enough for a
        // complete move.
        QVERIFY(rest.save());
        orvtest::checkWire(server.lastRequest(), "POST", kMove,
                           {{"oldRoomNo", "102"}, {"newRoomNo", "215"}, {"planNo", "P03"}});

        // several plans: none chosen
        server.routeApi("GET", kPlans, ok(plans({"P01", "P02"})));
        // Choosing the row that is chosen already queries again, so the new plan reply takes
        // effect.
        rest.selectRoom(0);
        QCOMPARE(column(*rest.pPlanListModel(), "planId"), (QStringList{"P01", "P02"}));
        QVERIFY(checkedRows(*rest.pPlanListModel()).isEmpty());
    }

    // The replies are complete envelopes, because the three cases differ in `code` and not just in
    // the data.
    void targetLoads_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QStringList>("targets");
        QTest::addColumn<bool>("keepsChoice");
        QTest::addColumn<QString>("toast");
        auto body = [](const QJsonObject &o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); };
        // A code other than "0" is a refusal: the server's msg becomes the toast and the page
        // stays as it was.
        QTest::newRow("refused") << body({{"code", "500"}, {"msg", "服务器忙"}}) << QStringList{"103", "104"} << true
                                 << "服务器忙";
        // An empty list is an answer, not a failure: the rooms go, the plans go with them, and no
        // toast appears.
        QTest::newRow("nothing found") << body({{"code", "0"}, {"data", QJsonArray()}}) << QStringList() << false
                                       << "";
        // With two matches the page cannot decide, so neither is ticked, unlike the single match
        // that is chosen by itself.
        QTest::newRow("two found") << body({{"code", "0"}, {"data", rooms({"211", "212"})}})
                                   << QStringList{"211", "212"} << false << "";
    }
    // A failed load keeps the targets, the plans and both choices; a load that answers
    // replaces the targets unchosen and empties the plans.
    void targetLoads()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QStringList, targets);
        QFETCH(bool, keepsChoice);
        QFETCH(QString, toast);
        RestChgRoomVm vm;
        server.routeApi("GET", kPlans, ok(plans({"P01", "P02"})));
        open(vm, {"103", "104"});
        // Row 1 is taken for both room and plan, so a choice that was kept cannot be confused with
        // a fall back to the first row.
        vm.selectRoom(1);
        vm.checkPlan(1);
        orvtest::ScriptedToasts toasts;
        if (!toast.isEmpty())
            toasts.expect(toast, QStringLiteral("error"));
        // The rooms path gets its second reply after open() has used the first; the plans route
        // stays as it was, so emptied plans come from the load itself.
        server.routeApi("GET", kEmpty, FakeReply::json(reply));
        vm.getRoomInfo(QStringLiteral("21"));
        QVERIFY(toasts.done());
        QCOMPARE(column(*vm.pEmptyRoomModel(), "tempId"), targets);
        // Row 1 is still a valid index when 211 and 212 arrive, so this also catches a tick that
        // survives by position.
        QCOMPARE(checkedRows(*vm.pEmptyRoomModel()), keepsChoice ? QList<int>{1} : QList<int>());
        QCOMPARE(column(*vm.pPlanListModel(), "planId"), (keepsChoice ? QStringList{"P01", "P02"} : QStringList()));
        QCOMPARE(checkedRows(*vm.pPlanListModel()), keepsChoice ? QList<int>{1} : QList<int>());
        QVERIFY(vm.isEnabled());
    }

    // Another target drops the plans of the one before at once: when its plans cannot be had,
    // nothing of the old room can go out with the new one.
    void anotherTargetNeverKeepsTheOldPlan()
    {
        RestChgRoomVm vm;
        server.routeApi("GET", kPlans, ok(plans({"P01", "P02"})));
        open(vm, {"303", "215"});
        // 303 with P02 is a complete move at this point; the rest of the test makes sure P02
        // cannot go out with 215.
        vm.selectRoom(0);
        vm.checkPlan(1);
        QCOMPARE(checkedRows(*vm.pPlanListModel()), QList<int>{1});

        orvtest::ScriptedToasts toasts;
        toasts.expect(QStringLiteral("请求失败"), QStringLiteral("error"));
        server.routeApi("GET", kPlans, failed("-2", "请求失败"));
        vm.selectRoom(1);
        QCOMPARE(server.lastRequest().jsonData().value("roomNo").toString(), QStringLiteral("215"));
        // The new room stays chosen although its plans failed; what is missing afterwards is the
        // plan, and save() names it in its toast.
        QCOMPARE(checkedRows(*vm.pEmptyRoomModel()), QList<int>{1});
        QCOMPARE(vm.pPlanListModel()->rowCount(), 0);

        toasts.expect(QStringLiteral("请选择新房间的计费方案"), QStringLiteral("error"));
        // Counted over all paths, so any request made by the refused save would show.
        const int before = server.requestCount();
        int flips = 0;
        QVERIFY(!saveCounting(vm, &flips));
        QCOMPARE(server.requestCount(), before);
        // The move pages lower the flag before they check their input, so a refusal has to raise
        // it again or the page would stay locked.
        QCOMPARE(flips, 2);
        QVERIFY(vm.isEnabled());

        // the new target's own plans, unchosen
        server.routeApi("GET", kPlans, ok(plans({"P03", "P04"})));
        // The same row again works as a retry after the failed query.
        vm.selectRoom(1);
        QCOMPARE(column(*vm.pPlanListModel(), "planId"), (QStringList{"P03", "P04"}));
        QVERIFY(checkedRows(*vm.pPlanListModel()).isEmpty());
        QVERIFY(toasts.done());
        // a tap outside the list loads nothing
        vm.selectRoom(5);
        // Three plan queries in all: row 0, row 1 that failed and row 1 again. Row 5 lies beyond
        // the two rooms and adds none.
        QCOMPARE(server.requestCount(FakeCloudServer::api(kPlans)), 3);
    }

    // The bodies are complete: the rest row has planNo and status 12, the massage rows have status
    // 11 and no planNo member at all.
    void moveRequests_data()
    {
        QTest::addColumn<bool>("rest");
        QTest::addColumn<bool>("clean");
        QTest::addColumn<QJsonObject>("body");
        QTest::newRow("massage, clean") << false << true
                                        << QJsonObject{{"oldRoomNo", "102"}, {"status", "11"}, {"newRoomNo", "104"},
                                                       {"isClean", 1}};
        QTest::newRow("massage, no clean") << false << false
                                           << QJsonObject{{"oldRoomNo", "102"}, {"status", "11"},
                                                          {"newRoomNo", "104"}, {"isClean", 0}};
        QTest::newRow("rest, clean") << true << true
                                     << QJsonObject{{"oldRoomNo", "102"}, {"status", "12"}, {"newRoomNo", "104"},
                                                    {"planNo", "P02"}, {"isClean", 1}};
    }
    void moveRequests()
    {
        QFETCH(bool, rest);
        QFETCH(bool, clean);
        QFETCH(QJsonObject, body);
        // Routed for both kinds, though a massage page does not ask for plans.
        server.routeApi("GET", kPlans, ok(plans({"P01", "P02"})));
        // Held and saved through the base class, so the rest row passes only when the derived
        // page's own status and planNo reach the request by that way.
        std::unique_ptr<MassChgRoomVm> vm(rest ? new RestChgRoomVm : new MassChgRoomVm);
        open(*vm, {"103", "104"});
        // Row 1 is room 104, the newRoomNo of all the bodies above.
        vm->selectRoom(1);
        if (rest)
            static_cast<RestChgRoomVm &>(*vm).checkPlan(1);
        vm->setIsNeedClean(clean);
        orvtest::ScriptedToasts toasts;

        // The refusal comes first on purpose: the second save() picks nothing again, so it can
        // succeed only if room and plan survived the first.
        server.routeApi("POST", kMove, failed("1060", "房间104不是空闲房"));
        toasts.expect(QStringLiteral("房间104不是空闲房"), QStringLiteral("error"));
        QVERIFY(!vm->save());
        QVERIFY(vm->isEnabled());
        QCOMPARE(checkedRows(*vm->pEmptyRoomModel()), QList<int>{1});

        server.routeApi("POST", kMove, ok());
        QVERIFY(vm->save());
        QVERIFY2(toasts.done(), "a move closes without a toast");
        QVERIFY(vm->isEnabled());
        const orvtest::RecordedRequest sent = server.lastRequest();
        orvtest::checkWire(sent, "POST", kMove, body);
        // Both sides are sorted, so the comparison depends on which members were sent and not on
        // their order.
        QCOMPARE(sentKeys(sent), [&] { QStringList k = body.keys(); k.sort(); return k; }());
        // The two codes travel differently: status as text, isClean as a number.
        QVERIFY(sent.jsonData().value("status").isString());
        QVERIFY(sent.jsonData().value("isClean").isDouble());

        // a second touch while a move is under way sends nothing
        vm->setIsEnabled(false);
        // The flag is lowered by hand to stand for a move still running, as the calls here finish
        // before they return.
        const int before = server.requestCount();
        QVERIFY(!vm->save());
        QCOMPARE(server.requestCount(), before);
    }

    // The row without room and plan fixes the order of the checks: the room is asked for first,
    // and one toast is shown, not two.
    void moveChecks_data()
    {
        QTest::addColumn<bool>("rest");
        QTest::addColumn<int>("target");   // -1: none chosen
        QTest::addColumn<int>("plan");
        QTest::addColumn<QString>("toast");
        QTest::newRow("massage, no room") << false << -1 << -1 << "请选择需要换入的房间";
        QTest::newRow("rest, no room, no plan") << true << -1 << -1 << "请选择需要换入的房间";
        QTest::newRow("rest, room, no plan") << true << 0 << -1 << "请选择新房间的计费方案";
    }
    // Checked after the busy test: the flag goes down and up again, nothing is sent.
    void moveChecks()
    {
        QFETCH(bool, rest);
        QFETCH(int, target);
        QFETCH(int, plan);
        QFETCH(QString, toast);
        server.routeApi("GET", kPlans, ok(plans({"P01", "P02"})));
        std::unique_ptr<MassChgRoomVm> vm(rest ? new RestChgRoomVm : new MassChgRoomVm);
        open(*vm, {"103", "104"});
        // With -1 the call is left out altogether, which leaves the page as an operator would who
        // touched nothing.
        if (target >= 0)
            vm->selectRoom(target);
        if (plan >= 0)
            static_cast<RestChgRoomVm &>(*vm).checkPlan(plan);
        orvtest::ScriptedToasts toasts;
        toasts.expect(toast, QStringLiteral("error"));
        int flips = 0;
        QVERIFY(!saveCounting(*vm, &flips));
        QVERIFY(toasts.done());
        QCOMPARE(flips, 2);
        QVERIFY(vm->isEnabled());
        // Counted for the move path alone, because the page's own loads have already made
        // requests.
        QCOMPARE(server.requestCount(FakeCloudServer::api(kMove)), 0);
    }

    // --- changing the kind -------------------------------------------------------------------

    // The room's cards once each, in the detail's order; the massage room's plans loaded, none
    // chosen, also a single one.
    void initListsTheRoom()
    {
        server.routeApi("GET", kPlans, ok(plans({"P01"})));
        // 0003 stands in the detail twice, with another card between, so a test of neighbours
        // alone would not remove it.
        const auto detail = detailWith({"0003", "A004", "0003", "0005"});
        MassChgRestVm toRest;
        orvtest::checkModel(toRest.pCardListModel());
        orvtest::checkModel(toRest.pPlanListModel());
        toRest.init(QStringLiteral("102"), QStringLiteral("102"), detail.get());
        // The first occurrence keeps its place: 0003, A004, 0003, 0005 becomes 0003, A004, 0005.
        QCOMPARE(column(*toRest.pCardListModel(), "cardNo"), (QStringList{"0003", "A004", "0005"}));
        QCOMPARE(column(*toRest.pCardListModel(), "cardId"), (QStringList{"0003", "A004", "0005"}));
        orvtest::checkWire(server.lastRequest(), "GET", kPlans, {{"roomNo", "102"}, {"planType", 1}});
        QCOMPARE(column(*toRest.pPlanListModel(), "planName"), QStringList{"方案P01"});
        // Unlike the move page, where P03 was ticked by itself, a sole plan here waits for the
        // operator.
        QVERIFY(checkedRows(*toRest.pPlanListModel()).isEmpty());

        RestChgMassVm toMass;
        toMass.init(QStringLiteral("102"), QStringLiteral("102"), detail.get());
        QCOMPARE(column(*toMass.pCardListModel(), "cardNo"), (QStringList{"0003", "A004", "0005"}));
        QVERIFY(checkedRows(*toMass.pCardListModel()).isEmpty());
        // Still the one plan query of the first page: going to massage needs no plans, and both
        // pages take their cards from the detail without a lookup.
        QCOMPARE(server.requestCount(), 1);

        // no detail: no cards, the plans all the same
        MassChgRestVm bare;
        bare.init(QStringLiteral("102"), QStringLiteral("102"), nullptr);
        QCOMPARE(bare.pCardListModel()->rowCount(), 0);
        // The first page's query and this one; a missing detail does not hold the plans back.
        QCOMPARE(server.requestCount(FakeCloudServer::api(kPlans)), 2);

        // a refused plan query leaves no plan
        server.routeApi("GET", kPlans, failed("1064", "房间102不存在"));
        orvtest::ScriptedToasts toasts;
        toasts.expect(QStringLiteral("房间102不存在"), QStringLiteral("error"));
        MassChgRestVm refused;
        refused.init(QStringLiteral("102"), QStringLiteral("102"), detail.get());
        QVERIFY(toasts.done());
        QCOMPARE(refused.pPlanListModel()->rowCount(), 0);
        // The cards do not depend on the plan query, so they are listed even when it is refused.
        QCOMPARE(refused.pCardListModel()->rowCount(), 3);
    }

    // With usedRoomMod the room number is entered as a hand card; no cards, no plans.
    void roomNumberAsCard()
    {
        // The venue's reply is the card 0102, whereas the room is 102: the second argument of
        // init() is the number looked up, the first the room.
        server.routeApi("GET", kCardInfo, ok(card(QStringLiteral("0102"))));
        const auto detail = detailWith({"0003"});
        MassChgRestVm toRest;
        // Set before init(), which decides by it whether to list the detail's cards or to look up
        // the room number.
        toRest.setUsedRoomMod(true);
        toRest.init(QStringLiteral("102"), QStringLiteral("0102"), detail.get());
        // The detail's 0003 is absent: in this mode the looked-up card takes the place of the
        // room's own cards.
        QCOMPARE(column(*toRest.pCardListModel(), "cardNo"), QStringList{"0102"});
        RestChgMassVm toMass;
        toMass.setUsedRoomMod(true);
        toMass.init(QStringLiteral("102"), QStringLiteral("0102"), detail.get());
        QCOMPARE(column(*toMass.pCardListModel(), "cardNo"), QStringList{"0102"});
        // One lookup per page, two pages.
        QCOMPARE(server.requestCount(FakeCloudServer::api(kCardInfo)), 2);
        QCOMPARE(server.requestCount(FakeCloudServer::api(kPlans)), 0);
        QCOMPARE(server.lastRequest().jsonData().value("cardNo").toString(), QStringLiteral("0102"));
    }

    // `lookups` is where the two pages differ: for a number typed exactly as listed, the rest page
    // sends nothing and the massage page asks the venue first.
    void cardEntry_data()
    {
        QTest::addColumn<bool>("toRest");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("lookups");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QString>("toast");
        const QString listed = QStringLiteral("当前手牌已存在,不能重复添加");
        QTest::newRow("to rest, typed as listed") << true << "A004" << 0 << QStringList{"0003", "A004"} << listed;
        // "a004" differs from the listed "A004" as typed, so it passes the first comparison; the
        // duplicate shows after the venue has answered "A004".
        QTest::newRow("to rest, other case") << true << "a004" << 1 << QStringList{"0003", "A004"} << listed;
        QTest::newRow("to rest, new card") << true << "a007" << 1 << QStringList{"0003", "A004", "A007"} << "";
        QTest::newRow("to massage, typed as listed") << false << "A004" << 1 << QStringList{"0003", "A004"}
                                                     << listed;
        QTest::newRow("to massage, other case") << false << "a004" << 1 << QStringList{"0003", "A004"} << listed;
        QTest::newRow("to massage, new card") << false << "a007" << 1 << QStringList{"0003", "A004", "A007"}
                                              << "";
    }
    // The venue answers a number in its own letter case; a card listed already is refused,
    // on the massage-to-rest page a typed duplicate before any lookup.
    void cardEntry()
    {
        QFETCH(bool, toRest);
        QFETCH(QString, typed);
        QFETCH(int, lookups);
        QFETCH(QStringList, after);
        QFETCH(QString, toast);
        // The reply is the typed number in capitals, so a007 is listed as A007: the page has to
        // use the answered number, not the typed one.
        server.routeApi("GET", kCardInfo, ok(card(typed.toUpper())));
        const auto detail = detailWith({"0003", "A004"});
        MassChgRestVm rest;
        RestChgMassVm mass;
        // Both pages exist in each row, but one is initialised and used; this points at the cards
        // of that one.
        CardListModel *cards = toRest ? rest.pCardListModel() : mass.pCardListModel();
        if (toRest)
            rest.init(QStringLiteral("102"), QStringLiteral("102"), detail.get());
        else
            mass.init(QStringLiteral("102"), QStringLiteral("102"), detail.get());
        orvtest::ScriptedToasts toasts;
        if (!toast.isEmpty())
            toasts.expect(toast, QStringLiteral("error"));
        // The two pages are different classes, so the spy takes a plain QObject pointer and finds
        // the signal by its text.
        QSignalSpy busy(toRest ? static_cast<QObject *>(&rest) : &mass, SIGNAL(isEnabledChanged()));
        if (toRest)
            rest.getCardInfo(typed, QString());
        else
            mass.getCardInfo(typed, QString());
        QVERIFY(toasts.done());
        QCOMPARE(server.requestCount(FakeCloudServer::api(kCardInfo)), lookups);
        QCOMPARE(column(*cards, "cardNo"), after);
        // A lookup does not lower the flag, whether the card is added, refused or not asked for.
        QCOMPARE(busy.size(), 0);
    }

    void toRestRequest()
    {
        server.routeApi("GET", kPlans, ok(plans({"P01", "P02"})));
        server.routeApi("GET", kCardInfo, ok(card(QStringLiteral("0041"))));
        const auto detail = detailWith({"0003", "A004", "0005"});
        MassChgRestVm vm;
        vm.init(QStringLiteral("102"), QStringLiteral("102"), detail.get());
        // A new card goes to the end, giving 0003, A004, 0005, 0041.
        vm.getCardInfo(QStringLiteral("0041"), QString());
        // Row 1 holds A004 at this point; removing it leaves the 0003, 0005, 0041 that both saves
        // have to send.
        vm.deleteCard(1, QStringLiteral("A004"));
        vm.selectPlan(1);
        orvtest::ScriptedToasts toasts;

        server.routeApi("POST", kToRest, failed("1069", "房间状态已改变，请刷新"));
        toasts.expect(QStringLiteral("房间状态已改变，请刷新"), QStringLiteral("error"));
        QVERIFY(!vm.save());
        QVERIFY(vm.isEnabled());
        // A refused save drops nothing: cards and plan are still in place, and the next save()
        // sends them without another touch.
        QCOMPARE(column(*vm.pCardListModel(), "cardNo"), (QStringList{"0003", "0005", "0041"}));
        QCOMPARE(checkedRows(*vm.pPlanListModel()), QList<int>{1});

        server.routeApi("POST", kToRest, ok());
        // A change of kind reports its success, while a move closes silently.
        toasts.expect(QStringLiteral("操作成功"), QStringLiteral("success"));
        QVERIFY(vm.save());
        QVERIFY(toasts.done());
        QVERIFY(vm.isEnabled());
        const orvtest::RecordedRequest sent = server.lastRequest();
        orvtest::checkWire(sent, "POST", kToRest,
                           {{"roomNo", "102"}, {"cards", QJsonArray{"0003", "0005", "0041"}}, {"planNo", "P02"}});
        // The cards go out as one array of numbers, with neither the old status nor a cleaning
        // member as in a move.
        QCOMPARE(sentKeys(sent), (QStringList{"cards", "planNo", "roomNo"}));
    }

    // The "消费记入" mark moves but cannot be taken off; every card goes, the marked one bills.
    void toMassRequest()
    {
        // The setting has to be there before the page is built: hours() reads 3 straight after
        // construction, before init().
        setOpenHours(3);
        server.routeApi("GET", kCardInfo, ok(card(QStringLiteral("A007"))));
        const auto detail = detailWith({"0003", "A004"});
        RestChgMassVm vm;
        QCOMPARE(vm.hours(), 3);
        vm.init(QStringLiteral("102"), QStringLiteral("102"), detail.get());
        vm.getCardInfo(QStringLiteral("a007"), QString());
        // Row 0 is marked, then row 2 takes the mark over; the second touch on row 2 would clear
        // an ordinary tick box but leaves this mark on.
        vm.checkCard(0);
        vm.checkCard(2);
        vm.checkCard(2);
        QCOMPARE(checkedRows(*vm.pCardListModel()), QList<int>{2});
        // The operator's number replaces the preset, so the request has 5 and not the 3 from the
        // settings.
        vm.setHours(5);
        orvtest::ScriptedToasts toasts;
        toasts.expect(QStringLiteral("操作成功"), QStringLiteral("success"));
        server.routeApi("POST", kToMass, ok());
        QVERIFY(vm.save());
        QVERIFY(toasts.done());
        const orvtest::RecordedRequest sent = server.lastRequest();
        orvtest::checkWire(sent, "POST", kToMass,
                           {{"roomNo", "102"},
                            {"cards", QJsonArray{"0003", "A004", "A007"}},
                            {"billCard", "A007"},
                            {"hours", 5},
                            {"type", 1}});
        // Both the complete card list and the single billCard are sent; the marked A007 appears in
        // both.
        QCOMPARE(sentKeys(sent), (QStringList{"billCard", "cards", "hours", "roomNo", "type"}));
        QVERIFY(sent.jsonData().value("hours").isDouble());
        QVERIFY(sent.jsonData().value("type").isDouble());
        QVERIFY(sent.jsonData().value("billCard").isString());

        // deleting the marked card leaves none marked
        vm.deleteCard(2);
        // The mark is not passed on to a remaining card: 0003 and A004 are left, and the save asks
        // for a choice again.
        toasts.expect(QStringLiteral("请选择需要计入消费的手牌"), QStringLiteral("error"));
        QVERIFY(!vm.save());
        QVERIFY(toasts.done());
    }

    // Settings below 1 are raised to 1, so the page does not start with zero or negative hours.
    void hoursPreset_data()
    {
        QTest::addColumn<int>("setting");
        QTest::addColumn<int>("hours");
        QTest::newRow("3") << 3 << 3;
        QTest::newRow("0") << 0 << 1;
        QTest::newRow("-1") << -1 << 1;
    }
    void hoursPreset()
    {
        QFETCH(int, setting);
        // Before the page is built, since the preset is taken at construction.
        setOpenHours(setting);
        RestChgMassVm vm;
        QTEST(vm.hours(), "hours");
    }

    // The rows fix the order of the checks: cards first, then plan or bill card, and the busy flag
    // last. A busy page with a gap therefore still shows its toast, while a busy page with
    // everything in place refuses without one.
    void kindChecks_data()
    {
        QTest::addColumn<bool>("toRest");
        QTest::addColumn<QStringList>("cards");
        QTest::addColumn<int>("pick");   // plan (to rest) or bill card (to massage); -1: none
        QTest::addColumn<bool>("busy");
        QTest::addColumn<QString>("toast");
        // A plan is picked here, so the missing cards are the one reason for the refusal.
        QTest::newRow("to rest, no cards") << true << QStringList() << 0 << false << "请先添加手牌";
        QTest::newRow("to rest, no cards, busy") << true << QStringList() << 0 << true << "请先添加手牌";
        QTest::newRow("to rest, no plan") << true << QStringList{"0003"} << -1 << false << "请选择计费方案";
        // Cards and plan are both missing, and the toast for the cards wins.
        QTest::newRow("to rest, no cards, no plan") << true << QStringList() << -1 << false << "请先添加手牌";
        QTest::newRow("to rest, busy") << true << QStringList{"0003"} << 0 << true << "";
        QTest::newRow("to massage, no cards") << false << QStringList() << -1 << false << "请先添加手牌";
        QTest::newRow("to massage, no bill card") << false << QStringList{"0003", "0004"} << -1 << false
                                                  << "请选择需要计入消费的手牌";
        QTest::newRow("to massage, no bill card, busy") << false << QStringList{"0003"} << -1 << true
                                                        << "请选择需要计入消费的手牌";
        QTest::newRow("to massage, busy") << false << QStringList{"0003"} << 0 << true << "";
    }
    // Checked before the busy test, leaving the flag alone; while busy a good page is silent.
    void kindChecks()
    {
        QFETCH(bool, toRest);
        QFETCH(QStringList, cards);
        QFETCH(int, pick);
        QFETCH(bool, busy);
        QFETCH(QString, toast);
        // One plan is enough: pick 0 ticks it, and with -1 it stays unticked because this page
        // does not choose a sole plan by itself.
        server.routeApi("GET", kPlans, ok(plans({"P01"})));
        const auto detail = detailWith(cards);
        MassChgRestVm rest;
        RestChgMassVm mass;
        QObject *vm = toRest ? static_cast<QObject *>(&rest) : &mass;
        if (toRest) {
            rest.init(QStringLiteral("102"), QStringLiteral("102"), detail.get());
            // -1 goes straight to the page and has to leave everything unticked, and so does
            // checkCard() below.
            rest.selectPlan(pick);
            rest.setIsEnabled(!busy);
        } else {
            mass.init(QStringLiteral("102"), QStringLiteral("102"), detail.get());
            mass.checkCard(pick);
            mass.setIsEnabled(!busy);
        }
        // Taken after init(), so the plan query is not counted against the save.
        const int before = server.requestCount();
        orvtest::ScriptedToasts toasts;
        if (!toast.isEmpty())
            toasts.expect(toast, QStringLiteral("error"));
        // Attached after setIsEnabled(), whose own signal in the busy rows would otherwise be
        // counted.
        QSignalSpy flag(vm, SIGNAL(isEnabledChanged()));
        QVERIFY(!(toRest ? rest.save() : mass.save()));
        QVERIFY(toasts.done());
        // The kind pages check before they lower the flag, so a refusal gives 0 changes, against
        // the 2 of a refused move.
        QCOMPARE(flag.size(), 0);
        // A page that was busy has to stay busy: a refused second save must not release the flag
        // of the one still running.
        QCOMPARE(vm->property("isEnabled").toBool(), !busy);
        QCOMPARE(server.requestCount(), before);
    }
};

QTEST_MAIN(TestRoomChangeVms)

#include "tst_roomchangevms.moc"
