import QtQuick 2.15
import QtTest 1.15
import MyMessage 1.0
import RoomDetailVm 1.0

// The add-cards, merge, card-split and room-call pages under a stand-in room dialog (`dlg`: the keypad answered from
// a script, save() counting the closes) against the fake cloud server: the keypad's text reaches
// the page's invokable, a tile's tap reaches it with the tile's row, and the confirm button
// closes the dialog only when save() succeeds.
Item {
    id: root
    width: 960
    height: 520

    Item {
        id: dlg
        anchors.fill: parent

        property var keypad: []    // the keypad's answers, in order
        property var asked: []     // the dialogs opened, by name and properties
        property int closes: 0
        property var detail: null

        function showDialog(name, properties) {
            asked.push({ "name": name, "properties": properties });
            return keypad.length > 0 ? keypad.shift() : undefined;
        }
        function save() { closes += 1; }
        function roomDetail() { return detail; }

        Loader {
            id: host
            anchors.fill: parent
        }
    }

    // The room-detail dialog's copy of the detail, which the split page reads.
    RoomDetailVm { id: detailVm }

    TestCase {
        id: tc
        name: "RoomCardPages"
        when: windowShown

        function answer(data) {
            return JSON.stringify({ "code": "0", "msg": "ok", "data": data });
        }

        function refusal(code, msg) {
            return JSON.stringify({ "code": code, "msg": msg });
        }

        function init() {
            roomKit.reset();
            dlg.keypad = [];
            dlg.asked = [];
            dlg.closes = 0;
            dlg.detail = null;
        }

        function cleanup() {
            host.source = "";
        }

        function open(file, roomNo) {
            host.setSource("qrc:/qml/Module1/pages/" + file, { "roomId": roomNo, "roomNo": roomNo });
            tryCompare(host, "status", Loader.Ready, 5000);
            tryCompare(host.item, "ready", true, 5000);
            return host.item;
        }

        // A named item of the page, laid out, touched.
        function touch(parent, name) {
            var item = null;
            tryVerify(function () {
                item = findChild(parent, name);
                return item !== null && item.width > 0;
            }, 5000, name);
            mouseClick(item);
        }

        function confirmTwice(page, path) {
            roomKit.route("POST", path, refusal("1066", "房间未开房"));
            touch(page, "confirmButton");
            compare(dlg.closes, 0);
            verify(page.vm.isEnabled);
            roomKit.route("POST", path, answer(null));
            touch(page, "confirmButton");
            compare(dlg.closes, 1);
            return roomKit.lastData(path);
        }

        function test_addCards() {
            var page = open("RoomAddCardsPage.qml", "102");
            // cancelled, then not confirmed: nothing looked up
            dlg.keypad = [undefined, { "dlgResult": false, "inputText": "0041" }];
            touch(page, "cardEntryButton");
            touch(page, "cardEntryButton");
            tryCompare(dlg.asked, "length", 2, 5000);
            compare(dlg.asked[0].name, "numKeyDlg");
            compare(dlg.asked[0].properties.strText, "请输入手牌号");
            wait(50);   // proves that nothing is looked up
            compare(roomKit.requestCount("/baa01/getHardCardInfo"), 0);

            var numbers = ["0041", "0042", "A003"];
            for (var i = 0; i < numbers.length; ++i) {
                roomKit.route("GET", "/baa01/getHardCardInfo", answer({ "cardNo": numbers[i], "status": "1" }));
                dlg.keypad = [{ "dlgResult": true, "inputText": numbers[i].toLowerCase() }];
                touch(page, "cardEntryButton");
                tryCompare(page.vm.pNewCardModel, "count", i + 1, 5000);
            }
            compare(roomKit.lastData("/baa01/getHardCardInfo").cardNo, "a003");
            // the delete glyph of the middle tile
            touch(findChild(page, "card_0042"), "deleteCard");
            compare(page.vm.pNewCardModel.count, 2);

            var sent = confirmTwice(page, "/bba01/roomAddCard");
            compare(sent.roomNo, "102");
            compare(sent.cards, ["0041", "A003"]);
        }

        function test_merge() {
            roomKit.route("GET", "/bba01/getCanMergeRoomList", answer([
                { "roomNo": "205", "kindName": "贵宾房", "groupKey": "G2" },
                { "roomNo": "102", "kindName": "双人间", "groupKey": "" },
                { "roomNo": "103", "kindName": "双人间", "groupKey": "" }
            ]));
            var page = open("MergeRoomPage.qml", "101");
            tryCompare(page.vm.pRoomModel, "count", 2, 5000);
            compare(roomKit.lastData("/bba01/getCanMergeRoomList").roomNo, "101");

            // the second tile of the first section, the only one of the second, and the first again
            touch(findChild(page, "section_0"), "room_103");
            touch(findChild(page, "section_1"), "room_205");
            touch(findChild(page, "section_0"), "room_103");
            touch(findChild(page, "section_0"), "room_102");

            // a search through the keypad keeps the room of the page
            dlg.keypad = [{ "dlgResult": true, "inputText": "9" }];
            roomKit.route("GET", "/bba01/getCanMergeRoomList", refusal("-2", "请求失败"));
            touch(page, "roomEntryButton");
            tryCompare(dlg.asked, "length", 1, 5000);
            compare(dlg.asked[0].properties.strText, "请输入房间号");
            tryVerify(function () { return roomKit.lastData("/bba01/getCanMergeRoomList").schRoomNo === "9"; }, 5000);
            compare(page.vm.pRoomModel.count, 2);

            var sent = confirmTwice(page, "/bba01/mergeGroup");
            compare(sent.roomList, ["102", "205", "101"]);
        }
    
        // Cards of the room chosen (several), a room that takes them (one), then "确定拆房".
        function test_cardSplit() {
            roomKit.route("GET", "/bba01/getRoomDetail", answer({ "roomNo": "101", "status": "11",
                "cardList": [{ "cardNo": "0011" }, { "cardNo": "0012" }, { "cardNo": "0013" }] }));
            verify(detailVm.init("101"));
            dlg.detail = detailVm.pRoomDetail;
            roomKit.route("GET", "/bba01/getRoomList", answer([
                { "code": "103", "status": "0", "name": "足疗双人间" },
                { "code": "104", "status": "11", "name": "足疗单人间" },
                { "code": "301", "status": "12", "name": "休息房" }
            ]));
            var page = open("RoomCardSplitPage.qml", "101");
            compare(page.vm.pCardListModel.count, 3);
            compare(page.vm.pEmptyRoomModel.count, 2);   // vacant and massage rooms only
            touch(page, "card_0011");
            touch(page, "card_0013");
            touch(page, "card_0011");
            touch(page, "card_0012");
            touch(page, "room_104");
            // a room searched through the keypad
            dlg.keypad = [{ "dlgResult": true, "inputText": "10" }];
            touch(page, "roomEntryButton");
            tryVerify(function () { return roomKit.lastData("/bba01/getRoomList").roomNo === "10"; }, 5000);
            touch(page, "room_103");
            var sent = confirmTwice(page, "/bba01/unpackRoom");
            compare(sent.oldRoomNo, "101");
            compare(sent.newRoomNo, "103");
            compare(sent.cards, ["0012", "0013"]);
        }

        // The ± tiles of each kind of call, then "确定呼叫": one call per kind with a count.
        function test_call() {
            var page = open("RoomCallPage.qml", "101");
            roomKit.fillCalls(page.vm, ["送水", "加钟", "清洁"]);
            var grid = findChild(page, "callGrid");
            tryCompare(grid, "count", 3, 5000);
            grid.forceLayout();
            touch(findChild(grid, "call_0"), "plus");
            touch(findChild(grid, "call_0"), "plus");
            touch(findChild(grid, "call_0"), "minus");
            touch(findChild(grid, "call_1"), "minus");   // stays at 0
            touch(findChild(grid, "call_2"), "plus");
            tryCompare(findChild(findChild(grid, "call_0"), "count"), "text", "1");
            compare(findChild(findChild(grid, "call_1"), "count").text, "0");
            var sent = confirmTwice(page, "/caa04/callStaff");
            compare(sent.contId, "C3");
            compare(sent.num, 1);
            // each kind with a count is called, once refused and once answered
            compare(roomKit.requestCount("/caa04/callStaff"), 4);
            compare(findChild(findChild(grid, "call_0"), "count").text, "0");
        }
    }
}
