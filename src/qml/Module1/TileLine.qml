import QtQuick 2.15
import "../Components"

// One optional text line of a room tile: hidden while empty, elided at the right.
PlainText {
    property bool bold: false
    property int pixelSize: 12
    property color textColor: "white"

    width: parent ? parent.width : 0
    visible: text !== ""
    elide: Text.ElideRight
    color: textColor
    font.bold: bold
    font.pixelSize: pixelSize
}
