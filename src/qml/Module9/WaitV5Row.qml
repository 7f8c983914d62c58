import QtQuick 2.15
import "../Components"
import "../QueueDesk"

// One entry of a RuvaZ5 waiting list: position, card, item, minutes waited and still to wait. What
// does not fit on a line beside the buttons (the item and the requested technician, the two minute
// counts) takes the next, and the row grows.
WaitingRow {
    id: row

    required property string itemName
    required property string staffNum
    required property var waitTime
    required property var needWaitMins
    property bool chosenList: false   // a row of the chosen-technician list
    property bool narrow: false   // two lists side by side on a desk screen

    height: Math.max(84, lines.implicitHeight + 8)
    buttonWidth: 42
    // Narrow, one line of five buttons leaves the card number no room at all (only its ellipsis
    // showed at 1024x768): the buttons take two lines.
    buttonLines: narrow ? [["删", "叫", "过"], ["下", "上"]] : [["删", "叫", "过", "下", "上"]]

    Column {
        id: lines
        width: parent.width
        PlainText {
            objectName: "cardText"
            width: parent.width
            elide: Text.ElideRight
            text: row.cardNo
            color: "white"
            font.pixelSize: 26
            font.bold: true
        }
        // the item and the requested technician, then the minutes: each pair on one line where it
        // fits, else one under the other
        Flow {
            width: parent.width
            spacing: 8
            PlainText {
                objectName: "itemText"
                width: Math.min(implicitWidth, parent.width)
                wrapMode: Text.Wrap
                text: row.itemName
                color: "white"
                font.pixelSize: Theme.inputPixelSize
            }
            PlainText {
                objectName: "staffText"
                visible: row.chosenList && row.cardNo !== "" && row.staffNum !== ""
                text: row.staffNum
                color: "white"
                font.pixelSize: Theme.inputPixelSize
            }
        }
        Flow {
            width: parent.width
            spacing: 8
            PlainText { text: "已等: " + row.waitTime + "分"; color: "white"; font.pixelSize: 12 }
            PlainText { text: "需等: " + row.needWaitMins + "分"; color: "white"; font.pixelSize: 12 }
        }
    }
}
