import QtQuick 2.15

// A flat button of the consumption screen.
Rectangle {
    id: button

    property alias text: label.text
    signal clicked()

    width: Math.max(96, label.implicitWidth + 28)
    height: 44
    radius: 4
    color: "#1170FE"
    opacity: enabled ? 1 : 0.5

    Text {
        id: label
        anchors.centerIn: parent
        color: "white"
        font.pixelSize: 17
        font.bold: true
    }

    MouseArea {
        anchors.fill: parent
        onClicked: button.clicked()
    }
}
