import QtQuick 2.15
import QtQuick.Controls 2.15
import MyMessage 1.0
import NumKeyVm 1.0
import "../Components"

// One line of keypad input (room, hand-card or table number), or a card swipe instead.
DialogPopup {
    id: dlg

    property string strText: ""
    property bool isReadOk: false
    property int readType: 0
    property bool dlgResult: false
    property string inputText: ""
    property string cardUid: ""
    property bool isRead: false
    property alias keypad: keypad
    property alias vm: numKeyVm

    width: 680
    height: 460

    function result() {
        return { "dlgResult": dlgResult, "inputText": inputText, "cardUid": cardUid, "isRead": isRead };
    }

    function confirm() {
        if (keypad.text === "") {
            MyMessage.showMessage("输入内容不能为空", 2);
            return;
        }
        inputText = keypad.text;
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

    NumKeyVm {
        id: numKeyVm
        onSuccessSignal: {
            dlg.dlgResult = true;
            dlg.isRead = true;
            dlg.cardUid = number;
            dlg.visible = false;
        }
    }

    Component.onCompleted: numKeyVm.init(isReadOk, readType)

    contentItem: Rectangle {
        color: "white"
        radius: 10

        KeyPadPanel {
            id: keypad
            anchors.fill: parent
            anchors.margins: 20
            placeholder: dlg.strText
            onConfirmed: dlg.confirm()
            onCancelled: dlg.cancel()
            Connections {
                target: keypad.field
                function onAccepted() { dlg.confirm(); }
            }
        }
    }
}
