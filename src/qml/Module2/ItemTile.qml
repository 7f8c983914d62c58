import QtQuick 2.15
import "../Components"
import "../../js/Figures.js" as Figures

// One item of the grid: picture (loaded asynchronously at tile size, cached, "no picture" when
// it fails), name, unit and price. The grid never waits for a picture. A long name takes a smaller
// font, down to 12 px, before it is cut.
Item {
    id: tile
    objectName: "itemTile_" + index

    required property int index
    required property string itemName
    required property string itemId
    required property real price
    required property string unit
    required property string img
    required property string workKind
    required property string isTemp
    required property string isJsxm
    required property string isMethod
    required property string isWeighed
    property bool smallImg: false
    // The height the name and the price need: a tile without a picture is no lower.
    readonly property real textHeight: info.implicitHeight + 2 * info.anchors.margins + 2 * 4
    readonly property var tile: ({ "itemId": itemId, "itemName": itemName, "price": price, "unit": unit,
                                   "workKind": workKind, "isTemp": isTemp, "isJsxm": isJsxm,
                                   "isMethod": isMethod, "isWeighed": isWeighed })

    signal tapped(var tile)

    Rectangle {
        anchors.fill: parent
        anchors.margins: 4
        radius: 6
        color: "white"
        border.color: "#E1E4EA"

        Image {
            id: picture
            visible: !tile.smallImg
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.margins: 4
            height: visible ? parent.height - info.height - 8 : 0
            fillMode: Image.PreserveAspectFit
            asynchronous: true
            cache: true
            sourceSize.width: width
            sourceSize.height: height
            source: visible ? tile.img : ""
            onStatusChanged: {
                if (status === Image.Error && source != "qrc:/images/empty.png")
                    source = "qrc:/images/empty.png";
            }
        }

        Column {
            id: info
            anchors.bottom: parent.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.margins: 6
            spacing: 2
            PlainText {
                width: parent.width
                text: tile.itemName
                elide: Text.ElideRight
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 12
                font.pixelSize: 16
                font.bold: true
            }
            Row {
                spacing: 6
                Text { text: "¥" + Figures.money(tile.price); color: Theme.priceColor; font.pixelSize: 15 }
                PlainText { text: tile.unit; color: Theme.placeholderColor; font.pixelSize: 14 }
            }
        }
    }

    MouseArea {
        anchors.fill: parent
        onClicked: tile.tapped(tile.tile)
    }
}
