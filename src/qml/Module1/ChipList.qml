import QtQuick 2.15
import QtQuick.Controls 2.15
import "../Components"

// The floor or room-type chips of a side panel: a check mark, the name and "used/all".
ListView {
    id: chips

    property bool typeChips: false
    signal picked(string id)

    clip: true
    boundsBehavior: Flickable.StopAtBounds
    // More chips than the panel shows: the bar at the right edge says the list scrolls.
    ScrollBar.vertical: ScrollBar {
        objectName: "chipsBar"
        policy: chips.contentHeight > chips.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
        interactive: false
    }

    delegate: Item {
        id: chip
        readonly property string chipId: chips.typeChips ? model.typeId : model.floorId
        readonly property string chipName: chips.typeChips ? model.typeName : model.floorName

        x: 8
        width: chips.width - 16
        height: 30

        IconText {
            id: check
            anchors.verticalCenter: parent.verticalCenter
            width: 20
            iconText: model.isChecked ? "\ue643" : ""
            iconColor: "#FFF176"
            pixelSize: 16
        }
        PlainText {
            anchors.left: check.right
            anchors.right: count.left
            anchors.verticalCenter: parent.verticalCenter
            text: chip.chipName
            color: "white"
            elide: Text.ElideRight
            font.pixelSize: 15
        }
        PlainText {
            id: count
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: model.num
            color: "white"
            font.pixelSize: 15
        }
        MouseArea {
            anchors.fill: parent
            onClicked: chips.picked(chip.chipId)
        }
    }
}
