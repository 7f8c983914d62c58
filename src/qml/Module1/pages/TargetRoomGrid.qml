import QtQuick 2.15
import "../../Components"

// The vacant rooms a move may go to (roles tempId, tempName, isChecked) on the pages' ground;
// a tap reports the row.
Rectangle {
    id: area

    property alias model: grid.model
    property alias cellWidth: grid.cellWidth
    property alias idleColor: grid.idleColor

    signal picked(int index)

    color: Theme.pageGroundColor

    PickTileGrid {
        id: grid
        objectName: "roomGrid"
        anchors.fill: parent
        anchors.margins: 3
        cellWidth: 178
        chosenRole: "isChecked"
        idleColor: Theme.targetIdleColor
        onPicked: area.picked(index)
    }
}
