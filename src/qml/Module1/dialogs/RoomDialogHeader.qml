import QtQuick 2.15
import "../../Components"

// Title of a room dialog with the close glyph at its right.
Item {
    id: header

    property alias title: titleText.text
    property alias font: titleText.font

    signal closeClicked()

    height: 40

    PlainText {
        id: titleText
        anchors.centerIn: parent
        color: Theme.textColor
        font.bold: true
    }

    IconText {
        objectName: "closeIcon"
        anchors.right: parent.right
        anchors.rightMargin: 5
        anchors.verticalCenter: parent.verticalCenter
        iconText: "\ue6dd"
        pixelSize: 36
        iconBold: true

        MouseArea {
            anchors.fill: parent
            anchors.margins: -4
            onClicked: header.closeClicked()
        }
    }
}
