import QtQuick 2.15
import QtQuick.Controls 2.15
import UpdateVm 1.0
import "../Components"

// Offers the newer program version and runs the venue's updater. Returns nothing.
DialogPopup {
    id: dlg

    property alias vm: updateVm

    width: 960
    height: 680

    UpdateVm {
        id: updateVm
    }

    contentItem: Item {
        Image {
            anchors.fill: parent
            source: "qrc:/images/update_bg2.png"
        }

        Text {
            id: title
            anchors.top: parent.top
            width: parent.width
            height: 60
            text: "柯默软件系统升级"
            font.pixelSize: 35
            color: "white"
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }

        Column {
            anchors.top: title.bottom
            anchors.bottom: progress.top
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 35
            anchors.rightMargin: 35
            anchors.topMargin: 15
            anchors.bottomMargin: 15
            spacing: 10
            Text {
                objectName: "noticeLabel"
                width: parent.width
                // Opened from the main page there may be no newer version to offer.
                text: updateVm.hasNewVersion ? "温馨提示：当前有新版本可以升级, 为避免系统出现问题, 请尽快升级!"
                                             : "当前已是最新版本"
                font.pixelSize: 20
                color: "#E46A13"
                wrapMode: Text.Wrap
            }
            PlainText {
                objectName: "extLabel"
                width: parent.width
                text: updateVm.ext
                font.pixelSize: 20
                color: "white"
                wrapMode: Text.Wrap
            }
        }

        PlainText {
            id: progress
            objectName: "progressLabel"
            anchors.bottom: buttonRow.top
            width: parent.width
            height: 26
            text: updateVm.downloadVal
            font.pixelSize: 18
            color: "red"
            horizontalAlignment: Text.AlignHCenter
        }

        Item {
            id: buttonRow
            anchors.bottom: parent.bottom
            width: parent.width
            height: 60

            Row {
                anchors.centerIn: parent
                spacing: 30
                TextButton {
                    objectName: "updateButton"
                    visible: updateVm.hasNewVersion
                    width: 150
                    height: 50
                    radius: 6
                    enabled: updateVm.isBtnEnable
                    text: "立即更新"
                    pixelSize: 20
                    onClicked: updateVm.startUpdate()
                }
                TextButton {
                    objectName: "laterButton"
                    width: 150
                    height: 50
                    radius: 6
                    enabled: updateVm.isBtnEnable
                    buttonColor: "transparent"
                    border.color: enabled ? Theme.buttonColor : "transparent"
                    border.width: 2
                    text: "暂不更新"
                    textColor: Theme.buttonColor
                    pixelSize: 20
                    onClicked: dlg.visible = false
                }
            }

            Column {
                anchors.right: parent.right
                anchors.rightMargin: 20
                anchors.verticalCenter: parent.verticalCenter
                PlainText { text: "当前版本: " + updateVm.oldVer; font.pixelSize: 16; color: "white" }
                PlainText { text: "升级版本: " + updateVm.newVer; font.pixelSize: 16; color: "white"; visible: updateVm.hasNewVersion }
            }
        }
    }
}
