import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import GlobalConfig 1.0
import "../../../support/qml/Waits.js" as Waits

Item {
    id: root
    width: 1280
    height: 800

    // Answers dialogs by name from a script, in order; any other name fails the test.
    QtObject {
        id: dialogs
        property var script: []
        property var asked: []
        function expect(list) {
            script = list;
            asked = [];
        }
        function show(name, properties) {
            asked.push({ "name": name, "props": properties });
            if (script.length === 0) {
                tc.fail("unexpected dialog " + name);
                return undefined;
            }
            var next = script.shift();
            tc.compare(name, next[0], "dialog order");
            return next[1];
        }
    }

    // The main page's stack: the screen closes by popping itself off it.
    StackView {
        id: stack
        anchors.fill: parent
        initialItem: Item { objectName: "menu" }
    }

    TestCase {
        id: tc
        name: "Module6Pages"
        when: windowShown

        // A service started a minute ago: still within the direct end's time.
        property string startText: ""

        function reply(data) {
            var body = { "code": "0", "msg": "ok" };
            if (data !== undefined)
                body.data = data;
            return JSON.stringify(body);
        }

        function workInfo(serverStatus) {
            return reply({ "id": "807", "name": "阿明", "code": "807", "serverStatus": serverStatus,
                           "serverStartTime": startText });
        }

        function openScreen(serverStatus, staffId) {
            testKit.route("GET", "/bda01/getStaffWorkInfo", workInfo(serverStatus));
            var screen = stack.push("qrc:/qml/Module6/Module6.qml",
                                    { "staffNo": "807", "staffId": staffId === undefined ? "807" : staffId });
            verify(screen !== null);
            return screen;
        }

        function page(screen, name) {
            var found = null;
            tryVerify(function () { found = findChild(screen, name); return found !== null; }, 10000, name);
            // The stack takes no touch while it moves the screen in.
            tryVerify(function () { return !stack.busy; }, 10000, "the screen in place");
            if (found.showDialog !== undefined)
                found.showDialog = dialogs.show;
            return found;
        }

        function screenClosed() {
            tryVerify(function () { return stack.depth === 1; }, 10000, "the screen closed");
        }

        function init() {
            startText = Qt.formatDateTime(new Date(Date.now() - 60000), "yyyy-MM-dd hh:mm:ss");
            verify(testKit.reset([]));
            testKit.setWorkAreas([ ["D02", "水吧"], ["D04", "餐厅"] ]);
            dialogs.expect([]);
        }

        function cleanup() {
            stack.pop(null);
        }

        function test_pageChoice_data() {
            return [ { "tag": "not serving", "status": 0, "page": "startServerPage" },
                     { "tag": "serving", "status": 1, "page": "endServerPage" } ];
        }

        function test_pageChoice(data) {
            var screen = openScreen(data.status);
            page(screen, data.page);
            compare(JSON.parse(testKit.lastData("/bda01/getStaffWorkInfo")).staffId, "807");
        }

        function test_unknownStateShowsNothing() {
            var screen = openScreen(2);
            tryVerify(function () { return testKit.count("/bda01/getStaffWorkInfo") === 1; }, 10000);
            Waits.stepsRun(tc, touchSteps);   // the load's step, the answer taken
            compare(findChild(screen, "startServerPage"), null);
            compare(findChild(screen, "endServerPage"), null);
            compare(stack.depth, 2);
        }

        function test_noStaffIdCloses() {
            openScreen(0, "");
            screenClosed();
            compare(testKit.count("/bda01/getStaffWorkInfo"), 0);
        }

        function test_startPage() {
            var screen = openScreen(0);
            var start = page(screen, "startServerPage");
            var button = findChild(start, "startButton");
            compare(start.startVm.staffNo, "807");
            verify(button.enabled);
            start.startVm.isEnabled = false;   // busy: the button does not react
            verify(!button.enabled);
            mouseClick(button);
            compare(testKit.count("/bda01/updateStaffWorkStatus"), 0);
            start.startVm.isEnabled = true;

            // Refused: the page stays, the button works again.
            testKit.route("POST", "/bda01/updateStaffWorkStatus",
                          JSON.stringify({ "code": "1033", "msg": "该员工已在服务中" }));
            mouseClick(button);
            compare(stack.depth, 2);
            verify(button.enabled);

            testKit.route("POST", "/bda01/updateStaffWorkStatus", reply());
            mouseClick(button);
            compare(JSON.parse(testKit.lastData("/bda01/updateStaffWorkStatus")).serverStatus, 1);
            screenClosed();
        }

        // Every visible text item under `item` whose text holds markup.
        function markupTexts(item) {
            var found = [];
            var visit = function (node) {
                if (node.visible === false)
                    return;
                if (found.indexOf(node) >= 0)
                    return;
                if (node.textFormat !== undefined && typeof node.text === "string" && node.text.indexOf("<") >= 0)
                    found.push(node);
                var kids = node.children === undefined ? [] : node.children;
                for (var i = 0; i < kids.length; ++i)
                    visit(kids[i]);
                if (node.contentItem !== undefined && node.contentItem !== null && node.contentItem !== node)
                    visit(node.contentItem);
            };
            visit(item);
            return found;
        }

        function itemsReply(codes) {
            var items = [];
            for (var i = 0; i < codes.length; ++i)
                items.push({ "code": codes[i], "name": "品" + codes[i], "price": 10 + i, "unit": "份" });
            return reply(items);
        }

        function endPage() {
            testKit.route("GET", "/bca01/getTypeList", reply([ { "code": "T1", "name": "饮品" },
                                                               { "code": "T2", "name": "小食" } ]));
            testKit.route("GET", "/bca01/getItemList", itemsReply(["I1", "I2"]));
            return page(openScreen(1), "endServerPage");
        }

        function test_areaChooser() {
            var end = endPage();
            var veil = findChild(end, "areaVeil");
            verify(veil.visible);
            compare(testKit.count("/bca01/getTypeList"), 0);
            var grid = findChild(end, "areaGrid");
            tryVerify(function () { return grid.itemAtIndex(1) !== null; }, 5000);
            mouseClick(grid.itemAtIndex(1));
            compare(end.endVm.areaId, "D04");
            verify(!veil.visible);
            compare(JSON.parse(testKit.lastData("/bca01/getItemList")).typeId, "T1");
            compare(end.endVm.itemList.rowCount(), 2);

            // The area title brings the chooser back; categories and items stay. The title row lays
            // its pieces out when the window next polishes: until then the strip still lies where
            // the short title of no area ended, over the new title.
            var title = findChild(end, "areaTitle");
            var strip = findChild(end, "typeStrip");
            tryVerify(function () { return strip.x >= title.x + title.width; }, 5000, "the title row laid out");
            mouseClick(title);
            verify(veil.visible);
            compare(end.endVm.itemList.rowCount(), 2);
        }

        function test_oneAreaChosenAlone() {
            testKit.setWorkAreas([ ["D02", "水吧"] ]);
            var end = endPage();
            compare(end.endVm.areaName, "水吧");
            verify(!findChild(end, "areaVeil").visible);
            compare(findChild(end, "areaTitle").text, "[水吧]");
            compare(end.endVm.itemColumns, 8);
        }

        function test_searchPanel() {
            testKit.setWorkAreas([ ["D02", "水吧"] ]);
            var end = endPage();
            tryVerify(function () { return end.endVm.itemList.rowCount() === 2; }, 10000);
            var panel = findChild(end, "searchPanel");
            mouseClick(findChild(end, "searchButton"));
            verify(panel.visible);
            compare(end.endVm.itemList.rowCount(), 0);   // opening empties the grid, without a call
            testKit.route("GET", "/bca01/getItemList", itemsReply(["K1"]));
            end.typeLetter("K");
            end.typeLetter("L");
            compare(JSON.parse(testKit.lastData("/bca01/getItemList")).plucode, "KL");
            end.backspace();
            compare(JSON.parse(testKit.lastData("/bca01/getItemList")).plucode, "K");
            compare(end.searchText, "K");
            end.backspace();
            var calls = testKit.count("/bca01/getItemList");
            end.backspace();   // nothing left to remove: no call
            compare(testKit.count("/bca01/getItemList"), calls);
            mouseClick(findChild(end, "closeSearch"));
            verify(!panel.visible);
            compare(end.searchText, "");
        }

        function test_itemsAndLines() {
            testKit.setWorkAreas([ ["D02", "水吧"] ]);
            var end = endPage();
            var grid = findChild(end, "itemGrid");
            tryVerify(function () { return grid.itemAtIndex(1) !== null; }, 5000);
            var lines = findChild(end, "newLines");
            mouseClick(grid.itemAtIndex(1));
            tryVerify(function () { return lines.count === 1; }, 5000);
            mouseClick(grid.itemAtIndex(1));   // the same item again: one more of it
            tryVerify(function () { return lines.itemAtIndex(0).num === 2; }, 5000);
            compare(lines.count, 1);
            mouseClick(grid.itemAtIndex(0));
            tryVerify(function () { return lines.count === 2; }, 5000);
            compare(end.endVm.getNewItemIndex("I1"), 0);   // newest line first
            compare(end.endVm.getNewItemIndex("I2"), 1);
            compare(dialogs.asked.length, 0);              // no set-price dialog for these rows
        }

        // A line's amount as its receipt prints it: rounded once on its decimal value.
        function test_lineAmounts_data() {
            return [
                { tag: "a half cent", price: 1.005, taps: 1, qty: "1", amount: "1.01" },
                { tag: "two at a half cent", price: 1.005, taps: 2, qty: "2", amount: "2.01" },
                { tag: "short price", price: 12.5, taps: 1, qty: "1", amount: "12.50" }
            ];
        }

        function test_lineAmounts(data) {
            testKit.setWorkAreas([ ["D02", "水吧"] ]);
            testKit.route("GET", "/bca01/getTypeList", reply([ { "code": "T1", "name": "饮品" } ]));
            testKit.route("GET", "/bca01/getItemList", reply([ { "code": "I1", "name": "毛巾", "price": data.price,
                                                                 "unit": "条" } ]));
            var end = page(openScreen(1), "endServerPage");
            var grid = findChild(end, "itemGrid");
            tryVerify(function () { return grid.itemAtIndex(0) !== null; }, 5000);
            var lines = findChild(end, "newLines");
            for (var i = 0; i < data.taps; ++i)
                mouseClick(grid.itemAtIndex(0));
            tryVerify(function () { return lines.count === 1 && lines.itemAtIndex(0).num === data.taps; }, 5000);
            compare(findChild(lines.itemAtIndex(0), "lineAmount").text, data.amount);
        }

        // The chosen category has an orange border; a tap loads the category the chip shows.
        function test_categoryStrip() {
            testKit.setWorkAreas([ ["D02", "水吧"] ]);
            var end = endPage();
            var strip = findChild(end, "typeStrip");
            tryVerify(function () { return strip.itemAtIndex(1) !== null && strip.itemAtIndex(0).checked; }, 5000);
            var first = strip.itemAtIndex(0);
            var second = strip.itemAtIndex(1);
            compare(String(first.border.color), "#ff8c00");
            verify(first.border.width > 0);
            compare(second.border.width, 0);
            compare(String(first.color), String(second.color));   // no fill marks the choice
            testKit.route("GET", "/bca01/getItemList", itemsReply(["K1", "K2"]));
            mouseClick(second);
            compare(JSON.parse(testKit.lastData("/bca01/getItemList")).typeId, "T2");
            tryVerify(function () { return second.checked; }, 5000);
            compare(String(second.border.color), "#ff8c00");
            compare(first.border.width, 0);
        }

        // The step after a touch adds the tile that was touched, even when the grid refreshes in
        // place before the step runs.
        function test_tileReadAtTouch() {
            testKit.setWorkAreas([ ["D02", "水吧"] ]);
            var end = endPage();
            var grid = findChild(end, "itemGrid");
            var lines = findChild(end, "newLines");
            tryVerify(function () { return grid.itemAtIndex(1) !== null; }, 5000);
            var delay = GlobalConfig.dlgDeplyTime;
            GlobalConfig.dlgDeplyTime = 1500;
            mouseClick(grid.itemAtIndex(1));   // 品I2
            testKit.route("GET", "/bca01/getItemList", itemsReply(["I3", "I4"]));
            end.endVm.getItemListApi("T2", "", "");
            GlobalConfig.dlgDeplyTime = delay;
            compare(grid.itemAtIndex(1).itemId, "I4");   // the same tile now shows another item
            compare(lines.count, 0);                     // the step has not run yet
            tryVerify(function () { return lines.count === 1; }, 5000);
            compare(end.endVm.getNewItemIndex("I2"), 0);
            compare(end.endVm.getNewItemIndex("I4"), -1);
            compare(lines.itemAtIndex(0).itemName, "品I2");
        }

        // Names, items and categories from the server are drawn as the literal text.
        function test_serverTextsArePlain() {
            testKit.setWorkAreas([ ["D02", "<b>水吧</b>"], ["D04", "<i>餐厅</i>"] ]);
            var markup = "<b>阿明</b><img src=\"http://127.0.0.1:9/x.png\">";
            testKit.route("GET", "/bda01/getStaffWorkInfo",
                          reply({ "id": "807", "name": markup, "code": "807", "serverStatus": 1,
                                  "serverStartTime": startText }));
            testKit.route("GET", "/bca01/getTypeList", reply([ { "code": "T1", "name": "<u>饮品</u>" } ]));
            testKit.route("GET", "/bca01/getItemList", reply([ { "code": "I1", "name": "<b>可乐</b>", "price": 5,
                                                                 "unit": "<i>瓶</i>" } ]));
            var screen = stack.push("qrc:/qml/Module6/Module6.qml", { "staffNo": "807", "staffId": "807" });
            var end = page(screen, "endServerPage");
            var grid = findChild(end, "areaGrid");
            tryVerify(function () { return grid.itemAtIndex(1) !== null; }, 5000);
            var areas = markupTexts(findChild(end, "areaVeil"));
            compare(areas.length, 2);
            for (var a = 0; a < areas.length; ++a)
                compare(areas[a].textFormat, Text.PlainText, areas[a].text);
            mouseClick(grid.itemAtIndex(0));
            var items = findChild(end, "itemGrid");
            tryVerify(function () { return items.itemAtIndex(0) !== null; }, 5000);
            mouseClick(items.itemAtIndex(0));
            tryVerify(function () { return findChild(end, "newLines").count === 1; }, 5000);
            var shown = markupTexts(end);
            verify(shown.length >= 6, "texts with markup found: " + shown.length);
            for (var i = 0; i < shown.length; ++i)
                compare(shown[i].textFormat, Text.PlainText, shown[i].text);
        }

        function test_cardRoomAndPusher() {
            testKit.setWorkAreas([ ["D02", "水吧"] ]);
            var end = endPage();
            testKit.route("GET", "/bca01/getCardOrderInfo", reply({ "cardInfo": { "cardNo": "0043", "status": "1" } }));
            dialogs.expect([ [ "numKeyDlg", { "dlgResult": true, "isRead": true, "cardUid": "3A10002B", "inputText": "" } ],
                             [ "numKeyDlg", { "dlgResult": true, "isRead": false, "cardUid": "", "inputText": "43" } ],
                             [ "numKeyDlg", { "dlgResult": true, "inputText": "W3" } ],
                             [ "numKeyDlg", { "dlgResult": false, "inputText": "" } ],
                             [ "staffQueryDlg", { "dlgResult": true, "staffNo": "0002", "staffId": "ST0002", "staffName": "周倩" } ] ]);
            end.askCard();
            compare(JSON.parse(testKit.lastData("/bca01/getCardOrderInfo")).cardUid, "3A10002B");
            end.askCard();
            compare(JSON.parse(testKit.lastData("/bca01/getCardOrderInfo")).cardno, "43");
            compare(end.endVm.cardNo, "0043");
            compare(dialogs.asked[0].props.strText, "请输入手牌");
            compare(dialogs.asked[0].props.isReadOk, true);
            end.askRoom();
            compare(end.endVm.roomNo, "W3");
            end.askRoom();   // cancelled: the position is cleared
            compare(end.endVm.roomNo, "");
            compare(dialogs.asked[2].props.strText, "请输入位置");
            compare(dialogs.asked[2].props.isReadOk, false);
            end.askPusher();
            compare(end.endVm.pushNo, "0002");
            compare(dialogs.asked[4].props.strText, "请输入推钟人");
            compare(dialogs.script.length, 0);
        }

        function test_endButtons() {
            testKit.setWorkAreas([ ["D02", "水吧"] ]);
            var end = endPage();
            var direct = findChild(end, "directEnd");
            var book = findChild(end, "bookEnd");
            compare(direct.opacity, 1);
            end.endVm.isEnabled = false;
            compare(direct.opacity, 0.6);
            compare(book.opacity, 0.6);
            mouseClick(direct);   // busy: nothing is sent
            compare(testKit.count("/bda01/updateStaffWorkStatus"), 0);
            end.endVm.isEnabled = true;

            // Ending with items needs a card first: the page stays.
            mouseClick(book);
            compare(stack.depth, 2);
            compare(testKit.count("/bda01/updateStaffWorkStatus"), 0);

            // A minute after the start the direct end goes through and the screen closes.
            mouseClick(direct);
            compare(JSON.parse(testKit.lastData("/bda01/updateStaffWorkStatus")).serverStatus, 0);
            screenClosed();
        }
    }
}
