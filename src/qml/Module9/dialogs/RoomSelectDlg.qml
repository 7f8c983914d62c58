import QtQuick 2.15
import QtQuick.Controls 2.15
import RoomSelectVm 1.0
import "../../Components"

// 选择房间: the room a RuvaZ5 call sends the guest to; every room of the venue is offered.
DialogPopup {
    id: dlg

    property alias vm: roomSelectVm
    property bool dlgResult: false
    property string roomNo: ""
    property string selectedRoomNo: ""
    property string selectedRoomName: ""

    width: 720
    height: 600

    RoomSelectVm {
        id: roomSelectVm
    }

    function prepare() {
        selectedRoomNo = "";
        selectedRoomName = "";
        roomNo = "";
        dlgResult = false;
        roomSelectVm.init();
    }

    function result() {
        return { "dlgResult": dlgResult, "roomNo": roomNo };
    }

    function select(no, shown) {
        selectedRoomNo = no;
        selectedRoomName = shown;
    }

    function confirm() {
        if (selectedRoomNo === "")
            return;
        roomNo = selectedRoomNo;
        dlgResult = true;
        dlg.visible = false;
    }

    function dismiss() {
        dlgResult = false;
        dlg.visible = false;
    }

    contentItem: Rectangle {
        color: Theme.panelColor
        radius: 5

        Rectangle {
            id: header
            width: parent.width
            height: 50
            radius: 5
            color: Theme.headerColor
            Text {
                anchors.centerIn: parent
                text: "选择房间"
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
                MouseArea { anchors.fill: parent; onClicked: dlg.dismiss() }
            }
        }

        GridView {
            id: grid
            objectName: "roomGrid"
            anchors.top: header.bottom
            anchors.bottom: buttons.top
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.margins: 12
            clip: true
            cellWidth: width / 3
            cellHeight: 84
            model: roomSelectVm.roomList
            delegate: Rectangle {
                id: tile
                required property int index
                required property string roomNo
                required property string roomName
                required property string statusVal
                readonly property string shown: roomName !== "" ? roomName : roomNo
                readonly property bool picked: dlg.selectedRoomNo !== "" && dlg.selectedRoomNo === roomNo
                objectName: "roomTile_" + index
                width: grid.cellWidth - 10
                height: grid.cellHeight - 10
                radius: 6
                color: picked ? Theme.chosenColor : "white"
                border.color: picked ? Theme.chosenColor : Theme.fieldBorderColor
                // A venue names its rooms by their kind ("足疗双人间"), so several tiles can read
                // alike: the number tells them apart.
                PlainText {
                    objectName: "tileNumber"
                    x: 8
                    y: 6
                    visible: tile.roomName !== ""
                    text: tile.roomNo
                    color: tile.picked ? "white" : Theme.textColor
                    font.pixelSize: 14
                    font.bold: true
                }
                Column {
                    anchors.centerIn: parent
                    spacing: 4
                    PlainText {
                        objectName: "tileText"
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: tile.shown
                        color: tile.picked ? "white" : Theme.textColor
                        font.pixelSize: Theme.titlePixelSize
                        font.bold: true
                    }
                    PlainText {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: tile.statusVal
                        color: tile.picked ? "white" : Theme.placeholderColor
                        font.pixelSize: 12
                    }
                }
                MouseArea { anchors.fill: parent; onClicked: dlg.select(tile.roomNo, tile.shown) }
            }
        }

        Text {
            objectName: "emptyText"
            anchors.centerIn: grid
            visible: grid.count === 0
            text: "暂无房间数据"
            color: Theme.placeholderColor
            font.pixelSize: Theme.titlePixelSize
        }

        Row {
            id: buttons
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 14
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 40
            TextButton {
                objectName: "confirmButton"
                text: "确认"
                buttonColor: Theme.confirmColor
                enabled: dlg.selectedRoomNo !== ""
                onClicked: dlg.confirm()
            }
            TextButton {
                objectName: "cancelButton"
                text: "取消"
                buttonColor: Theme.cancelColor
                onClicked: dlg.dismiss()
            }
        }
    }
}
