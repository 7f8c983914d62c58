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

    TestCase {
        id: tc
        name: "Module4Page"
        when: windowShown

        readonly property string staff9902: JSON.stringify({ "code": "0", "msg": "ok", "data":
            { "staffNo": "0007", "staffName": "员工0007", "permissions": ["9902"] } })

        function openPage(zyNeedAuth) {
            testKit.reset(zyNeedAuth);
            testKit.route("POST", "/bea01/verifyStaff", staff9902);   // the check needs the staff member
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
    }
}
