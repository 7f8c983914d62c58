import QtQuick 2.15
import "../Components"

// A side panel of the board: a coloured card with a title bar over its list.
Rectangle {
    id: panel

    property string title: ""
    property bool warning: false
    // the title's colour; the over-time rows show their room numbers in it
    readonly property color accentColor: warning ? "#FFEB3B" : "white"
    default property alias content: area.data

    radius: 12
    gradient: Gradient {
        GradientStop { position: 0.0; color: panel.warning ? "#FFA726" : "#38D97A" }
        GradientStop { position: 0.5; color: panel.warning ? "#FF9800" : "#2ECC71" }
        GradientStop { position: 1.0; color: panel.warning ? "#F57C00" : "#25B864" }
    }

    Rectangle {
        id: titleBar
        width: parent.width
        height: 32
        radius: panel.radius
        color: "#20FFFFFF"

        Rectangle {
            id: marker
            x: 10
            anchors.verticalCenter: parent.verticalCenter
            width: 5
            height: 20
            radius: 2
            color: panel.accentColor
        }
        PlainText {
            anchors.left: marker.right
            anchors.leftMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            text: panel.title
            color: panel.accentColor
            font.bold: true
            font.pixelSize: 17
        }
    }

    Item {
        id: area
        anchors.top: titleBar.bottom
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 6
        width: parent.width
    }
}
