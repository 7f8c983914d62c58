import QtQuick 2.15
import "../Components"

// Title and column heads of the new-line and ordered-line lists.
Rectangle {
    property string title: ""

    height: 64
    color: "#E9EEF6"

    Text {
        x: 10
        y: 4
        text: parent.title
        font.pixelSize: 17
        font.bold: true
        color: Theme.textColor
    }

    LineColumns {
        y: 36
        width: parent.width
        cells: ["项目", "数量", "单价", "小计", "业绩人"]
        bold: true
    }
}
