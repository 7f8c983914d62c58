import QtQuick 2.15
import "../Components"

// One entry of a called or passed list on both desks: card, minutes since the call, last call,
// number of calls and the buttons.
Rectangle {
    id: row

    required property int index
    required property string orderId
    required property string cardNo
    required property var waitTime
    required property string lastTime
    required property int callCount
    property bool passed: false
    property bool showMarker: false   // the bath desk marks priority entries
    property bool heigh: false
    property color passedColor: Theme.warnColor
    property bool enabledButtons: true

    signal action(string name, string orderId, string cardNo)

    height: 60
    radius: 4
    color: index % 2 === 0 ? Theme.panelColor : Theme.inputBoxColor

    Row {
        x: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10
        Text {
            visible: row.showMarker
            text: row.heigh ? "\u2605" : "\u25CF"
            color: row.heigh ? Theme.warnColor : Theme.keyColor
            font.pixelSize: Theme.titlePixelSize
        }
        PlainText {
            objectName: "cardText"
            width: 110
            elide: Text.ElideRight
            text: row.cardNo
            color: row.passed ? row.passedColor : Theme.textColor
            font.pixelSize: Theme.titlePixelSize
            font.bold: true
        }
        Column {
            PlainText { text: "已叫: " + row.waitTime + " 分"; color: Theme.textColor; font.pixelSize: Theme.inputPixelSize }
            PlainText { text: row.lastTime; color: Theme.textColor; font.pixelSize: 12 }
        }
        Text {
            text: row.passed ? "叫 " + row.callCount + " 次" : "叫" + row.callCount + "次"
            color: Theme.textColor
            font.pixelSize: Theme.inputPixelSize
        }
    }
    RowButtons {
        anchors.right: parent.right
        anchors.rightMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        names: row.passed ? ["取消", "叫号"] : ["过号", "确认", "重叫"]
        buttonWidth: 56
        buttonHeight: 34
        enabledButtons: row.enabledButtons
        onPicked: row.action(name, row.orderId, row.cardNo)
    }
}
