import QtQuick 2.15
import QtTest 1.15
import "qrc:/qml/DlgManager.js" as Dlg
import "../../../dialogs/qml/DialogRunner.js" as Runner

Item {
    id: root
    width: 1280
    height: 800

    // Answers dialogs by name from a script, in order; any other name fails the test.
    QtObject {
        id: dialogs
        property var script: []
        property var props: []
        function expect(list) {
            script = list;
            props = [];
        }
        function show(name, properties) {
            props.push(properties);
            if (script.length === 0) {
                tc.fail("unexpected dialog " + name);
                return undefined;
            }
            var next = script.shift();
            tc.compare(name, next[0], "dialog order");
            return next[1];
        }
    }

    TestCase {
        id: tc
        name: "SellSumDlg"
        when: windowShown

        readonly property string sums: JSON.stringify({ "code": "0", "msg": "ok", "data": [
            { "departNo": "D2", "departName": "水吧", "totalNum": 3, "totalAmount": 30, "parentList": [],
              "list": [ { "itemName": "茶", "num": 1, "price": 10, "amount": 10, "cardNo": "0041" },
                        { "itemName": "奶", "num": 2, "price": 10, "amount": 20, "roomNo": "V08" } ] } ] })

        function open(name) {
            testKit.reset(["D1:前台", "D2:水吧"]);
            var dlg = Runner.open(tc, root, Dlg.dlgMap, name, {});
            dlg.showDialog = dialogs.show;
            return dlg;
        }

        function test_personalPickers() {
            var dlg = open("sellSumDlg");
            compare(dlg.vm.mode, 0);
            dialogs.expect([
                ["dateTimeDlg", { "dlgResult": true, "date": new Date(2026, 11, 13, 8, 0, 0) }],
                ["dateTimeDlg", { "dlgResult": false, "date": new Date(2020, 0, 1) }],
                ["dateTimeDlg", { "dlgResult": true, "date": new Date(2026, 11, 14, 23, 59, 59) }]
            ]);
            var res = Runner.run(tc, root, dlg, [
                function (d) {
                    compare(findChild(d.contentItem, "dialogTitle").text, "个人业绩统计");
                    verify(!findChild(d.contentItem, "areaField").visible);
                    d.pickStart();
                    compare(d.vm.startTime, "2026-12-13 08:00:00");
                    compare(dialogs.props[0].text, "开始时间");
                    verify(dialogs.props[0].defaultTime instanceof Date);
                    var before = d.vm.endTime;
                    d.pickEnd();   // cancelled: unchanged
                    compare(d.vm.endTime, before);
                    d.pickEnd();
                    compare(d.vm.endTime, "2026-12-14 23:59:59");
                    compare(dialogs.props[2].text, "结束时间");
                    mouseClick(findChild(d.contentItem, "oneItemBox"));
                    verify(d.vm.isOneItem);
                },
                function (d) {
                    testKit.route("GET", "/bca01/getSellSumList", sums);
                    d.vm.query();
                    var sent = JSON.parse(testKit.lastData("/bca01/getSellSumList"));
                    compare(sent.isOneItem, 1);
                    compare(sent.startTime, "2026-12-13 08:00:00");
                    var blocks = findChild(d.contentItem, "blockList");
                    compare(blocks.count, 1);
                    d.vm.query();   // the rows the list shows are replaced
                    compare(blocks.count, 1);
                },
                function (d) { mouseClick(findChild(d.contentItem, "closeControl")); }
            ]);
            compare(res.dlgResult, false);
        }

        function test_departmentPickers() {
            var dlg = open("departSellSumDlg");
            compare(dlg.vm.mode, 1);
            dialogs.expect([
                ["workAreaDlg", { "dlgResult": true, "areaId": "D2", "areaName": "水吧" }],
                ["workAreaDlg", { "dlgResult": false, "areaId": "", "areaName": "" }],
                ["workAreaDlg", { "dlgResult": true, "areaId": "", "areaName": "" }],
                ["staffQueryDlg", { "dlgResult": true, "staffId": "9", "staffNo": "9002", "staffName": "周" }],
                ["staffQueryDlg", { "dlgResult": false, "staffNo": "" }]
            ]);
            var res = Runner.run(tc, root, dlg, [
                function (d) {
                    compare(findChild(d.contentItem, "dialogTitle").text, "部门业绩统计");
                    verify(findChild(d.contentItem, "areaField").visible);
                    d.pickArea();
                    compare(d.vm.areaId, "D2");
                    compare(d.areaName, "水吧");
                    compare(dialogs.props[0].areaList, d.vm.pAreaModel);
                    d.pickArea();   // closed: unchanged
                    compare(d.vm.areaId, "D2");
                    d.pickArea();   // an empty choice clears the field
                    compare(d.vm.areaId, "");
                    compare(d.areaName, "");
                    d.pickStaff();
                    compare(d.vm.staffNo, "9002");
                    d.pickStaff();
                    compare(d.vm.staffNo, "");
                    mouseClick(findChild(d.contentItem, "localBox"));
                    verify(d.vm.isLocal);
                },
                function (d) { d.dismiss(); }
            ]);
            compare(res.dlgResult, false);
        }
    }
}
