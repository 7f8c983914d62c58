import QtQuick 2.15
import QtQuick.Controls 2.15
import GlobalConfig 1.0
import PassRecordVm 1.0
import "../../Components"
import "../../../js/Func.js" as Func

// 过号记录: the passes of today or yesterday, read-only.
DialogPopup {
    id: dlg

    property alias vm: passRecordVm

    width: 920
    height: 640

    PassRecordVm {
        id: passRecordVm
    }

    function pick(day) {
        passRecordVm.dateType = day;
        passRecordVm.getRecords();
    }

    Component.onCompleted: Func.timerOnce(dlg, GlobalConfig.initDelyTime, function () { passRecordVm.getRecords(); })

    contentItem: Rectangle {
        color: Theme.panelColor
        radius: 5

        Rectangle {
            id: header
            anchors.top: parent.top
            width: parent.width
            height: 50
            radius: 5
            color: Theme.headerColor
            Text {
                anchors.centerIn: parent
                text: "过号记录"
                color: "white"
                font.pixelSize: Theme.titlePixelSize
                font.bold: true
            }
            IconText {
                objectName: "closeControl"
                anchors.right: parent.right
                anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                iconText: "\ue6dd"
                iconColor: "white"
                pixelSize: 32
                MouseArea { anchors.fill: parent; onClicked: dlg.visible = false }
            }
        }

        Row {
            id: days
            anchors.top: header.bottom
            anchors.topMargin: 10
            x: 15
            spacing: 10
            TextButton {
                objectName: "yesterdayButton"
                text: "昨日"
                buttonColor: passRecordVm.dateType === 2 ? Theme.chosenColor : Theme.unchosenColor
                onClicked: dlg.pick(2)
            }
            TextButton {
                objectName: "todayButton"
                text: "今日"
                buttonColor: passRecordVm.dateType === 1 ? Theme.chosenColor : Theme.unchosenColor
                onClicked: dlg.pick(1)
            }
        }

        ListView {
            id: list
            objectName: "passLogList"
            anchors.top: days.bottom
            anchors.bottom: parent.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.margins: 15
            clip: true
            model: passRecordVm.pCallPass
            headerPositioning: ListView.OverlayHeader
            header: Rectangle {
                z: 2
                width: list.width
                height: 40
                color: Theme.headerColor
                Row {
                    anchors.fill: parent
                    Repeater {
                        model: [["手牌", 0.15], ["说明", 0.2], ["操作人", 0.2], ["操作时间", 0.25]]
                        Text {
                            required property var modelData
                            width: list.width * modelData[1]
                            height: 40
                            verticalAlignment: Text.AlignVCenter
                            horizontalAlignment: Text.AlignHCenter
                            text: modelData[0]
                            color: "white"
                            font.pixelSize: Theme.buttonPixelSize
                        }
                    }
                }
            }
            delegate: Row {
                required property string cardNo
                required property string statusVal
                required property string operCode
                required property string createTime
                height: 40
                Repeater {
                    model: [[cardNo, 0.15], [statusVal, 0.2], [operCode, 0.2], [createTime, 0.25]]
                    PlainText {
                        required property var modelData
                        width: list.width * modelData[1]
                        height: 40
                        verticalAlignment: Text.AlignVCenter
                        horizontalAlignment: Text.AlignHCenter
                        text: modelData[0]
                        color: Theme.textColor
                        font.pixelSize: Theme.inputPixelSize
                    }
                }
            }
        }
    }
}
