import QtQuick 2.15
import "../../Components"

// A caption and a read-only field that opens its picker when tapped.
Row {
    id: field

    property string caption: ""
    property string value: ""
    property int fieldWidth: 200

    signal tapped()

    spacing: 4
    height: 40

    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: field.caption
        font.pixelSize: 16
        color: Theme.textColor
    }
    Rectangle {
        width: field.fieldWidth
        height: field.height
        radius: 4
        border.width: 1
        border.color: Theme.fieldBorderColor
        PlainText {
            objectName: "fieldValue"
            anchors.fill: parent
            anchors.leftMargin: 8
            text: field.value
            font.pixelSize: 16
            color: Theme.textColor
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
        }
        MouseArea { anchors.fill: parent; onClicked: field.tapped() }
    }
}
