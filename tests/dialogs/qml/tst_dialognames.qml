import QtQuick 2.15
import QtTest 1.15
import "qrc:/qml/DlgManager.js" as Dlg
import "DialogRunner.js" as Runner

Item {
    id: root
    width: 1280
    height: 800

    TestCase {
        id: tc
        name: "DialogNames"
        when: windowShown

        // Every dialog of the login, authorisation and shared-dialog group loads by its name
        // and is created with its defaults.
        function test_loadsByName_data() {
            return ["loginDlg", "authDlg", "inputOrReadDlg", "numKeyDlg", "msgConfirmDlg", "staffQueryDlg",
                    "tasteDlg", "updateDlg",
                    "confirmDlg", "numDlg", "remarkDlg", "workAreaDlg", "dateTimeDlg", "definePriceDlg",
                    "setJsServiceDlg", "sensorDlg", "sellSumDlg", "departSellSumDlg", "chgTpDlg",
                    "passRecordDlg", "serviceEvalDlg", "addQueueV5Dlg", "roomSelectDlg"].map(function (n) { return { tag: n, name: n }; });
        }

        function test_loadsByName(data) {
            verify(Dlg.dlgMap.hasOwnProperty(data.name));
            var dlg = Runner.open(tc, root, Dlg.dlgMap, data.name, {});
            verify(!dlg.visible);
            verify(typeof dlg.exec === "function");
            dlg.destroy();
        }
    }
}
