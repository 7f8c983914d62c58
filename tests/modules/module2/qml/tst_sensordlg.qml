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
        name: "SensorDlg"
        when: windowShown

        function test_weightLimit() {
            var dlg = Runner.open(tc, root, Dlg.dlgMap, "sensorDlg", { "itemName": "瓜子", "itemPrice": "¥20.00" });
            var res = Runner.run(tc, root, dlg, [
                function (d) { testKit.scale(0.05); return d.vm.weight === 0.05 ? undefined : false; },
                function (d) { d.confirm(); verify(d.visible); },   // 0.05 is refused, the dialog stays
                function (d) { d.vm.zero(); d.vm.trae(); verify(d.visible); },
                function (d) { testKit.scale(0.06); return d.vm.weight === 0.06 ? undefined : false; },
                function (d) { d.confirm(); }
            ]);
            compare(res.dlgResult, true);
            compare(res.num, 0.06);
        }

        function test_back() {
            var dlg = Runner.open(tc, root, Dlg.dlgMap, "sensorDlg", {});
            var res = Runner.run(tc, root, dlg, [function (d) { d.cancel(); }]);
            compare(res.dlgResult, false);
        }
    }
}
