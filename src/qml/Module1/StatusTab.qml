import QtQuick 2.15
import "../Components"

// One state tab of the board's header.
Rectangle {
    id: tab

    required property int index
    required property string statusName
    required property string statusCode
    property bool current: false
    signal picked()

    width: 120
    height: ListView.view ? ListView.view.height : 48
    radius: 8
    gradient: Gradient {
        GradientStop { position: 0.0; color: tab.current ? "#10C9CB" : "#F0F1F1" }
        GradientStop { position: 1.0; color: tab.current ? "#0DA8A9" : "#E2E3E3" }
    }

    Rectangle {
        visible: tab.current
        width: parent.width
        height: parent.height / 2
        radius: parent.radius
        gradient: Gradient {
            GradientStop { position: 0.0; color: "#50FFFFFF" }
            GradientStop { position: 1.0; color: "#10FFFFFF" }
        }
    }

    PlainText {
        anchors.centerIn: parent
        text: tab.statusName
        font.pixelSize: 18
        font.bold: tab.current
        color: tab.current ? "white" : "#4E4E4E"
        style: tab.current ? Text.Outline : Text.Normal
        styleColor: "#60000000"
    }

    MouseArea {
        anchors.fill: parent
        onClicked: tab.picked()
    }
}
