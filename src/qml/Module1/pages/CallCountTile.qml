import QtQuick 2.15
import "../../Components"

// The minus or plus tile of the room-call page.
Rectangle {
    id: tile

    property string glyph: ""

    signal clicked()

    anchors.verticalCenter: parent.verticalCenter
    width: 25
    height: 25
    color: Theme.countTileColor

    IconText {
        anchors.centerIn: parent
        iconText: tile.glyph
        iconColor: Theme.stepColor
        pixelSize: 20
    }
    MouseArea {
        anchors.fill: parent
        enabled: tile.enabled
        onClicked: tile.clicked()
    }
}
