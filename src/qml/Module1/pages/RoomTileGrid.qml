import QtQuick 2.15
import "../../Components"

// Rooms to pick from (roles tempId, tempName and the chosen flag `chosenRole`): the chosen ones
// purple, the others `normalColor`; a touch only reports the row, the view model decides.
GridView {
    id: grid

    property string chosenRole: "isSelected"
    property color normalColor: Theme.roomTileIdleColor

    signal picked(int index)

    clip: true
    cellWidth: 180
    cellHeight: 48

    delegate: Item {
        id: cell
        required property int index
        required property string tempId
        required property string tempName
        required property var model
        readonly property bool chosen: model[grid.chosenRole]

        objectName: "room_" + tempId
        width: grid.cellWidth
        height: grid.cellHeight

        Rectangle {
            width: grid.cellWidth - 4
            height: 45
            radius: 3
            color: cell.chosen ? Theme.roomTileColor : grid.normalColor

            Text {
                anchors.fill: parent
                anchors.margins: 4
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
                text: cell.tempName
                color: cell.chosen ? "white" : Theme.roomTileTextColor
                font.bold: true
                font.pixelSize: 18
            }
        }
        MouseArea {
            anchors.fill: parent
            onClicked: grid.picked(cell.index)
        }
    }
}
