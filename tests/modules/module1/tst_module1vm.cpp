// The room board's view model against the fake cloud server: what it asks, when, and what it
// does with the answers.
#include "DialogScript.h"
#include "Waits.h"
#include "ServiceTestKit.h"
#include "app/BaseObject.h"
#include "app/MainClass.h"
#include "app/PushRefresh.h"
#include "modules/module1/Module1Vm.h"
#include "net/GlobalConfig.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using orvtest::FakeCloudServer;
using orvtest::FakeReply;

namespace {

// Milliseconds between two ticks of a board in these tests. The delays and waits below are
// multiples of it, so their order holds if it changes: a reply delayed by kTick * 6 takes 240 ms
// and leaves room for several ticks to pass while it is awaited.
constexpr int kTick = 40;

// The four calls of one board load, declared in the order the board makes them.
// failedReloadKeepsItsList() relies on the same order to pair a path with its model by index.
const QString kRooms = QStringLiteral("/bba01/getRoomList");
const QString kFloors = QStringLiteral("/bba01/getRoomScreenSum");
const QString kTypes = QStringLiteral("/bba01/getRoomTypeSum");
const QString kOverTime = QStringLiteral("/bba01/getOverTime");

// One room as the server lists it. The code doubles as the name, and statusVal stays the same
// whatever status is given, so tests must tell rooms apart by code, status and isLock.
QJsonObject roomJson(const QString &code, const QString &status, const QString &isLock = QStringLiteral("0"))
{
    return {{"code", code}, {"name", code}, {"status", status}, {"isLock", isLock}, {"statusVal", "空闲"}};
}

// Wraps the rows in the envelope of a successful call. The code is the text "0"; the failing
// replies below differ from it by a code such as "500".
FakeReply ok(const QJsonArray &data)
{
    return FakeReply::json(QJsonObject{{"code", "0"}, {"msg", "ok"}, {"data", data}});
}

// The rooms, floors and types of a small venue.
void routeVenue(FakeCloudServer &server)
{
    // The numbers of rows matter to the tests: 4 rooms, 2 floors, 2 types and 1 over-time entry.
    // Room 103 is the one with isLock "1", for roomSearch(), and the code of 105, in status "10",
    // is what the cleaning tests pass.
    server.routeApi("GET", kRooms,
                    ok({roomJson("101", "0"), roomJson("102", "11"), roomJson("103", "0", "1"),
                        roomJson("105", "10")}));
    server.routeApi("GET", kFloors,
                    ok({QJsonObject{{"code", "F1"}, {"name", "一楼"}, {"allSum", 4}, {"usedSum", 1}},
                        QJsonObject{{"code", "F2"}, {"name", "二楼"}, {"allSum", 6}, {"usedSum", 0}}}));
    server.routeApi("GET", kTypes,
                    ok({QJsonObject{{"kind", "K1"}, {"name", "大包"}}, QJsonObject{{"kind", "K2"}, {"name", "小包"}}}));
    server.routeApi("GET", kOverTime, ok({QJsonObject{{"code", "102"}, {"overtimes", 5}}}));
}

// The data sent with the latest room list request. Filters travel in it, so it shows what the
// board had selected when it last asked for rooms.
QJsonObject lastRoomQuery(FakeCloudServer &server)
{
    return server.lastRequest(FakeCloudServer::api(kRooms)).jsonData();
}

// The request data without the envelope's own keys.
QJsonObject ownKeys(QJsonObject data)
{
    // The parameter is taken by value, so the removal works on a copy and the recorded request
    // keeps its envelope keys.
    for (const char *key : {"appid", "deviceNo", "operCode"})
        data.remove(key);
    return data;
}

} // namespace

