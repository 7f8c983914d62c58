import QtQuick 2.15
import QtTest 1.15
import OrvTest 1.0
import "../../../support/qml/Waits.js" as Waits

Item {
    id: root
    width: 1280
    height: 800

    // Answers dialogs by name from a script, in order; any other name fails the test.
    QtObject {
        id: dialogs
        property var script: []
        function expect(list) {
            script = list;
        }
        function show(name, properties) {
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
            source: "qrc:/qml/Module9/Module9.qml"
        }
    }

    TestCase {
        id: tc
        name: "Module9Page"
        when: windowShown

        readonly property var staffOk: ["inputOrReadDlg", { "dlgResult": true, "cardUid": "S1" }]
        readonly property var room301: ["roomSelectDlg", { "dlgResult": true, "roomNo": "301" }]
        readonly property string verified: JSON.stringify({ "code": "0", "msg": "ok", "data":
            { "staffNo": "0007", "staffName": "员工0007", "permissions": ["9902"] } })

        function openPage(zyNeedAuth, settings, width, height) {
            testKit.reset(zyNeedAuth, settings || {});
            testKit.route("POST", "/bea01/verifyStaff", verified);
            // a call reads the lists first (what its check would compare with)
            testKit.route("GET", "/baa01/getRuvaZ5QueueList", JSON.stringify({ "code": "0", "msg": "ok", "data": {
                "normalList": [], "heighList": [], "passList": [], "staffList": [] } }));
            var loader = createTemporaryObject(pageComponent, root, { "width": width || 1280, "height": height || 760 });
            tryVerify(function () { return loader.status === Loader.Ready; });
            var page = loader.item;
            page.showDialog = dialogs.show;
            page.later = function (fn) { fn(); };
            return page;
        }

        function test_waitRows_data() {
            return [
                { tag: "删: confirmation, then staff check", name: "删", settings: { "is_v5_del_need_auth": "1" },
                  call: "/baa01/cancelRuvaZ5Queue", script: [["confirmDlg", true], staffOk], checks: 1 },
                { tag: "删 refused: nothing sent", name: "删", settings: { "is_v5_del_need_auth": "1" },
                  call: "/baa01/cancelRuvaZ5Queue", script: [["confirmDlg", false]], sent: 0 },
                { tag: "叫 straight to the room", name: "叫", settings: {}, call: "/baa01/callNextRuvaZ5Queue",
                  script: [room301], room: "301" },
                { tag: "叫: staff check before the room", name: "叫", settings: { "is_v5_call_need_auth": "1" },
                  call: "/baa01/callNextRuvaZ5Queue", script: [staffOk, room301], room: "301", checks: 1 },
                { tag: "叫: room choice cancelled", name: "叫", settings: {}, call: "/baa01/callNextRuvaZ5Queue",
                  script: [["roomSelectDlg", { "dlgResult": false }]], sent: 0 },
                { tag: "过 under its own setting", name: "过", settings: { "is_v5_pass_need_auth": "1" },
                  call: "/baa01/crossRuvaZ5Queue", script: [["confirmDlg", true], staffOk], checks: 1 },
                { tag: "过 without: the delete setting does not count", name: "过",
                  settings: { "is_v5_del_need_auth": "1" }, call: "/baa01/crossRuvaZ5Queue",
                  script: [["confirmDlg", true]] },
                { tag: "下: cancelled check", name: "下", settings: { "is_v5_down_move_need_auth": "1" },
                  call: "/baa01/sortRuvaZ5Queue", script: [["inputOrReadDlg", { "dlgResult": false }]], sent: 0 },
                { tag: "上 without a question", name: "上", settings: { "is_v5_down_move_need_auth": "1" },
                  call: "/baa01/sortRuvaZ5Queue", script: [], type: 1 },
                { tag: "上 under its setting", name: "上", settings: { "is_v5_up_move_need_auth": "1" },
                  call: "/baa01/sortRuvaZ5Queue", script: [staffOk], type: 1, checks: 1 }
            ];
        }

        function test_waitRows(data) {
            var page = openPage(true, data.settings);   // the bath setting never counts here
            dialogs.expect(data.script.slice());
            page.waitAction(data.name, "E1", "0030");
            compare(dialogs.script.length, 0);
            compare(testKit.count(data.call), data.sent === undefined ? 1 : data.sent);
            compare(testKit.count("/bea01/verifyStaff"), data.checks || 0);
            if (data.room !== undefined)
                compare(JSON.parse(testKit.lastData(data.call)).roomNo, data.room);
            if (data.type !== undefined)
                compare(JSON.parse(testKit.lastData(data.call)).type, data.type);
        }

        function test_failedCheckStopsBeforeTheRoom() {
            var page = openPage(false, { "is_v5_call_need_auth": "1" });
            testKit.route("POST", "/bea01/verifyStaff", JSON.stringify({ "code": "9", "msg": "密码错误" }));
            dialogs.expect([staffOk]);
            page.waitAction("叫", "E1", "0030");
            compare(dialogs.script.length, 0);
            compare(testKit.count("/baa01/callNextRuvaZ5Queue"), 0);
        }

        function test_callNext() {
            var page = openPage(false, { "is_v5_call_next_need_auth": "1" });
            dialogs.expect([staffOk, ["roomSelectDlg", { "dlgResult": true, "roomNo": "302" }]]);
            page.callNextOne();
            var sent = JSON.parse(testKit.lastData("/baa01/callNextRuvaZ5Queue"));
            compare(sent.orderId, "");
            compare(sent.roomNo, "302");
        }

        function test_passedRows_data() {
            return [
                { tag: "取消 with is_zy_need_auth", name: "取消", auth: true, call: "/baa01/cancelRuvaZ5Queue",
                  script: [["confirmDlg", true], staffOk] },
                { tag: "取消 without", name: "取消", auth: false, call: "/baa01/cancelRuvaZ5Queue",
                  script: [["confirmDlg", true]] },
                { tag: "叫号: no room dialog", name: "叫号", auth: true, call: "/baa01/callNextRuvaZ5Queue",
                  script: [staffOk], room: "" },
                { tag: "叫号 without", name: "叫号", auth: false, call: "/baa01/callNextRuvaZ5Queue", script: [],
                  room: "" }
            ];
        }

        function test_passedRows(data) {
            // The six RuvaZ5 settings all set: only the bath queue's setting decides here.
            var page = openPage(data.auth, { "is_v5_del_need_auth": "1", "is_v5_call_need_auth": "1",
                                             "is_v5_pass_need_auth": "1", "is_v5_up_move_need_auth": "1",
                                             "is_v5_down_move_need_auth": "1", "is_v5_call_next_need_auth": "1" });
            dialogs.expect(data.script.slice());
            page.passAction(data.name, "E9", "0040");
            compare(dialogs.script.length, 0);
            compare(testKit.count(data.call), 1);
            var sent = JSON.parse(testKit.lastData(data.call));
            compare(sent.orderId, "E9");
            if (data.room !== undefined)
                compare(sent.roomNo, data.room);
        }

        function test_technicianRows() {
            var page = openPage(false, { "is_v5_del_need_auth": "1", "is_v5_call_need_auth": "1" });
            testKit.route("GET", "/baa01/getRuvaZ5QueueList", JSON.stringify({ "code": "0", "msg": "ok", "data": {
                "normalList": [], "heighList": [], "passList": [], "staffList": [
                    { "staffNo": "805", "status": "5", "statusVal": "上钟", "leftMins": 20, "cardNo": "0001" },
                    { "staffNo": "806", "status": "4", "statusVal": "待上钟", "waitMins": 3, "cardNo": "0030",
                      "roomNo": "301", "itemName": "经典足疗" },
                    { "staffNo": "807", "status": "1", "statusVal": "空闲" }] } }));
            page.vm.init();
            var list = findChild(page, "staffList");
            tryCompare(list, "count", 3);
            var shown = [];
            for (var i = 0; i < 3; ++i) {
                list.currentIndex = i;
                var item = list.currentItem;
                shown.push(findChild(item, "staffButtons").visible);
            }
            compare(shown, [false, true, false]);

            dialogs.expect([]);   // 叫 never asks; it counts the card's calls first
            testKit.route("GET", "/bca01/getMqttCallInfoDataByKey",
                          JSON.stringify({ "code": "0", "msg": "ok", "data": [{ "cardNo": "0030", "callNum": 1 }] }));
            page.staffAction("叫", 1, "806", "0030");
            compare(JSON.parse(testKit.lastData("/baa01/reruvaZ5Queue")).roomNo, "301");
            dialogs.expect([["confirmDlg", true], staffOk]);
            page.staffAction("删", 1, "806", "0030");
            compare(dialogs.script.length, 0);
            var removed = JSON.parse(testKit.lastData("/baa01/crossRuvaZ5Queue"));
            compare(removed.staffNo, "806");
            compare(removed.type, 1);
            dialogs.expect([["confirmDlg", true]]);
            page.staffAction("过", 1, "806", "0030");
            compare(dialogs.script.length, 0);
            verify(JSON.parse(testKit.lastData("/baa01/crossRuvaZ5Queue")).type === undefined);
        }

        function test_handOffSwapsOperator() {
            var page = openPage(false);
            testKit.route("GET", "/baa01/getHardCardInfo", JSON.stringify({ "code": "0", "msg": "ok",
                                                                             "data": { "cardNo": "0030" } }));
            var pushed = [];
            page.handOff.pushConsume = function (cardNo) {
                pushed.push([cardNo, testKit.operCode()]);
                testKit.destructLater("module3", 50);    // another screen's end is ignored
                testKit.destructLater("module2", 300);
                return {};
            };
            dialogs.expect([["numKeyDlg", { "dlgResult": true, "isRead": false, "inputText": "30" }],
                            ["inputOrReadDlg", { "dlgResult": true, "cardUid": "S7" }]]);
            page.consume();
            compare(pushed.length, 1);
            compare(pushed[0][0], "0030");
            compare(pushed[0][1], "0007");
            compare(testKit.operCode(), "0001");
            verify(!page.handOff.waiting);

            page.handOff.pushConsume = function (cardNo) { return null; };   // no page: restored at once
            dialogs.expect([["numKeyDlg", { "dlgResult": true, "isRead": true, "cardUid": "U1" }],
                            ["inputOrReadDlg", { "dlgResult": true, "cardUid": "S7" }]]);
            page.consume();
            compare(testKit.operCode(), "0001");
            compare(JSON.parse(testKit.lastData("/baa01/getHardCardInfo")).cardUid, "U1");

            dialogs.expect([["numKeyDlg", { "dlgResult": true, "isRead": false, "inputText": "" }]]);
            page.consume();   // an empty number ends it
            compare(dialogs.script.length, 0);
        }

        function test_layoutFollowsNoPrior() {
            var page = openPage(false);
            compare(page.columnWidth, 455);
            page.vm.isHeigh = false;
            compare(page.columnWidth, 500);
        }
    
        // Card numbers, items and technicians that look like markup are drawn as the literal text
        // in every list, and load nothing.
        // A desk screen of 1024x768 (less the main page's header) with both waiting lists: each row
        // shows its card and item whole beside its buttons, the point-clock row its requested
        // technician too, and a button works when touched.
        function test_narrowRows() {
            var page = openPage(false, {}, 1024, 723);
            var entry = function (id, staffNum) {
                return { "orderId": id, "cardNo": "0031", "waitMins": 4, "needWaitMins": 15, "callCount": 0,
                         "lastTime": "", "createTime": "", "itemNo": "S01", "itemName": "经典足疗",
                         "staffNum": staffNum, "type": "0" };
            };
            testKit.route("GET", "/baa01/getRuvaZ5QueueList", JSON.stringify({ "code": "0", "msg": "ok", "data": {
                "normalList": [entry("E1", "")], "heighList": [entry("E2", "805")], "passList": [], "staffList": [] } }));
            page.vm.init();
            verify(page.narrow);
            for (var name of ["normalList", "heighList"]) {
                var list = findChild(page, name);
                var card = null;
                tryVerify(function () { card = findChild(list, "cardText"); return card !== null; });
                Waits.laidOut(tc, page);
                compare(card.text, "0031");
                compare(TextCheck.cut(card), "", name + ": the card number whole");
                var item = findChild(list, "itemText");
                compare(item.text, "经典足疗");
                compare(TextCheck.cut(item), "", name + ": the item whole");
            }
            // the point-clock entry's requested technician, beside or under the item
            var staff = findChild(findChild(page, "heighList"), "staffText");
            compare(staff.text, "805");
            compare(TextCheck.cut(staff), "", "the requested technician whole");
            verify(!findChild(findChild(page, "normalList"), "staffText").visible);
            // 叫 on the first list's row, touched: the room is asked for and the call sent
            var rowItem = findChild(findChild(page, "normalList"), "cardText");
            while (rowItem !== null && rowItem.orderId === undefined)
                rowItem = rowItem.parent;
            verify(rowItem !== null);
            var call = null;
            (function walk(item) {
                if (item.objectName === "caption" && item.text === "叫")
                    call = item.parent;
                for (var k = 0; k < item.children.length; ++k)
                    walk(item.children[k]);
            })(rowItem);
            verify(call !== null);
            dialogs.expect([room301]);
            mouseClick(call);
            compare(dialogs.script.length, 0);
            tryVerify(function () { return testKit.count("/baa01/callNextRuvaZ5Queue") === 1; });
            compare(JSON.parse(testKit.lastData("/baa01/callNextRuvaZ5Queue")).roomNo, "301");
        }

        function test_rowsArePlainText() {
            var page = openPage(false);
            var markup = "<b>A1</b><img src=\"" + testKit.hostUrl() + "/row.png\">";
            var entry = { "orderId": "E1", "cardNo": markup, "waitMins": 4, "needWaitMins": 15, "callCount": 1,
                          "lastTime": "", "createTime": "", "itemNo": "S01", "itemName": markup, "staffNum": "",
                          "type": "0" };
            testKit.route("GET", "/baa01/getRuvaZ5QueueList", JSON.stringify({ "code": "0", "msg": "ok", "data": {
                "normalList": [entry], "heighList": [], "passList": [entry], "staffList": [
                    { "staffNo": markup, "status": "4", "statusVal": markup, "waitMins": 3, "cardNo": markup }] } }));
            page.vm.init();
            var texts = [];
            tryVerify(function () {
                texts = [findChild(findChild(page, "normalList"), "cardText"),
                         findChild(findChild(page, "passList"), "cardText")];
                return texts[0] !== null && texts[1] !== null;
            });
            wait(300);   // proves that the image is never fetched
            for (var i = 0; i < texts.length; ++i) {
                compare(texts[i].text, markup);
                compare(texts[i].textFormat, Text.PlainText);
            }
            compare(testKit.fetches("/row.png"), 0);
        }
}
}
