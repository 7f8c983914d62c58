import QtQuick 2.15
import QtTest 1.15
import MyMessage 1.0
import GlobalConfig 1.0
import "qrc:/qml/DlgManager.js" as Dlg
import "DialogRunner.js" as Runner

Item {
    id: root
    width: 1280
    height: 800

    SignalSpy { id: toasts; target: MyMessage; signalName: "showMessageSignal" }

    TestCase {
        id: tc
        name: "TasteAndStaffQuery"
        when: windowShown

        function open(name, props) { return Runner.open(tc, root, Dlg.dlgMap, name, props); }
        function run(dlg, steps) { return Runner.run(tc, root, dlg, steps); }
        function lastToast() { return toasts.signalArguments[toasts.count - 1]; }

        function init() {
            toasts.clear();
            GlobalConfig.initDelyTime = 10;
        }

        function cleanup() {
            GlobalConfig.initDelyTime = 120;
        }

        function test_tasteRules() {
            testKit.route("GET", "/bca01/getTagList", JSON.stringify({ "code": "0", "msg": "ok", "data": [
                { "code": "G1", "name": "辣度", "mulFlg": 0, "sels": [{ "code": "a", "name": "微辣" }, { "code": "b", "name": "特辣" }] },
                { "code": "G2", "name": "加料", "mulFlg": 2, "sels": [{ "code": "x", "name": "葱" }, { "code": "y", "name": "蒜" }] }
            ] }));
            var res = run(open("tasteDlg", { "itemName": "炒饭", "itemPrice": "¥18.00", "itemNum": 0.5, "itemId": "I9" }), [
                // The dialog fetches its groups by itself, a moment after it was created.
                function (d) { return d.vm.tasteTagModel.rowCount() === 2; },
                function (d) { compare(JSON.parse(testKit.lastData("/bca01/getTagList")).itemCode, "I9"); },
                function (d) {
                    mouseClick(findChild(d.contentItem, "minusTile"));
                    compare(d.num, 0.5);
                    mouseClick(findChild(d.contentItem, "plusTile"));
                    compare(d.num, 1.5);
                    d.confirm();
                    compare(lastToast()[0], "请选择需要的做法或口味");
                    verify(d.visible);
                },
                function (d) {
                    mouseClick(findChild(d.contentItem, "choice_蒜"));
                    mouseClick(findChild(d.contentItem, "choice_微辣"));
                    mouseClick(findChild(d.contentItem, "choice_特辣"));
                },
                function (d) {
                    mouseClick(findChild(d.contentItem, "choice_葱"));
                    d.remark = "少油";
                    d.confirm();
                }
            ]);
            compare(res.dlgResult, true);
            compare(res.num, 1.5);
            compare(res.remark, "少油");
            compare(JSON.stringify(res.tagIds), JSON.stringify([
                { "code": "G1", "tags": [{ "code": "b", "name": "特辣" }] },
                { "code": "G2", "tags": [{ "code": "x", "name": "葱" }, { "code": "y", "name": "蒜" }] }]));

            // Back returns no selection, whatever was touched.
            res = run(open("tasteDlg", { "itemId": "I9" }), [
                function (d) {
                    d.vm.getTasteApi("I9");
                    compare(d.vm.tasteTagModel.rowCount(), 2);
                    mouseClick(findChild(d.contentItem, "choice_葱"));
                    d.back();
                }
            ]);
            compare(res.dlgResult, false);
            compare(res.tagIds, undefined);
        }

        function test_staffQuery() {
            testKit.route("GET", "/bea01/getStaffList", JSON.stringify({ "code": "0", "msg": "ok", "data": [
                { "staffNo": "120", "staffName": "甲" }, { "staffNo": "12", "staffName": "乙" }] }));
            var res = run(open("staffQueryDlg", { "strText": "请输入推钟人" }), [
                function (d) {
                    compare(d.keypad.field.placeholderText, "请刷入工号");
                    d.confirm();
                    compare(lastToast()[0], "工号不能为空");
                    d.keypad.press("1");
                    d.confirm();
                    compare(lastToast()[0], "未查到对应工号的信息");
                    verify(d.visible);
                    verify(d.isEnabled);
                    d.keypad.press("2");
                    d.confirm();
                }
            ]);
            compare(res.dlgResult, true);
            compare(res.staffId, "12");
            compare(res.staffNo, "12");
            compare(res.staffName, "乙");

            res = run(open("staffQueryDlg", {}), [function (d) { d.cancel(); }]);
            compare(res.dlgResult, false);
            compare(res.staffNo, "");
        }
    }
}
