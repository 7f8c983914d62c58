import QtQuick 2.15
import "../Components"
import "../../js/Figures.js" as Figures

// The lines of a save whose outcome is checked at the server: a strip with their sum, then each
// line marked "正在核对". None of them can be changed, and no total above counts them. Seen booked
// (`booked`), they stay so marked "已保存" until the order loaded again lists them. Laid out by
// hand (no positioner), so the strip and the lines never share a place while they come and go.
Item {
    id: lines

    property alias model: rows.model
    property real amount: 0
    property bool booked: false
    property Item screen: null
    readonly property real rowHeight: 62

    objectName: "checkedLines"
    height: strip.height + rows.count * rowHeight

    Rectangle {
        id: strip
        visible: rows.count > 0
        width: lines.width
        height: visible ? sum.height + 12 : 0
        color: Theme.inputBoxColor
        Text {
            id: sum
            objectName: "checkingSum"
            x: 10
            y: 6
            width: parent.width - 20
            wrapMode: Text.Wrap
            text: lines.booked ? "已保存 ¥" + Figures.money(lines.amount) + "，正在载入历史消费"
                               : "正在核对 ¥" + Figures.money(lines.amount) + "（未计入合计）"
            font.pixelSize: 14
            font.bold: true
            color: lines.booked ? Theme.confirmColor : Theme.warnColor
        }
    }
    Repeater {
        id: rows
        delegate: NewLineRow {
            y: strip.height + index * lines.rowHeight
            width: lines.width
            height: lines.rowHeight
            screen: lines.screen
            checking: true
            checkingText: lines.booked ? "已保存" : "正在核对"
        }
    }
}
