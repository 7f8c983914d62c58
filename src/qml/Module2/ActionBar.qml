import QtQuick 2.15
import "../Components"

// The action bar of an order line: one tile per action, then the close tile. The first action
// named `alertAction` is drawn in the alert colour, the others in `actionColor`.
Row {
    id: bar

    property var actions: []
    property string alertAction: ""
    property color actionColor: Theme.warnColor
    property real rowHeight: 62

    signal triggered(string name)
    signal closeTapped()

    spacing: 2

    Repeater {
        model: bar.actions
        delegate: Rectangle {
            objectName: "action_" + modelData
            width: 72
            height: bar.rowHeight - 4
            color: modelData === bar.alertAction ? Theme.priceColor : bar.actionColor
            Text { anchors.centerIn: parent; text: modelData; color: "white"; font.pixelSize: 15 }
            MouseArea { anchors.fill: parent; onClicked: bar.triggered(modelData) }
        }
    }
    Rectangle {
        objectName: "action_close"
        width: 40
        height: bar.rowHeight - 4
        color: Theme.cancelColor
        Text { anchors.centerIn: parent; text: "×"; color: "white"; font.pixelSize: 20 }
        MouseArea { anchors.fill: parent; onClicked: bar.closeTapped() }
    }
}
