// The room operations whose request went out and got no answer, against the fake cloud server:
// each is checked on its room (the connection closes before the answer, the check's probe reads
// the room), a second save meanwhile sends nothing, and the room showing the operation's effect
// ends the check as done. The board's own screen test (tst_unknownoutcomes) covers the openings,
// leaving, adding time and the dialog's time reset through the window.
#include "RoomReplies.h"
#include "ServiceTestKit.h"
#include "app/pending/PendingOutcome.h"
#include "app/pending/PendingKnobs.h"
#include "dto/rooms/RoomDetailRecords.h"
#include "modules/module1/MergeRoomVm.h"
#include "modules/module1/Module1Vm.h"
#include "modules/module1/OpenOccupyVm.h"
#include "modules/module1/OpenRoomVm.h"
#include "modules/module1/RestTimePlanVm.h"
#include "modules/module1/RoomAddCardsVm.h"
#include "modules/module1/RoomCardSplitVm.h"
#include "modules/module1/RoomDetailVm.h"
#include "modules/module1/RoomKindVms.h"
#include "modules/module1/RoomMoveVms.h"

#include <QJsonArray>
#include <QtTest>

#include <functional>
#include <memory>

using orvtest::FakeCloudServer;
using orvtest::FakeReply;

namespace {

using roomfx::ok;

// The bare path goes straight into routeApi(), while enqueue() and requestCount() below take it
// through FakeCloudServer::api().
const QString kDetail = QStringLiteral("/bba01/getRoomDetail");

// The same as the server answers it.
QJsonObject detailJson(const QString &roomNo, const QString &status, const QStringList &cards,
                       const QJsonObject &more = {})
{
    QJsonArray list;
    for (const QString &no : cards)
        list.append(QJsonObject{{"cardNo", no}});
    QJsonObject o{{"roomNo", roomNo}, {"status", status}, {"cardList", list}};
    // The extra keys go in last, so one that repeats a base key replaces its value. With none
    // given, the record keeps its three base keys, and an empty card list still appears as an
    // empty cardList array.
    for (auto it = more.begin(); it != more.end(); ++it)
        o.insert(it.key(), it.value());
    return o;
}

// One operation ready to save: its view model, the save, the watch of its check.
struct Ready
{
    // Owns the view model. The save function captures a raw pointer to it and the watch comes from
    // it as well, so neither may be used once this pointer has let go.
    std::unique_ptr<QObject> vm;
    std::function<bool()> save;
    // Stays null when no branch of ready() matched; the test checks for that before it saves.
    orv::PendingWatch *watch = nullptr;
};

}   // namespace

// A row's name travels from the data table into ready(), which builds the page and hands back its
// save and its watch. The test then swaps the fake server's answers around that save: the room
// unchanged first, the room with the effect second.
class TestRoomOutcomes : public orvtest::ServiceFixture
{
    Q_OBJECT

