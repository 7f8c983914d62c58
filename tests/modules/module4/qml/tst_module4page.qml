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
            asked.push(name);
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
        id: pageComponent
        Loader {
            source: "qrc:/qml/Module4/Module4.qml"
        }
    }

    // A touch at `target` once `delay` ms have passed, whatever runs then.
    Timer {
        id: toucher
        property var target: null
        property bool touched: false
        onTriggered: {
            tc.mouseClick(target);
            touched = true;
        }
    }

    // Stands in for the main page: the queue screens push consumption entry through it.
    Component {
        id: mainLike
        Item {
            property var pushed: []
            function pushConsume(cardNo) {
                pushed.push(cardNo);
                return null;
            }
        }
    }

    // A close control beside the page, as the main page's header has.
    MouseArea {
        id: closeArea
        objectName: "closeArea"
        property var loader: null
        y: 770
        width: 120
        height: 30
        onClicked: loader.active = false
    }

    TestCase {
        id: tc
        name: "Module4Page"
        when: windowShown

        readonly property string staff9902: JSON.stringify({ "code": "0", "msg": "ok", "data":
            { "staffNo": "0007", "staffName": "员工0007", "permissions": ["9902"] } })

        function openPage(zyNeedAuth) {
            testKit.reset(zyNeedAuth);
            testKit.route("POST", "/bea01/verifyStaff", staff9902);   // the check needs the staff member
            // a call reads the lists first (what its check would compare with)
            testKit.route("GET", "/baa01/getBathQueueList", JSON.stringify({ "code": "0", "msg": "ok", "data": {
                "normalList": [], "heighList": [], "passList": [], "callList": [] } }));
            var loader = createTemporaryObject(pageComponent, root, { "width": 1280, "height": 760 });
            tryVerify(function () { return loader.status === Loader.Ready; });
            var page = loader.item;
            page.showDialog = dialogs.show;
            page.later = function (fn) { fn(); };
            return page;
        }

        function test_rowActions_data() {
            return [
                { tag: "删 asks, then checks the staff", name: "删", auth: true, call: "/baa01/cancelBathQueue",
                  script: [["confirmDlg", true], ["inputOrReadDlg", { "dlgResult": true, "cardUid": "S1" }]] },
                { tag: "删 refused: nothing sent", name: "删", auth: true, call: "/baa01/cancelBathQueue",
                  script: [["confirmDlg", false]], sent: 0 },
                { tag: "过 without staff check", name: "过", auth: false, call: "/baa01/crossBathQueue",
                  script: [["confirmDlg", true]] },
                { tag: "叫 checks only", name: "叫", auth: true, call: "/baa01/callNextBathQueue",
                  script: [["inputOrReadDlg", { "dlgResult": true, "cardUid": "S1" }]] },
                { tag: "优 cancelled check", name: "优", auth: true, call: "/baa01/sortBathQueue",
                  script: [["inputOrReadDlg", { "dlgResult": false }]], sent: 0 },
                { tag: "确认 never asks", name: "确认", auth: true, call: "/baa01/finishBathQueue", script: [] },
                { tag: "重叫 never asks", name: "重叫", auth: true, call: "/baa01/recallBathQueue", script: [] }
            ];
        }

        function test_rowActions(data) {
            var page = openPage(data.auth);
            dialogs.expect(data.script.slice());
            page.rowAction(data.name, "E1", "A12");
            compare(dialogs.script.length, 0);
            compare(testKit.count(data.call), data.sent === undefined ? 1 : data.sent);
            if (data.name === "删" && data.script.length > 1)
                compare(testKit.count("/bea01/verifyStaff"), 1);
        }

        function test_callButtons() {
            var page = openPage(true);   // the row setting does not touch the two buttons
            dialogs.expect([]);
            page.callNextOne();
            compare(JSON.parse(testKit.lastData("/baa01/callNextBathQueue")).count, 1);
            dialogs.expect([["numDlg", { "dlgResult": true, "num": "0" }]]);
            page.callMore();
            compare(testKit.count("/baa01/callNextBathQueue"), 1);   // below 1: refused
            dialogs.expect([["numDlg", { "dlgResult": true, "num": "3" }]]);
            page.callMore();
            var sent = JSON.parse(testKit.lastData("/baa01/callNextBathQueue"));
            compare(sent.count, 3);
            compare(sent.orderId, "");
        }

        function test_handOffSwapsOperator() {
            var page = openPage(false);
            testKit.route("GET", "/baa01/getHardCardInfo", JSON.stringify({ "code": "0", "msg": "ok",
                                                                             "data": { "cardNo": "A0012" } }));
            testKit.route("POST", "/bea01/verifyStaff", staff9902);
            var pushed = [];
            page.handOff.pushConsume = function (cardNo) {
                pushed.push([cardNo, testKit.operCode()]);
                testKit.destructLater("module3", 50);    // another screen's end is ignored
                testKit.destructLater("module2", 300);
                return {};
            };
            dialogs.expect([["numKeyDlg", { "dlgResult": true, "isRead": false, "inputText": "12" }],
                            ["inputOrReadDlg", { "dlgResult": true, "cardUid": "S7" }]]);
            page.consume();
            compare(pushed.length, 1);
            compare(pushed[0][0], "A0012");
            compare(pushed[0][1], "0007");
            compare(testKit.operCode(), "0001");
            verify(!page.handOff.waiting);
        }

        function test_handOffWithoutPageRestoresAtOnce() {
            var page = openPage(false);
            testKit.route("GET", "/baa01/getHardCardInfo", JSON.stringify({ "code": "0", "msg": "ok",
                                                                             "data": { "cardNo": "A0012" } }));
            testKit.route("POST", "/bea01/verifyStaff", staff9902);
            page.handOff.pushConsume = function (cardNo) { return null; };
            dialogs.expect([["numKeyDlg", { "dlgResult": true, "isRead": true, "cardUid": "U1" }],
                            ["inputOrReadDlg", { "dlgResult": true, "cardUid": "S7" }]]);
            page.consume();
            compare(testKit.operCode(), "0001");
            compare(JSON.parse(testKit.lastData("/baa01/getHardCardInfo")).cardUid, "U1");
        }
    
        readonly property string queueJson: JSON.stringify({ "code": "0", "msg": "ok", "data": {
            "normalList": [{ "orderId": "E1", "cardNo": "A12", "waitMins": 3, "callCount": 0, "lastTime": "",
                             "createTime": "10:00", "isHeigh": 0, "isChild": 0 }],
            "heighList": [], "passList": [], "callList": [] } })

        // The load waits in the input-swallowing wait: a tap on "加入排队" meanwhile starts nothing,
        // and the same tap afterwards opens the card dialog.
        function test_touchDuringLoad() {
            var page = openPage(false);
            tryVerify(function () { return testKit.count("/baa01/getBathQueueList") === 1; });
            var button = findChild(page, "addButton");
            dialogs.expect([]);
            testKit.routeDelayed("GET", "/baa01/getBathQueueList", queueJson, 700);
            toucher.target = button;
            toucher.touched = false;
            toucher.interval = 200;
            toucher.start();
            page.vm.init();
            verify(toucher.touched);
            compare(dialogs.asked.length, 0);
            compare(page.vm.normalCount, 1);
            dialogs.expect([["numKeyDlg", { "dlgResult": false }]]);
            mouseClick(button);
            compare(dialogs.asked, ["numKeyDlg"]);
        }

        // A tap on a close control while the lists load is swallowed too: the page is not taken
        // away under its own load. Once the load is over, the same tap closes it.
        function test_closeDuringLoad() {
            testKit.reset(false);
            var loader = createTemporaryObject(pageComponent, root, { "width": 1280, "height": 760 });
            tryVerify(function () { return loader.status === Loader.Ready; });
            var page = loader.item;
            tryVerify(function () { return testKit.count("/baa01/getBathQueueList") === 1; });
            closeArea.loader = loader;
            testKit.routeDelayed("GET", "/baa01/getBathQueueList", queueJson, 700);
            toucher.target = closeArea;
            toucher.touched = false;
            toucher.interval = 200;
            toucher.start();
            page.vm.init();
            verify(toucher.touched);
            verify(loader.item !== null);
            compare(page.vm.normalCount, 1);
            mouseClick(closeArea);
            tryVerify(function () { return loader.item === null; });
        }

        // Opens a dialog component as the dialog manager would, without blocking.
        function openDialog(component, props) {
            var dlg = createTemporaryObject(component, root, props);
            dlg.open();
            tryVerify(function () { return dlg.opened; });
            return dlg;
        }

        // The bath desk's evaluation hand-off for a card with two orders, its dialog opened as the
        // dialog manager would (without blocking).
        function openEvaluation() {
            var page = openPage(false);
            testKit.route("GET", "/bca01/getHardCardAssessOrders", JSON.stringify({ "code": "0", "msg": "ok", "data": {
                "hardCardInfo": { "hardCardId": "HC1" }, "staffUserInfo": { "id": "ST9" },
                "assessInfos": [{ "id": "I1", "name": "满意" }, { "id": "I2", "name": "一般" }],
                "assessOrders": [{ "hardOrderId": "O1", "name": "搓背", "num": 1 },
                                 { "hardOrderId": "O2", "name": "修脚", "num": 1 }] } }));
            var dlg = null;
            page.showDialog = function (name, props) {
                compare(name, "serviceEvalDlg");
                dlg = tc.openDialog(Qt.createComponent("qrc:/qml/Module4/dialogs/ServiceEvalDlg.qml"), props);
            };
            page.vm.assess("A1", "", "", "", "");
            verify(dlg !== null);
            return dlg;
        }

        // assessSignal -> "serviceEvalDlg" -> init: the orders and options are there, a tap rates.
        function test_evaluationThroughSignal() {
            var dlg = openEvaluation();
            compare(dlg.vm.pAssessOrderModel.rowCount(), 2);
            compare(dlg.vm.pAssessModel.rowCount(), 2);
            var option = null;
            tryVerify(function () { option = findChild(dlg.contentItem, "option_O2_I2"); return option !== null; });
            mouseClick(option);
            var sent = JSON.parse(testKit.lastData("/bca01/assessHardCardOrders"));
            compare(sent.hardCardId, "HC1");
            compare(sent.staffId, "ST9");
            compare(sent.hardOrderAssess, [{ "hardOrderId": "O2", "assessInfoId": "I2" }]);
            tryVerify(function () { return findChild(dlg.contentItem, "option_O2_I2").chosen; });
            verify(!findChild(dlg.contentItem, "option_O1_I2").chosen);
        }

        function test_evaluationButtons_data() {
            return [
                { tag: "确  认 sends nothing", button: "confirmButton", sent: 0 },
                { tag: "关  闭 sends nothing", button: "closeButton", sent: 0 },
                { tag: "快速评价 rates every order and closes", button: "quick_I1", sent: 1 }
            ];
        }

        function test_evaluationButtons(data) {
            var dlg = openEvaluation();
            var button = null;
            tryVerify(function () { button = findChild(dlg.contentItem, data.button); return button !== null; });
            mouseClick(button);
            tryVerify(function () { return !dlg.visible; });
            compare(testKit.count("/bca01/assessHardCardOrders"), data.sent);
            if (data.sent === 1)
                compare(JSON.parse(testKit.lastData("/bca01/assessHardCardOrders")).hardOrderAssess.length, 2);
        }

        // The pass log: today on opening, "昨日" and "今日" pick the day, the close control at the top
        // right closes it; its texts are drawn as written.
        function test_passLogButtons() {
            openPage(false);
            var markup = "<b>A1</b><img src=\"" + testKit.hostUrl() + "/x.png\">";
            testKit.route("GET", "/baa01/getBathQueuePassLog", JSON.stringify({ "code": "0", "msg": "ok", "data": {
                "total": 1, "list": [{ "cardNo": markup, "cardName": "", "ext": "过号", "operNo": "0001",
                                       "createTime": "10:00" }] } }));
            var dlg = openDialog(Qt.createComponent("qrc:/qml/Module4/dialogs/PassRecordDlg.qml"), {});
            tryVerify(function () { return testKit.count("/baa01/getBathQueuePassLog") === 1; });
            compare(JSON.parse(testKit.lastData("/baa01/getBathQueuePassLog")).dateType, 1);
            mouseClick(findChild(dlg.contentItem, "yesterdayButton"));
            compare(JSON.parse(testKit.lastData("/baa01/getBathQueuePassLog")).dateType, 2);
            compare(dlg.vm.dateType, 2);
            mouseClick(findChild(dlg.contentItem, "todayButton"));
            compare(JSON.parse(testKit.lastData("/baa01/getBathQueuePassLog")).dateType, 1);
            var list = findChild(dlg.contentItem, "passLogList");
            tryVerify(function () { return list.count === 1; });
            wait(300);   // proves that the image is never fetched
            compare(testKit.fetches("/x.png"), 0);
            var close = findChild(dlg.contentItem, "closeControl");
            verify(close.mapToItem(dlg.contentItem, close.width, 0).x > dlg.contentItem.width - 60);   // top right
            mouseClick(close);
            tryVerify(function () { return !dlg.visible; });
        }

        // A card number that looks like markup is drawn as the literal text and loads nothing.
        function test_rowsArePlainText() {
            var markup = "<b>A1</b><img src=\"" + testKit.hostUrl() + "/row.png\">";
            testKit.reset(false);
            testKit.route("POST", "/bea01/verifyStaff", staff9902);
            testKit.route("GET", "/baa01/getBathQueueList", JSON.stringify({ "code": "0", "msg": "ok", "data": {
                "normalList": [{ "orderId": "E1", "cardNo": markup, "waitMins": 3, "callCount": 0, "lastTime": "",
                                 "createTime": "10:00", "isHeigh": 0, "isChild": 0 }],
                "heighList": [], "passList": [{ "orderId": "E2", "cardNo": markup, "waitMins": 3, "callCount": 1,
                                                "lastTime": "", "createTime": "", "isHeigh": 0, "isChild": 0 }],
                "callList": [] } }));
            var loader = createTemporaryObject(pageComponent, root, { "width": 1280, "height": 760 });
            tryVerify(function () { return loader.status === Loader.Ready; });
            var page = loader.item;
            tryVerify(function () { return page.vm.normalCount === 1; });
            var texts = [];
            tryVerify(function () {
                texts = [findChild(findChild(page, "normalList"), "cardText"), findChild(findChild(page, "passList"), "cardText")];
                return texts[0] !== null && texts[1] !== null;
            });
            wait(300);   // proves that the image is never fetched
            for (var i = 0; i < texts.length; ++i) {
                compare(texts[i].text, markup);
                compare(texts[i].textFormat, Text.PlainText);
            }
            compare(testKit.fetches("/row.png"), 0);
        }

        // Without a scripted push the hand-off pushes through the main page found above the page.
        function test_handOffPushesOnTheMainPage() {
            testKit.reset(false);
            testKit.route("POST", "/bea01/verifyStaff", staff9902);
            testKit.route("GET", "/baa01/getHardCardInfo", JSON.stringify({ "code": "0", "msg": "ok",
                                                                             "data": { "cardNo": "A0012" } }));
            var main = createTemporaryObject(mainLike, root, { "width": 1280, "height": 760 });
            var page = Qt.createComponent("qrc:/qml/Module4/Module4.qml").createObject(main, { "width": 1280, "height": 760 });
            page.showDialog = dialogs.show;
            page.later = function (fn) { fn(); };
            dialogs.expect([["numKeyDlg", { "dlgResult": true, "isRead": false, "inputText": "12" }],
                            ["inputOrReadDlg", { "dlgResult": true, "cardUid": "S7" }]]);
            page.consume();
            compare(main.pushed, ["A0012"]);
            compare(testKit.operCode(), "0001");   // nothing went on the stack: the operator is back at once
            page.destroy();
        }
}
}
