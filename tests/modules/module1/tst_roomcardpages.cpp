// The add-cards, card-split, merge and room-call pages' view models against the fake cloud
// server: what each sends (keys, JSON types, order), the input checks and their order, the busy
// flag, and what stays after a refusal.
#include "app/pending/PendingKnobs.h"
#include "RoomReplies.h"
#include "ServiceTestKit.h"
#include "ShortOutcomes.h"
#include "common/MyMessage.h"
#include "dto/rooms/RoomDetailRecords.h"
#include "dto/system/SysConfig1Dto.h"
#include "modules/module1/LeaveRoomVm.h"
#include "modules/module1/MergeRoomVm.h"
#include "modules/module1/RoomAddCardsVm.h"
#include "modules/module1/RoomCallVm.h"
#include "modules/module1/RoomCardSplitVm.h"
#include "modules/module1/RoomKindVms.h"
#include "net/GlobalConfig.h"
#include "net/Libcurl.h"

#include <QJsonArray>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <memory>

using orvtest::FakeCloudServer;
using orvtest::FakeReply;

namespace {

using roomfx::failed;
using roomfx::ok;

// Bare API paths. routeApi() and checkWire() are given them as they stand, while enqueue(),
// requestCount(), requests() and lastRequest() are given FakeCloudServer::api(path). Keep to the
// same form per call when adding a test.
const QString kCardInfo = QStringLiteral("/baa01/getHardCardInfo");
const QString kSaveCard = QStringLiteral("/baa01/saveHandCard");
const QString kAddCard = QStringLiteral("/bba01/roomAddCard");
const QString kRoomList = QStringLiteral("/bba01/getRoomList");
const QString kUnpack = QStringLiteral("/bba01/unpackRoom");
const QString kMergeList = QStringLiteral("/bba01/getCanMergeRoomList");
const QString kMerge = QStringLiteral("/bba01/mergeGroup");
const QString kCallStaff = QStringLiteral("/caa04/callStaff");

// The status decides what a lookup leads to: "1" is taken as it is, "0" is registered through
// kSaveCard or refused, depending on the venue setting, and "3" is taken in addCardsStates()
// without a registration.
FakeReply card(const QString &cardNo, const QString &status = QStringLiteral("1"))
{
    return ok(QJsonObject{{"cardNo", cardNo}, {"status", status}});
}

// A massage room's detail with these cards.
std::unique_ptr<RoomDetailDto> detail(const QStringList &cards, const QString &roomNo = QStringLiteral("101"))
{
    // The caller owns the detail and the view models get its raw pointer, so the tests keep the
    // unique_ptr in a local that lasts to their end.
    return roomfx::roomDetail(roomNo, QStringLiteral("11"), cards);
}

// Keeps the model's order, so a comparison with a list checks the order and the absence of
// duplicates as well as the numbers.
QStringList cardNos(const CardListModel &cards)
{
    QStringList out;
    for (const card_struct &c : cards.getAll())
        out << c.cardNo;
    return out;
}

// For the room models of the split and merge pages tempId is the room number, so the result reads
// as a list of rooms in display order.
QStringList ids(const TempDataModel &rooms)
{
    QStringList out;
    for (const temp_struct &r : rooms.getAll())
        out << r.tempId;
    return out;
}

// The body still has the keys that the request road adds. Use it to look at single values, and
// pageKeys() to prove that nothing extra was sent.
QJsonObject lastData(const FakeCloudServer &server, const QString &path)
{
    return server.lastRequest(FakeCloudServer::api(path)).jsonData();
}

// The request's own keys, without those the request road adds.
QStringList pageKeys(const orvtest::RecordedRequest &request)
{
    QStringList keys = request.jsonData().keys();
    // removeAll() does nothing for a key that is absent, so a request that lacks one of these
    // still gives a usable list.
    for (const char *road : {"appid", "deviceNo", "operCode", "authOperater"})
        keys.removeAll(QString::fromLatin1(road));
    // Sorted, so the expected lists in the tests have to be written in alphabetical order, such as
    // cards, newRoomNo, oldRoomNo.
    keys.sort();
    return keys;
}

// One entry of a room list reply. Without a name the code gets a suffix: room("104", "0") is named
// 104房.
QJsonObject room(const QString &code, const QString &status, const QString &name = QString())
{
    return QJsonObject{{"code", code}, {"status", status}, {"name", name.isEmpty() ? code + "房" : name}};
}

// An empty groupKey marks a room without a group, which the merge page puts into its 单独房间 section.
// Rooms with the same key share a section.
QJsonObject mergeable(const QString &roomNo, const QString &groupKey, const QString &kindName = "足疗")
{
    return QJsonObject{{"roomNo", roomNo}, {"kindName", kindName}, {"groupKey", groupKey}};
}

// "name: id id; name: id" of the merge page's sections.
QString sections(const CanMergeRoomModel &model)
{
    // Flattens the two model levels into one string, so a single comparison covers the section
    // names, their order and the rooms in each. A model without sections gives an empty string.
    QStringList out;
    for (const CanMergeRoomVm *s : model.getAll())
        out << s->name() + ": " + ids(*s->pRoomModel()).join(' ');
    return out.join("; ");
}

// One row per count, with ids numbered from 1: calls({2, 0, 1}) gives C01 with 2, C02 with 0 and
// C03 with 1. Row 0 of the model is therefore C01.
QList<call_struct> calls(const QList<int> &counts)
{
    QList<call_struct> rows;
    for (int i = 0; i < counts.size(); ++i)
        rows << call_struct{QStringLiteral("C0%1").arg(i + 1), QStringLiteral("呼叫%1").arg(i + 1), counts.at(i)};
    return rows;
}

// Reads the counts back in row order, the reverse of calls().
QList<int> counts(const RoomCallModel &model)
{
    QList<int> out;
    for (const call_struct &r : model.getAll())
        out << r.num;
    return out;
}

} // namespace

