import QtQuick 2.15
import "../../Components"

// The entered hand cards (roles cardNo): purple tiles, each with a delete glyph.
Rectangle {
    id: area

    property alias model: grid.model

    signal deleteClicked(int index, string cardNo)

    color: Theme.pageGroundColor

    GridView {
        id: grid
        objectName: "cardGrid"
        anchors.fill: parent
        anchors.margins: 3
        clip: true
        cellWidth: 150
        cellHeight: 48

        delegate: Item {
            id: cell
            required property int index
            required property string cardNo

            objectName: "card_" + cardNo
            width: 150
            height: 48

            Rectangle {
                width: 146
                height: 45
                radius: 3
                color: "#A154EE"

                PlainText {
                    anchors.verticalCenter: parent.verticalCenter
                    x: 8
                    text: cell.cardNo
                    color: "white"
                    font.bold: true
                    font.pixelSize: 18
                }

                Item {
                    objectName: "deleteCard"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: 40
                    height: 40
                    IconText {
                        anchors.centerIn: parent
                        iconText: "\ue6dd"
                        iconColor: "white"
                        pixelSize: 36
                        iconBold: true
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: area.deleteClicked(cell.index, cell.cardNo)
                    }
                }
            }
        }
    }
}
