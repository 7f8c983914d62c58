import QtQuick 2.15
import "../Components"
import "../QueueDesk"

// One technician: his call, the guest and the minutes; a technician waiting for his guest
// ("4") offers remove, repeat and pass.
Rectangle {
    id: row

    required property int index
    required property string staffNo
    required property string status
    required property string statusVal
    required property string itemName
    required property string cardNo
    required property var leftMins
    required property var waitMins
    property bool enabledButtons: true
    readonly property bool waiting: status === "4"

    signal action(string name, int index, string staffNo, string cardNo)

    height: 56
    radius: 4
    color: index % 2 === 0 ? Theme.panelColor : Theme.inputBoxColor

    Row {
        x: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10
        PlainText {
            width: 50
            elide: Text.ElideRight
            text: row.staffNo
            color: Theme.textColor
            font.pixelSize: Theme.titlePixelSize
            font.bold: true
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            PlainText {
                visible: row.itemName !== "" || row.cardNo !== ""
                text: row.itemName + (row.itemName !== "" && row.cardNo !== "" ? " · " : "") + row.cardNo
                color: Theme.textColor
                font.pixelSize: Theme.inputPixelSize
            }
            PlainText {
                text: row.status > "4" ? "剩余: " + row.leftMins + "分" : (row.waiting ? "已等: " + row.waitMins + "分" : "")
                visible: text !== ""
                color: Theme.textColor
                font.pixelSize: 12
            }
        }
        PlainText {
            anchors.verticalCenter: parent.verticalCenter
            text: row.statusVal
            color: row.waiting ? Theme.warnColor : Theme.keyColor
            font.pixelSize: Theme.inputPixelSize
        }
    }
    RowButtons {
        objectName: "staffButtons"
        visible: row.waiting
        anchors.right: parent.right
        anchors.rightMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        names: ["删", "叫", "过"]
        buttonWidth: 42
        enabledButtons: row.enabledButtons
        onPicked: row.action(name, row.index, row.staffNo, row.cardNo)
    }
}