// Each test builds its own Module1Vm against the inherited fake server, drives it by direct calls
// or by pushes emitted on the MainClass singleton, and then checks the recorded requests and the
// models. The operator calls run the event loop until their answer has come, so their requests can
// be checked as soon as they return, and a timer set before such a call fires inside it. Reloads
// after a push start on a later tick and have to be waited for. Server, tick and column setting
// are shared, and init() puts them back.
class TestModule1Vm : public orvtest::ServiceFixture
{
    Q_OBJECT

    std::unique_ptr<Module1Vm> board()
    {
        // Held by pointer so that a helper can hand the board over and closedDuringReload() can
        // destroy it at a chosen moment.
        auto vm = std::make_unique<Module1Vm>();
        return vm;
    }

    // A board after its first load.
    std::unique_ptr<Module1Vm> loadedBoard()
    {
        // The routes must stand before the board exists, because its first tick loads without
        // being asked.
        routeVenue(server);
        auto vm = board();
        // The over-time call is the last of the load, so its arrival means the three others were
        // already made. The request is counted when the server receives it, before the board has
        // the answer, hence the second wait on the model. Failure is returned as null, since
        // QVERIFY cannot return from a function with a result; callers check the pointer.
        if (!server.waitForRequests(FakeCloudServer::api(kOverTime), 1, 10000))
            return nullptr;
        // the over-time answer is applied once the call returns
        if (!orvtest::waitFor("the board's first load", [&] { return vm->pRoomOverTimeModel()->rowCount() == 1; }))
            return nullptr;
        return vm;
    }

private slots:
    // Qt Test runs this before each test function and again before each data row, so no row sees
    // the requests or routes of the one before it.
    void init()
    {
        orvtest::resetServer(server);
        Module1Vm::setTickInterval(kTick);
        // The setting lives in a singleton and would otherwise carry over from columns() into
        // later tests.
        GlobalConfig::getInstance()->roomItemCount = 0;
    }

    void firstLoadOneTickAfterOpening()
    {
        routeVenue(server);
        auto vm = board();
        // Nothing has run the event loop yet, so a request counted here would have been made by
        // the constructor itself.
        QCOMPARE(server.requestCount(), 0);
        // The states are there before any answer from the server: seven rows, from "全部状态" at row 0
        // to the code "12" at row 6.
        QCOMPARE(vm->pRoomStatusModel()->rowCount(), 7);
        QCOMPARE(orvtest::roleValue(*vm->pRoomStatusModel(), 0, "statusName").toString(), QStringLiteral("全部状态"));
        QCOMPARE(orvtest::roleValue(*vm->pRoomStatusModel(), 6, "statusCode").toString(), QStringLiteral("12"));
        QVERIFY(server.waitForRequests(FakeCloudServer::api(kOverTime), 1, 10000));
        const QList<orvtest::RecordedRequest> all = server.requests();
        QStringList paths;
        for (const auto &r : all)
            paths << r.path;
        // The whole list is compared, which checks the order of the calls and also that none is
        // made twice or added.
        QCOMPARE(paths, (QStringList{FakeCloudServer::api(kRooms), FakeCloudServer::api(kFloors),
                                     FakeCloudServer::api(kTypes), FakeCloudServer::api(kOverTime)}));
        // With nothing selected the filter keys are left out altogether, not sent empty.
        QCOMPARE(ownKeys(lastRoomQuery(server)), QJsonObject());
        QTRY_COMPARE(vm->pRoomModel()->rowCount(), 4);
        QTRY_COMPARE(vm->pRoomFloorModel()->rowCount(), 2);
        QTRY_COMPARE(vm->pRoomTypeModel()->rowCount(), 2);
        // nothing more without a push
        QTest::qWait(kTick * 4);   // proves that nothing more is loaded without a push
        QCOMPARE(server.requestCount(FakeCloudServer::api(kRooms)), 1);
    }

