import QtQuick 2.15
import "../Components"

// A label with a value field of the clock pages; the hint shows while the value is empty.
Row {
    id: row

    property string label: ""
    property string value: ""
    property string hint: ""
    property color valueColor: Theme.textColor
    signal tapped()

    spacing: 8
    height: 44

    Text {
        width: 80
        height: parent.height
        verticalAlignment: Text.AlignVCenter
        text: row.label
        font.pixelSize: Theme.buttonPixelSize
        color: Theme.textColor
    }
    Rectangle {
        width: 240
        height: parent.height
        radius: 4
        color: Theme.inputBoxColor
        border.color: Theme.fieldBorderColor
        PlainText {
            objectName: "fieldText"
            anchors.fill: parent
            anchors.leftMargin: 8
            verticalAlignment: Text.AlignVCenter
            text: row.value !== "" ? row.value : row.hint
            color: row.value !== "" ? row.valueColor : Theme.placeholderColor
            font.pixelSize: Theme.buttonPixelSize
        }
        MouseArea {
            anchors.fill: parent
            onClicked: row.tapped()
        }
    }
}
