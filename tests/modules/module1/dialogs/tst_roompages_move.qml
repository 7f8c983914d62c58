import QtQuick 2.15
import QtTest 1.15
import RoomDetailVm 1.0

// Runs after the other files of this folder (each file has an engine of its own and the
// singletons serve the first), so it reads no singleton.
// The pages that move a room and change its kind, in a stand-in dialog (`dlg`: showDialog
// answering the number keypad from a list, save() counting the closes, the room's detail) against
// the fake cloud server: taps reach the right invokable with the right row, the hours controls,
// and the confirm button closes the dialog only when save() returns true.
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

        Loader {
            id: pageArea
            anchors.fill: parent
        }
    }

    // The room-detail dialog's copy of a rest room's detail, as the pages read it.
    RoomDetailVm { id: detailVm }

    TestCase {
        id: tc
        name: "RoomChangePages"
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
        }

        function cleanup() {
            pageArea.source = "";
        }

        function load(file) {
            pageArea.setSource("qrc:/qml/Module1/pages/" + file, { "roomId": "102", "roomNo": "102" });
            tryVerify(function () { return pageArea.status === Loader.Ready; }, 5000);
            tryCompare(pageArea.item, "ready", true, 5000);   // the confirm waits for the first load
            return pageArea.item;
        }

        function tap(parentItem, name) {
            var item = findChild(parentItem, name);
            verify(item !== null, name);
            mouseClick(item);
        }

        // A tile of a grid, laid out.
        function tile(page, grid, name) {
            var g = findChild(page, grid);
            verify(g !== null, grid);
            g.forceLayout();
            var t = findChild(g, name);
            verify(t !== null, name);
            return t;
        }

        function test_massChgRoom() {
            roomKit.route("GET", "/bba01/getEmptyRoomList",
                          reply([{ "code": "103", "vals": "103 足疗双人间" }, { "code": "104", "vals": "104 足疗双人间" }]));
            var page = load("MassChgRoomPage.qml");
            tryCompare(page.vm.pEmptyRoomModel, "count", 2, 5000);
            mouseClick(tile(page, "roomGrid", "room_104"));
            // refused: the dialog stays; then the move closes it, the old room not marked for cleaning
            roomKit.route("POST", "/bba01/changeRoom", JSON.stringify({ "code": "1060", "msg": "房间104不是空闲房" }));
            tap(page, "confirmButton");
            compare(dlg.closed, 0);
            roomKit.route("POST", "/bba01/changeRoom", reply(null));
            tap(page, "confirmButton");
            compare(dlg.closed, 1);
            var sent = roomKit.lastData("/bba01/changeRoom");
            compare(sent.newRoomNo, "104");
            compare(sent.status, "11");
            compare(sent.isClean, 0);
            verify(!sent.hasOwnProperty("planNo"));
        }

        function test_massChgRest() {
            roomKit.route("GET", "/bba01/getRoomDetail",
                          reply({ "roomNo": "102", "status": "11", "cardList": [{ "cardNo": "0003" }, { "cardNo": "0004" }] }));
            verify(detailVm.init("102"));
            dlg.detail = detailVm.pRoomDetail;
            roomKit.route("GET", "/bba01/getPlanList", reply([{ "code": "P01", "name": "2小时" }, { "code": "P02", "name": "4小时" }]));
            var page = load("MassChgRestPage.qml");
            tryCompare(page.vm.pPlanListModel, "count", 2, 5000);
            compare(page.vm.pCardListModel.count, 2);
            // a typed number already listed costs no lookup, and the keypad asks again
            dlg.answers = [{ "dlgResult": true, "inputText": "0004" }];
            tap(page, "cardEntryButton");
            tryCompare(dlg.dialogLog, "length", 2, 5000);
            compare(dlg.dialogLog[1].name, "numKeyDlg");
            wait(50);   // proves that nothing is looked up
            compare(roomKit.requestCount("/baa01/getHardCardInfo"), 0);
            mouseClick(findChild(tile(page, "cardGrid", "card_0003"), "deleteCard"));
            compare(page.vm.pCardListModel.count, 1);
            // without a plan nothing is sent; with one the dialog closes
            tap(page, "confirmButton");
            compare(dlg.closed, 0);
            compare(roomKit.requestCount("/bba01/massToRestRoom"), 0);
            mouseClick(tile(page, "planGrid", "plan_1"));
            tap(page, "confirmButton");
            compare(dlg.closed, 1);
            var sent = roomKit.lastData("/bba01/massToRestRoom");
            compare(sent.cards, ["0004"]);
            compare(sent.planNo, "P02");
        }

        function test_restChgRoom() {
            roomKit.route("GET", "/bba01/getEmptyRoomList",
                          reply([{ "code": "303", "vals": "303 休息单人间" }, { "code": "215", "vals": "215 豪华套房" }]));
            roomKit.route("GET", "/bba01/getPlanList", reply([{ "code": "P01", "name": "2小时" }, { "code": "P02", "name": "4小时" }]));
            var page = load("RestChgRoomPage.qml");
            tryCompare(page.vm.pEmptyRoomModel, "count", 2, 5000);
            compare(roomKit.lastData("/bba01/getEmptyRoomList").roomNo, "");

            // the keypad cancelled, then confirmed: the typed number filters the targets
            dlg.answers = [{ "dlgResult": false, "inputText": "215" },
                           { "dlgResult": true, "inputText": "215" }];
            tap(page, "roomEntryButton");
            tryCompare(dlg.dialogLog, "length", 1, 5000);
            wait(50);   // proves that the cancelled keypad looks nothing up
            compare(roomKit.requestCount("/bba01/getEmptyRoomList"), 1);
            compare(dlg.dialogLog[0].name, "numKeyDlg");
            compare(dlg.dialogLog[0].properties.strText, "请输入房间号");
            tap(page, "roomEntryButton");
            tryVerify(function () { return roomKit.requestCount("/bba01/getEmptyRoomList") === 2; }, 5000);
            compare(roomKit.lastData("/bba01/getEmptyRoomList").roomNo, "215");

            // a touch on the second tile chooses it and loads its plans; a plan tile chooses the plan
            mouseClick(tile(page, "roomGrid", "room_215"));
            compare(roomKit.lastData("/bba01/getPlanList").roomNo, "215");
            tryCompare(page.vm.pPlanListModel, "count", 2, 5000);
            mouseClick(tile(page, "planGrid", "plan_1"));

            // the clean mark goes on and off with a touch
            tap(page, "cleanBox");
            verify(page.vm.isNeedClean);
            tap(page, "cleanBox");
            verify(!page.vm.isNeedClean);
            tap(page, "cleanBox");

            roomKit.route("POST", "/bba01/changeRoom", JSON.stringify({ "code": "1060", "msg": "房间215不是空闲房" }));
            tap(page, "confirmButton");
            compare(dlg.closed, 0);
            roomKit.route("POST", "/bba01/changeRoom", reply(null));
            tap(page, "confirmButton");
            compare(dlg.closed, 1);
            var sent = roomKit.lastData("/bba01/changeRoom");
            compare(sent.oldRoomNo, "102");
            compare(sent.newRoomNo, "215");
            compare(sent.planNo, "P02");
            compare(sent.status, "12");
            compare(sent.isClean, 1);
        }

        function test_restChgMass() {
            roomKit.route("GET", "/bba01/getRoomDetail",
                          reply({ "roomNo": "102", "status": "12", "cardList": [{ "cardNo": "0003" }, { "cardNo": "A004" }] }));
            verify(detailVm.init("102"));
            dlg.detail = detailVm.pRoomDetail;
            var page = load("RestChgMassPage.qml");
            tryCompare(page.vm.pCardListModel, "count", 2, 5000);

            // a typed card joins the list
            roomKit.route("GET", "/baa01/getHardCardInfo", reply({ "cardNo": "A007", "status": "1" }));
            dlg.answers = [{ "dlgResult": true, "inputText": "a007" }];
            tap(page, "cardEntryButton");
            tryCompare(page.vm.pCardListModel, "count", 3, 5000);
            compare(dlg.dialogLog[0].properties.strText, "请输入手牌号");

            // the mark moves with a touch; the delete glyph takes its row
            mouseClick(findChild(tile(page, "cardGrid", "card_A007"), "consumerBox"));
            mouseClick(findChild(tile(page, "cardGrid", "card_0003"), "consumerBox"));
            mouseClick(findChild(tile(page, "cardGrid", "card_A004"), "deleteCard"));
            compare(page.vm.pCardListModel.count, 2);

            // hours: minus stops at 1, plus has no limit
            page.vm.hours = 1;
            tap(page, "minusTile");
            compare(page.vm.hours, 1);
            tap(page, "plusTile");
            tap(page, "plusTile");
            tap(page, "plusTile");
            tap(page, "minusTile");
            compare(page.vm.hours, 3);

            roomKit.route("POST", "/bba01/restToMassRoom", JSON.stringify({ "code": "1069", "msg": "房间状态已改变，请刷新" }));
            tap(page, "confirmButton");
            compare(dlg.closed, 0);
            roomKit.route("POST", "/bba01/restToMassRoom", reply(null));
            tap(page, "confirmButton");
            compare(dlg.closed, 1);
            var sent = roomKit.lastData("/bba01/restToMassRoom");
            compare(sent.roomNo, "102");
            compare(sent.cards, ["0003", "A007"]);
            compare(sent.billCard, "0003");
            compare(sent.hours, 3);
            compare(sent.type, 1);
        }
    }
}
