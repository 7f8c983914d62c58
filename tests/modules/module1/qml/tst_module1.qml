import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import MyMessage 1.0
import MainClass 1.0
import "qrc:/qml/DlgManager.js" as Dlg
import "../../../support/qml/Waits.js" as Waits

// The room board page with a scripted showDialog against the fake cloud server: what a touch
// opens for each room state, the two searches, the group switch, a refresh in place, and a
// dialog that opens while a reload waits for the server.
Item {
    id: root
    width: 1200
    height: 800

    property var page: null
    property var dialogLog: []
    // name -> answer; a name missing here fails the test.
    property var answers: ({})

    readonly property var rooms: [
        { "code": "101", "name": "101", "status": "0", "statusVal": "空闲", "isLock": "0" },
        { "code": "102", "name": "大包", "status": "11", "isLock": "0", "remark": "" },
        { "code": "103", "name": "103", "status": "0", "statusVal": "空闲", "isLock": "1" },
        { "code": "104", "name": "104", "status": "12", "isLock": "0" },
        { "code": "105", "name": "105", "status": "10", "isLock": "0" },
        { "code": "106", "name": "106", "status": "1", "isLock": "0" },
        { "code": "107", "name": "107", "status": "6", "isLock": "0" }
    ]

    function reply(data) {
        return JSON.stringify({ "code": "0", "msg": "ok", "data": data });
    }

    function routeRooms(list, delayMs) {
        boardKit.route("GET", "/bba01/getRoomList", reply(list), delayMs === undefined ? 0 : delayMs);
    }

    function scriptedDialog(name, properties) {
        dialogLog.push({ "name": name, "properties": properties });
        if (!answers.hasOwnProperty(name)) {
            testCase.fail("unexpected dialog " + name);
            return undefined;
        }
        return answers[name];
    }

    SignalSpy {
        id: toasts
        target: MyMessage
        signalName: "showMessageSignal"
    }

    SignalSpy {
        id: confirms
        target: MainClass
        signalName: "msgConfirmSignal"
    }

    TestCase {
        id: testCase
        name: "RoomBoard"
        when: windowShown

        function init() {
            boardKit.reset();
            routeRooms(rooms);
            boardKit.route("GET", "/bba01/getRoomScreenSum",
                           reply([{ "code": "F1", "name": "一楼", "allSum": 4, "usedSum": 1 }]));
            boardKit.route("GET", "/bba01/getRoomTypeSum", reply([{ "kind": "K1", "name": "大包" }]));
            boardKit.route("GET", "/bba01/getOverTime", reply([{ "code": "102", "overtimes": 125 }]));
            dialogLog = [];
            answers = {};
            var component = Qt.createComponent("qrc:/qml/Module1/Module1.qml");
            compare(component.status, Component.Ready, component.errorString());
            page = component.createObject(root, { "width": root.width, "height": root.height });
            verify(page !== null);
            page.showDialog = scriptedDialog;
            tryCompare(grid(), "count", rooms.length, 10000);
            tryCompare(findChild(page, "overTimeList"), "count", 1, 10000);
            toasts.clear();
            confirms.clear();
        }

        function cleanup() {
            page.destroy();
            page = null;
            wait(0);
        }

        function grid() {
            return findChild(page, "roomGrid");
        }

        function tile(index) {
            var item = grid().itemAtIndex(index);
            verify(item !== null, "tile " + index);
            return item;
        }

        // Until the touch's delayed step, and what it started, has run.
        function settle() {
            Waits.stepsRun(testCase, touchSteps);
        }

        function test_layout() {
            var g = grid();
            compare(page.vm.itemColumns, 8);
            fuzzyCompare(page.roomWidth, ((root.width - 12) * 0.82 - 5) / 8, 0.01);
            fuzzyCompare(page.gRoomHeight, page.gRoomWidth * 0.85, 0.01);
            compare(findChild(tile(0), "roomNoText").text, "101");
            compare(findChild(tile(2), "statusValText").text, "预约");
            compare(findChild(page, "statusTabs").count, 7);
            compare(findChild(page, "floorList").count, 1);
        }

        function test_touch_data() {
            return [
                { tag: "vacant", index: 0, dialog: "openRoomDlg", props: { "roomId": "101" } },
                { tag: "massage", index: 1, dialog: "roomDetailDlg", props: { "roomId": "102" } },
                { tag: "rest", index: 3, dialog: "roomDetailDlg", props: { "roomId": "104" } },
                { tag: "reserved", index: 2, toast: "当前包房已被预约,不能直接开房" },
                { tag: "in use", index: 5 },
                { tag: "occupied", index: 6 },
                { tag: "cleaning declined", index: 4, dialog: "confirmDlg", answer: false,
                  props: { "titleText": "提示", "contentText": "确定要将当前房间【105】转成空闲房?" } },
                { tag: "cleaning confirmed", index: 4, dialog: "confirmDlg", answer: true, clean: true,
                  props: { "titleText": "提示", "contentText": "确定要将当前房间【105】转成空闲房?" } }
            ];
        }

        function test_touch(data) {
            if (data.dialog !== undefined)
                answers[data.dialog] = data.answer;
            mouseClick(tile(data.index));
            compare(dialogLog.length, 0, "the dialog opens after the touch has been handled");
            settle();
            if (data.dialog === undefined) {
                compare(dialogLog.length, 0);
            } else {
                compare(dialogLog.length, 1);
                compare(dialogLog[0].name, data.dialog);
                compare(JSON.stringify(dialogLog[0].properties), JSON.stringify(data.props));
            }
            if (data.toast !== undefined) {
                tryCompare(toasts, "count", 1);
                compare(toasts.signalArguments[0][0], data.toast);
                compare(toasts.signalArguments[0][1], "error");
            } else if (!data.clean) {
                compare(toasts.count, 0);
            }
            // a clean confirmed while a reload waits is sent when the reload ends
            Waits.until(testCase, "the clean request", function () {
                return boardKit.requestCount("/bba01/chgCleanRoom") === (data.clean ? 1 : 0);
            });
            if (data.clean) {
                var sent = boardKit.lastData("/bba01/chgCleanRoom");
                compare(sent.roomNo, "105");
                compare(sent.isClean, 0);
            }
        }

        function test_roomSearch_data() {
            return [
                { tag: "reserved room found", answer: { "dlgResult": true, "inputText": "103" },
                  dialog: "openRoomDlg" },
                { tag: "massage room found", answer: { "dlgResult": true, "inputText": "102" },
                  dialog: "roomDetailDlg" },
                { tag: "no such room", answer: { "dlgResult": true, "inputText": "999" } },
                { tag: "cancelled", answer: { "dlgResult": false, "inputText": "103" } },
                { tag: "empty", answer: { "dlgResult": true, "inputText": "" } },
                { tag: "closed", answer: undefined }
            ];
        }

        // A reserved vacant room found by the search opens the open-room dialog: the search hands
        // it on as found, not as reserved (its tile refuses it).
        function test_roomSearch(data) {
            answers["numKeyDlg"] = data.answer;
            if (data.dialog !== undefined)
                answers[data.dialog] = undefined;
            mouseClick(findChild(page, "roomSearchButton"));
            compare(dialogLog.length, 0);
            settle();
            compare(dialogLog[0].name, "numKeyDlg");
            compare(dialogLog[0].properties.strText, "请输入房间号");
            compare(dialogLog.length, data.dialog === undefined ? 1 : 2);
            if (data.dialog !== undefined) {
                compare(dialogLog[1].name, data.dialog);
                compare(dialogLog[1].properties.roomId, data.answer.inputText);
            }
            compare(toasts.count, 0);
        }

        function test_cardSearch() {
            boardKit.route("GET", "/baa01/getHardCardInfo",
                           reply({ "cardNo": "0012", "rooms": ["101", "102"] }));
            answers["numKeyDlg"] = { "dlgResult": false, "inputText": "0012" };
            mouseClick(findChild(page, "cardSearchButton"));
            settle();
            compare(boardKit.requestCount("/baa01/getHardCardInfo"), 0);

            answers["numKeyDlg"] = { "dlgResult": true, "inputText": "0012" };
            mouseClick(findChild(page, "cardSearchButton"));
            settle();
            compare(dialogLog[1].properties.strText, "请输入手牌号");
            tryCompare(confirms, "count", 1);
            compare(confirms.signalArguments[0][0], "提示");
            compare(confirms.signalArguments[0][1], "[0012]手牌在【101,102,】");
            var sent = boardKit.lastData("/baa01/getHardCardInfo");
            compare(sent.cardNo, "0012");
            verify(sent.cardUid === undefined);
        }

        function test_groupSwitch() {
            routeRooms([{ "name": "大包", "code": "K1", "roomList": [rooms[1]] },
                        { "name": "小包", "code": "K2", "roomList": [] }]);
            var before = boardKit.requestCount("/bba01/getRoomList");
            mouseClick(findChild(page, "groupSwitch"));
            verify(page.vm.isGroupMode);
            compare(boardKit.requestCount("/bba01/getRoomList"), before + 1);
            compare(boardKit.lastData("/bba01/getRoomList").sortType, 1);
            var bands = findChild(page, "bandList");
            verify(bands.visible);
            verify(!grid().visible);
            tryCompare(bands, "count", 2);
            compare(grid().count, rooms.length);   // the flat board keeps its rooms

            answers["roomDetailDlg"] = undefined;
            var bandGrid = findChild(bands.itemAtIndex(0), "bandGrid");
            tryCompare(bandGrid, "count", 1);
            mouseClick(bandGrid.itemAtIndex(0));
            settle();
            compare(dialogLog.length, 1);
            compare(dialogLog[0].properties.roomId, "102");

            mouseClick(findChild(page, "groupSwitch"));
            verify(!page.vm.isGroupMode);
            verify(grid().visible);
        }

        // A reload with as many rooms keeps the tiles and the scroll position.
        function test_refreshInPlace() {
            var many = [];
            for (var i = 0; i < 80; ++i)
                many.push({ "code": String(300 + i), "name": String(300 + i), "status": "11", "surplus": 30 });
            routeRooms(many);
            boardKit.push("ROOMSTATUS");
            tryCompare(grid(), "count", 80, 10000);
            var g = grid();
            verify(g.contentHeight > g.height);
            g.contentY = g.contentHeight - g.height;
            Waits.until(testCase, "the last tile in view", function () { return g.itemAtIndex(79) !== null; });
            var scrolled = g.contentY;
            var last = tile(79);
            many[79].surplus = -75;
            routeRooms(many);
            var served = boardKit.requestCount("/bba01/getOverTime");
            boardKit.push("ROOMSTATUS");
            tryCompare(findChild(last, "leftTimeText"), "text", "超:>1:15", 10000);
            tryVerify(function () { return boardKit.requestCount("/bba01/getOverTime") > served; });
            verify(tile(79) === last);
            compare(g.contentY, scrolled);
        }
    }

    // The touch comes just before a push-driven reload starts waiting for the server: the
    // confirmation opens inside that wait and must take the operator's answer.
    TestCase {
        id: waitCase
        name: "DialogDuringReload"
        when: windowShown

        property int roomRequests: 0
        property bool touched: false

        Timer {
            id: toucher
            interval: 2
            repeat: true
            onTriggered: {
                if (boardKit.requestCount("/bba01/getRoomList") > waitCase.roomRequests) {
                    stop();
                    waitCase.touched = true;
                    root.page.tileTouched("105", "10", "0", "0", "0");
                }
            }
        }

        Timer {
            id: clicker
            interval: 5
            repeat: true
            onTriggered: {
                var yes = waitCase.findChild(root.Overlay.overlay, "yesButton");
                if (yes !== null && yes.visible) {
                    stop();
                    waitCase.mouseClick(yes);
                }
            }
        }

        function test_dialogTakesInput() {
            boardKit.reset();
            routeRooms([root.rooms[4]]);
            root.page = Qt.createComponent("qrc:/qml/Module1/Module1.qml").createObject(
                root, { "width": root.width, "height": root.height });
            tryCompare(findChild(root.page, "roomGrid"), "count", 1, 10000);
            Waits.until(waitCase, "the end of the board's first load", function () {
                return boardKit.requestCount("/bba01/getOverTime") > 0 && root.page.vm.isEnabled;
            });

            // the reload's list is held until the dialog has been answered: answered inside the
            // reload's wait, not after it
            boardKit.holdRooms(reply([root.rooms[4]]));
            boardKit.route("POST", "/bba01/chgCleanRoom", reply(null));
            roomRequests = boardKit.requestCount("/bba01/getRoomList");
            toucher.start();
            clicker.start();
            boardKit.push("ROOMSTATUS");
            tryVerify(function () { return boardKit.requestCount("/bba01/chgCleanRoom") === 1; }, 15000,
                      "the dialog answered while the reload waits");
            boardKit.releaseRooms();
            verify(touched);
            compare(boardKit.lastData("/bba01/chgCleanRoom").roomNo, "105");
            clicker.stop();
            root.page.destroy();
            root.page = null;
            wait(0);
        }
    }
}
