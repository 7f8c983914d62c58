import QtQuick 2.15
import "../../Components"

// Rooms to pick from (roles tempId, tempName, isChecked): the chosen one purple with white text,
// the others `idleColor`; a tap reports the row.
Rectangle {
    id: area

    property alias model: grid.model
    property int cellWidth: 178
    property color idleColor: Theme.targetIdleColor

    signal picked(int index)

    color: Theme.pageGroundColor

    GridView {
        id: grid
        objectName: "roomGrid"
        anchors.fill: parent
        anchors.margins: 3
        clip: true
        cellWidth: area.cellWidth
        cellHeight: 48

        delegate: Item {
            id: cell
            required property int index
            required property string tempId
            required property string tempName
            required property bool isChecked

            objectName: "room_" + tempId
            width: grid.cellWidth
            height: 48

            Rectangle {
                width: grid.cellWidth - 4
                height: 45
                radius: 3
                color: cell.isChecked ? Theme.cardTileColor : area.idleColor

                Text {
                    anchors.fill: parent
                    anchors.margins: 4
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                    text: cell.tempName
                    color: cell.isChecked ? "white" : "#6A6969"
                    font.bold: true
                    font.pixelSize: 18
                }
            }

            MouseArea {
                anchors.fill: parent
                onClicked: area.picked(cell.index)
            }
        }
    }
}
