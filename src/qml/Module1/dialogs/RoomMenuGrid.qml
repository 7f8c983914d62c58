import QtQuick 2.15
import "../../Components"

// The action buttons of a room dialog over its menu model (roles `code` and `name`). The button
// touched last is the current one; a touch only reports it, the dialog acts 15 ms later.
Flow {
    id: grid

    property alias model: buttons.model
    property int current: -1

    signal picked(int index, string code)

    Repeater {
        id: buttons

        delegate: Item {
            id: cell
            required property int index
            required property string code
            required property string name

            objectName: "menu_" + code
            width: 120
            height: 45

            Rectangle {
                anchors.centerIn: parent
                width: 116
                height: 41
                radius: 3
                color: grid.current === cell.index ? Theme.pickColor : "#EBEBEB"

                PlainText {
                    anchors.centerIn: parent
                    text: cell.name
                    color: grid.current === cell.index ? "white" : "#555555"
                    font.bold: true
                    font.pixelSize: 16
                }
            }

            MouseArea {
                anchors.fill: parent
                enabled: grid.enabled
                onClicked: grid.picked(cell.index, cell.code)
            }
        }
    }
}
