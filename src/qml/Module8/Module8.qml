import QtQuick 2.15
import QtQuick.Controls 2.15 as QQC2
import Module8Vm 1.0
import "../Components"

// 微信绑定: the binding code of the swiped hand card, shown for a 15-second countdown.
ScreenPage {
    id: page
    objectName: "module8Page"
    vm: module8Vm
    busyFlag: "none"   // no busy flag: the request's own wait blocks input

    Module8Vm {
        id: module8Vm
    }

    // Leaving the screen withdraws the code at once: the page and its view model go only after
    // the pop's transition, when their deferred deletion runs, and until then the countdown would
    // go on and could end on the next screen with its message.
    QQC2.StackView.onDeactivating: module8Vm.stopCountdown()
    QQC2.StackView.onRemoved: module8Vm.stopCountdown()

    readonly property color liveColor: module8Vm.isCountingDown ? Theme.confirmColor : Theme.disabledColor

    Text {
        id: title
        anchors.horizontalCenter: parent.horizontalCenter
        y: 20
        text: "微信公众号与手牌绑定"
        font.pixelSize: 28
        font.bold: true
        color: Theme.textColor
    }

    Column {
        anchors.left: parent.left
        anchors.top: title.bottom
        anchors.margins: 40
        width: parent.width / 2 - 60
        spacing: 16
        Text { text: "电子手牌"; font.pixelSize: Theme.titlePixelSize; color: Theme.textColor }
        Rectangle {
            width: parent.width
            height: 56
            radius: 6
            border.color: page.liveColor
            border.width: 2
            PlainText {
                objectName: "cardField"
                anchors.centerIn: parent
                text: module8Vm.cardNo !== "" ? module8Vm.cardNo : "等待刷卡..."
                color: page.liveColor
                font.pixelSize: Theme.titlePixelSize
            }
        }
        Column {
            objectName: "countdownBlock"
            visible: module8Vm.isCountingDown
            spacing: 8
            Row {
                spacing: 8
                Rectangle {
                    width: 12; height: 12; radius: 6; color: Theme.confirmColor
                    anchors.verticalCenter: parent.verticalCenter
                    SequentialAnimation on opacity {
                        running: module8Vm.isCountingDown
                        loops: Animation.Infinite
                        NumberAnimation { to: 0.2; duration: 500 }
                        NumberAnimation { to: 1; duration: 500 }
                    }
                }
                Text { text: "请使用微信扫一扫完成绑定"; font.pixelSize: Theme.buttonPixelSize; color: Theme.textColor }
            }
            Row {
                Text { text: "剩余时间："; font.pixelSize: Theme.buttonPixelSize; color: Theme.textColor }
                Text {
                    objectName: "countdown"
                    text: module8Vm.countdownSeconds
                    font.pixelSize: Theme.buttonPixelSize
                    font.bold: true
                    color: module8Vm.countdownSeconds <= 5 ? Theme.priceColor : Theme.confirmColor
                }
                Text { text: "秒"; font.pixelSize: Theme.buttonPixelSize; color: Theme.textColor }
            }
        }
        Text { text: "绑定须知"; font.pixelSize: Theme.titlePixelSize; font.bold: true; color: Theme.textColor }
        Repeater {
            model: ["二维码为公众号菜单<消费绑定信息>内的二维码", "非微信系统用户本身的身份二维码",
                    "绑定信息本次在店消费有效，结帐离店后自动失效"]
            Text {
                required property int index
                required property string modelData
                text: (index + 1) + ". " + modelData
                textFormat: Text.PlainText
                font.pixelSize: Theme.inputPixelSize
                color: Theme.textColor
            }
        }
        Text {
            objectName: "swipeHint"
            visible: !module8Vm.isCountingDown && module8Vm.cardNo === ""
            text: "请刷卡获取绑定二维码"
            font.pixelSize: Theme.buttonPixelSize
            color: Theme.placeholderColor
        }
    }

    Column {
        anchors.right: parent.right
        anchors.top: title.bottom
        anchors.margins: 40
        width: 360
        spacing: 12
        Row {
            spacing: 10
            Text { text: "绑定二维码"; font.pixelSize: Theme.titlePixelSize; color: Theme.textColor }
            Rectangle {
                objectName: "validBadge"
                visible: module8Vm.isCountingDown
                width: 44; height: 24; radius: 4; color: Theme.confirmColor
                Text { anchors.centerIn: parent; text: "有效"; color: Theme.panelColor; font.pixelSize: Theme.inputPixelSize }
            }
        }
        Rectangle {
            width: 320
            height: 320
            border.color: Theme.fieldBorderColor
            Image {
                objectName: "qrImage"
                anchors.fill: parent
                anchors.margins: 20
                visible: module8Vm.isCountingDown && module8Vm.qrcodeBase64 !== ""
                source: visible ? module8Vm.qrcodeBase64 : ""
                fillMode: Image.PreserveAspectFit
            }
            Column {
                anchors.centerIn: parent
                visible: !(module8Vm.isCountingDown && module8Vm.qrcodeBase64 !== "")
                IconText { anchors.horizontalCenter: parent.horizontalCenter; iconText: "\ue6a3"; pixelSize: 48; iconColor: Theme.disabledColor }
                Text { text: "等待刷卡..."; font.pixelSize: Theme.buttonPixelSize; color: Theme.disabledColor }
            }
        }
        Text {
            visible: module8Vm.isCountingDown
            text: "\u2714 使用微信扫一扫完成绑定"
            font.pixelSize: Theme.buttonPixelSize
            color: Theme.confirmColor
        }
    }
}
