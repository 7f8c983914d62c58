import QtQuick 2.15
import "../Components"

// One band of the grouped board: the kind's name beside the grid of its rooms.
Item {
    id: band

    required property string typeName
    required property var roomList
    property real cellWidth: 100
    property real cellHeight: 85
    property real partHeight: cellHeight   // the board's height for a tile (RoomTile.partHeight)
    signal tileTouched(string roomNo, string status, string dirtyFlg, string roomLock, string cleanFlg)
    // A tile's neededHeight, as it is made and as its texts change.
    signal tileNeed(real needed)

    height: Math.max(grid.contentHeight, 40)

    Rectangle {
        id: label
        width: 35
        height: parent.height
        radius: 3
        color: "#EE26DD"

        PlainText {
            anchors.fill: parent
            anchors.margins: 2
            text: band.typeName
            color: "white"
            font.bold: true
            font.pixelSize: 15
            wrapMode: Text.WrapAnywhere
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
    }

    GridView {
        id: grid
        objectName: "bandGrid"
        anchors.left: label.right
        anchors.leftMargin: 5
        anchors.right: parent.right
        height: contentHeight
        interactive: false
        cellWidth: band.cellWidth
        cellHeight: band.cellHeight
        model: band.roomList
        delegate: RoomTile {
            width: band.cellWidth
            height: band.cellHeight
            partHeight: band.partHeight
            fontBase: band.cellWidth
            onTouched: band.tileTouched(roomNo, status, dirtyFlg, roomLock, cleanFlg)
            onNeededHeightChanged: band.tileNeed(neededHeight)
            Component.onCompleted: band.tileNeed(neededHeight)
        }
    }
}
