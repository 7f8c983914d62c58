import QtQuick 2.15
import "../Components"

// One optional text line of a room tile: hidden while empty; wider than the tile, it wraps after a
// comma of its list (cards, technicians, rooms) before it wraps inside a number (a line that must
// stay one line sets wrapMode and is elided at the right).
PlainText {
    property string line: ""
    property bool bold: false
    property int pixelSize: 12
    property color textColor: "white"

    width: parent ? parent.width : 0
    text: line.replace(/,/g, ",\u200b")   // a zero-width space: a place to break
    visible: text !== ""
    wrapMode: Text.Wrap
    elide: Text.ElideRight
    color: textColor
    font.bold: bold
    font.pixelSize: pixelSize
}
