import QtQuick 2.15
import QtQuick.Controls 2.15

// The on-screen keypad of the staff dialogs (login, authorisation, card-or-input, keypad input,
// staff query): one entry field with a clear control, a digit pad and a letter pad, and the
// "取 消" / "确 定" column. The dialogs decide what the buttons mean.
Item {
    id: panel

    property alias text: field.text
    property alias field: field
    property string placeholder: ""
    property bool masked: false
    // Key caption animation on a press: from pressFrom back to pressTo pixels in pressMs.
    property int pressFrom: 42
    property int pressTo: 30
    property int pressMs: 50
    property string buttonFontFamily: ""
    property bool letters: false
    property bool upper: true

    signal confirmed()
    signal cancelled()

    readonly property var digitKeys: ["1", "2", "3", "4", "5", "6", "7", "8", "9", "A~Z", "0", "<"]
    readonly property var letterKeys: {
        var keys = [];
        for (var c = 0; c < 26; ++c)
            keys.push(String.fromCharCode(97 + c));
        return keys.concat(["123", "<", "^"]);
    }

    function caption(key) {
        return key.length === 1 && key >= "a" && key <= "z" && upper ? key.toUpperCase() : key;
    }

    // What one key does to the field.
    function press(key) {
        if (key === "<") {
            if (field.text.length > 0)
                field.text = field.text.substring(0, field.text.length - 1);
        } else if (key === "A~Z") {
            letters = true;
        } else if (key === "123") {
            letters = false;
        } else if (key === "^") {
            upper = !upper;
        } else if (key.length === 1 && key >= "a" && key <= "z") {
            field.text += caption(key);
        } else if (key.length === 1 && key >= "0" && key <= "9") {
            field.text += key;
        }
    }

    Rectangle {
        id: frame
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 60
        border.color: Theme.fieldBorderColor
        border.width: 2
        radius: 4

        TextField {
            id: field
            objectName: "entryField"
            anchors.fill: parent
            anchors.margins: 2
            anchors.rightMargin: 44
            background: Item {}
            font.bold: true
            font.pixelSize: 24
            placeholderText: panel.placeholder
            placeholderTextColor: Theme.placeholderColor
            echoMode: panel.masked ? TextInput.Password : TextInput.Normal
            inputMethodHints: Qt.ImhHiddenText
            validator: RegularExpressionValidator { regularExpression: /[0-9a-zA-Z]+/ }
        }

        IconText {
            objectName: "clearControl"
            visible: field.text.length > 0
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            iconText: "\ue728"
            iconColor: Theme.warnColor
            pixelSize: 24

            MouseArea {
                anchors.fill: parent
                anchors.margins: -8
                onClicked: field.text = ""
            }
        }
    }

    Item {
        id: body
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: frame.bottom
        anchors.bottom: parent.bottom
        anchors.topMargin: 10

        Grid {
            id: pad
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            anchors.right: buttons.left
            anchors.rightMargin: 10
            columns: panel.letters ? 6 : 3
            spacing: 6

            Repeater {
                model: panel.letters ? panel.letterKeys : panel.digitKeys

                TextButton {
                    required property string modelData
                    objectName: "key_" + modelData
                    width: (pad.width - (pad.columns - 1) * pad.spacing) / pad.columns
                    height: (pad.height - (panel.letters ? 4 : 3) * pad.spacing) / (panel.letters ? 5 : 4)
                    radius: 8
                    buttonColor: Theme.keyColor
                    disabledColor: buttonColor   // a panel disabled during a call keeps its look
                    text: panel.caption(modelData)
                    pixelSize: panel.pressTo
                    pressPixelSize: panel.pressFrom
                    pressMs: panel.pressMs
                    onClicked: panel.press(modelData)
                }
            }
        }

        Column {
            id: buttons
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            width: 140
            spacing: 6

            TextButton {
                objectName: "cancelButton"
                width: parent.width
                height: (parent.height - parent.spacing) / 2
                radius: 8
                buttonColor: Theme.cancelColor
                disabledColor: buttonColor
                text: "取 消"
                pixelSize: Theme.padButtonPixelSize
                fontFamily: panel.buttonFontFamily
                onClicked: panel.cancelled()
            }

            TextButton {
                objectName: "confirmButton"
                width: parent.width
                height: (parent.height - parent.spacing) / 2
                radius: 8
                buttonColor: Theme.confirmColor
                disabledColor: buttonColor
                text: "确 定"
                pixelSize: Theme.padButtonPixelSize
                fontFamily: panel.buttonFontFamily
                onClicked: panel.confirmed()
            }
        }
    }
}
