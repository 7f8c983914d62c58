import QtQuick 2.15
import "../Components"

// One line of a queue row's buttons, the first caption rightmost; a tap names its caption.
Row {
    id: line

    property var names: []
    property bool enabledButtons: true
    property int buttonWidth: 44
    property int buttonHeight: 32

    signal picked(string name)

    layoutDirection: Qt.RightToLeft
    spacing: 4
    Repeater {
        model: line.names
        TextButton {
            required property string modelData
            width: line.buttonWidth
            height: line.buttonHeight
            text: modelData
            enabled: line.enabledButtons
            onClicked: line.picked(modelData)
        }
    }
}
