import QtQuick 2.15
import QtTest 1.15
import MyMessage 1.0

// The consumption screen's wiring, clicked as a person does (mouse events on the window); the
// dialogs it opens answer from a script.
Item {
    id: root
    width: 1280
    height: 800

    SignalSpy { id: toasts; target: MyMessage; signalName: "showMessageSignal" }

    // Answers dialogs by name from a script, in order; any other name is recorded as unexpected.
    QtObject {
        id: dialogs
        property var script: []
        property var asked: []
        property var props: []
        property var unexpected: []
        function expect(list) {
            script = list;
            asked = [];
            props = [];
            unexpected = [];
        }
        function show(name, properties) {
            asked.push(name);
            props.push(properties);
            if (script.length === 0 || script[0][0] !== name) {
                unexpected.push(name);
                return undefined;
            }
            // an answer may be a function: it runs inside the dialog's wait
            var answer = script.shift()[1];
            return typeof answer === "function" ? answer(properties) : answer;
        }
        function done() {
            return script.length === 0 && unexpected.length === 0;
        }
    }

    Component {
        id: pageComponent
        Loader {
            source: "qrc:/qml/Module2/Module2.qml"
        }
    }

    TestCase {
        id: tc
        name: "Module2Clicks"
        when: windowShown

        function reply(data) {
            return JSON.stringify({ "code": "0", "msg": "ok", "data": data });
        }

        function init() {
            toasts.clear();
        }

        // The screen with the card dialog answered by `cardAnswer` (A1 by default), the grid filled.
        function openPage(options) {
            options = options || {};
            testKit.reset(["D1:水吧"]);
            testKit.setShowRemark(options.showRemark === true);
            testKit.setPermissions(options.permissions || []);
            testKit.route("GET", "/bca01/getTypeList", reply(options.types || [{ "code": "T1", "name": "酒水" }]));
            testKit.route("GET", "/bca01/getItemList", reply([
                { "code": "S1", "name": "果盘", "price": 30, "unit": "份" },
                { "code": "P1", "name": "可乐", "price": 10, "unit": "瓶" }]));
            testKit.route("GET", "/bca01/getCardOrderInfo", reply({
                "cardInfo": { "cardNo": "A1", "remark": options.remark || "" }, "amount": 30,
                "orderList": [{ "orderId": "O1", "itemCode": "P1", "itemName": "可乐", "qty": 3, "price": 10 }] }));
            var script = [["numKeyDlg", { "dlgResult": true, "inputText": "A1", "isRead": false, "cardUid": "" }]];
            if (options.showRemark === true)
                script.push(["confirmDlg", true]);
            dialogs.expect(script);
            var loader = createTemporaryObject(pageComponent, root, { "width": options.width || 1280,
                                                                      "height": options.height || 800 });
            var page = loader.item;
            verify(page !== null);
            page.showDialog = dialogs.show;
            tryCompare(page.vm, "cardNo", "A1", 10000);
            tryCompare(page.vm.itemList, "count", 2, 10000);
            tryVerify(dialogs.done, 5000);
            return page;
        }

        function tile(page, code) {
            var grid = findChild(page, "itemGrid");
            var found = null;
            tryVerify(function () { found = findChild(grid, "itemTile_" + page.vm.itemList.indexOf(code)); return found !== null; }, 5000);
            return found;
        }

        function newLine(page, row) {
            var found = null;
            tryVerify(function () { found = findChild(findChild(page, "newList"), "newLine_" + row); return found !== null; }, 5000);
            return found;
        }

        function num(page, row) {
            var m = page.vm.newItemList;
            return m.data(m.index(row, 0), 3);
        }

        function lastToast() {
            return toasts.count === 0 ? "" : toasts.signalArguments[toasts.count - 1][0];
        }

        function test_tileTouchAddsItem() {
            var page = openPage();
            mouseClick(tile(page, "S1"));
            tryCompare(page.vm.newItemList, "count", 1, 5000);
            mouseClick(tile(page, "S1"));   // the same plain item: one more on its line
            tryVerify(function () { return num(page, 0) === 2; }, 5000);
            compare(page.vm.newItemList.count, 1);
            verify(dialogs.done());
        }

        // Letters typed on a keyboard into the search field search as the on-screen keys do: in
        // capitals, from two on, the found items in the grid; a letter taken back searches again.
        function test_typedSearch_data() {
            return [
                { tag: "small letters", keys: ["k", "q"], text: "KQ" },
                { tag: "capitals", keys: ["K", "Q"], text: "KQ" },
                { tag: "one taken back", keys: ["k", "q", "x", Qt.Key_Backspace], text: "KQ" }
            ];
        }

        function test_typedSearch(data) {
            var page = openPage();
            mouseClick(findChild(page, "searchButton"));
            var field = findChild(page, "searchField");
            tryCompare(field, "visible", true);
            testKit.route("GET", "/bca01/getItemList", reply([{ "code": "W2", "name": "矿泉水", "price": 5, "unit": "瓶" }]));
            mouseClick(field);
            tryVerify(function () { return field.activeFocus; }, 5000, "the field takes the keys");
            for (var i = 0; i < data.keys.length; ++i)
                keyClick(data.keys[i]);
            compare(field.text, data.text);
            tryCompare(page.vm.itemList, "count", 1, 5000);
            compare(JSON.parse(testKit.lastData("/bca01/getItemList")).plu, data.text);
            verify(tile(page, "W2") !== null);
        }

        // A press in the rightmost 60 pixels released more than 10 pixels further left opens the bar.
        function test_swipeThresholds_data() {
            return [
                { tag: "15 px from the edge zone", from: 30, by: 15, opens: true },
                { tag: "10 px is a tap", from: 30, by: 10, opens: false },
                { tag: "11 px opens", from: 30, by: 11, opens: true },
                { tag: "pressed outside the zone", from: 70, by: 40, opens: false },
                { tag: "to the right", from: 30, by: -15, opens: false }
            ];
        }

        function test_swipeThresholds(data) {
            var page = openPage();
            mouseClick(tile(page, "S1"));
            tryCompare(page.vm.newItemList, "count", 1, 5000);
            var row = newLine(page, 0);
            var y = row.height / 2;
            var x = row.width - data.from;
            mousePress(row, x, y);
            mouseMove(row, x - data.by / 2, y);
            mouseRelease(row, x - data.by, y);
            compare(row.actionsOpen, data.opens);
            compare(findChild(row, "actionBar").visible, data.opens);
            if (data.opens) {
                mouseClick(findChild(row, "action_close"));
                verify(!row.actionsOpen);
            }
        }

        // The line is made from the tile touched, although the grid was refreshed in place while
        // the item's dialog waited and the tile's row now shows another item.
        function test_touchedRecordIsBooked() {
            var page = openPage();
            var seeds = { "code": "W1", "name": "瓜子", "price": 20, "unit": "kg", "isWeighed": "1" };
            var cola = { "code": "P1", "name": "可乐", "price": 10, "unit": "瓶", "isDeskNo": "1" };
            testKit.route("GET", "/bca01/getItemList", reply([seeds, cola]));
            page.vm.getItemListApi("", "", "");
            tryCompare(page.vm.itemList, "count", 2, 5000);
            compare(page.vm.itemList.indexOf("W1"), 0);
            var refreshed = false;
            dialogs.expect([["sensorDlg", function () {
                testKit.route("GET", "/bca01/getItemList", reply([cola, seeds]));
                page.vm.getItemListApi("", "", "");
                refreshed = page.vm.itemList.indexOf("P1") === 0;
                return { "dlgResult": true, "num": 0.5 };
            }]]);
            mouseClick(tile(page, "W1"));
            tryCompare(page.vm.newItemList, "count", 1, 5000);
            verify(dialogs.done());
            verify(refreshed, "the grid was refreshed in place during the wait");
            compare(page.vm.getNewItemIndex("W1"), 0);
            compare(page.vm.getNewItemIndex("P1"), -1);
            verify(!page.vm.isNeedDeskNo());   // 可乐's flag is not the line's
            compare(num(page, 0), 0.5);
        }

        // The quantity cell of a line asks for the quantity; not on a refund line.
        function test_quantityCell() {
            var page = openPage();
            mouseClick(tile(page, "S1"));
            tryCompare(page.vm.newItemList, "count", 1, 5000);
            var row = newLine(page, 0);
            dialogs.expect([["numDlg", { "dlgResult": true, "num": "5" }]]);
            mouseClick(row, row.width * 0.36 + 10, row.height / 2);
            tryVerify(function () { return num(page, 0) === 5; }, 5000);
            verify(dialogs.done());
            compare(dialogs.props[0].strText, "请输入数量");

            page.vm.refund(0, 1, "");   // a refund line comes first
            row = newLine(page, 0);
            tryVerify(function () { return row.status === 2; }, 5000);
            dialogs.expect([]);
            mouseClick(row, row.width * 0.36 + 10, row.height / 2);
            wait(60);
            compare(dialogs.asked, []);
            compare(num(page, 0), -1);
        }

        // "添加房间": the room's own order, or its first card's; a room without cards says so.
        function test_addRoom_data() {
            return [
                { tag: "own order", mode: 1, cards: [], room: "V01", card: "", toast: "" },
                { tag: "first card", mode: 0, cards: ["C7", "C8"], room: "", card: "C7", toast: "" },
                { tag: "no card", mode: 0, cards: [], room: "", card: "A1", toast: "当前房间无手牌" }
            ];
        }

        function test_addRoom(data) {
            var page = openPage();
            testKit.setNewHisMode(data.mode);
            testKit.route("GET", "/bca01/getHisRoomOrderInfo", reply({ "roomInfo": { "roomNo": "V01", "orderId": "R1" },
                                                                       "amount": 0, "orderList": [] }));
            testKit.route("GET", "/bba01/getRoomDetail", reply({ "cardList": data.cards.map(function (c) { return { "cardNo": c }; }) }));
            testKit.route("GET", "/bca01/getCardOrderInfo", reply({ "cardInfo": { "cardNo": data.card || "A1" },
                                                                    "amount": 0, "orderList": [] }));
            dialogs.expect([["numKeyDlg", { "dlgResult": true, "inputText": "V01" }]]);
            mouseClick(findChild(page, "roomButton"));
            tryVerify(dialogs.done, 5000);
            compare(dialogs.props[0].strText, "请输入房号");
            if (data.room !== "")
                tryCompare(page.vm, "roomNo", data.room, 5000);
            else
                tryCompare(page.vm, "cardNo", data.card, 5000);
            if (data.toast !== "")
                tryVerify(function () { return lastToast() === data.toast; }, 5000);
            if (data.mode === 0)
                compare(JSON.parse(testKit.lastData("/bba01/getRoomDetail")).roomNo, "V01");
            testKit.setNewHisMode(0);
        }

        // With the remark switch on, a card with a remark shows it once loaded.
        function test_remarkConfirmation() {
            var page = openPage({ "showRemark": true, "remark": "常客" });
            compare(dialogs.asked, ["numKeyDlg", "confirmDlg"]);
            compare(dialogs.props[1].titleText, "备注");
            compare(dialogs.props[1].contentText, "【A1】常客");
            testKit.setShowRemark(false);
        }

        // "个人业绩" with 990204, "部门业绩" with 990207.
        function test_salesButtons_data() {
            return [
                { tag: "none", permissions: [], single: false, depart: false },
                { tag: "own", permissions: ["990204"], single: true, depart: false },
                { tag: "department", permissions: ["990207"], single: false, depart: true },
                { tag: "both", permissions: ["990204", "990207"], single: true, depart: true }
            ];
        }

        function test_salesButtons(data) {
            var page = openPage({ "permissions": data.permissions });
            var single = findChild(page, "singleSalesButton");
            var depart = findChild(page, "departSalesButton");
            compare(single.visible, data.single);
            compare(depart.visible, data.depart);
            if (data.single) {
                dialogs.expect([["sellSumDlg", {}]]);
                mouseClick(single);
                tryVerify(dialogs.done, 5000);
            }
            if (data.depart) {
                dialogs.expect([["departSellSumDlg", {}]]);
                mouseClick(depart);
                tryVerify(dialogs.done, 5000);
            }
            testKit.setPermissions([]);
        }

        // At 1024 x 768 the category chips keep their size: none lies under 搜索, and the row
        // scrolls the last chip fully into view.
        function test_chipsOnTheSmallScreen() {
            var types = [{ "code": "T1", "name": "饮品" }, { "code": "T2", "name": "小食" }, { "code": "T3", "name": "餐食" },
                         { "code": "T4", "name": "商品" }, { "code": "T5", "name": "技师项目" }];
            var page = openPage({ "width": 1024, "height": 768, "types": types });
            var bar = findChild(page, "typeBar");
            var search = findChild(page, "searchButton");
            tryCompare(bar, "count", 5, 5000);
            var searchRect = search.mapToItem(page, 0, 0, search.width, search.height);
            var barRect = bar.mapToItem(page, 0, 0, bar.width, bar.height);
            verify(barRect.x + barRect.width <= searchRect.x, "the chip row ends before 搜索");
            verify(bar.contentWidth > bar.width, "five chips are wider than the row at this size");
            verify(findChild(page, "typeBarMore").visible, "the row shows there is more");
            // Dragged by the mouse, the row brings the last chip fully into view.
            var last = null;
            tryVerify(function () { last = findChild(bar, "typeChip_T5"); return last !== null; }, 5000);
            mouseDrag(bar, bar.width - 20, bar.height / 2, -200, 0);
            tryVerify(function () { return bar.atXEnd; }, 5000);
            var lastRect = last.mapToItem(page, 0, 0, last.width, last.height);
            verify(lastRect.x >= barRect.x && lastRect.x + lastRect.width <= barRect.x + barRect.width + 0.5,
                   "the last chip lies inside the row");
            verify(lastRect.x + lastRect.width <= searchRect.x, "the last chip is clear of 搜索");
            mouseClick(last);
            tryVerify(function () { return last.color + "" === "#1170fe"; }, 5000);
            verify(!findChild(page, "typeBarMore").visible);
        }

        // Every Text under `item` that shows exactly `text`.
        function textsShowing(item, text) {
            var found = [];
            if (item.text === text && item.textFormat !== undefined)
                found.push(item);
            for (var i = 0; i < item.children.length; ++i)
                found = found.concat(textsShowing(item.children[i], text));
            return found;
        }

        // Names from the server are drawn as the literal text on the tile and on the new line.
        function test_namesArePlainText() {
            var page = openPage();
            var name = "<b>果盘</b><img src=\"http://127.0.0.1:9/x.png\">";
            testKit.route("GET", "/bca01/getItemList", reply([{ "code": "S1", "name": name, "price": 30, "unit": "<i>份</i>" }]));
            page.vm.queryPlu("GP");
            tryCompare(page.vm.itemList, "count", 1, 5000);
            var t = tile(page, "S1");
            tryVerify(function () { return textsShowing(t, name).length === 1; }, 5000);
            compare(textsShowing(t, name)[0].textFormat, Text.PlainText);
            compare(textsShowing(t, "<i>份</i>")[0].textFormat, Text.PlainText);
            mouseClick(t);
            tryCompare(page.vm.newItemList, "count", 1, 5000);
            var row = newLine(page, 0);
            tryVerify(function () { return textsShowing(row, name).length === 1; }, 5000);
            compare(textsShowing(row, name)[0].textFormat, Text.PlainText);
        }
    }
}
