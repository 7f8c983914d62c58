import QtQuick 2.15
import MyMessage 1.0
import StaffQueryVm 1.0
import "../Components"

// Finds a staff member by the typed staff number. Stays open after a failed look-up.
DialogWindow {
    id: dlg

    property string strText: ""    // the caller's prompt; the field always asks "请刷入工号"
    property bool dlgResult: false
    property string staffId: ""
    property string staffNo: ""
    property string staffName: ""
    property bool isEnabled: true
    property alias keypad: keypad
    property alias vm: staffVm

    width: 680
    height: 460

    function result() {
        return { "dlgResult": dlgResult, "staffId": staffId, "staffNo": staffNo, "staffName": staffName };
    }

    function confirm() {
        if (keypad.text === "") {
            MyMessage.showMessage("工号不能为空", 2);
            return;
        }
        isEnabled = false;
        staffVm.queryApi(keypad.text);
    }

    function cancel() {
        dlgResult = false;
        staffId = "";
        staffNo = "";
        staffName = "";
        dlg.visible = false;
    }

    function shown() {
        keypad.field.forceActiveFocus();
    }

    StaffQueryVm {
        id: staffVm
        onErrorSignal: {
            dlg.isEnabled = true;
            dlg.dlgResult = false;
        }
        onSuccessSignal: {
            dlg.isEnabled = true;
            dlg.dlgResult = true;
            dlg.staffId = staffId;
            dlg.staffNo = staffNo;
            dlg.staffName = staffName;
            dlg.visible = false;
        }
    }

    KeyPadPanel {
        id: keypad
        anchors.fill: parent
        anchors.margins: 20
        enabled: dlg.isEnabled
        placeholder: "请刷入工号"
        onConfirmed: dlg.confirm()
        onCancelled: dlg.cancel()
    }
}
