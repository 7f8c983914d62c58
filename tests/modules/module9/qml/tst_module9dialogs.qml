import QtQuick 2.15
import QtTest 1.15
import "qrc:/qml/DlgManager.js" as Dlg
import "../../../dialogs/qml/DialogRunner.js" as Runner

Item {
    id: root
    width: 1280
    height: 800

    TestCase {
        id: tc
        name: "Module9Dialogs"
        when: windowShown

        readonly property string rooms: JSON.stringify({ "code": "0", "msg": "ok", "data": [
            { "code": "301", "name": "松风", "status": "0", "statusVal": "空闲" },
            { "code": "302", "name": "", "status": "12", "statusVal": "休息" }] })

        // A step that waits until the dialog is on screen: exec() loads before it shows.
        function opened(d) {
            return d.opened;
        }

        function tile(dlg, index) {
            return findChild(dlg.contentItem, "roomTile_" + index);
        }

        function test_roomChoice() {
            testKit.reset(false);
            testKit.route("GET", "/bba01/getRoomList", rooms);
            var dlg = Runner.open(tc, root, Dlg.dlgMap, "roomSelectDlg", {});
            var res = Runner.run(tc, root, dlg, [
                function (d) { return d.opened && tile(d, 1) !== null; },
                function (d) {
                    var confirm = findChild(d.contentItem, "confirmButton");
                    verify(!confirm.enabled);   // nothing chosen yet
                    compare(findChild(tile(d, 0), "tileText").text, "松风");
                    // a named room shows its number too: names repeat ("足疗双人间")
                    var number = findChild(tile(d, 0), "tileNumber");
                    verify(number.visible);
                    compare(number.text, "301");
                    compare(findChild(tile(d, 1), "tileText").text, "302");   // no name: its number
                    verify(!findChild(tile(d, 1), "tileNumber").visible);
                    mouseClick(tile(d, 0));
                    mouseClick(tile(d, 1));   // a second tap moves the choice
                    compare(d.selectedRoomName, "302");
                    verify(confirm.enabled);
                    mouseClick(confirm);
                }
            ]);
            compare(res.dlgResult, true);
            compare(res.roomNo, "302");
            var sent = JSON.parse(testKit.lastData("/bba01/getRoomList"));
            verify(sent.status === undefined && sent.screenType === undefined);

            dlg = Runner.open(tc, root, Dlg.dlgMap, "roomSelectDlg", {});
            res = Runner.run(tc, root, dlg, [opened, function (d) { mouseClick(findChild(d.contentItem, "cancelButton")); }]);
            compare(res.dlgResult, false);
            compare(testKit.count("/bba01/getRoomList"), 2);   // every choice loads again
        }

        function test_roomLoadFails() {
            testKit.reset(false);
            testKit.route("GET", "/bba01/getRoomList", JSON.stringify({ "code": "7", "msg": "房间服务不可用" }));
            var dlg = Runner.open(tc, root, Dlg.dlgMap, "roomSelectDlg", {});
            var res = Runner.run(tc, root, dlg, [opened, function (d) {
                verify(findChild(d.contentItem, "emptyText").visible);
                verify(!findChild(d.contentItem, "confirmButton").enabled);
                mouseClick(findChild(d.contentItem, "closeControl"));
            }]);
            compare(res.dlgResult, false);
        }

        readonly property string items: JSON.stringify({ "code": "0", "msg": "ok", "data": [
            { "id": "S01", "code": "S01", "name": "经典足疗", "price": 128, "unit": "钟", "timeMins": 60 }] })
        readonly property string technicians: JSON.stringify({ "code": "0", "msg": "ok", "data": [
            { "staffNo": "805", "status": "1", "statusVal": "空闲", "sex": 2, "waitMins": 0, "preStatusVal": "" }] })

        // The card pad answered with `answer`; the add dialog's own showDialog.
        function cardPad(answer) {
            return function (name, properties) {
                tc.compare(name, "numKeyDlg");
                tc.compare(properties.readType, 1);
                return answer;
            };
        }

        function test_addFlow() {
            testKit.reset(false);
            testKit.route("GET", "/baa01/getRuvaZ5ItemList", items);
            // the add reads the queue first (what its check would compare with): it lists the desk's
            // technicians
            testKit.route("GET", "/baa01/getRuvaZ5QueueList", JSON.stringify({ "code": "0", "msg": "ok", "data": {
                "normalList": [], "heighList": [], "passList": [], "staffList": [{ "staffNo": "805", "cardNo": "" }] } }));
            testKit.route("GET", "/bda01/getCanAssignStaffList", technicians);
            testKit.route("GET", "/baa01/getHardCardInfo", JSON.stringify({ "code": "0", "msg": "ok",
                                                                             "data": { "cardNo": "0030", "status": "2" } }));
            // Held back: the server has the add well before its refusal is back, and the second
            // tap must wait for it as a person does.
            testKit.routeDelayed("POST", "/baa01/addRuvaZ5Queue", JSON.stringify({ "code": "9", "msg": "已在排队" }), 300);
            var dlg = Runner.open(tc, root, Dlg.dlgMap, "addQueueV5Dlg",
                                  { "showDialog": cardPad({ "dlgResult": true, "isRead": true, "cardUid": "UID1" }) });
            var res = Runner.run(tc, root, dlg, [
                function (d) { return d.opened && d.vm.cardNo === "0030" && findChild(d.contentItem, "itemCell_0") !== null; },
                function (d) {
                    compare(JSON.parse(testKit.lastData("/baa01/getHardCardInfo")).cardUid, "UID1");
                    var confirm = findChild(d.contentItem, "confirmButton");
                    verify(!confirm.enabled);
                    verify(!findChild(d.contentItem, "staffPanel").visible);
                    mouseClick(findChild(d.contentItem, "itemCell_0"));
                    compare(d.vm.selectedItemNo, "S01");
                    verify(confirm.enabled);   // rotation: card and item are enough
                    mouseClick(findChild(d.contentItem, "type1"));
                    verify(findChild(d.contentItem, "staffPanel").visible);
                    verify(!confirm.enabled);   // 点钟 needs a technician
                },
                function (d) { return findChild(d.contentItem, "staffCell_0") !== null; },
                function (d) {
                    compare(findChild(findChild(d.contentItem, "staffCell_0"), "detail").text, "女");
                    mouseClick(findChild(d.contentItem, "staffCell_0"));
                    compare(d.vm.selectedStaffNo, "805");
                    mouseClick(findChild(d.contentItem, "confirmButton"));
                },
                function (d) { return testKit.count("/baa01/addRuvaZ5Queue") === 1; },
                function (d) {
                    verify(d.visible);   // a failed add keeps the dialog and its choices
                    compare(d.vm.selectedStaffNo, "805");
                    testKit.route("POST", "/baa01/addRuvaZ5Queue", JSON.stringify({ "code": "0", "msg": "ok" }));
                    mouseClick(findChild(d.contentItem, "confirmButton"));
                }
            ]);
            compare(res.dlgResult, true);
            var sent = JSON.parse(testKit.lastData("/baa01/addRuvaZ5Queue"));
            compare(sent.type, "1");
            compare(sent.staffNo, "805");
            compare(sent.cardNo, "0030");
        }

        function test_addEmptyAndCancelled() {
            testKit.reset(false);
            testKit.route("GET", "/baa01/getRuvaZ5ItemList", JSON.stringify({ "code": "5", "msg": "项目不可用" }));
            var dlg = Runner.open(tc, root, Dlg.dlgMap, "addQueueV5Dlg",
                                  { "showDialog": cardPad({ "dlgResult": false }) });
            var res = Runner.run(tc, root, dlg, [
                opened,
                function (d) {
                    verify(findChild(d.contentItem, "itemEmpty").visible);
                    compare(findChild(d.contentItem, "cardText").text, "未刷卡");
                    mouseClick(findChild(d.contentItem, "type1"));
                    compare(findChild(d.contentItem, "staffEmpty").text, "请先选择服务项目");
                    mouseClick(findChild(d.contentItem, "cancelButton"));
                }
            ]);
            compare(res.dlgResult, false);
            compare(testKit.count("/baa01/getHardCardInfo"), 0);
        }

        function test_badgesAndDetails() {
            testKit.reset(false);
            var dlg = Runner.open(tc, root, Dlg.dlgMap, "addQueueV5Dlg", { "showDialog": cardPad(undefined) });
            compare(String(dlg.badgeColor("5")), "#52C41A");
            compare(String(dlg.badgeColor("7")), "#52C41A");
            compare(String(dlg.badgeColor("4")), "#FAAD14");
            compare(String(dlg.badgeColor("1")), "#BBBBBB");
            compare(String(dlg.badgeColor("")), "#BBBBBB");
            compare(dlg.staffDetail(1, 12, "上钟", "足疗", "301"), "男 · 需等 12 分钟 · 房号 301");
            compare(dlg.staffDetail(2, 0, "上钟", "足疗", ""), "女 · 上钟");
            compare(dlg.staffDetail(0, 0, "", "足疗", ""), "足疗");
            compare(dlg.staffDetail(0, 0, "", "", ""), "---");
            dlg.destroy();
        }
    }
}