// Qt Test runs each private slot as a test, with init() before and cleanup() after it and again
// for each data row. A slot ending in _data supplies the rows. The helpers stand above the slots
// section so that they are not run as tests. The requests go to the fixture's fake server, and the
// test thread's event loop keeps running while a save() waits, which the timer-based tests depend
// on.
class TestRoomCardPages : public orvtest::ServiceFixture
{
    Q_OBJECT

    std::unique_ptr<SysConfig1Dto> m_config;

    void setFreeBox(bool on)
    {
        // The fixture owns the config and GlobalConfig is handed the raw pointer, so m_config has
        // to last as long as the setting is in use.
        m_config.reset(new SysConfig1Dto);
        m_config->setIs_open_free_box_when_open_room(on ? 1 : 0);
        GlobalConfig::getInstance()->setSysConfig1(m_config.get());
    }

    // A page of those whose checks come before the busy test, ready to save: its view model
    // (made with `new`), how to save and the request it sends.
    struct ReadyPage
    {
        // Owned by whoever called readyPage(): one test wraps it in a unique_ptr, the other lets a
        // timer delete it.
        RoomPageVm *vm = nullptr;
        // Bound to the concrete view model, so the tests can save through it while they hold the
        // page as a RoomPageVm. It captures the raw pointer and must not be called once the page
        // is deleted.
        std::function<bool()> save;
        QString path;
    };

    // Brings a page to the point where its own checks pass and just the POST is left, so a test of
    // the busy flag or of closing cannot fail on a missing choice. A kind that matches no branch
    // gets the call page. Routes set here are for the lists a page loads; the test itself sets the
    // reply to path.
    ReadyPage readyPage(const QString &kind)
    {
        // Static, because the pages leave this function with a pointer to the detail. A local one
        // would be destroyed on return, before the test saves.
        static const auto twoCards = detail({"0041", "0042"});
        if (kind == "leave") {
            auto *vm = new LeaveRoomVm;
            vm->init(twoCards.get());
            return {vm, [vm] { return vm->save(); }, QStringLiteral("/bba01/leaveRoom")};
        }
        if (kind == "massage to rest") {
            // The plan has to be on offer before selectPlan(0) can choose it, so the route is set
            // ahead of init().
            server.routeApi("GET", QStringLiteral("/bba01/getPlanList"),
                            ok(QJsonArray{QJsonObject{{"code", "P01"}, {"name", "休息2小时"}}}));
            auto *vm = new MassChgRestVm;
            vm->init(QStringLiteral("101"), QStringLiteral("101"), twoCards.get());
            vm->selectPlan(0);
            return {vm, [vm] { return vm->save(); }, QStringLiteral("/bba01/massToRestRoom")};
        }
        if (kind == "rest to massage") {
            auto *vm = new RestChgMassVm;
            vm->init(QStringLiteral("101"), QStringLiteral("101"), twoCards.get());
            // One of the two cards is enough to pass this page's check.
            vm->checkCard(0);
            return {vm, [vm] { return vm->save(); }, QStringLiteral("/bba01/restToMassRoom")};
        }
        if (kind == "merge") {
            // One ungrouped room gives exactly one section with one room, which makes both at(0)
            // and selectRoom(0) valid below.
            server.routeApi("GET", kMergeList, ok(QJsonArray{mergeable("102", "")}));
            auto *vm = new MergeRoomVm;
            vm->init(QStringLiteral("101"), QStringLiteral("101"));
            vm->pRoomModel()->getAll().at(0)->selectRoom(0);
            return {vm, [vm] { return vm->save(); }, kMerge};
        }
        auto *vm = new RoomCallVm;
        // Two kinds with a count above zero, so one save() sends two requests. The tests need the
        // second one: it is sent when the page stays open and held back when the page is closed
        // during the first.
        vm->pRoomCallModel()->upate(calls({1, 2}));
        return {vm, [vm] { return vm->save(); }, kCallStaff};
    }

    static void pageKinds()
    {
        QTest::addColumn<QString>("kind");
        // The kind is also the row's name, so a failure report shows which page failed.
        for (const char *kind : {"leave", "massage to rest", "rest to massage", "merge", "call"})
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }

    // A second save() while the first one waits for the server.
    template<class Vm>
    static bool saveDuringTheWait(Vm &vm, bool *second)
    {
        // The timer cannot fire before the event loop runs, which happens inside the first save()
        // while it waits for the reply. The caller has to delay that reply and set *second to true
        // beforehand, so that a timer that did not fire in time shows up as a failure.
        QTimer::singleShot(0, &vm, [&vm, second] { *second = vm.save(); });
        return vm.save();
    }

private slots:
    void init()
    {
        orvtest::resetServer(server);
        // GlobalConfig lets go of the pointer before the config is destroyed. The other way round
        // it would hold a dangling pointer between the two lines.
        GlobalConfig::getInstance()->setSysConfig1(nullptr);
        m_config.reset();
    }

    // Qt Test calls it after a failed test too, so a setting made by setFreeBox() does not reach
    // the next one. The config object itself lives on until the next init() or the end of the
    // fixture.
    void cleanup() { GlobalConfig::getInstance()->setSysConfig1(nullptr); }

    // --- adding hand cards ------------------------------------------------------------------

