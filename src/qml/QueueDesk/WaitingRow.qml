import QtQuick 2.15
import "../Components"

// The frame of a waiting list's entry on both desks: position, the desk's details beside it and the
// lines of buttons on the right. A tap hands the caption with the entry it belongs to, read when
// the button is tapped.
Rectangle {
    id: row

    required property int index
    required property string orderId
    required property string cardNo
    property var buttonLines: []
    property bool enabledButtons: true
    property int buttonWidth: 44
    property int detailsX: 44
    default property alias details: detailsBox.data

    signal action(string name, string orderId, string cardNo)

    color: index % 2 === 0 ? Theme.headerColor : Theme.buttonColor
    radius: 4

    Text {
        x: 8
        y: 10
        text: row.index + 1
        color: "white"
        font.pixelSize: Theme.titlePixelSize
    }
    Item {
        id: detailsBox
        x: row.detailsX
        y: 4
        width: row.width - row.detailsX - buttons.width - 8
        height: row.height - 8
    }
    Column {
        id: buttons
        anchors.right: parent.right
        anchors.rightMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
        Repeater {
            model: row.buttonLines
            RowButtons {
                required property var modelData
                anchors.right: parent.right
                names: modelData
                buttonWidth: row.buttonWidth
                enabledButtons: row.enabledButtons
                onPicked: row.action(name, row.orderId, row.cardNo)
            }
        }
    }
}
