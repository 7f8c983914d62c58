import QtQuick 2.15
import "../Components"
import "../../js/Markup.js" as Markup

// A title, a text and the choice "确  定" or "取  消". Returns a bare boolean.
DialogWindow {
    id: dlg

    property string titleText: ""
    property string contentText: ""
    property bool dlgResult: false

    width: 640
    height: 320

    function result() {
        return dlgResult;
    }

    function answer(value) {
        dlgResult = value;
        dlg.visible = false;
    }

    Row {
        id: header
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.margins: 20
        spacing: 10
        IconText { iconText: "\uec72"; iconColor: "#F03860"; pixelSize: 28 }
        PlainText { text: dlg.titleText; font.bold: true; font.pixelSize: 22 }
    }

    Text {
        objectName: "contentLabel"
        anchors.top: header.bottom
        anchors.bottom: buttons.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 20
        // Callers escape every value they put into the markup; only the program's own tags are
        // kept all the same, so this dialog never loads anything from outside the program.
        text: Markup.ownTagsOnly(dlg.contentText)
        textFormat: Text.StyledText
        color: "grey"
        font.bold: true
        font.pixelSize: 20
        wrapMode: Text.WrapAnywhere
        clip: true
    }

    Row {
        id: buttons
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 20
        layoutDirection: Qt.RightToLeft
        spacing: 20
        TextButton {
            objectName: "confirmButton"
            width: 140; height: 50; radius: 6
            buttonColor: Theme.confirmColor
            text: "确  定"
            pixelSize: 22
            onClicked: dlg.answer(true)
        }
        TextButton {
            objectName: "cancelButton"
            width: 140; height: 50; radius: 6
            buttonColor: Theme.cancelColor
            text: "取  消"
            pixelSize: 22
            onClicked: dlg.answer(false)
        }
    }
}
