import QtQuick 2.15
import MyMessage 1.0
import AuthVm 1.0
import DlgManager 1.0
import "../Components"

// Supervisor authorisation of a call the server refused with "1021": finds who authorises, by
// staff card or by staff number and password. Stays open after a wrong password.
DialogWindow {
    id: dlg

    property bool dlgResult: false
    property string staffId: ""
    property string staffNo: ""
    property string staffName: ""
    property string userNo: ""
    property int step: 0
    property alias keypad: keypad
    property alias vm: authVm

    width: 680
    height: 460 + heading.height

    function result() {
        return { "dlgResult": dlgResult, "staffId": staffId, "staffNo": staffNo, "staffName": staffName };
    }

    function confirm() {
        var text = keypad.text;
        if (text === "") {
            MyMessage.showError("用户名或密码不能为空");
            return;
        }
        if (step === 0) {
            userNo = text;
            keypad.text = "";
            step = 1;
            return;
        }
        authVm.login(userNo, text, "");
    }

    function cancel() {
        dlgResult = false;
        dlg.visible = false;
    }

    function shown() {
        keypad.field.forceActiveFocus();
    }

    AuthVm {
        id: authVm
        onSuccess: {
            dlg.dlgResult = true;
            dlg.staffId = staffId;
            dlg.staffNo = staffNo;
            dlg.staffName = staffName;
            dlg.visible = false;
        }
    }

    onVisibleChanged: if (!visible) keypad.text = ""

    // What it authorises and who may; why it asks again (the staff named before may not authorise).
    PadHeading {
        id: heading
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 20
        purpose: DlgManager.purpose
        reason: DlgManager.reason
    }

    KeyPadPanel {
        id: keypad
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.top: heading.bottom
        anchors.margins: 20
        anchors.topMargin: 8
        enabled: authVm.isEnabled
        placeholder: dlg.step === 0 ? "请刷入或输入员工卡" : "请输入密码"
        masked: dlg.step === 1
        onConfirmed: dlg.confirm()
        onCancelled: dlg.cancel()
    }
}
