import QtQuick 2.15
import "../Components"
import "../QueueDesk"

// One entry of a waiting list: position, card, minutes waited and its buttons. Where the time the
// card joined does not fit beside the buttons, its clock time takes a line of its own and the row
// grows.
WaitingRow {
    id: row

    required property var waitTime
    required property string createTime
    required property bool isChild
    property bool priorityList: false   // a row of the priority list
    property bool showPriority: true    // the terminal offers the priority list
    property bool narrow: false

    height: Math.max(showPriority ? 104 : 64, lines.implicitHeight + 8)
    detailsX: 66
    buttonWidth: narrow ? 36 : 44
    buttonLines: showPriority ? [["删", "叫", "过"], priorityList ? ["下", "上", "普"] : ["优", "下", "上"]]
                              : [["删", "叫", "过", "下", "上"]]

    IconText {
        x: 38 - row.detailsX
        y: 10
        iconText: "\ue6a3"
        iconColor: "white"
        pixelSize: Theme.titlePixelSize
    }
    Column {
        id: lines
        width: parent.width
        PlainText {
            objectName: "cardText"
            width: parent.width
            elide: Text.ElideRight
            text: row.cardNo
            color: row.isChild ? Theme.warnColor : "white"
            font.pixelSize: Theme.titlePixelSize
            font.bold: true
        }
        PlainText {
            width: parent.width
            wrapMode: Text.Wrap
            text: "已等: " + row.waitTime + "分"
            color: "white"
            font.pixelSize: Theme.inputPixelSize
        }
        PlainText {
            objectName: "joinTimeText"
            width: parent.width
            wrapMode: Text.Wrap
            text: row.createTime
            color: "white"
            font.pixelSize: 12
        }
    }
}
