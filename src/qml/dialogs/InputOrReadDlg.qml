import QtQuick 2.15
import MyMessage 1.0
import InputOrReadVm 1.0
import "../Components"

// A staff card, or staff number then password, for a check the calling screen makes itself.
// Sends nothing; the typed password leaves only in the result, and the field is emptied.
DialogWindow {
    id: dlg

    property bool dlgResult: false
    property string user: ""
    property string pwd: ""
    property string cardUid: ""
    property bool isRead: false
    property int step: 0
    // What the check is for and who may answer it; none by default.
    property string purpose: ""
    property alias keypad: keypad
    property alias vm: inputVm

    width: 680
    height: 460 + (purpose !== "" ? heading.height + 8 : 0)

    function result() {
        return { "dlgResult": dlgResult, "user": user, "pwd": pwd, "cardUid": cardUid, "isRead": isRead };
    }

    function confirm() {
        var text = keypad.text;
        if (text === "") {
            MyMessage.showError("用户名或密码不能为空");
            return;
        }
        if (step === 0) {
            user = text;
            keypad.text = "";
            step = 1;
            return;
        }
        pwd = text;
        dlgResult = true;
        dlg.visible = false;
    }

    function cancel() {
        dlgResult = false;
        dlg.visible = false;
    }

    function shown() {
        keypad.field.forceActiveFocus();
    }

    InputOrReadVm {
        id: inputVm
        onSuccessSignal: {
            dlg.dlgResult = true;
            dlg.isRead = true;
            dlg.cardUid = number;
            dlg.visible = false;
        }
    }

    onVisibleChanged: if (!visible) keypad.text = ""

    PadHeading {
        id: heading
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 20
        purpose: dlg.purpose
    }

    KeyPadPanel {
        id: keypad
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.top: dlg.purpose !== "" ? heading.bottom : parent.top
        anchors.margins: 20
        anchors.topMargin: dlg.purpose !== "" ? 8 : 20
        placeholder: dlg.step === 0 ? "请刷入或输入员工卡" : "请输入密码"
        masked: dlg.step === 1
        onConfirmed: dlg.confirm()
        onCancelled: dlg.cancel()
    }
}
