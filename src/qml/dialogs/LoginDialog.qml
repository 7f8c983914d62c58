import QtQuick 2.15
import QtQuick.Controls 2.15
import MyMessage 1.0
import LoginVm 1.0
import "../Components"

// Operator login before a function screen: a staff card, or staff number then password.
DialogPopup {
    id: dlg

    property string funcVal: ""
    property bool dlgResult: false
    property string staffId: ""
    property string staffNo: ""
    property string userNo: ""
    property string pwd: ""        // the enciphered text the login sent, never the typed one
    property string staffUid: ""
    property bool isEnabled: true
    property int step: 0           // 0 staff number, 1 password
    property alias keypad: keypad
    property alias vm: loginVm

    width: 680
    height: 468

    function result() {
        return { "dlgResult": dlgResult, "staffId": staffId, "staffNo": staffNo, "userNo": userNo,
                 "pwd": pwd, "staffUid": staffUid };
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
        isEnabled = false;
        loginVm.login(userNo, text, "");
    }

    function cancel() {
        dlgResult = false;
        dlg.visible = false;
    }

    LoginVm {
        id: loginVm
        onLoginSuccessSignal: {
            dlg.isEnabled = true;
            dlg.dlgResult = true;
            dlg.staffId = staffId;
            dlg.staffNo = staffNo;
            dlg.staffUid = rfid;
            dlg.pwd = rfid === "" ? loginVm.sentPassword() : "";
            if (rfid !== "")
                dlg.userNo = "";
            dlg.visible = false;
        }
        onLoginErrorSignal: {
            dlg.isEnabled = true;
            dlg.dlgResult = false;
            dlg.visible = false;
        }
    }

    Component.onCompleted: {
        loginVm.modCode = funcVal;
        loginVm.init(true);
    }

    onVisibleChanged: if (!visible) keypad.text = ""

    contentItem: Rectangle {
        color: "white"
        radius: 10

        KeyPadPanel {
            id: keypad
            anchors.fill: parent
            anchors.margins: 20
            enabled: dlg.isEnabled
            placeholder: dlg.step === 0 ? "请刷入或输入员工卡" : "请输入密码"
            masked: dlg.step === 1
            pressFrom: 55
            pressTo: 32
            pressMs: 30
            buttonFontFamily: "幼圆"
            onConfirmed: dlg.confirm()
            onCancelled: dlg.cancel()
        }
    }
}