    void addCardsInit()
    {
        RoomAddCardsVm vm;
        // 0003 appears twice in the detail and has to show once, at its first position.
        auto d = detail({"0003", "A004", "0003"});
        QVERIFY(vm.init(QStringLiteral("102"), d.get()));
        QCOMPARE(cardNos(*vm.pOldCardModel()), (QStringList{"0003", "A004"}));
        // On this page the old cards carry their number as cardId as well. The split page leaves
        // cardId empty, see splitInit().
        QCOMPARE(vm.pOldCardModel()->getAll().at(1).cardId, QStringLiteral("A004"));

        // A missing detail is not an error here: init() still succeeds and the list of old cards
        // is empty.
        RoomAddCardsVm none;
        QVERIFY(none.init(QStringLiteral("102"), nullptr));
        QCOMPARE(none.pOldCardModel()->rowCount(), 0);
        QCOMPARE(server.requestCount(), 0);
    }

    // Typed duplicates cost no lookup; a number typed in another case is refused once the
    // server has named the card, in either list.
    void addCardsDuplicates_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("answered");   // empty: no lookup
        QTest::newRow("typed, in the room") << "A004" << "";
        QTest::newRow("typed, among the new") << "0041" << "";
        // a004 differs from A004 as text, so the page cannot tell before asking. The server's
        // answer names A004, and the comparison with that name finds the duplicate.
        QTest::newRow("other case, in the room") << "a004" << "A004";
        QTest::newRow("other case, among the new") << "b002" << "B002";
    }
    void addCardsDuplicates()
    {
        QFETCH(QString, typed);
        QFETCH(QString, answered);
        RoomAddCardsVm vm;
        auto d = detail({"0003", "A004"});
        vm.init(QStringLiteral("102"), d.get());
        // Queued replies are used up in order, one per lookup, so the two calls below get 0041 and
        // B002.
        server.enqueue("GET", FakeCloudServer::api(kCardInfo), card("0041"));
        server.enqueue("GET", FakeCloudServer::api(kCardInfo), card("B002"));
        vm.getCardInfo(QStringLiteral("0041"), QString());
        vm.getCardInfo(QStringLiteral("B002"), QString());
        QCOMPARE(cardNos(*vm.pNewCardModel()), (QStringList{"0041", "B002"}));
        // The two lookups of the setup are dropped from the record, so the count below is that of
        // the duplicate alone.
        server.clearRequests();

        if (!answered.isEmpty())
            server.routeApi("GET", kCardInfo, card(answered));
        orvtest::ScriptedToasts toasts;
        toasts.expect(QStringLiteral("当前手牌已存在,不能重复添加"), QStringLiteral("error"));
        vm.getCardInfo(typed, QString());
        QVERIFY(toasts.done());
        // The toast is the same on both roads. The request count tells them apart: 0 when the
        // typed text matched at once, 1 when the server had to name the card.
        QCOMPARE(server.requestCount(), answered.isEmpty() ? 0 : 1);
        // The number goes out exactly as typed, without a change of case.
        if (!answered.isEmpty())
            QCOMPARE(lastData(server, kCardInfo).value("cardNo").toString(), typed);
        QCOMPARE(cardNos(*vm.pNewCardModel()), (QStringList{"0041", "B002"}));
        QCOMPARE(cardNos(*vm.pOldCardModel()), (QStringList{"0003", "A004"}));
    }

    // The entry's states with this page's own venue setting, read when the page is made.
    void addCardsStates()
    {
        // The setting is on just while the page is made and off again before the first lookup. The
        // card with status 0 is still accepted, which proves that the page does not read the
        // setting at lookup time.
        setFreeBox(true);
        RoomAddCardsVm vm;
        setFreeBox(false);
        server.enqueue("GET", FakeCloudServer::api(kCardInfo), card("A015", "0"));
        server.enqueue("GET", FakeCloudServer::api(kCardInfo), card("0059", "3"));
        vm.getCardInfo(QStringLiteral("a015"), QString());
        vm.getCardInfo(QStringLiteral("0059"), QString());
        QCOMPARE(cardNos(*vm.pNewCardModel()), (QStringList{"A015", "0059"}));
        // Two cards were added but one was registered: A015 with status 0. The registration uses
        // the number from the server's answer, not the typed a015.
        QCOMPARE(server.requestCount(FakeCloudServer::api(kSaveCard)), 1);
        QCOMPARE(lastData(server, kSaveCard).value("cardNo").toString(), QStringLiteral("A015"));

        // Made while the setting is off, so the same status 0 is refused, with the card named in
        // the message.
        RoomAddCardsVm strict;
        server.routeApi("GET", kCardInfo, card("A016", "0"));
        orvtest::ScriptedToasts toasts;
        toasts.expect(QStringLiteral("[A016]手牌不处于可用状态"), QStringLiteral("error"));
        strict.getCardInfo(QStringLiteral("A016"), QString());
        QVERIFY(toasts.done());
        QCOMPARE(strict.pNewCardModel()->rowCount(), 0);
    }

    void addCardsSave()
    {
        RoomAddCardsVm vm;
        auto d = detail({"0003"});
        vm.init(QStringLiteral("102"), d.get());
        // Each reply is queued right before its lookup, so the cards land in the new list in this
        // order: 0041, A005, 0042.
        for (const char *no : {"0041", "A005", "0042"}) {
            server.enqueue("GET", FakeCloudServer::api(kCardInfo), card(QString::fromLatin1(no)));
            vm.getCardInfo(QString::fromLatin1(no), QString());
        }
        // Index 1 removes A005. Index 7 lies outside the list and has to be ignored without harm
        // to the other two.
        vm.deleteCard(1);
        vm.deleteCard(7);
        QCOMPARE(cardNos(*vm.pNewCardModel()), (QStringList{"0041", "0042"}));

        // refused: the server's message, both lists kept, the button enabled again
        server.enqueue("POST", FakeCloudServer::api(kAddCard), failed("1052", "手牌[0042]已在房间101"));
        orvtest::ScriptedToasts toasts;
        toasts.expect(QStringLiteral("手牌[0042]已在房间101"), QStringLiteral("error"));
        QSignalSpy busy(&vm, &RoomAddCardsVm::isEnabledChanged);
        QVERIFY(!vm.save());
        // Two changes: disabled when the save starts and enabled again after the refusal. One
        // alone would mean that the button stayed locked.
        QCOMPARE(busy.count(), 2);
        QVERIFY(vm.isEnabled());
        QCOMPARE(cardNos(*vm.pNewCardModel()), (QStringList{"0041", "0042"}));
        QCOMPARE(cardNos(*vm.pOldCardModel()), QStringList{"0003"});

        // The queued refusal is used up by now, so this route answers the second save().
        server.routeApi("POST", kAddCard, ok(QJsonObject{{"flg", true}, {"roomcard", QJsonArray()}}));
        toasts.expect(QStringLiteral("操作成功"), QStringLiteral("success"));
        QVERIFY(vm.save());
        QVERIFY(toasts.done());
        // The room is the 102 given to init(), although the detail was built for room 101. The new
        // cards go out as an array of strings, without 0003, which is in the room already.
        orvtest::checkWire(server.lastRequest(FakeCloudServer::api(kAddCard)), "POST", kAddCard,
                           {{"roomNo", "102"}, {"cards", QJsonArray{"0041", "0042"}}});
        QCOMPARE(pageKeys(server.lastRequest(FakeCloudServer::api(kAddCard))), (QStringList{"cards", "roomNo"}));
        QVERIFY(vm.isEnabled());
    }

    // The empty list is caught before anything is sent, and the button must not stay disabled
    // after the message.
    void addCardsNothingToSave()
    {
        RoomAddCardsVm vm;
        vm.init(QStringLiteral("102"), nullptr);
        orvtest::ScriptedToasts toasts;
        toasts.expect(QStringLiteral("请先添加手牌"), QStringLiteral("error"));
        QVERIFY(!vm.save());
        QVERIFY(toasts.done());
        QVERIFY(vm.isEnabled());
        QCOMPARE(server.requestCount(), 0);
    }

    void addCardsSecondSaveWhileBusy()
    {
        RoomAddCardsVm vm;
        vm.init(QStringLiteral("102"), nullptr);
        server.enqueue("GET", FakeCloudServer::api(kCardInfo), card("0041"));
        vm.getCardInfo(QStringLiteral("0041"), QString());
        // The delay keeps the first save() waiting long enough for the timer's second one to run
        // inside it.
        server.routeApi("POST", kAddCard, ok().delayed(300));
        // Starts as true, so the check below also fails if the second save() never ran.
        bool second = true;
        QVERIFY(saveDuringTheWait(vm, &second));
        QVERIFY(!second);
        QCOMPARE(server.requestCount(FakeCloudServer::api(kAddCard)), 1);
        QVERIFY(vm.isEnabled());
    }

    // --- splitting cards off --------------------------------------------------------------

    void splitInit()
    {
        // Of these statuses, 0 (shown as 空闲) and 11 (shown as 在用) are kept as targets. 301, 105
        // and 210 with 12, 10 and 6 are dropped, and the rest stay in the server's order.
        server.routeApi("GET", kRoomList,
                        ok(QJsonArray{room("103", "0", "足疗双人间"), room("101", "11"), room("301", "12"),
                                      room("105", "10"), room("210", "6"), room("113", "11", "足疗四人间")}));
        RoomCardSplitVm vm;
        auto d = detail({"0001", "0002", "0001"});
        vm.init(d.get());
        QCOMPARE(cardNos(*vm.pCardListModel()), (QStringList{"0001", "0002"}));
        QCOMPARE(vm.pCardListModel()->getAll().at(0).cardId, QString());
        QCOMPARE(server.requestCount(), 1);
        // The first load leaves the roomNo key out altogether. The merge page differs: it sends
        // its search key as an empty string.
        QCOMPARE(lastData(server, kRoomList).contains("roomNo"), false);
        QCOMPARE(ids(*vm.pEmptyRoomModel()), (QStringList{"103", "101", "113"}));
        QCOMPARE(vm.pEmptyRoomModel()->getAll().at(0).tempName, QStringLiteral("103  -[空闲] 足疗双人间"));
        QCOMPARE(vm.pEmptyRoomModel()->getAll().at(2).tempName, QStringLiteral("113  -[在用] 足疗四人间"));

        // Without a detail there is nothing to split, so the page does not even ask for rooms and
        // the count stays at 1.
        RoomCardSplitVm none;
        none.init(nullptr);
        QCOMPARE(server.requestCount(), 1);
        QCOMPARE(none.pCardListModel()->rowCount(), 0);
        QCOMPARE(none.pEmptyRoomModel()->rowCount(), 0);
    }

    // A search replaces the targets and their choice; a failed one keeps both.
    void splitSearch()
    {
        server.routeApi("GET", kRoomList, ok(QJsonArray{room("103", "0"), room("104", "0")}));
        RoomCardSplitVm vm;
        auto d = detail({"0001"});
        vm.init(d.get());
        vm.selectRoom(1);
        vm.selectCard(0);

        // A queued reply goes before the route, so just this one search fails while the route
        // stays in place.
        server.enqueue("GET", FakeCloudServer::api(kRoomList), failed("-2", "请求失败"));
        orvtest::ScriptedToasts toasts;
        toasts.expect(QStringLiteral("请求失败"), QStringLiteral("error"));
        vm.getRoomInfo(QStringLiteral("10"));
        QVERIFY(toasts.done());
        QCOMPARE(lastData(server, kRoomList).value("roomNo").toString(), QStringLiteral("10"));
        // Row 1, room 104, was chosen before the search and must still be chosen after the
        // failure.
        QVERIFY(vm.pEmptyRoomModel()->getAll().at(1).isChecked);

        // The same room 104 that was chosen comes back, now unchecked: the choice is dropped with
        // the old list and not carried over by room number. The chosen card is separate and
        // survives.
        server.enqueue("GET", FakeCloudServer::api(kRoomList), ok(QJsonArray{room("104", "0")}));
        vm.getRoomInfo(QStringLiteral("104"));
        QCOMPARE(ids(*vm.pEmptyRoomModel()), QStringList{"104"});
        QVERIFY(!vm.pEmptyRoomModel()->getAll().at(0).isChecked);
        QVERIFY(vm.pCardListModel()->getAll().at(0).isSelected);

        // The answer is a success, but its one room has a status that is filtered out. The list
        // ends up empty, where a failed search would have kept 104.
        server.enqueue("GET", FakeCloudServer::api(kRoomList), ok(QJsonArray{room("999", "12")}));
        vm.getRoomInfo(QStringLiteral("999"));
        QCOMPARE(vm.pEmptyRoomModel()->rowCount(), 0);
    }

    void splitChecks_data()
    {
        QTest::addColumn<int>("room");        // -1: none
        QTest::addColumn<QList<int>>("cards");
        QTest::addColumn<QString>("message");
        // With both choices missing the message is about the room, which fixes the order of the
        // checks: room first, then cards.
        QTest::newRow("nothing chosen") << -1 << QList<int>() << "请选择需要进入的房间";
        QTest::newRow("cards, no room") << -1 << QList<int>{0} << "请选择需要进入的房间";
        QTest::newRow("room, no card") << 0 << QList<int>() << "请选择需要拆离的手牌";
        // selectCard() toggles, so choosing card 1 twice leaves no card chosen.
        QTest::newRow("room, card chosen twice") << 0 << QList<int>{1, 1} << "请选择需要拆离的手牌";
    }
    void splitChecks()
    {
        QFETCH(int, room);
        QFETCH(QList<int>, cards);
        QFETCH(QString, message);
        // The global scope is named because the fetched int called room hides the helper function
        // of the same name.
        server.routeApi("GET", kRoomList, ok(QJsonArray{::room("103", "0")}));
        RoomCardSplitVm vm;
        auto d = detail({"0001", "0002"});
        vm.init(d.get());
        // For the rows without a room this passes -1, which must leave no target chosen.
        vm.selectRoom(room);
        for (int c : cards)
            vm.selectCard(c);
        orvtest::ScriptedToasts toasts;
        toasts.expect(message, QStringLiteral("error"));
        QVERIFY(!vm.save());
        QVERIFY(toasts.done());
        QVERIFY(vm.isEnabled());
        QCOMPARE(server.requestCount(FakeCloudServer::api(kUnpack)), 0);
    }

    void splitSave()
    {
        server.routeApi("GET", kRoomList, ok(QJsonArray{room("103", "0"), room("113", "11")}));
        RoomCardSplitVm vm;
        auto d = detail({"0001", "0002", "A003"});
        vm.init(d.get());
        // The cards are chosen in the order 2, 0 but sent in list order, so the request has 0001
        // before A003.
        vm.selectCard(2);
        vm.selectCard(0);
        // There is a single target: choosing row 1 takes the choice away from row 0, and newRoomNo
        // becomes 113.
        vm.selectRoom(0);
        vm.selectRoom(1);

        server.enqueue("POST", FakeCloudServer::api(kUnpack), failed("1070", "手牌[A003]不在房间101"));
        orvtest::ScriptedToasts toasts;
        toasts.expect(QStringLiteral("手牌[A003]不在房间101"), QStringLiteral("error"));
        QVERIFY(!vm.save());
        QVERIFY(vm.isEnabled());
        // The refusal keeps the target, so the save() below can succeed without choosing again.
        QVERIFY(vm.pEmptyRoomModel()->getAll().at(1).isChecked);

        server.routeApi("POST", kUnpack, ok());
        QVERIFY(vm.save());
        QVERIFY(toasts.done());   // no success toast
        orvtest::checkWire(server.lastRequest(FakeCloudServer::api(kUnpack)), "POST", kUnpack,
                           {{"oldRoomNo", "101"}, {"newRoomNo", "113"}, {"cards", QJsonArray{"0001", "A003"}}});
        QCOMPARE(pageKeys(server.lastRequest(FakeCloudServer::api(kUnpack))),
                 (QStringList{"cards", "newRoomNo", "oldRoomNo"}));
    }

    // --- merging rooms --------------------------------------------------------------------

    void mergeSections_data()
    {
        QTest::addColumn<QJsonArray>("rooms");
        QTest::addColumn<QString>("sections");
        QTest::newRow("no rooms") << QJsonArray() << "";
        QTest::newRow("no group") << QJsonArray{mergeable("102", ""), mergeable("205", "")}
                                  << "单独房间: 102 205";
        QTest::newRow("all grouped") << QJsonArray{mergeable("113", "G01"), mergeable("114", "G01")}
                                     << "团[G01]: 113 114";
        // The rooms arrive mixed. Those without a group come first, then the groups by key, G1
        // before G2 although G2 arrived first. Within a section the server's order stays.
        QTest::newRow("scattered, keys ascending")
            << QJsonArray{mergeable("301", "G2"), mergeable("102", ""), mergeable("113", "G1"),
                          mergeable("302", "G2"), mergeable("114", "G1"), mergeable("205", "")}
            << "单独房间: 102 205; 团[G1]: 113 114; 团[G2]: 301 302";
        // Keys are told apart by case, so G1 and g1 are two sections. The capital letter sorts
        // first, which puts 113 ahead of 301 against the order of arrival.
        QTest::newRow("keys differing in case")
            << QJsonArray{mergeable("301", "g1"), mergeable("113", "G1")} << "团[G1]: 113; 团[g1]: 301";
    }
    void mergeSections()
    {
        QFETCH(QJsonArray, rooms);
        QFETCH(QString, sections);
        server.routeApi("GET", kMergeList, ok(rooms));
        MergeRoomVm vm;
        QVERIFY(vm.init(QStringLiteral("101"), QStringLiteral("101")));
        // The first load sends schRoomNo as an empty string and does not leave the key out.
        orvtest::checkWire(server.lastRequest(FakeCloudServer::api(kMergeList)), "GET", kMergeList,
                           {{"roomNo", "101"}, {"schRoomNo", ""}});
        // The fetched string sections hides the helper function, hence the leading colons.
        QCOMPARE(::sections(*vm.pRoomModel()), sections);
        // Without rooms there is no section, and at(0) would be out of range.
        if (!rooms.isEmpty()) {
            const CanMergeRoomVm *first = vm.pRoomModel()->getAll().at(0);
            const temp_struct top = first->pRoomModel()->getAll().at(0);
            QCOMPARE(top.tempName, top.tempId + QStringLiteral(" 足疗"));
            QCOMPARE(orvtest::roleValue(*vm.pRoomModel(), 0, "key").toString(), first->key());
            // The role must hand out the section's own room model, compared by address, so that a
            // choice made through selectRoom() shows in the view bound to it.
            QCOMPARE(orvtest::roleValue(*vm.pRoomModel(), 0, "roomModel").value<QObject *>(),
                     static_cast<QObject *>(first->pRoomModel()));
        }
    }

    // A search rebuilds the sections and drops the choices; a failed one keeps both.
    void mergeSearch()
    {
        server.routeApi("GET", kMergeList, ok(QJsonArray{mergeable("102", ""), mergeable("205", "G1")}));
        MergeRoomVm vm;
        vm.init(QStringLiteral("101"), QStringLiteral("101"));
        // Section 0 holds the ungrouped 102, so section 1 is group G1 with room 205.
        vm.pRoomModel()->getAll().at(1)->selectRoom(0);

        server.enqueue("GET", FakeCloudServer::api(kMergeList), failed("-2", "请求失败"));
        orvtest::ScriptedToasts toasts;
        toasts.expect(QStringLiteral("请求失败"), QStringLiteral("error"));
        vm.getRoomList(QStringLiteral("2"));
        QVERIFY(toasts.done());
        QCOMPARE(::sections(*vm.pRoomModel()), QStringLiteral("单独房间: 102; 团[G1]: 205"));
        QVERIFY(vm.pRoomModel()->getAll().at(1)->pRoomModel()->getAll().at(0).isSelected);

        // Room 205 comes back in the same group but is no longer selected: the sections are built
        // anew even when the room was there before.
        server.enqueue("GET", FakeCloudServer::api(kMergeList), ok(QJsonArray{mergeable("205", "G1")}));
        vm.getRoomList(QStringLiteral("205"));
        QCOMPARE(lastData(server, kMergeList).value("schRoomNo").toString(), QStringLiteral("205"));
        QCOMPARE(::sections(*vm.pRoomModel()), QStringLiteral("团[G1]: 205"));
        QVERIFY(!vm.pRoomModel()->getAll().at(0)->pRoomModel()->getAll().at(0).isSelected);

        // An empty answer is a success and clears the page, unlike the failed search above.
        server.enqueue("GET", FakeCloudServer::api(kMergeList), ok(QJsonArray()));
        vm.getRoomList(QStringLiteral("9"));
        QCOMPARE(vm.pRoomModel()->rowCount(), 0);
    }

    void mergeSave()
    {
        server.routeApi("GET", kMergeList,
                        ok(QJsonArray{mergeable("102", ""), mergeable("205", "G1"), mergeable("103", "")}));
        MergeRoomVm vm;
        vm.init(QStringLiteral("101"), QStringLiteral("101"));
        // The list is a copy, but its pointers belong to the page's model. They can be used after
        // the refused save() below because a refusal does not rebuild the sections; a new search
        // would.
        const QList<CanMergeRoomVm *> s = vm.pRoomModel()->getAll();
        // The group's room is chosen before the single one, to show that the order of choosing
        // does not reach the request.
        s.at(1)->selectRoom(0);
        s.at(0)->selectRoom(0);

        server.enqueue("POST", FakeCloudServer::api(kMerge), failed("1066", "房间205未开房"));
        orvtest::ScriptedToasts toasts;
        toasts.expect(QStringLiteral("房间205未开房"), QStringLiteral("error"));
        QVERIFY(!vm.save());
        QVERIFY(vm.isEnabled());
        QVERIFY(s.at(1)->pRoomModel()->getAll().at(0).isSelected);

        server.routeApi("POST", kMerge, ok());
        toasts.expect(QStringLiteral("操作成功"), QStringLiteral("success"));
        QVERIFY(vm.save());
        QVERIFY(toasts.done());
        // The chosen rooms go out in section order, 102 then 205, followed by the page's own room
        // 101. Room 103 was offered but not chosen and is left out.
        orvtest::checkWire(server.lastRequest(FakeCloudServer::api(kMerge)), "POST", kMerge,
                           {{"roomList", QJsonArray{"102", "205", "101"}}});
        QCOMPARE(pageKeys(server.lastRequest(FakeCloudServer::api(kMerge))), QStringList{"roomList"});
    }

    // Nothing chosen is reported before the busy test, which leaves the flag as it was.
    void mergeNothingChosen()
    {
        server.routeApi("GET", kMergeList, ok(QJsonArray{mergeable("102", "")}));
        MergeRoomVm vm;
        vm.init(QStringLiteral("101"), QStringLiteral("101"));
        // Stands in for a save in progress, without having to keep a request waiting.
        vm.setIsEnabled(false);
        orvtest::ScriptedToasts toasts;
        toasts.expect(QStringLiteral("请选择需要合并的房间"), QStringLiteral("error"));
        QVERIFY(!vm.save());
        QVERIFY(toasts.done());
        QVERIFY(!vm.isEnabled());

        // Now the check passes and the busy flag decides. The script expects no further toast, and
        // the flag stays false because this save() did not set it and must not reset it.
        vm.pRoomModel()->getAll().at(0)->selectRoom(0);
        QVERIFY(!vm.save());   // busy: no message, nothing sent
        QVERIFY(!vm.isEnabled());
        QCOMPARE(server.requestCount(FakeCloudServer::api(kMerge)), 0);
    }

    // --- every page whose checks come before the busy test ----------------------------------

    // A second save while the first waits sends nothing: the checks pass, the busy test stops it.
    void secondSaveWhileTheFirstWaits_data() { pageKinds(); }
    void secondSaveWhileTheFirstWaits()
    {
        QFETCH(QString, kind);
        ReadyPage page = readyPage(kind);
        // readyPage() hands over a page made with new; this deletes it when the test ends, also
        // when a check fails.
        std::unique_ptr<RoomPageVm> owner(page.vm);
        server.routeApi("POST", page.path, ok());
        // The queued reply goes first and is slow. The route above answers what follows, which is
        // the call page's second kind.
        server.enqueue("POST", FakeCloudServer::api(page.path), ok().delayed(300));
        bool second = true;
        // 50 ms falls well inside the 300 ms wait, so the second save() runs while the first is
        // still open.
        QTimer::singleShot(50, page.vm, [&] { second = page.save(); });
        QVERIFY(page.save());
        QVERIFY(!second);
        // the call page calls each kind once
        QCOMPARE(server.requestCount(FakeCloudServer::api(page.path)), kind == "call" ? 2 : 1);
        QVERIFY(page.vm->isEnabled());
    }

    // A page closed while its request waits does nothing more: no further request (the call
    // page stops between its calls), no message.
    void closedWhileItWaits_data() { pageKinds(); }
    void closedWhileItWaits()
    {
        QFETCH(QString, kind);
        ReadyPage page = readyPage(kind);
        // Becomes null when the page is deleted, so the test can see that the page is gone without
        // touching freed memory. No unique_ptr here: the timer is the one that deletes.
        QPointer<RoomPageVm> vm(page.vm);
        server.routeApi("POST", page.path, ok());
        server.enqueue("POST", FakeCloudServer::api(page.path), ok().delayed(300));
        // Fires 100 ms into the 300 ms wait, so the page is destroyed while its own save() is
        // still on the stack. After the wait save() has to notice this before it touches a member.
        QTimer::singleShot(100, [vm] { delete vm.data(); });
        // A plain spy, since no message at all is expected, neither of success nor of failure.
        QSignalSpy toasts(MyMessage::getInstance(), &MyMessage::showMessageSignal);
        QVERIFY(!page.save());
        QVERIFY(vm.isNull());
        QTest::qWait(100);   // proves that nothing more is sent or said
        // For the call page the 1 means that the second kind was not sent after the closing.
        QCOMPARE(server.requestCount(FakeCloudServer::api(page.path)), 1);
        QCOMPARE(toasts.size(), 0);
    }

    // --- calling staff --------------------------------------------------------------------

    void callModel()
    {
        RoomCallModel model;
        orvtest::checkModel(&model);
        model.upate(calls({0, 3}));
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // The count is already 0 and stays there, yet the change is still reported, for rows 0 to
        // 1, which is the whole model here.
        model.sub(0);
        QCOMPARE(counts(model), (QList<int>{0, 3}));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 0);
        QCOMPARE(changed.at(0).at(1).toModelIndex().row(), 1);
        model.add(0);
        model.add(0);
        model.sub(1);
        QCOMPARE(counts(model), (QList<int>{2, 2}));
        // Rows 2 and -1 do not exist, so nothing changes and no signal is sent. The four signals
        // are those of the earlier sub, add, add and sub.
        model.add(2);
        model.sub(-1);
        QCOMPARE(changed.count(), 4);
        QCOMPARE(orvtest::roleValue(model, 1, "num").toInt(), 2);
        QCOMPARE(orvtest::roleValue(model, 1, "callName").toString(), QStringLiteral("呼叫2"));
    }

    void callSave()
    {
        RoomCallVm vm;
        // Without a detail roomId is sent as an empty string.
        vm.init(nullptr);
        vm.pRoomCallModel()->upate(calls({2, 0, 1}));
        orvtest::ScriptedToasts toasts;
        toasts.expect(QStringLiteral("操作成功"), QStringLiteral("success"));
        QVERIFY(vm.save());
        QVERIFY(toasts.done());
        const QList<orvtest::RecordedRequest> sent = server.requests(FakeCloudServer::api(kCallStaff));
        // Three kinds but two requests: C02 has the count 0 and is skipped. The success message
        // comes once for the whole save, not once per call.
        QCOMPARE(sent.size(), 2);
        orvtest::checkWire(sent.at(0), "POST", kCallStaff, {{"roomId", ""}, {"contId", "C01"}, {"num", 2}});
        orvtest::checkWire(sent.at(1), "POST", kCallStaff, {{"roomId", ""}, {"contId", "C03"}, {"num", 1}});
        QCOMPARE(pageKeys(sent.at(0)), (QStringList{"contId", "num", "roomId"}));
        // Counts are cleared after success, so pressing save again would call nobody.
        QCOMPARE(counts(*vm.pRoomCallModel()), (QList<int>{0, 0, 0}));
        QVERIFY(vm.isEnabled());
    }

    // A staff call or a card's registration without an answer: its outcome is said to be unknown
    // (nothing reads the calls back; the registration only opens the card). The call's count is
    // cleared so that the next save does not call again unasked; the card is not taken.
    void unknownWithoutCheck()
    {
        // Cuts the waiting times, so the replies delayed by 600 ms below come too late and count
        // as no answer.
        orvtest::shortenOutcomes();
        RoomCallVm vm;
        vm.pRoomCallModel()->upate(calls({2, 1}));
        // The first call goes unanswered and the second is accepted. Two requests in the record
        // show that an unknown outcome does not stop the kinds after it.
        server.enqueue("POST", FakeCloudServer::api(kCallStaff), ok().delayed(600));
        server.enqueue("POST", FakeCloudServer::api(kCallStaff), ok());
        orvtest::ScriptedToasts toasts;
        toasts.expect(QStringLiteral("呼叫服务（呼叫1）：结果未知，请核对后再操作"), QStringLiteral("error"));
        QVERIFY(!vm.save());
        QVERIFY(toasts.done());
        QCOMPARE(counts(*vm.pRoomCallModel()), (QList<int>{0, 0}));
        QCOMPARE(server.requestCount(FakeCloudServer::api(kCallStaff)), 2);

        // The setting has to be on while the page is made, or the card with status 0 would be
        // refused before any registration is sent.
        setFreeBox(true);
        RoomAddCardsVm add;
        setFreeBox(false);
        server.routeApi("GET", kCardInfo, card("A015", "0"));
        server.routeApi("POST", kSaveCard, ok().delayed(600));
        toasts.expect(QStringLiteral("手牌A015登记：结果未知，请核对后再操作"), QStringLiteral("error"));
        add.getCardInfo(QStringLiteral("A015"), QString());
        QVERIFY(toasts.done());
        QCOMPARE(add.pNewCardModel()->rowCount(), 0);
        // The limits and the schedule are set through static functions and outlast this test.
        // Default values are put back so that later tests with delayed replies do not time out.
        libcurl::setLimits(libcurl::Limits());
        orv::PendingKnobs::setSchedule({});
    }

    // A failed call keeps its count, the others go on; saving again sends only what failed.
    void callPartlyFailed()
    {
        RoomCallVm vm;
        vm.pRoomCallModel()->upate(calls({2, 1, 3}));
        // Two replies are queued for three calls: C01 is accepted and C02 refused. C03 has none
        // set up, and its cleared count shows that the fake server accepts it.
        server.enqueue("POST", FakeCloudServer::api(kCallStaff), ok());
        server.enqueue("POST", FakeCloudServer::api(kCallStaff), failed("1066", "房间未开房"));
        orvtest::ScriptedToasts toasts;
        toasts.expect(QStringLiteral("房间未开房"), QStringLiteral("error"));
        QVERIFY(!vm.save());
        QVERIFY(toasts.done());
        QCOMPARE(counts(*vm.pRoomCallModel()), (QList<int>{0, 1, 0}));
        QCOMPARE(server.requestCount(FakeCloudServer::api(kCallStaff)), 3);
        QVERIFY(vm.isEnabled());

        toasts.expect(QStringLiteral("操作成功"), QStringLiteral("success"));
        QVERIFY(vm.save());
        // Three calls from the first save and one from this one: C02 alone still had a count, so
        // C01 and C03 are not called twice.
        QCOMPARE(server.requestCount(FakeCloudServer::api(kCallStaff)), 4);
        QCOMPARE(lastData(server, kCallStaff).value("contId").toString(), QStringLiteral("C02"));
    }

    void callNothingToCall()
    {
        RoomCallVm vm;
        // The page has no rows at all at this point. That and rows whose counts are all zero lead
        // to the same message, and neither sends a request.
        orvtest::ScriptedToasts toasts;
        toasts.expect(QStringLiteral("请输入需要呼叫的数量"), QStringLiteral("error"));
        QVERIFY(!vm.save());
        vm.pRoomCallModel()->upate(calls({0, 0}));
        toasts.expect(QStringLiteral("请输入需要呼叫的数量"), QStringLiteral("error"));
        QVERIFY(!vm.save());
        QVERIFY(toasts.done());
        QCOMPARE(server.requestCount(), 0);
    }
};

// Besides running the tests, the generated main() creates the application object that the timers
// and the waits inside save() need.
QTEST_MAIN(TestRoomCardPages)

#include "tst_roomcardpages.moc"