    // The page or dialog of `row`, loaded and chosen as its operator would, ready to save.
    Ready ready(const QString &row)
    {
        // Both records are static, so the raw pointers handed to the view models outlive them, and
        // the rows that need a record share one.
        static const auto massage = roomfx::roomDetail("102", "11", {"0005", "0006"});
        static const auto rest = roomfx::roomDetail("302", "12", {"0011"});
        Ready r;
        if (row == "occupy") {
            // The list's route is set before init(), because the choice that follows needs a
            // loaded row to point at. The other branches that choose from a list keep the same
            // order.
            server.routeApi("GET", "/bea01/getSysCode", ok(QJsonArray{QJsonObject{{"code", "01"}, {"name", "维修"}}}));
            auto *vm = new OpenOccupyVm;
            vm->init("103");
            vm->checkOccupy(0);
            r = {std::unique_ptr<QObject>(vm), [vm] { return vm->save(); }, vm->pending()};
        } else if (row == "toRest") {
            server.routeApi("GET", "/bba01/getPlanList", ok(QJsonArray{QJsonObject{{"code", "P01"}, {"name", "休息"}}}));
            auto *vm = new MassChgRestVm;
            vm->init("102", "102", massage.get());
            vm->selectPlan(0);
            r = {std::unique_ptr<QObject>(vm), [vm] { return vm->save(); }, vm->pending()};
        } else if (row == "toMassage") {
            auto *vm = new RestChgMassVm;
            vm->init("302", "302", rest.get());
            vm->checkCard(0);
            r = {std::unique_ptr<QObject>(vm), [vm] { return vm->save(); }, vm->pending()};
        } else if (row == "move") {
            server.routeApi("GET", "/bba01/getEmptyRoomList", ok(QJsonArray{QJsonObject{{"code", "104"}, {"vals", "104"}}}));
            auto *vm = new MassChgRoomVm;
            vm->init("102");   // the single empty room is chosen
            r = {std::unique_ptr<QObject>(vm), [vm] { return vm->save(); }, vm->pending()};
        } else if (row == "addCards") {
            // 0041 is not among the record's cards 0005 and 0006, so its appearance in the room's
            // card list can later prove that the call took effect.
            server.routeApi("GET", "/baa01/getHardCardInfo", ok(QJsonObject{{"cardNo", "0041"}, {"status", "1"}}));
            auto *vm = new RoomAddCardsVm;
            vm->init("102", massage.get());
            vm->getCardInfo("0041", QString());
            r = {std::unique_ptr<QObject>(vm), [vm] { return vm->save(); }, vm->pending()};
        } else if (row == "split") {
            server.routeApi("GET", "/bba01/getRoomList", ok(QJsonArray{QJsonObject{{"code", "104"}, {"status", "0"}, {"name", "104房"}}}));
            auto *vm = new RoomCardSplitVm;
            vm->init(massage.get());
            vm->selectCard(1);   // 0006 leaves, 0005 stays
            vm->selectRoom(0);
            r = {std::unique_ptr<QObject>(vm), [vm] { return vm->save(); }, vm->pending()};
        } else if (row == "merge") {
            server.routeApi("GET", "/bba01/getCanMergeRoomList",
                            ok(QJsonArray{QJsonObject{{"roomNo", "104"}, {"kindName", "足疗"}, {"groupKey", ""}}}));
            auto *vm = new MergeRoomVm;
            vm->init("102", "102");
            // Two levels of choice: the first entry of the outer model, then the first room inside
            // it. at(0) requires the outer list to be filled, which is why the route is in place
            // before init().
            vm->pRoomModel()->getAll().at(0)->selectRoom(0);
            r = {std::unique_ptr<QObject>(vm), [vm] { return vm->save(); }, vm->pending()};
        } else if (row == "plan") {
            server.routeApi("GET", "/bba01/getPlanList",
                            ok(QJsonArray{QJsonObject{{"code", "P01"}, {"name", "休息"}}, QJsonObject{{"code", "P02"}, {"name", "过夜"}}}));
            auto *vm = new RestChgPlanVm;
            vm->init("302");
            // The second plan is P02. The row's room starts on P01, so the check can tell the new
            // plan from the old one.
            vm->selectPlan(1);
            r = {std::unique_ptr<QObject>(vm), [vm] { return vm->save(); }, vm->pending()};
        } else if (row == "cancel" || row == "team") {
            // One detail serves both rows: it has a card and an opened status for cancelling the
            // opening, and a group for leaving it.
            server.enqueue("GET", FakeCloudServer::api(kDetail),
                           ok(detailJson("102", "11", {"0005"}, {{"groupId", "G01"}, {"groupRoom", "102,104"}})));
            auto *vm = new RoomDetailVm;
            vm->init("102");
            // The same view model has two watches, one for each operation. The row must return the
            // one that belongs to its save, or the test would look at a check that was not
            // started.
            if (row == "cancel")
                r = {std::unique_ptr<QObject>(vm), [vm] { return vm->cancelRoom(); }, vm->pendingCancel()};
            else
                r = {std::unique_ptr<QObject>(vm), [vm] { return vm->cancelTeam(); }, vm->pendingTeam()};
        } else if (row == "vacate") {
            auto *vm = new Module1Vm;
            r = {std::unique_ptr<QObject>(vm),
                 [vm] {
                     // The wrapper returns a fixed false, so for this row the test's assertions on
                     // save() hold by themselves. The evidence comes from the watch and from the
                     // number of requests sent.
                     vm->cleanRoom("105", true);
                     return false;
                 },
                 vm->pendingVacant()};
        } else if (row == "clean") {
            server.enqueue("GET", FakeCloudServer::api(kDetail), ok(detailJson("103", "0", {})));
            auto *vm = new OpenRoomVm;
            vm->init("103");
            r = {std::unique_ptr<QObject>(vm), [vm] { return vm->cleanRoom(); }, vm->pendingClean()};
        }
        // An unknown row name reaches this point with no view model and no watch.
        return r;
    }

private slots:
    void init()
    {
        // The vacate and clean rows post to the same path and both expect a count of exactly 1, so
        // requests from an earlier row must not carry over.
        orvtest::resetServer(server);
        // The test waits for the check with QTRY macros, which give up after five seconds by
        // default, so the probes have to come quickly. The schedule is static state, hence its
        // reset in cleanup().
        orv::PendingKnobs::setSchedule({0, 300, 600});
    }
    void cleanup()
    {
        orv::PendingKnobs::clearAll();
        orv::PendingKnobs::setSchedule({});
    }

