import QtQuick 2.15
import QtTest 1.15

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

    Component {
        id: screenComponent
        Loader {
            property string staffNo: "T01"
            source: "qrc:/qml/Module3/Module3.qml"
            onLoaded: item.staffNo = staffNo
        }
    }

    property int closed: 0

    TestCase {
        id: tc
        name: "Module3Pages"
        when: windowShown

        readonly property var allRights: ["990406", "990410", "990411", "990409", "990420", "990403"]

        function staffReply(state, extra, running) {
            var staff = { "staffNo": "T01", "name": "小林", "workStatus": state, "isStoped": 0, "isJsType": 1,
                          "pzMode": "1", "leftMins": 25, "cardNo": "A08", "roomNo": "V02" };
            for (var k in extra)
                staff[k] = extra[k];
            return JSON.stringify({ "code": "0", "msg": "ok", "data": {
                "staffInfo": staff,
                "serverItem": [ { "itemCode": "S1", "itemName": "足疗", "price": 98, "timeMins": 60, "timeMinsAdd": 30 },
                                { "itemCode": "S2", "itemName": "推拿", "price": 128, "timeMins": 90, "timeMinsAdd": 45 } ],
                "itemList": running || [] } });
        }

        function line(orderId) {
            return { "orderId": orderId, "itemCode": "S1", "itemName": "足疗", "price": 98, "timeMins": 60,
                     "pzMode": "1", "pzModeVal": "点钟", "orderStatus": "0" };
        }

        function openScreen(state, extra, running) {
            testKit.route("GET", "/bda01/getStaffInfo", staffReply(state, extra, running));
            var loader = createTemporaryObject(screenComponent, root, { "width": 1280, "height": 800 });
            verify(loader.item !== null);
            return loader.item;
        }

        function page(screen, name) {
            var found = null;
            tryVerify(function () { found = findChild(screen, name); return found !== null; }, 10000, name);
            found.showDialog = dialogs.show;
            found.closeScreen = function () { root.closed += 1; };
            return found;
        }

        function init() {
            root.closed = 0;
            testKit.reset(allRights);
        }

        function test_pageChoice_data() {
            return [ { "tag": "waiting", "state": "1", "page": "upServerPage" },
                     { "tag": "after a clock", "state": "4", "page": "upServerPage" },
                     { "tag": "serving", "state": "6", "page": "downServerPage" } ];
        }

        function test_pageChoice(data) {
            var screen = openScreen(data.state, {}, [line("O1")]);
            page(screen, data.page);
            compare(JSON.parse(testKit.lastData("/bda01/getStaffInfo")).staffNo, "T01");
        }

        function test_refusedStaysBlank() {
            testKit.route("GET", "/bda01/getStaffInfo", JSON.stringify({ "code": "500", "msg": "服务器繁忙" }));
            var loader = createTemporaryObject(screenComponent, root, {});
            tryVerify(function () { return testKit.count("/bda01/getStaffInfo") === 1; }, 10000);
            verify(findChild(loader.item, "loadingServerPage") !== null);
            verify(findChild(loader.item, "upServerPage") === null);
        }

        function test_startPage() {
            testKit.setJsItemCount(5);   // taken by the view model, raised to 6 by the page
            var screen = openScreen("4", {}, [line("S2")]);
            var up = page(screen, "upServerPage");
            compare(up.upVm.itemColumns, 6);
            compare(up.upVm.cardNo, "A08");
        }

        function test_startPageCardAndRoom() {
            var screen = openScreen("1", {}, []);
            var up = page(screen, "upServerPage");
            testKit.route("GET", "/bca01/getCardOrderInfo", JSON.stringify({ "code": "0", "msg": "ok", "data": {
                "cardInfo": { "cardNo": "A08", "status": "1" }, "orderList": [] } }));
            dialogs.expect([ [ "numKeyDlg", { "dlgResult": true, "isRead": true, "cardUid": "E004", "inputText": "" } ],
                             [ "numKeyDlg", { "dlgResult": true, "isRead": false, "cardUid": "", "inputText": "A08" } ],
                             [ "numKeyDlg", { "dlgResult": true, "inputText": "V07" } ],
                             [ "numKeyDlg", { "dlgResult": true, "inputText": "" } ] ]);
            up.askCard();
            compare(JSON.parse(testKit.lastData("/bca01/getCardOrderInfo")).cardUid, "E004");
            up.askCard();
            compare(JSON.parse(testKit.lastData("/bca01/getCardOrderInfo")).cardNo, "A08");
            compare(dialogs.asked[0].props.strText, "请输入手牌");
            compare(dialogs.asked[0].props.isReadOk, true);
            up.askRoom();
            compare(up.upVm.roomNo, "V07");
            up.askRoom();   // an empty input is ignored
            compare(up.upVm.roomNo, "V07");
            compare(dialogs.asked[2].props.strText, "请输入房间号");

            up.upVm.pServerModel.onChecked(1);
            up.start();
            var sent = JSON.parse(testKit.lastData("/bda01/dirStartServer"));
            compare(sent.itemCode, "S2");
            compare(sent.roomNo, "V07");
            compare(root.closed, 1);
        }

        function test_runningControls_data() {
            return [ { "tag": "all rights", "rights": allRights, "add": true, "change": true, "refund": 90 },
                     { "tag": "no add", "rights": ["990410", "990411"], "add": false, "change": false, "refund": 90 },
                     { "tag": "nothing", "rights": [], "add": false, "change": false, "refund": 0 } ];
        }

        function test_runningControls(data) {
            testKit.reset(data.rights);
            var screen = openScreen("5", {}, [line("O1")]);
            var down = page(screen, "downServerPage");
            var addRow = findChild(down, "addRow");
            verify(addRow !== null);
            compare(addRow.visible, data.add);
            down.downVm.onChecked(0);
            var change = findChild(down, "changeButton");
            compare(change.visible, data.change);
            var refund = findChild(down, "refundButton");
            compare(refund.width, data.refund);
            compare(findChild(down, "typeSelector").active, data.rights.indexOf("990420") >= 0);
        }

        function test_longPressAdd() {
            var screen = openScreen("5", {}, [line("O1")]);
            var down = page(screen, "downServerPage");
            dialogs.expect([ [ "numDlg", { "dlgResult": true, "num": "3" } ],
                             [ "numDlg", { "dlgResult": true, "num": "0" } ] ]);
            down.addMany("S2");
            compare(JSON.parse(testKit.lastData("/bda01/addServer")).num, 3);
            compare(dialogs.asked[0].props.strText, "请输入数量");
            down.addMany("S2");
            compare(testKit.count("/bda01/addServer"), 1);
        }

        // Every clock-type button lies inside the screen and inside the page's right column, on the
        // two common desk sizes, and answers a click.
        function test_typeButtonsOnScreen_data() {
            return [ { "tag": "1024x768 start", "w": 1024, "h": 768, "state": "1", "page": "upServerPage" },
                     { "tag": "1024x768 running", "w": 1024, "h": 768, "state": "5", "page": "downServerPage" },
                     { "tag": "1920x1080 start", "w": 1920, "h": 1080, "state": "1", "page": "upServerPage" },
                     { "tag": "1920x1080 running", "w": 1920, "h": 1080, "state": "5", "page": "downServerPage" } ];
        }

        function test_typeButtonsOnScreen(data) {
            testKit.route("GET", "/bda01/getStaffInfo", staffReply(data.state, {}, [line("O1")]));
            var loader = createTemporaryObject(screenComponent, root, { "width": data.w, "height": data.h });
            var shown = page(loader.item, data.page);
            var selector = findChild(shown, "typeSelector");
            var column = selector.parent;
            var buttons = [];
            tryVerify(function () {
                buttons = [];
                for (var i = 0; i < 4; ++i) {
                    var b = findChild(selector, "type_" + i);
                    if (b !== null)
                        buttons.push(b);
                }
                return buttons.length === 4;
            }, 5000);
            waitForRendering(shown);
            for (var k = 0; k < buttons.length; ++k) {
                var onScreen = buttons[k].mapToItem(loader, 0, 0);
                verify(onScreen.x >= 0 && onScreen.x + buttons[k].width <= data.w, "type " + k + " x " + onScreen.x);
                verify(onScreen.y >= 0 && onScreen.y + buttons[k].height <= data.h, "type " + k + " y " + onScreen.y);
                var inColumn = buttons[k].mapToItem(column, 0, 0);
                verify(inColumn.x >= 0 && inColumn.x + buttons[k].width <= column.width, "type " + k + " in its column");
            }
            // The next control of the column starts below the buttons.
            var below = column.children[1];
            verify(below.y >= selector.y + selector.height);
            if (data.page === "upServerPage") {
                mouseClick(buttons[3]);
                tryVerify(function () { return Qt.colorEqual(buttons[3].color, "#16D098"); }, 5000, "the fourth type chosen");
            }
        }

        // Every visible text item under `item` whose text holds markup.
        function markupTexts(item) {
            var found = [];
            var visit = function (node) {
                if (node.visible === false || found.indexOf(node) >= 0)
                    return;
                if (node.textFormat !== undefined && typeof node.text === "string" && node.text.indexOf("<") >= 0)
                    found.push(node);
                var kids = node.children === undefined ? [] : node.children;
                for (var i = 0; i < kids.length; ++i)
                    visit(kids[i]);
            };
            visit(item);
            return found;
        }

        // The texts drawn under `item`, in tree order.
        function shownTexts(item) {
            var found = [];
            var visit = function (node) {
                if (node.visible === false)
                    return;
                if (node.textFormat !== undefined && typeof node.text === "string")
                    found.push(node.text);
                var kids = node.children === undefined ? [] : node.children;
                for (var i = 0; i < kids.length; ++i)
                    visit(kids[i]);
            };
            visit(item);
            return found;
        }

        // An ordered line of the card: the area straight before the time, the quantity, price and
        // amount in two decimals, the amount rounded on the decimal value (0.35 x 39.90 = 13.965).
        function test_orderLines() {
            testKit.route("GET", "/bca01/getCardOrderInfo", JSON.stringify({ "code": "0", "msg": "ok", "data": {
                "cardInfo": { "cardNo": "A08", "status": "1" },
                "orderList": [ { "itemName": "茶", "departName": "水吧", "createTime": "10:00", "qty": 0.35, "price": 39.9 },
                               { "itemName": "果盘", "departName": "餐厅", "createTime": "10:05", "qty": 2, "price": 30 } ] } }));
            var up = page(openScreen("1", {}, []), "upServerPage");
            dialogs.expect([ [ "numKeyDlg", { "dlgResult": true, "isRead": false, "cardUid": "", "inputText": "A08" } ] ]);
            up.askCard();
            var list = findChild(up, "oldItemList");
            tryCompare(list, "count", 2, 10000);
            waitForRendering(list);
            var texts = shownTexts(list.contentItem);
            var rows = [ ["茶", "水吧10:00", "0.35", "39.90", "13.97"], ["果盘", "餐厅10:05", "2.00", "30.00", "60.00"] ];
            for (var r = 0; r < rows.length; ++r) {
                var at = texts.indexOf(rows[r][0]);
                verify(at >= 0, "row " + rows[r][0] + " in " + JSON.stringify(texts));
                compare(texts.slice(at, at + 5), rows[r]);
            }
        }

        // Names, items, clock types and cards from the server are drawn as the literal text.
        function test_serverTextsArePlain_data() {
            return [ { "tag": "start page", "state": "4", "page": "upServerPage", "least": 4 },
                     { "tag": "running page", "state": "5", "page": "downServerPage", "least": 6 } ];
        }

        function test_serverTextsArePlain(data) {
            var markup = "<b>小林</b><img src=\"http://127.0.0.1:9/x.png\">";
            var running = line("O1");
            running.itemName = "<i>足疗</i>";
            running.pzModeVal = "<u>点钟</u>";
            var reply = JSON.parse(staffReply(data.state, { "name": markup, "cardNo": "<b>A08</b>", "roomNo": "<i>V02</i>" },
                                              [running]));
            reply.data.serverItem[0].itemName = "<b>足疗</b>";
            testKit.route("GET", "/bda01/getStaffInfo", JSON.stringify(reply));
            testKit.route("GET", "/bca01/getCardOrderInfo", JSON.stringify({ "code": "0", "msg": "ok", "data": {
                "cardInfo": { "cardNo": "<b>A08</b>", "status": "1" },
                "orderList": [ { "itemName": "<b>茶</b>", "areaName": "<i>水吧</i>", "createTime": "10:00", "num": 1,
                                 "price": 5 } ] } }));
            var loader = createTemporaryObject(screenComponent, root, { "width": 1280, "height": 800 });
            var shown = page(loader.item, data.page);
            waitForRendering(shown);
            var texts = markupTexts(shown);
            verify(texts.length >= data.least, "texts with markup found: " + texts.length);
            for (var i = 0; i < texts.length; ++i)
                compare(texts[i].textFormat, Text.PlainText, texts[i].text);
        }

        function test_timeText_data() {
            return [ { "tag": "left", "left": 0, "text": "剩余0分", "red": false },
                     { "tag": "over", "left": -12, "text": "已超12分", "red": true } ];
        }

        function test_timeText(data) {
            var screen = openScreen("5", { "leftMins": data.left }, [line("O1")]);
            var down = page(screen, "downServerPage");
            compare(down.timeText, data.text);
            var field = findChild(down, "timeField");
            compare(Qt.colorEqual(field.valueColor, "#D04444"), data.red);
        }
    }
}
