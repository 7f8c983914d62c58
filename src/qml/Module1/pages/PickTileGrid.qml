import QtQuick 2.15
import "../../Components"

// Tiles to pick from: the text of role `textRole` (whole, on up to two lines), named `tilePrefix`
// + the role `keyRole`. A chosen tile (role `chosenRole`) is purple, the others `idleColor`; an
// empty `chosenRole` draws every tile chosen (a list only shown). A touch only reports the row:
// the view model decides.
GridView {
    id: grid

    property string keyRole: "tempId"
    property string textRole: "tempName"
    property string chosenRole: "isSelected"
    property string tilePrefix: "room_"
    property color idleColor: Theme.idleTileColor

    signal picked(int index)

    clip: true
    cellWidth: 180
    cellHeight: 48

    delegate: Item {
        id: cell
        required property int index
        required property var model
        readonly property bool chosen: grid.chosenRole === "" || model[grid.chosenRole] === true

        objectName: grid.tilePrefix + model[grid.keyRole]
        width: grid.cellWidth
        height: grid.cellHeight

        Rectangle {
            width: grid.cellWidth - 4
            height: 45
            radius: 3
            color: cell.chosen ? Theme.cardTileColor : grid.idleColor

            PlainText {
                anchors.fill: parent
                anchors.margins: 4
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                // a long name ("103 足疗双人间 (…)") takes a second line and a smaller size
                // before anything of it is left out
                wrapMode: Text.Wrap
                maximumLineCount: 2
                fontSizeMode: Text.Fit
                minimumPixelSize: 12
                elide: Text.ElideRight
                text: cell.model[grid.textRole]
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
