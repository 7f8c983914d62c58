import QtQuick 2.15
import "../Components"

// One entry of a RuvaZ5 waiting list: position, card, item, minutes waited and still to wait.
Rectangle {
    id: row

    required property int index
    required property string orderId
    required property string cardNo
    required property string itemName
    required property string staffNum
    required property var waitTime
    required property var needWaitMins
    property bool chosenList: false   // a row of the chosen-technician list
    property bool enabledButtons: true
    property bool narrow: false

    signal action(string name, string orderId, string cardNo)

    height: 84
    color: index % 2 === 0 ? Theme.headerColor : Theme.buttonColor
    radius: 4

    Text {
        x: 8
        y: 10
        text: row.index + 1
        color: "white"
        font.pixelSize: Theme.titlePixelSize
    }
    Column {
        x: 44
        y: 4
        Text {
            text: row.cardNo
            color: "white"
            font.pixelSize: 26
            font.bold: true
        }
        Text {
            text: row.itemName + (row.chosenList && row.cardNo !== "" ? "  " + row.staffNum : "")
            color: "white"
            font.pixelSize: Theme.inputPixelSize
        }
        Text {
            text: "已等: " + row.waitTime + "分  需等: " + row.needWaitMins + "分"
            color: "white"
            font.pixelSize: 12
        }
    }
    Row {
        anchors.right: parent.right
        anchors.rightMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        layoutDirection: Qt.RightToLeft
        spacing: 4
        Repeater {
            model: ["删", "叫", "过", "下", "上"]
            TextButton {
                required property string modelData
                width: row.narrow ? 34 : 42
                height: 32
                text: modelData
                enabled: row.enabledButtons
                onClicked: row.action(modelData, row.orderId, row.cardNo)
            }
        }
    }
}
