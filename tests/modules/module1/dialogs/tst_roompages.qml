import QtQuick 2.15
import QtTest 1.15
import MyMessage 1.0
import RoomDetailVm 1.0
import GlobalConfig 1.0
import "qrc:/qml/DlgManager.js" as Dlg
import "qrc:/qml/DlgOpen.js" as Open
import "../../../dialogs/qml/DialogRunner.js" as Runner

// The room operation pages in a stand-in dialog (`dlg`: a scripted showDialog answering the
// number keypad, and save() that records the close) against the fake cloud server: taps reach
// the right invokable with the right row, the hours controls, and the confirm button closes the
// dialog only when save() returns true. One case opens the real room-detail dialog (this file's
// engine is the one that serves GlobalConfig, which the add-time page reads).
Item {
    id: root
    width: 960
    height: 600

    Item {
        id: dlg
        anchors.fill: parent

        property var dialogLog: []
        property var answers: []
        property int closed: 0
        property var detail: null

        function showDialog(name, properties) {
            dialogLog.push({ "name": name, "properties": properties });
            return answers.length > 0 ? answers.shift() : undefined;
        }
        function save() { ++closed; }
        function roomDetail() { return detail; }
        property var shownHours: null
        function showOpenHours(hours) { shownHours = hours; }

        Loader {
            id: pageArea
            anchors.fill: parent
        }
    }

    SignalSpy { id: toasts; target: MyMessage; signalName: "showMessageSignal" }

    // The room-detail dialog's copy of the detail, which the leave page reads.
    RoomDetailVm { id: detailVm }

    TestCase {
        id: tc
        name: "RoomPages"
        when: windowShown

        function reply(data) {
            return JSON.stringify({ "code": "0", "msg": "ok", "data": data });
        }

        function init() {
            roomKit.reset();
            dlg.dialogLog = [];
            dlg.answers = [];
            dlg.closed = 0;
            dlg.detail = null;
            toasts.clear();
        }

        function cleanup() {
            pageArea.source = "";
        }

        function load(file, props) {
            pageArea.setSource("qrc:/qml/Module1/pages/" + file, props);
            tryVerify(function () { return pageArea.status === Loader.Ready; }, 5000);
            tryCompare(pageArea.item, "ready", true, 5000);   // the confirm waits for the first load
            return pageArea.item;
        }

        // A button of a real dialog's menu, placed: the grid lays its buttons out on the next frame.
        function menuButton(dialog, code) {
            findChild(dialog.contentItem, "menuGrid").forceLayout();
            var b = findChild(dialog.contentItem, "menu_" + code);
            verify(b !== null, "button " + code);
            return b;
        }

        // A page dropped from its dialog (another action chosen, whose confirmation then waits)
        // takes its delayed first step along: the step does not run inside the confirmation's
        // wait, although the page is deleted only after it. The real pages and confirmation.
        function test_droppedPageEndsItsSteps() {
            var delay = GlobalConfig.initDelyTime;
            GlobalConfig.initDelyTime = 100;   // the add-time page's first step
            roomKit.route("GET", "/bba01/getRoomDetail", reply({ "roomNo": "302", "roomName": "休息双人间",
                                                                  "status": "12", "cardList": [{ "cardNo": "0003" }] }));
            var asked = [];
            var dlg = Runner.open(tc, root, Dlg.dlgMap, "roomDetailDlg", { "roomId": "302" });
            dlg.showDialog = function (name, properties) {
                asked.push(name);
                return Dlg.showDialog(name, properties);
            };
            var dropped = null;
            var openedAt = 0;
            var stepRanInWait = null;
            Runner.run(tc, root, dlg, [
                function (d) { return d.roomVm.pMenuModel.count > 0; },
                function (d) { mouseClick(menuButton(d, "ADD_TIME")); },
                function (d) { return d.page !== null && d.page.objectName === "RoomAddTimePage"; },
                function (d) {
                    dropped = d.page;
                    verify(!dropped.ready);
                    mouseClick(menuButton(d, "CANCEL_ROOM"));
                },
                function (d) {
                    if (Open.dialog("confirmDlg") === null)
                        return false;
                    openedAt = Date.now();
                },
                // well past the dropped page's first step, the confirmation still open
                function (d) { return Date.now() - openedAt > 4 * GlobalConfig.initDelyTime; },
                function (d) {
                    stepRanInWait = dropped.ready;
                    mouseClick(findChild(Open.dialog("confirmDlg").contentItem, "noButton"));
                },
                function (d) { return Open.dialog("confirmDlg") === null; },
                function (d) { d.visible = false; }
            ]);
            GlobalConfig.initDelyTime = delay;
            compare(asked, ["confirmDlg"]);
            compare(stepRanInWait, false);
            compare(roomKit.requestCount("/bba01/cancelRoom"), 0);
        }

        function tap(page, name) {
            var item = findChild(page, name);
            verify(item !== null, name);
            mouseClick(item);
        }

        function typeCard(page, number) {
            roomKit.route("GET", "/baa01/getHardCardInfo", reply({ "cardNo": number, "status": "1" }));
            dlg.answers = [{ "dlgResult": true, "inputText": number }];
            var before = page.vm.pCardListModel.count;
            tap(page, "cardEntryButton");
            tryCompare(page.vm.pCardListModel, "count", before + 1, 5000);
        }

        function test_openMass() {
            var page = load("OpenMassPage.qml", { "roomId": "101", "roomNo": "101" });
            // the keypad cancelled, then empty: nothing entered
            dlg.answers = [undefined, { "dlgResult": false, "inputText": "0003" }];
            tap(page, "cardEntryButton");
            tap(page, "cardEntryButton");
            tryCompare(dlg.dialogLog, "length", 2, 5000);
            wait(50);   // proves that nothing is looked up
            compare(roomKit.requestCount("/baa01/getHardCardInfo"), 0);
            compare(dlg.dialogLog[0].name, "numKeyDlg");
            compare(dlg.dialogLog[0].properties.strText, "请输入手牌号");
            typeCard(page, "0003");
            typeCard(page, "0004");
            typeCard(page, "0005");
            // the delete glyph of the second tile
            var grid = findChild(page, "cardGrid");
            grid.forceLayout();
            var tile = findChild(grid, "card_0004");
            verify(tile !== null);
            mouseClick(findChild(tile, "deleteCard"));
            compare(page.vm.pCardListModel.count, 2);
            // hours: minus stops at 1, plus has no limit
            page.vm.hours = 1;
            tap(page, "minusTile");
            compare(page.vm.hours, 1);
            tap(page, "plusTile");
            tap(page, "plusTile");
            compare(page.vm.hours, 3);
            tap(page, "minusTile");
            compare(page.vm.hours, 2);
            // refused: the dialog stays
            roomKit.route("POST", "/bba01/openMassRoom", JSON.stringify({ "code": "1060", "msg": "房间101不是空闲房" }));
            tap(page, "confirmButton");
            compare(dlg.closed, 0);
            roomKit.route("POST", "/bba01/openMassRoom", reply(null));
            tap(page, "confirmButton");
            compare(dlg.closed, 1);
            var sent = roomKit.lastData("/bba01/openMassRoom");
            compare(sent.roomNo, "101");
            compare(sent.hours, 2);
            compare(sent.cards, ["0003", "0005"]);
        }
        function plans() {
            return [{ "code": "P01", "name": "休息2小时" }, { "code": "P02", "name": "休息4小时" }];
        }

        // A tile of a grid, laid out.
        function tile(page, gridName, name) {
            var grid = findChild(page, gridName);
            grid.forceLayout();
            var item = findChild(grid, name);
            verify(item !== null, name);
            return item;
        }

        function test_openRest() {
            roomKit.route("GET", "/bba01/getPlanList", reply(plans()));
            var page = load("OpenRestPage.qml", { "roomId": "303", "roomNo": "303" });
            tryVerify(function () { return page.ready; }, 5000);
            compare(page.vm.pPlanListModel.count, 2);
            typeCard(page, "0042");
            typeCard(page, "0043");
            mouseClick(findChild(tile(page, "cardGrid", "card_0042"), "deleteCard"));
            compare(page.vm.pCardListModel.count, 1);
            // without a plan the dialog stays
            tap(page, "confirmButton");
            compare(dlg.closed, 0);
            compare(roomKit.requestCount("/bba01/openRestRoom"), 0);
            mouseClick(tile(page, "planGrid", "plan_1"));
            tap(page, "confirmButton");
            compare(dlg.closed, 1);
            var sent = roomKit.lastData("/bba01/openRestRoom");
            compare(sent.planNo, "P02");
            compare(sent.cards, ["0043"]);
        }

        function test_openOccupy() {
            roomKit.route("GET", "/bea01/getSysCode", reply([{ "code": "01", "name": "维修" }, { "code": "02", "name": "消毒" }]));
            var page = load("OpenOccupyPage.qml", { "roomId": "104", "roomNo": "104" });
            tryVerify(function () { return page.ready; }, 5000);
            tap(page, "confirmButton");
            compare(dlg.closed, 0);
            mouseClick(tile(page, "occupyGrid", "occupy_1"));
            findChild(page, "remarkArea").text = "门锁&坏";
            tap(page, "confirmButton");
            compare(dlg.closed, 1);
            compare(page.vm.remark, "门锁&坏");
            compare(roomKit.lastData("/bba01/chgOccupyRoom").remark, "消毒门锁&坏");
        }

        function test_leave_data() {
            return [{ "tag": "rest room", "status": "12" }, { "tag": "massage room", "status": "11" }];
        }
        function test_leave(data) {
            roomKit.route("GET", "/bba01/getRoomDetail", reply({ "roomNo": "302", "status": data.status, "roomName": "休息房",
                "cardList": [{ "cardNo": "0011" }, { "cardNo": "0012" }, { "cardNo": "0013" }] }));
            verify(detailVm.init("302"));
            dlg.detail = detailVm.pRoomDetail;
            var page = load("LeaveRoomPage.qml", { "roomId": "302", "roomNo": "302" });
            tryVerify(function () { return page.ready; }, 5000);
            compare(page.vm.pCardListModel.count, 3);
            var rest = data.status === "12";
            compare(tile(page, "cardGrid", "card_0012").width, rest ? 210 : 130);
            compare(findChild(tile(page, "cardGrid", "card_0012"), "consumerBox").visible, rest);
            mouseClick(findChild(tile(page, "cardGrid", "card_0012"), "cardTile"));   // stays
            if (rest)
                mouseClick(findChild(tile(page, "cardGrid", "card_0013"), "consumerBox"));
            roomKit.route("POST", "/bba01/leaveRoom", JSON.stringify({ "code": "1070", "msg": "手牌不在房间" }));
            tap(page, "confirmButton");
            compare(dlg.closed, 0);
            roomKit.route("POST", "/bba01/leaveRoom", reply({ "allleave": false }));
            tap(page, "confirmButton");
            compare(dlg.closed, 1);
            var sent = roomKit.lastData("/bba01/leaveRoom");
            compare(sent.cards, ["0011", "0013"]);
            compare(sent.billCard, rest ? "0013" : undefined);
        }

        function test_addTime() {
            var page = load("RoomAddTimePage.qml", { "roomId": "301", "roomNo": "301" });
            tryVerify(function () { return page.ready; }, 5000);
            tap(page, "minusTile");
            compare(page.vm.hours, 1);
            tap(page, "plusTile");
            tap(page, "plusTile");
            compare(page.vm.hours, 3);
            // the room's hours are read before each send (the check of an unknown outcome needs them)
            roomKit.route("GET", "/bba01/getRoomDetail", reply({ "roomNo": "301", "status": "12", "hours": 2 }));
            roomKit.route("POST", "/bba01/restRoomAddTime", JSON.stringify({ "code": "1071", "msg": "请输入续钟时长" }));
            tap(page, "confirmButton");
            compare(dlg.closed, 0);
            compare(dlg.shownHours, 2);   // the dialog shows the hours just read
            roomKit.route("POST", "/bba01/restRoomAddTime", reply(null));
            tap(page, "confirmButton");
            compare(dlg.closed, 1);
            compare(roomKit.lastData("/bba01/restRoomAddTime").roomNo, "301");
            compare(roomKit.lastData("/bba01/restRoomAddTime").hours, 3);
        }

        // A confirm touched before the page's first load has run sends nothing (the room is not
        // known yet); once it has run, the same touch sends the page's room.
        function test_confirmWaitsForTheFirstLoad_data() {
            return [
                { "tag": "add time", "file": "RoomAddTimePage.qml", "path": "/bba01/restRoomAddTime" },
                { "tag": "change plan", "file": "RestChgPlanPage.qml", "path": "/bba01/chgFeePlan" },
                { "tag": "open massage room", "file": "OpenMassPage.qml", "path": "/bba01/openMassRoom" }
            ];
        }
        function test_confirmWaitsForTheFirstLoad(data) {
            roomKit.route("GET", "/bba01/getPlanList", reply([{ "code": "P01", "name": "休息2小时" }]));
            roomKit.route("GET", "/bba01/getRoomDetail", reply({ "roomNo": "301", "status": "12", "hours": 2 }));
            pageArea.setSource("qrc:/qml/Module1/pages/" + data.file, { "roomId": "301", "roomNo": "301" });
            tryCompare(pageArea, "status", Loader.Ready, 5000);
            var page = pageArea.item;
            verify(!page.ready);
            var button = findChild(page, "confirmButton");
            verify(!button.enabled);
            mouseClick(button);
            wait(30);   // proves that the press before the first load sends nothing
            compare(roomKit.requestCount(data.path), 0);
            tryCompare(page, "ready", true, 5000);
            verify(button.enabled);
            if (data.file === "RestChgPlanPage.qml")
                mouseClick(tile(page, "planGrid", "plan_0"));
            mouseClick(button);
            tryCompare(dlg, "closed", 1, 5000);
            compare(roomKit.lastData(data.path).roomNo, "301");
        }

        function test_changePlan() {
            roomKit.route("GET", "/bba01/getPlanList", reply(plans()));
            var page = load("RestChgPlanPage.qml", { "roomId": "301", "roomNo": "301" });
            tryVerify(function () { return page.ready; }, 5000);
            compare(roomKit.lastData("/bba01/getPlanList").roomNo, "301");
            tap(page, "confirmButton");
            compare(dlg.closed, 0);
            mouseClick(tile(page, "planGrid", "plan_0"));
            mouseClick(tile(page, "planGrid", "plan_1"));
            tap(page, "confirmButton");
            compare(dlg.closed, 1);
            compare(roomKit.lastData("/bba01/chgFeePlan").planNo, "P02");
        }
    }
}
