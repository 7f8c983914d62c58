import QtQuick 2.15
import "../Components"

// Title and column heads of the new-line and ordered-line lists. With a `watch` (the check of a
// save without an answer), its note stands right of the title in the room the title leaves (on
// more lines where it must), and the header grows to hold it.
Rectangle {
    id: header

    property string title: ""
    property var watch: null

    height: heads.y + 28
    color: "#E9EEF6"

    Text {
        id: titleText
        x: 10
        y: 4
        text: parent.title
        font.pixelSize: 17
        font.bold: true
        color: Theme.textColor
    }

    PendingNote {
        id: note
        anchors.left: titleText.right
        anchors.leftMargin: 30
        anchors.right: parent.right
        anchors.rightMargin: 10
        y: 4
        font.pixelSize: 14
        horizontalAlignment: Text.AlignRight
        watch: header.watch
        // a running check names its card or room, as its toasts do
        text: !watch ? "" : watch.checking && watch.heading !== "" ? watch.heading + "：" + watch.note : watch.note
    }

    LineColumns {
        id: heads
        y: Math.max(36, note.visible ? note.y + note.height + 6 : 0)
        width: parent.width
        cells: ["项目", "数量", "单价", "小计", "业绩人"]
        bold: true
    }
}