    void checkedOnTheRoom_data()
    {
        // The rows show what the status values mean here: "0" a free room, "6" special occupancy,
        // "10" being cleaned, "11" massage and "12" rest.
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("call");
        QTest::addColumn<QJsonObject>("before");   // the room the check reads first
        QTest::addColumn<QJsonObject>("after");    // the room once the call's effect is there
        QTest::addColumn<QString>("done");

        QTest::newRow("special occupancy") << "occupy" << "/bba01/chgOccupyRoom" << detailJson("103", "0", {})
                                           << detailJson("103", "6", {}) << "房间103已特殊占用";
        QTest::newRow("massage to rest") << "toRest" << "/bba01/massToRestRoom" << detailJson("102", "11", {"0005"})
                                         << detailJson("102", "12", {"0005"}) << "房间102已改为休息房";
        QTest::newRow("rest to massage") << "toMassage" << "/bba01/restToMassRoom" << detailJson("302", "12", {"0011"})
                                         << detailJson("302", "11", {"0011"}) << "房间302已改为按摩房";
        // The record is that of the target room 104, not of 102 where the operation starts: the
        // move is proved by the free room becoming occupied. The split row below reads its target
        // in the same way.
        QTest::newRow("move to an empty room") << "move" << "/bba01/changeRoom" << detailJson("104", "0", {})
                                               << detailJson("104", "11", {"0005"}) << "房间102已换到房间104";
        // The status stays "11" on both sides, so the check has to find the added card in the
        // list; a comparison of statuses would see no change.
        QTest::newRow("add cards") << "addCards" << "/bba01/roomAddCard" << detailJson("102", "11", {"0005", "0006"})
                                   << detailJson("102", "11", {"0005", "0006", "0041"}) << "房间102已新增手牌";
        QTest::newRow("split cards off") << "split" << "/bba01/unpackRoom" << detailJson("104", "0", {})
                                         << detailJson("104", "11", {"0006"}) << "手牌已拆到房间104";
        // Status and cards are equal before and after; the group keys alone tell that the merge
        // happened. Leaving the group, further down, is the reverse: the group key disappears.
        QTest::newRow("merge") << "merge" << "/bba01/mergeGroup" << detailJson("102", "11", {"0005"})
                               << detailJson("102", "11", {"0005"}, {{"groupId", "G9"}, {"groupRoom", "102,104"}})
                               << "房间102已组团";
        QTest::newRow("fee plan") << "plan" << "/bba01/chgFeePlan" << detailJson("302", "12", {}, {{"planNo", "P01"}})
                                  << detailJson("302", "12", {}, {{"planNo", "P02"}}) << "房间302已更改方案";
        QTest::newRow("cancel the opening") << "cancel" << "/bba01/cancelRoom" << detailJson("102", "11", {"0005"})
                                            << detailJson("102", "0", {}) << "房间102已取消开房";
        QTest::newRow("leave the group") << "team" << "/bba01/cancelGroup"
                                         << detailJson("102", "11", {"0005"}, {{"groupId", "G01"}})
                                         << detailJson("102", "11", {"0005"}) << "房间102已取消团体";
        // The same call as in the next row with the opposite effect: here "10" becomes "0", there
        // "0" becomes "10". The check therefore has to know which direction was asked for.
        QTest::newRow("cleaned, from the board") << "vacate" << "/bba01/chgCleanRoom" << detailJson("105", "10", {})
                                                 << detailJson("105", "0", {}) << "房间105已转空闲房";
        QTest::newRow("to a room being cleaned") << "clean" << "/bba01/chgCleanRoom" << detailJson("103", "0", {})
                                                 << detailJson("103", "10", {}) << "房间103已转清扫房";
    }

    void checkedOnTheRoom()
    {
        QFETCH(QString, row);
        QFETCH(QString, call);
        QFETCH(QJsonObject, before);
        QFETCH(QJsonObject, after);
        QFETCH(QString, done);

        Ready page = ready(row);
        QVERIFY(page.vm && page.watch);
        server.routeApi("POST", call, FakeReply::dropped());
        server.routeApi("GET", kDetail, ok(before));
        // Some pages may have read the detail while loading, so the test looks for growth above
        // this count instead of a fixed number.
        const int reads = server.requestCount(FakeCloudServer::api(kDetail));
        QVERIFY(!page.save());
        QVERIFY(page.watch->checking());
        QCOMPARE(page.watch->note(), orv::pending::kChecking);
        QTRY_VERIFY(server.requestCount(FakeCloudServer::api(kDetail)) > reads);
        QVERIFY(page.watch->checking());   // the room as it was: not done, not given up

        QVERIFY(!page.save());   // nothing sent while the check runs
        // Still 1 after two saves: the second one was turned away while the first was being
        // checked.
        QCOMPARE(server.requestCount(FakeCloudServer::api(call)), 1);

        // The answer changes while the check is still running, so a later probe finds the effect
        // without another save.
        server.routeApi("GET", kDetail, ok(after));
        QTRY_COMPARE(page.watch->note(), done);
        QVERIFY(!page.watch->checking());
        // Counted again after the end, since the check must settle the outcome by reading and not
        // by sending the operation a second time.
        QCOMPARE(server.requestCount(FakeCloudServer::api(call)), 1);
        QCOMPARE(orv::PendingOutcome::all().size(), 0);
    }
};

// The Q_OBJECT class is defined in this .cpp, so moc's output is included after it; without that
// the class's meta-object, through which QtTest finds the slots, would be missing.
QTEST_MAIN(TestRoomOutcomes)
#include "tst_roomoutcomes.moc"
