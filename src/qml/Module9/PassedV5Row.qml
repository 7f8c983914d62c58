import QtQuick 2.15
import "../Components"

// One entry of the passed list.
Rectangle {
    id: row

    required property int index
    required property string orderId
    required property string cardNo
    required property var waitTime
    required property string lastTime
    required property int callCount
    property bool enabledButtons: true

    signal action(string name, string orderId, string cardNo)

    height: 56
    radius: 4
    color: index % 2 === 0 ? Theme.panelColor : Theme.inputBoxColor

    Row {
        x: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10
        Text {
            width: 100
            text: row.cardNo
            color: Theme.warnColor
            font.pixelSize: Theme.titlePixelSize
            font.bold: true
        }
        Column {
            Text { text: "已叫: " + row.waitTime + " 分"; color: Theme.textColor; font.pixelSize: Theme.inputPixelSize }
            Text { text: row.lastTime; color: Theme.textColor; font.pixelSize: 12 }
        }
        Text {
            text: "叫 " + row.callCount + " 次"
            color: Theme.textColor
            font.pixelSize: Theme.inputPixelSize
        }
    }
    Row {
        anchors.right: parent.right
        anchors.rightMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        layoutDirection: Qt.RightToLeft
        spacing: 4
        Repeater {
            model: ["取消", "叫号"]
            TextButton {
                required property string modelData
                width: 56
                height: 34
                text: modelData
                enabled: row.enabledButtons
                onClicked: row.action(modelData, row.orderId, row.cardNo)
            }
        }
    }
}
