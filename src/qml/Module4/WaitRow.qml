import QtQuick 2.15
import QtQuick.Layouts 1.15
import "../Components"

// One entry of a waiting list: position, card, minutes waited and its buttons.
Rectangle {
    id: row

    required property int index
    required property string orderId
    required property string cardNo
    required property var waitTime
    required property string createTime
    required property bool isChild
    property bool priorityList: false   // a row of the priority list
    property bool showPriority: true    // the terminal offers the priority list
    property bool enabledButtons: true
    property bool narrow: false

    signal action(string name, string orderId, string cardNo)

    height: showPriority ? 104 : 64
    color: index % 2 === 0 ? Theme.headerColor : Theme.buttonColor
    radius: 4

    Text {
        id: position
        x: 8
        y: 12
        text: row.index + 1
        color: "white"
        font.pixelSize: Theme.titlePixelSize
    }
    IconText {
        x: 38
        y: 14
        iconText: "\ue6a3"
        iconColor: "white"
        pixelSize: Theme.titlePixelSize
    }
    Column {
        x: 66
        y: 6
        Text {
            text: row.cardNo
            color: row.isChild ? Theme.warnColor : "white"
            font.pixelSize: Theme.titlePixelSize
            font.bold: true
        }
        Text { text: "已等: " + row.waitTime + "分"; color: "white"; font.pixelSize: Theme.inputPixelSize }
        Text { text: row.createTime; color: "white"; font.pixelSize: 12 }
    }
    Column {
        anchors.right: parent.right
        anchors.rightMargin: 6
        y: 6
        spacing: 4
        Row {
            anchors.right: parent.right
            layoutDirection: Qt.RightToLeft
            spacing: 4
            Repeater {
                model: row.showPriority ? ["删", "叫", "过"] : ["删", "叫", "过", "下", "上"]
                TextButton {
                    required property string modelData
                    width: row.narrow ? 36 : 44
                    height: 32
                    text: modelData
                    enabled: row.enabledButtons
                    onClicked: row.action(modelData, row.orderId, row.cardNo)
                }
            }
        }
        Row {
            anchors.right: parent.right
            layoutDirection: Qt.RightToLeft
            spacing: 4
            visible: row.showPriority
            Repeater {
                model: row.priorityList ? ["下", "上", "普"] : ["优", "下", "上"]
                TextButton {
                    required property string modelData
                    width: row.narrow ? 36 : 44
                    height: 32
                    text: modelData
                    enabled: row.enabledButtons
                    onClicked: row.action(modelData, row.orderId, row.cardNo)
                }
            }
        }
    }
}
