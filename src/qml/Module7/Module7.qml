import QtQuick 2.15
import GlobalConfig 1.0
import Module7Vm 1.0
import "../Components"
import "../DlgManager.js" as Dlg
import "../../js/Func.js" as Func
import "../../js/CardPrompt.js" as CardPrompt

// 自助录入: every swipe or typed hand card records one portion of the self-service item.
ScreenPage {
    id: page
    objectName: "module7Page"
    vm: module7Vm

    // Opens a dialog by name and returns its result (tests put a scripted double here).
    property var showDialog: function (name, properties) {
        return Dlg.showDialog(name, properties);
    }

    // A card that could not be read is asked for again (cancel ends the asking).
    function inputCard() {
        CardPrompt.ask(page, showDialog, { "strText": "请输入手牌号", "isReadOk": true, "readType": 1 },
                       function (uid, typed) { return module7Vm.doConsume(typed, uid); });
    }

    Module7Vm {
        id: module7Vm
    }

    Timer {
        id: clock
        interval: 1000
        repeat: true
        onTriggered: now.text = Qt.formatDateTime(new Date(), "yyyy-MM-dd hh:mm:ss")
    }

    Component.onCompleted: {
        clock.start();
        Func.timerOnce(page, GlobalConfig.initDelyTime, function () { module7Vm.init(); });
    }
    Component.onDestruction: clock.stop()

    Column {
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.right: right.left
        anchors.margins: 10
        spacing: 8
        Text {
            id: now
            objectName: "clockText"
            text: Qt.formatDateTime(new Date(), "yyyy-MM-dd hh:mm:ss")
            font.pixelSize: Theme.titlePixelSize
            color: Theme.textColor
        }
        ListView {
            objectName: "orderList"
            width: parent.width
            height: parent.height - now.height - 8
            clip: true
            spacing: 4
            model: module7Vm.pOrderModel
            delegate: Rectangle {
                required property string cardNo
                required property string createTime
                width: ListView.view.width
                height: 44
                radius: 4
                color: Theme.panelColor
                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    x: 10
                    spacing: 16
                    IconText { iconText: "\ue6a3"; iconColor: Theme.keyColor }
                    PlainText { objectName: "cardText"; text: cardNo; font.pixelSize: Theme.buttonPixelSize; color: Theme.textColor }
                    PlainText { text: createTime; font.pixelSize: Theme.inputPixelSize; color: Theme.textColor }
                }
            }
        }
    }

    Item {
        id: right
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.margins: 10
        width: 480

        Column {
            width: parent.width
            spacing: 12
            Rectangle {
                width: parent.width
                height: 160
                radius: 6
                color: Theme.countTileColor
                Image {
                    anchors.centerIn: parent
                    source: "qrc:/images/kelv_logo.png"
                    fillMode: Image.PreserveAspectFit
                    width: parent.width - 40
                    height: parent.height - 40
                }
            }
            PlainText {
                objectName: "itemNameText"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: module7Vm.itemName
                font.pixelSize: 32
                font.bold: true
                color: Theme.textColor
            }
            PendingNote {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                watch: module7Vm.pending
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                Text { text: "已出 "; font.pixelSize: Theme.titlePixelSize; color: Theme.textColor; anchors.baseline: count.baseline }
                Text { id: count; objectName: "totalCount"; text: module7Vm.totalCount; font.pixelSize: 48; color: Theme.priceColor }
                Text { text: " 份"; font.pixelSize: Theme.titlePixelSize; color: Theme.textColor; anchors.baseline: count.baseline }
            }
            TextButton {
                objectName: "inputButton"
                anchors.horizontalCenter: parent.horizontalCenter
                text: "输入手牌"
                enabled: module7Vm.isEnabled
                onClicked: Func.timerOnce(page, GlobalConfig.dlgDeplyTime, page.inputCard)
            }
        }

        // portions per card type, at the bottom
        Grid {
            objectName: "cardTypeGrid"
            anchors.bottom: parent.bottom
            width: parent.width
            columns: Math.max(1, Math.floor(width / 120))
            Repeater {
                model: module7Vm.pCardTypeModel
                PlainText {
                    required property string typeName
                    required property int sumNum
                    width: 120
                    height: 40
                    verticalAlignment: Text.AlignVCenter
                    text: typeName + ": " + sumNum
                    font.pixelSize: Theme.inputPixelSize
                    color: Theme.textColor
                }
            }
        }
    }
}