    // A step is written "kind:argument" and is split in filters(). "mode" has no argument, and
    // "status:" gives an empty one, which takes the state filter off again. The query column is
    // the data expected in the last room request, after all steps of the row.
    void filters_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QJsonObject>("query");
        QTest::newRow("vacant rooms") << QStringList{"status:0"} << QJsonObject{{"status", "0"}};
        QTest::newRow("all states again") << QStringList{"status:0", "status:"} << QJsonObject();
        // F2 is touched first, yet F1 is expected first: the floors are sent in the order of the
        // floor list, not in the order of the touches.
        QTest::newRow("two floors in chip order")
            << QStringList{"floor:F2", "floor:F1"} << QJsonObject{{"screenType", QJsonArray{"F1", "F2"}}};
        // A second touch takes a floor out again. The selection goes F2, then both, then F2, then
        // none, and with none left the screenType key is gone.
        QTest::newRow("floors unchecked") << QStringList{"floor:F2", "floor:F1", "floor:F1", "floor:F2"}
                                          << QJsonObject();
        QTest::newRow("type and state")
            << QStringList{"type:K2", "status:11"} << QJsonObject{{"kindType", QJsonArray{"K2"}}, {"status", "11"}};
        QTest::newRow("grouped") << QStringList{"floor:F1", "mode"}
                                 << QJsonObject{{"screenType", QJsonArray{"F1"}}, {"sortType", 1}};
    }

    void filters()
    {
        QFETCH(QStringList, steps);
        QFETCH(QJsonObject, query);
        auto vm = loadedBoard();
        QVERIFY(vm);
        // Taken before the steps, because the grouped row must find the flat list untouched at the
        // end.
        const int flatRows = vm->pRoomModel()->rowCount();
        QSignalSpy flatChanges(vm->pRoomModel(), &QAbstractItemModel::modelReset);
        QSignalSpy modeChanges(vm.get(), &Module1Vm::isGroupModeChanged);
        // The first load has already asked for the rooms once, so the steps are counted from here.
        // With two steps the count goes from 1 to 3.
        const int before = server.requestCount(FakeCloudServer::api(kRooms));
        for (const QString &step : steps) {
            const QString arg = step.section(':', 1);
            if (step.startsWith("status:"))
                vm->onSelectStatus(arg);
            else if (step.startsWith("floor:"))
                vm->onChgFloor(arg);
            else if (step.startsWith("type:"))
                vm->onChgType(arg);
            else
                vm->onChgMode();
            // The board is enabled again by the time the call returns; a board left disabled would
            // show up at the step that caused it.
            QVERIFY(vm->isEnabled());
        }
        // Each step makes one room request of its own, including one that undoes an earlier step.
        // No wait is needed, as the steps return after their reload.
        QCOMPARE(server.requestCount(FakeCloudServer::api(kRooms)), before + steps.size());
        const QJsonObject sent = ownKeys(lastRoomQuery(server));
        QCOMPARE(sent, query);
        // Grouped rooms go to a list of their own. The flat model is neither reset nor emptied by
        // the switch, and the mode change is signalled once.
        if (query.contains("sortType")) {
            QVERIFY(sent.value("sortType").isDouble());
            QCOMPARE(modeChanges.size(), 1);
            QCOMPARE(flatChanges.size(), 0);
            QCOMPARE(vm->pRoomModel()->rowCount(), flatRows);
        }
        // the filters reload the rooms only
        QCOMPARE(server.requestCount(FakeCloudServer::api(kFloors)), 1);
    }

    void pushesAreCoalesced()
    {
        auto vm = loadedBoard();
        QVERIFY(vm);
        MainClass *main = MainClass::getInstance();
        // Counts start again from zero here, so the waits and totals below cover the pushes and
        // not the first load.
        server.clearRequests();
        // The ten pushes are emitted without returning to the event loop, so no tick can fall
        // between them. They end in one reload, whatever their payload.
        for (int i = 0; i < 10; ++i)
            emit main->mqttSignal(QStringLiteral("ROOMSTATUS"), QString::number(i));
        QVERIFY(server.waitForRequests(FakeCloudServer::api(kOverTime), 1, 10000));
        emit main->mqttSignal(QStringLiteral("CALLCHGDATA"), QString());
        emit main->mqttSignal(QStringLiteral("STAFFSTATUS"), QString());
        emit main->mqttSignal(QString(), QString());
        QTest::qWait(kTick * 5);   // proves that other topics load nothing
        QCOMPARE(server.requestCount(FakeCloudServer::api(kRooms)), 1);
        // One load is four calls. Forty would mean a reload for each push, and eight that one of
        // the other topics had started a second load.
        QCOMPARE(server.requestCount(), 4);
    }

    // A push during an operator's reload waits for the first tick after it.
    void pushDuringBusyOperation()
    {
        auto vm = loadedBoard();
        QVERIFY(vm);
        server.clearRequests();
        // The queued reply serves the next room request and is then used up; later ones get the
        // standing route again. Its 240 ms keep the operator's reload open over several ticks.
        server.enqueue("GET", FakeCloudServer::api(kRooms), ok({roomJson("101", "0")}).delayed(kTick * 6));
        // The timer has to be set before onSelectStatus(), which does not return until the delayed
        // answer is in. At 40 ms the push falls well inside the 240 ms wait.
        QTimer::singleShot(kTick, [] { emit MainClass::getInstance()->mqttSignal("ROOMSTATUS", QString()); });
        vm->onSelectStatus(QStringLiteral("0"));
        QCOMPARE(server.requestCount(FakeCloudServer::api(kRooms)), 1);   // no reload while busy
        // The push was remembered, not dropped: it is still pending when the operator's reload has
        // ended.
        QVERIFY(vm->pushRefresh()->isPending());
        QVERIFY(server.waitForRequests(FakeCloudServer::api(kOverTime), 1, 10000));
        // One request from the operator's switch and one from the deferred push. The reload for
        // the push still carries the chosen state, so it does not bring back the unfiltered rooms.
        QCOMPARE(server.requestCount(FakeCloudServer::api(kRooms)), 2);
        QCOMPARE(lastRoomQuery(server).value("status").toString(), QStringLiteral("0"));
    }

    // Ticks never overlap: a push during a slow reload is served by a tick after that reload.
    void pushDuringSlowReload()
    {
        auto vm = loadedBoard();
        QVERIFY(vm);
        server.clearRequests();
        // The first push starts the slow reload within about a tick, and its rooms take 240 ms.
        // The second push comes at 120 ms, while that answer is still outstanding.
        server.enqueue("GET", FakeCloudServer::api(kRooms), ok({roomJson("101", "0")}).delayed(kTick * 6));
        emit MainClass::getInstance()->mqttSignal("ROOMSTATUS", QString());
        QTimer::singleShot(kTick * 3, [] { emit MainClass::getInstance()->mqttSignal("ROOMSTATUS", QString()); });
        QVERIFY(server.waitForRequests(FakeCloudServer::api(kOverTime), 2, 10000));
        const QList<orvtest::RecordedRequest> all = server.requests();
        QStringList paths;
        for (const auto &r : all)
            paths << r.path.section('/', -1);
        // Two complete loads one after the other. An overlap would show as a second getRoomList
        // ahead of the first getOverTime.
        QCOMPARE(paths, (QStringList{"getRoomList", "getRoomScreenSum", "getRoomTypeSum", "getOverTime",
                                     "getRoomList", "getRoomScreenSum", "getRoomTypeSum", "getOverTime"}));
    }

    // A failed load keeps what its list shows and waits for the next push; the steps after it
    // still run.
    void failedReloadKeepsItsList_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("rooms") << kRooms;
        QTest::newRow("floors") << kFloors;
        QTest::newRow("types") << kTypes;
        QTest::newRow("over time") << kOverTime;
    }

    void failedReloadKeepsItsList()
    {
        QFETCH(QString, path);
        auto vm = loadedBoard();
        QVERIFY(vm);
        // Same order as the path lists below, since models and paths are matched by index.
        const QList<QAbstractItemModel *> models{vm->pRoomModel(), vm->pRoomFloorModel(), vm->pRoomTypeModel(),
                                                 vm->pRoomOverTimeModel()};
        QList<int> rows;
        for (QAbstractItemModel *m : models)
            rows << m->rowCount();
        orvtest::ScriptedToasts toasts;
        // A single toast is expected: the one failing call reports the server's message, and the
        // three others succeed silently.
        toasts.expect(QStringLiteral("服务器忙"), QStringLiteral("error"));
        server.enqueue("GET", FakeCloudServer::api(path),
                       FakeReply::json(QJsonObject{{"code", "500"}, {"msg", "服务器忙"}}));
        // the next answers would empty the lists
        for (const QString &other : {kRooms, kFloors, kTypes, kOverTime}) {
            // The other three lists get a successful but empty answer, so a list that keeps its
            // rows can be told from one that was reloaded. If the floors fail, the row counts go
            // from 4, 2, 2, 1 to 0, 2, 0, 0.
            if (other != path)
                server.enqueue("GET", FakeCloudServer::api(other), ok(QJsonArray()));
        }
        QSignalSpy resets(models.at(QList<QString>{kRooms, kFloors, kTypes, kOverTime}.indexOf(path)),
                          &QAbstractItemModel::modelReset);
        emit MainClass::getInstance()->mqttSignal("ROOMSTATUS", QString());
        // The count includes the first load, as the requests were not cleared, so 2 stands for the
        // reload. Reaching this last call also shows that a failed earlier step did not end the
        // load.
        QVERIFY(server.waitForRequests(FakeCloudServer::api(kOverTime), 2, 10000));
        QTest::qWait(kTick * 5);   // proves that unchanged lists reset nothing
        // Still two after five more ticks: a failure does not make the board try again by itself.
        QCOMPARE(server.requestCount(FakeCloudServer::api(kRooms)), 2);
        QCOMPARE(resets.size(), 0);
        for (int i = 0; i < models.size(); ++i) {
            const bool failed = QList<QString>{kRooms, kFloors, kTypes, kOverTime}.at(i) == path;
            // A failed list must keep its rows and an answered one must be empty, so both outcomes
            // are checked in the same run.
            QCOMPARE(models.at(i)->rowCount(), failed ? rows.at(i) : 0);
        }
        QVERIFY(toasts.done());
    }

    // A board closed while its reload waits for the server asks nothing more.
    void closedDuringReload()
    {
        auto vm = loadedBoard();
        QVERIFY(vm);
        server.clearRequests();
        server.enqueue("GET", FakeCloudServer::api(kRooms), ok({roomJson("101", "0")}).delayed(kTick * 8));
        // Destroys the board from within the event loop while its room request is open: the reload
        // starts within about 40 ms, the board goes at 160 ms, and the answer is due only after
        // 320 ms. The reload then continues without its object and must notice that.
        QTimer::singleShot(kTick * 4, [&vm] { vm.reset(); });
        emit MainClass::getInstance()->mqttSignal("ROOMSTATUS", QString());
        QTRY_VERIFY_WITH_TIMEOUT(!vm, 10000);
        // Long enough for the late answer to arrive, which is when a reload that went on would ask
        // for the floors.
        QTest::qWait(kTick * 10);   // proves that nothing is asked after the board went
        QCOMPARE(server.requestCount(FakeCloudServer::api(kRooms)), 1);
        // The total counts every path, so the three remaining steps of the load were not made
        // either.
        QCOMPARE(server.requestCount(), 1);
    }

    // An action the operator confirmed while a tab switch waited (a dialog takes input in a wait)
    // runs once the switch has ended.
    void confirmedDuringSwitch_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("path");
        QTest::newRow("end cleaning") << "clean" << "/bba01/chgCleanRoom";
        QTest::newRow("hand-card search") << "card" << "/baa01/getHardCardInfo";
    }

    void confirmedDuringSwitch()
    {
        QFETCH(QString, action);
        QFETCH(QString, path);
        auto vm = loadedBoard();
        QVERIFY(vm);
        orvtest::DialogScript script;
        script.answerConfirmsOf(MainClass::getInstance());
        orvtest::ScriptedToasts toasts;
        if (action == "clean") {
            // No reply is queued for this call, so the server's default success answers it. The
            // card search needs a queued one, because its dialog text is built from the data.
            toasts.expect(QStringLiteral("操作成功"), QStringLiteral("success"));
        } else {
            script.expectConfirm(QStringLiteral("[0012]手牌在【101,】"), 1);
            server.enqueue("GET", FakeCloudServer::api(path),
                           FakeReply::json(QJsonObject{{"code", "0"},
                                                       {"data", QJsonObject{{"cardNo", "0012"},
                                                                            {"rooms", QJsonArray{"101"}}}}}));
        }
        server.enqueue("GET", FakeCloudServer::api(kRooms), ok({roomJson("105", "10")}).delayed(kTick * 6));
        // The action starts at 40 ms, inside the 240 ms wait of the switch below. With the board
        // as context object, the timer is dropped should the board be gone first.
        QTimer::singleShot(kTick, vm.get(), [&] {
            if (action == "clean")
                vm->cleanRoom(QStringLiteral("105"), true);
            else
                vm->queryCard(QStringLiteral("0012"), QString());
        });
        vm->onSelectStatus(QStringLiteral("10"));
        // The request was put off, not sent and forgotten: zero here, then one after the event
        // loop has run again.
        QCOMPARE(server.requestCount(FakeCloudServer::api(path)), 0);   // not inside the switch's wait
        QTRY_COMPARE_WITH_TIMEOUT(server.requestCount(FakeCloudServer::api(path)), 1, 10000);
        QTRY_VERIFY(vm->isEnabled());
        QTest::qWait(kTick * 2);   // proves that the card is asked once
        QCOMPARE(server.requestCount(FakeCloudServer::api(path)), 1);
        QVERIFY(toasts.done());
        QVERIFY2(script.done(), qPrintable(script.report()));
    }

    void handCardSearch()
    {
        auto vm = loadedBoard();
        QVERIFY(vm);
        orvtest::DialogScript script;
        script.answerConfirmsOf(MainClass::getInstance());
        // Each room number is followed by a comma, the last one too, so two rooms read "101,102,".
        script.expectConfirm(QStringLiteral("[0012]手牌在【101,102,】"), 1);
        const QString path = QStringLiteral("/baa01/getHardCardInfo");
        server.enqueue("GET", FakeCloudServer::api(path),
                       FakeReply::json(QJsonObject{{"code", "0"},
                                                   {"data", QJsonObject{{"cardNo", "0012"},
                                                                        {"rooms", QJsonArray{"101", "102"}}}}}));
        vm->queryCard(QStringLiteral("0012"), QString());
        // The number goes out as cardNo, and the empty second argument adds no cardUid key.
        QCOMPARE(ownKeys(server.lastRequest(FakeCloudServer::api(path)).jsonData()), (QJsonObject{{"cardNo", "0012"}}));
        // in no room, or no card record: nothing is shown
        server.enqueue("GET", FakeCloudServer::api(path),
                       FakeReply::json(QJsonObject{{"code", "0"},
                                                   {"data", QJsonObject{{"cardNo", "0013"}, {"rooms", QJsonArray()}}}}));
        vm->queryCard(QStringLiteral("0013"), QString());
        // Nothing is queued for this number, so the answer is the server's default success, which
        // holds no card record. The board must cope with the absent fields.
        vm->queryCard(QStringLiteral("0014"), QString());
        // the confirmation draws markup: the server's values arrive escaped
        script.expectConfirm(QStringLiteral("[&lt;b&gt;12&lt;/b&gt;]手牌在【&lt;img src=&quot;http://x/y&quot;&gt;,&amp;,】"), 1);
        // Both the card number and the room names are server text, so both must be escaped. The
        // second room also covers a lone ampersand, which becomes "&amp;".
        server.enqueue("GET", FakeCloudServer::api(path),
                       FakeReply::json(QJsonObject{{"code", "0"},
                                                   {"data", QJsonObject{{"cardNo", "<b>12</b>"},
                                                                        {"rooms", QJsonArray{"<img src=\"http://x/y\">", "&"}}}}}));
        vm->queryCard(QStringLiteral("12"), QString());
        QVERIFY2(script.done(), qPrintable(script.report()));

        orvtest::ScriptedToasts toasts;
        toasts.expect(QStringLiteral("手牌不存在"), QStringLiteral("error"));
        // A code other than "0" takes the error path: the server's message is shown as a toast and
        // no dialog is expected.
        server.enqueue("GET", FakeCloudServer::api(path),
                       FakeReply::json(QJsonObject{{"code", "1050"}, {"msg", "手牌不存在"}}));
        vm->queryCard(QString(), QStringLiteral("AB12CD34"));
        // Searching by uid is the mirror case: only cardUid is sent, and the empty number is left
        // out.
        QCOMPARE(ownKeys(server.lastRequest(FakeCloudServer::api(path)).jsonData()),
                 (QJsonObject{{"cardUid", "AB12CD34"}}));
        QVERIFY(toasts.done());
        QVERIFY(vm->isEnabled());
    }

    // The search finds loaded rooms only, and hands a reserved room on as found (roomLock true,
    // not the text "1"), so the screen opens it.
    void roomSearch()
    {
        auto vm = loadedBoard();
        QVERIFY(vm);
        QSignalSpy found(vm.get(), &Module1Vm::selectRoomSignal);
        vm->queryRoom(QStringLiteral("103"));
        vm->queryRoom(QStringLiteral("10"));
        vm->queryRoom(QStringLiteral("999"));
        // One signal for three searches. "10" begins the code of each loaded room and still finds
        // none, so the match is on the whole number.
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.at(0), (QList<QVariant>{"103", "0", true, true, 0}));

        // Replaces the standing room answer with the grouped form, in which each entry carries its
        // rooms in roomList.
        server.routeApi("GET", kRooms,
                        ok({QJsonObject{{"name", "大包"}, {"code", "K1"},
                                        {"roomList", QJsonArray{roomJson("201", "12")}}}}));
        vm->onChgMode();
        QVERIFY(vm->isGroupMode());
        vm->queryRoom(QStringLiteral("101"));   // only in the flat list
        vm->queryRoom(QStringLiteral("201"));
        QCOMPARE(found.size(), 2);
        // Room 201 is sent with isLock "0" and status "12", yet both flags are true as for 103.
        // They are therefore not a plain copy of isLock.
        QCOMPARE(found.at(1), (QList<QVariant>{"201", "12", true, true, 0}));
    }

    // The flag picks both the call and the key of its body: true ends cleaning with isClean 0,
    // false ends occupancy with isOccupy 0.
    void cleanRoom_data()
    {
        QTest::addColumn<bool>("dirty");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonObject>("body");
        QTest::newRow("end cleaning") << true << "/bba01/chgCleanRoom" << QJsonObject{{"roomNo", "105"}, {"isClean", 0}};
        QTest::newRow("end occupancy") << false << "/bba01/chgOccupyRoom"
                                       << QJsonObject{{"roomNo", "105"}, {"isOccupy", 0}};
    }

    void cleanRoom()
    {
        QFETCH(bool, dirty);
        QFETCH(QString, path);
        QFETCH(QJsonObject, body);
        auto vm = loadedBoard();
        QVERIFY(vm);
        orvtest::ScriptedToasts toasts;
        toasts.expect(QStringLiteral("操作成功"), QStringLiteral("success"));
        // The toasts are expected in the order of the two calls: the first is answered by the
        // default success, the second by the queued refusal with code "1068".
        toasts.expect(QStringLiteral("房间状态已改变"), QStringLiteral("error"));
        vm->cleanRoom(QStringLiteral("105"), dirty);
        const orvtest::RecordedRequest sent = server.lastRequest(FakeCloudServer::api(path));
        QCOMPARE(sent.method, QByteArray("POST"));
        QCOMPARE(ownKeys(sent.jsonData()), body);
        QVERIFY(sent.jsonData().value(dirty ? "isClean" : "isOccupy").isDouble());
        server.enqueue("POST", FakeCloudServer::api(path),
                       FakeReply::json(QJsonObject{{"code", "1068"}, {"msg", "房间状态已改变"}}));
        vm->cleanRoom(QStringLiteral("105"), dirty);
        QVERIFY(toasts.done());
        // A refused call must enable the board again just as a successful one does.
        QVERIFY(vm->isEnabled());
    }

    void cleanFlag()
    {
        auto vm = loadedBoard();
        QVERIFY(vm);
        auto *user = new UserDto;
        user->setStaffNo(QStringLiteral("0001"));
        // The staff number in the request comes from the user held by GlobalConfig, so a user is
        // put in for the one call. The earlier one goes back before the delete, otherwise the
        // singleton would be left with a pointer to a freed object.
        UserDto *before = GlobalConfig::getInstance()->userInfo();
        GlobalConfig::getInstance()->setUserInfo(user);
        vm->setCleanFlg(QStringLiteral("R7"), 2);
        GlobalConfig::getInstance()->setUserInfo(before);
        delete user;
        QCOMPARE(ownKeys(server.lastRequest(FakeCloudServer::api("/bba01/setCleanRoom")).jsonData()),
                 (QJsonObject{{"id", "R7"}, {"staffNo", "0001"}, {"cleanFlg", 2}}));
        QVERIFY(vm->isEnabled());
    }

    // Eight columns are the least: no setting (0) and 7 both give 8, while 10 is taken as it is.
    void columns_data()
    {
        QTest::addColumn<int>("setting");
        QTest::addColumn<int>("columns");
        QTest::newRow("none") << 0 << 8;
        QTest::newRow("7") << 7 << 8;
        QTest::newRow("10") << 10 << 10;
    }

    void columns()
    {
        QFETCH(int, setting);
        QFETCH(int, columns);
        // Set before the board is made, so the result does not depend on whether it reads the
        // setting at construction or later.
        GlobalConfig::getInstance()->roomItemCount = setting;
        Module1Vm vm;
        QCOMPARE(vm.itemColumns(), columns);
    }

    // The board takes staff cards while it is open, so no screen beneath it gets them.
    void swallowsStaffCards()
    {
        // Stands for a screen opened before the board. It records the cards it gets, so an empty
        // list means the board took them.
        struct Beneath : BaseObject
        {
            QStringList cards;
            void readingExec(QString number) override { cards << number; }
        } beneath;
        MainClass *main = MainClass::getInstance();
        main->startReadStaff(&beneath);
        {
            // The block ends the board's life before the next card. Its destruction has to give
            // the reader back, which the single card received below confirms.
            Module1Vm vm;
            main->readStaffCard(QStringLiteral("AABBCCDD"));
            QVERIFY(beneath.cards.isEmpty());
        }
        main->readStaffCard(QStringLiteral("AABBCCDD"));
        QCOMPARE(beneath.cards.size(), 1);
        // The listener is a local object, so it must be taken off the singleton before it goes out
        // of scope.
        main->stopReadStaff(&beneath);
    }
};

// Provides the application object whose event loop the ticks, timers and network replies run on.
QTEST_MAIN(TestModule1Vm)
#include "tst_module1vm.moc"
