import QtQuick 2.15
import "../../Components"

// One labelled value of the room-detail panel: the caption in a box with a green underline, the
// value in bold after it. A caption or value wider than its cell takes a smaller font, down to
// 12 px; only what does not fit even then is clipped to the cell.
Item {
    id: field

    property alias caption: captionText.text
    property alias value: valueText.text
    property int valuePixelSize: 18

    height: 25
    clip: true

    Item {
        id: captionBox
        width: 80
        height: parent.height
        clip: true

        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 3
            color: "#0EAA75"
        }

        PlainText {
            id: captionText
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width
            horizontalAlignment: Text.AlignRight
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 12
            color: "#282828"
            font.pixelSize: 18
        }
    }

    PlainText {
        id: valueText
        objectName: "value"
        anchors.left: captionBox.right
        anchors.leftMargin: 4
        anchors.right: parent.right
        // on the caption's line, also in a smaller font
        y: captionText.y + captionText.baselineOffset - baselineOffset
        elide: Text.ElideNone
        fontSizeMode: Text.HorizontalFit
        minimumPixelSize: 12
        clip: true
        font.bold: true
        font.pixelSize: field.valuePixelSize
    }
}
