import QtQuick 2.15

// Header bar of the small entry dialogs: a back control at the left, the title in the middle.
Rectangle {
    id: header

    property string title: ""
    property int backPixelSize: Theme.backPixelSize
    property int titlePixelSize: Theme.titlePixelSize

    signal back()

    height: 50
    color: Theme.headerColor

    Row {
        id: back
        objectName: "backControl"
        anchors.left: parent.left
        anchors.leftMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
        IconText {
            anchors.verticalCenter: parent.verticalCenter
            iconText: "\ue6d5"
            iconColor: "white"
            iconBold: true
            pixelSize: header.backPixelSize
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "返回"
            color: "white"
            font.bold: true
            font.pixelSize: header.backPixelSize
        }
    }

    MouseArea {
        x: back.x - 8
        width: back.width + 16
        height: header.height
        onClicked: header.back()
    }

    PlainText {
        anchors.centerIn: parent
        text: header.title
        color: "white"
        font.bold: true
        font.pixelSize: header.titlePixelSize
    }
}
