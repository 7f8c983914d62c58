import QtQuick 2.15
import QtQuick.Controls 2.15
import MyMessage 1.0
import "../Components"

// Number keypad: digits and one decimal point, handed back as the text typed. An empty entry is
// refused unless the caller sets allowEmpty (confirming an empty field then clears a value).
DialogWindow {
    id: dlg

    property string strText: "请输入数量"
    property string btnBgColor: Theme.keyColor
    property bool dlgResult: true
    property bool allowEmpty: false
    property alias text: field.text

    width: 680
    height: 460
    panelRadius: 5
    modality: Qt.ApplicationModal

    function result() {
        return { "dlgResult": dlgResult, "num": field.text };
    }

    function press(key) {
        if (key === "<") {
            if (field.text.length > 0)
                field.text = field.text.substring(0, field.text.length - 1);
        } else if (key === ".") {
            if (field.text.length > 0 && field.text.indexOf(".") < 0)
                field.text += ".";
        } else {
            field.text += key;
        }
    }

    function confirm() {
        if (field.text.length === 0 && !allowEmpty) {
            MyMessage.showMessage("不能为空", 2);
            return;
        }
        dlgResult = true;
        dlg.visible = false;
    }

    function cancel() {
        dlgResult = false;
        dlg.visible = false;
    }

    // The keyboard types into the field, as the keys do.
    function shown() {
        field.forceActiveFocus();
    }

    Rectangle {
        id: frame
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 10
        height: 38
        border.color: Theme.fieldBorderColor
        border.width: 2

        TextField {
            id: field
            objectName: "entryField"
            anchors.fill: parent
            anchors.rightMargin: 30
            background: Item {}
            font.bold: true
            font.pixelSize: 20
            placeholderText: dlg.strText
            placeholderTextColor: Theme.placeholderColor
            inputMethodHints: Qt.ImhHiddenText
            validator: RegularExpressionValidator { regularExpression: /[0-9.]*/ }
            // Enter (the keypad's too) confirms, as "确 定" does
            onAccepted: dlg.confirm()
        }

        IconText {
            visible: field.text.length > 0
            anchors.right: parent.right
            anchors.rightMargin: 6
            anchors.verticalCenter: parent.verticalCenter
            iconText: "\ue728"
            iconColor: Theme.warnColor
            pixelSize: 18
            MouseArea { anchors.fill: parent; anchors.margins: -8; onClicked: field.text = "" }
        }
    }

    Grid {
        id: pad
        anchors.left: parent.left
        anchors.top: frame.bottom
        anchors.bottom: parent.bottom
        anchors.right: buttons.left
        anchors.margins: 10
        columns: 3
        spacing: 6

        Repeater {
            model: ["1", "2", "3", "4", "5", "6", "7", "8", "9", ".", "0", "<"]

            TextButton {
                required property string modelData
                objectName: "key_" + modelData
                width: (pad.width - 2 * pad.spacing) / 3
                height: (pad.height - 3 * pad.spacing) / 4
                radius: 8
                buttonColor: dlg.btnBgColor
                text: modelData
                pixelSize: Theme.keyPixelSize
                pressPixelSize: 42
                onClicked: dlg.press(modelData)
            }
        }
    }

    Column {
        id: buttons
        anchors.right: parent.right
        anchors.top: frame.bottom
        anchors.bottom: parent.bottom
        anchors.margins: 10
        width: 140
        spacing: 6

        TextButton {
            objectName: "cancelButton"
            width: parent.width
            height: (parent.height - parent.spacing) / 2
            radius: 8
            buttonColor: Theme.cancelColor
            text: "取 消"
            pixelSize: Theme.padButtonPixelSize
            onClicked: dlg.cancel()
        }
        TextButton {
            objectName: "confirmButton"
            width: parent.width
            height: (parent.height - parent.spacing) / 2
            radius: 8
            buttonColor: Theme.confirmColor
            text: "确 定"
            pixelSize: Theme.padButtonPixelSize
            onClicked: dlg.confirm()
        }
    }
}
