import QtQuick 2.15
import "../Components"

// One row of the five line columns: item, quantity, price, subtotal, staff.
Row {
    id: columns

    property var cells: []
    property bool bold: false
    property color textColor: Theme.textColor
    readonly property var widths: [0.36, 0.14, 0.16, 0.17, 0.17]

    Repeater {
        model: columns.cells
        delegate: PlainText {
            width: columns.width * columns.widths[index]
            leftPadding: index === 0 ? 10 : 0
            text: modelData
            elide: Text.ElideRight
            font.pixelSize: 16
            font.bold: columns.bold
            color: columns.textColor
        }
    }
}
