import QtQuick 2.15
import "../../Components"

// A tick box with its caption, as wide as both unless told; a touch reports `toggled` and the
// page's view model decides.
Item {
    id: box

    property bool checked: false
    property alias text: caption.text
    property int boxSize: 15
    property int tickPixelSize: 12
    property int pixelSize: 14
    property int spacing: 4
    property color textColor: "white"

    signal toggled()

    implicitWidth: row.width + 4
    implicitHeight: 40

    Row {
        id: row
        anchors.verticalCenter: parent.verticalCenter
        spacing: box.spacing

        Rectangle {
            objectName: "tick"
            anchors.verticalCenter: parent.verticalCenter
            width: box.boxSize
            height: box.boxSize
            radius: 2
            color: box.checked ? Theme.pickColor : "white"
            border.color: Theme.midGreyColor
            PlainText {
                anchors.centerIn: parent
                visible: box.checked
                text: "✓"
                color: "white"
                font.pixelSize: box.tickPixelSize
            }
        }
        PlainText {
            id: caption
            anchors.verticalCenter: parent.verticalCenter
            color: box.textColor
            font.pixelSize: box.pixelSize
        }
    }

    MouseArea {
        anchors.fill: parent
        onClicked: box.toggled()
    }
}
