import QtQuick 2.15
import "../Components"

// "类   型:" with the four clock types; a tap only reports the row, the model decides the check.
// The buttons keep their size and wrap onto a second line where the column is too narrow for all
// of them, so none lies beyond the column's edge.
Flow {
    id: selector

    property var model: null
    property bool active: true
    signal picked(int index)

    spacing: 6

    Text {
        width: 80
        height: 44
        verticalAlignment: Text.AlignVCenter
        text: "类   型:"
        font.pixelSize: Theme.buttonPixelSize
        color: Theme.textColor
    }
    Repeater {
        model: selector.model
        delegate: TextButton {
            required property int index
            required property string typeName
            required property bool isChecked
            objectName: "type_" + index
            width: 64
            height: 40
            text: typeName
            enabled: selector.active
            buttonColor: isChecked ? Theme.chosenColor : Theme.unchosenColor
            onClicked: selector.picked(index)
        }
    }
}
