import QtQuick 2.15
import QtTest 1.15
import MyMessage 1.0
import "qrc:/qml/DlgManager.js" as Dlg
import "../../../dialogs/qml/DialogRunner.js" as Runner

// Each room dialog with two of its real pages, on the small desk screen, against the fake cloud
// server: the page the menu loads, the keypad the page asks (scripted), what the confirm sends and
// that it closes the dialog. Also what a page shows: plan names with their price whole, a card
// number that never runs under its "消费记入" box, plan tiles of the sizes each page uses.
Item {
    id: root
    width: 1024
    height: 768

    property var dialogLog: []
    property var keypad: []

    function reply(data) {
        return JSON.stringify({ "code": "0", "msg": "ok", "data": data });
    }

    function scripted(name, properties) {
        dialogLog.push({ "name": name, "properties": properties });
        return name === "numKeyDlg" && keypad.length > 0 ? keypad.shift() : undefined;
    }

    // The venue's plans: a name with its price.
    readonly property var plans: [{ "code": "P01", "name": "休息厅 2小时 ¥68" },
                                  { "code": "P02", "name": "休息厅 4小时 ¥98" },
                                  { "code": "P03", "name": "过夜 12小时 ¥168" }]

    TestCase {
        id: tc
        name: "RoomDialogsWithPages"
        when: windowShown

        function init() {
            roomKit.reset();
            dialogLog = [];
            keypad = [];
        }

        function make(name, roomNo, status, cards) {
            var list = [];
            for (var i = 0; i < cards.length; ++i)
                list.push({ "cardNo": cards[i] });
            roomKit.route("GET", "/bba01/getRoomDetail", reply({ "roomNo": roomNo, "roomName": "休息双人间",
                "status": status, "screenName": "三楼", "hours": 2, "openMins": 75, "cardList": list }));
            roomKit.route("GET", "/bba01/getPlanList", reply(plans));
            var dlg = Runner.open(tc, root, Dlg.dlgMap, name, { "roomId": roomNo });
            dlg.showDialog = scripted;
            return dlg;
        }

        function button(dlg, code) {
            findChild(dlg.contentItem, "menuGrid").forceLayout();
            var b = findChild(dlg.contentItem, "menu_" + code);
            verify(b !== null, "button " + code);
            return b;
        }

        function pageIs(d, name) {
            return d.page !== null && d.page.objectName === name && d.page.ready;
        }

        // A laid-out delegate of a grid of the page.
        function tile(page, gridName, name) {
            var grid = findChild(page, gridName);
            grid.forceLayout();
            var item = findChild(grid, name);
            verify(item !== null, name);
            return item;
        }

        function onScreen(item) {
            var p = item.mapToItem(root, 0, 0);
            return p.x >= 0 && p.y >= 0 && p.x + item.width <= root.width && p.y + item.height <= root.height;
        }

        // The number ends before the box begins, and is not wider than its room.
        function numberClearOfBox(cardTile) {
            var number = findChild(cardTile, "cardNumber");
            var box = findChild(cardTile, "consumerBox");
            verify(number !== null && box !== null);
            var n = number.mapToItem(cardTile, 0, 0);
            var b = box.mapToItem(cardTile, 0, 0);
            verify(n.x + number.width <= b.x, "number to " + (n.x + number.width) + ", box from " + b.x);
            verify(number.contentWidth <= number.width + 0.5);
            verify(onScreen(box));
        }

        function checkPlanTiles(page, cellWidth) {
            for (var i = 0; i < plans.length; ++i) {
                var cell = tile(page, "planGrid", "plan_" + i);
                compare(cell.width, cellWidth);
                compare(cell.height, 48);
                var name = findChild(cell, "planName");
                compare(name.text, plans[i].name);
                verify(!name.truncated, plans[i].name + " whole");
                verify(onScreen(cell));
            }
        }

        // Open-room dialog: the massage page first, then the rest page, which opens the room.
        function test_openRoomDialog() {
            var dlg = make("openRoomDlg", "303", "0", []);
            Runner.run(tc, root, dlg, [
                function (d) { return d.roomVm.pMenuModel.count > 0; },
                function (d) { verify(onScreen(d.contentItem)); mouseClick(button(d, "MASS_ROOM")); },
                function (d) { return pageIs(d, "OpenMassPage"); },
                function (d) {
                    verify(findChild(d.page, "confirmButton").enabled);
                    mouseClick(button(d, "REST_ROOM"));
                },
                function (d) { return pageIs(d, "OpenRestPage") && d.page.vm.pPlanListModel.count === 3; },
                function (d) {
                    checkPlanTiles(d.page, 150);
                    keypad = [{ "dlgResult": true, "inputText": "10000042" }];
                    roomKit.route("GET", "/baa01/getHardCardInfo", reply({ "cardNo": "10000042", "status": "1" }));
                    mouseClick(findChild(d.page, "cardEntryButton"));
                },
                function (d) { return d.page.vm.pCardListModel.count === 1; },
                function (d) {
                    mouseClick(tile(d.page, "planGrid", "plan_2"));
                    roomKit.route("POST", "/bba01/openRestRoom", reply(null));
                    mouseClick(findChild(d.page, "confirmButton"));
                }
            ]);
            var sent = roomKit.lastData("/bba01/openRestRoom");
            compare(sent.roomNo, "303");
            compare(sent.planNo, "P03");
            compare(sent.cards, ["10000042"]);
            compare(dialogLog.length, 1);
            compare(dialogLog[0].properties.strText, "请输入手牌号");
        }

        // Room-detail dialog of a rest room: the leave page, then the change to a massage room,
        // which is made; on both the card numbers stay clear of their "消费记入" box.
        function test_roomDetailDialog() {
            var dlg = make("roomDetailDlg", "302", "12", ["10000011", "10000012"]);
            Runner.run(tc, root, dlg, [
                function (d) { return d.roomVm.pMenuModel.count > 0; },
                function (d) { verify(onScreen(d.contentItem)); mouseClick(button(d, "OUT_ROOM")); },
                function (d) { return pageIs(d, "LeaveRoomPage"); },
                function (d) {
                    numberClearOfBox(tile(d.page, "cardGrid", "card_10000011"));
                    var second = tile(d.page, "cardGrid", "card_10000012");
                    numberClearOfBox(second);
                    mouseClick(findChild(second, "consumerBox"));
                    compare(d.page.vm.pCardListModel.count, 2);
                    mouseClick(button(d, "REST_CHG_MASS"));
                },
                function (d) { return pageIs(d, "RestChgMassPage") && d.page.vm.pCardListModel.count === 2; },
                function (d) {
                    var second = tile(d.page, "cardGrid", "card_10000012");
                    numberClearOfBox(second);
                    mouseClick(findChild(second, "consumerBox"));
                    roomKit.route("POST", "/bba01/restToMassRoom", reply(null));
                    mouseClick(findChild(d.page, "confirmButton"));
                }
            ]);
            compare(roomKit.requestCount("/bba01/leaveRoom"), 0);
            var sent = roomKit.lastData("/bba01/restToMassRoom");
            compare(sent.roomNo, "302");
            compare(sent.billCard, "10000012");
            compare(sent.cards, ["10000011", "10000012"]);
        }

        // The plan tiles of the move and kind-change pages: 185 by 48 with the name in 18 px on
        // the move of a rest room, 150 by 48 with the name in 14 pt on the change to a rest room.
        function test_planTileSizes_data() {
            return [{ "tag": "move a rest room", "status": "12", "code": "REST_CHG_ROOM", "page": "RestChgRoomPage",
                      "width": 185, "pixelSize": 18 },
                    { "tag": "massage room to rest room", "status": "11", "code": "MASS_CHG_REST",
                      "page": "MassChgRestPage", "width": 150, "pointSize": 14 }];
        }
        function test_planTileSizes(data) {
            roomKit.route("GET", "/bba01/getEmptyRoomList", reply([{ "code": "305", "vals": "305 休息双人间" }]));
            var dlg = make("roomDetailDlg", "302", data.status, ["10000011"]);
            Runner.run(tc, root, dlg, [
                function (d) { return d.roomVm.pMenuModel.count > 0; },
                function (d) { mouseClick(button(d, data.code)); },
                function (d) { return pageIs(d, data.page) && d.page.vm.pPlanListModel.count === 3; },
                function (d) {
                    checkPlanTiles(d.page, data.width);
                    var name = findChild(tile(d.page, "planGrid", "plan_0"), "planName");
                    verify(name.font.bold);
                    if (data.pointSize !== undefined)
                        compare(name.font.pointSize, data.pointSize);
                    else
                        compare(name.font.pixelSize, data.pixelSize);
                    d.visible = false;
                }
            ]);
        }
    }
}
