import QtQuick 2.15
import "../Components"

// One service-item tile of the clock pages: name, minutes and price, drawn chosen when checked.
Rectangle {
    id: tile

    required property string itemName
    required property string times
    required property string price
    required property bool isChecked
    property real fontBase: width / 8
    signal tapped()

    radius: 6
    color: isChecked ? Theme.chosenColor : Theme.countTileColor
    border.color: Theme.fieldBorderColor
    border.width: isChecked ? 2 : 0

    Column {
        anchors.centerIn: parent
        spacing: 4
        PlainText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: tile.itemName
            font.pixelSize: Math.max(12, tile.fontBase * 1.2)
            font.bold: true
            color: Theme.textColor
        }
        PlainText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: tile.times
            font.pixelSize: Math.max(10, tile.fontBase)
            color: Theme.textColor
        }
        PlainText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: tile.price
            font.pixelSize: Math.max(10, tile.fontBase)
            color: Theme.priceColor
        }
    }

    MouseArea {
        anchors.fill: parent
        onClicked: tile.tapped()
    }
}
