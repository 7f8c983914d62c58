import QtQuick 2.15
import LeaveRoomVm 1.0
import "../../Components"

// Checking hand cards out of the room: a tap on a tile lets the card leave or stay; in a rest
// room the check box marks the card the consumption goes to.
Item {
    id: page
    objectName: "LeaveRoomPage"

    property string roomId: ""
    property string roomNo: ""
    readonly property alias vm: vm
    property bool ready: false   // its first load has run
    readonly property bool restRoom: vm.status === "12"

    LeaveRoomVm {
        id: vm
    }

    Component.onCompleted: {
        vm.init(dlg.roomDetail());
        page.ready = true;
    }

    Item {
        id: bar
        x: 5
        y: 5
        width: parent.width - 10
        height: 50

        PendingButton {
            objectName: "confirmButton"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: "确定离房"
            enabled: vm.isEnabled && page.ready && !vm.pending.checking
            pending: vm.pending
            onCheckedDone: dlg.save()
            onClicked: send(function () {
                if (vm.save())
                    dlg.save();
            })
        }
    }

    Rectangle {
        x: 5
        anchors.top: bar.bottom
        anchors.topMargin: 5
        width: parent.width - 10
        height: parent.height - 55 - 10
        color: Theme.pageGroundColor

        GridView {
            id: grid
            objectName: "cardGrid"
            anchors.fill: parent
            anchors.margins: 3
            clip: true
            cellWidth: page.restRoom ? 210 : 130
            cellHeight: 48
            model: vm.pCardListModel

            delegate: Item {
                id: cell
                required property int index
                required property string cardNo
                required property bool isSelected
                required property bool isChecked

                objectName: "card_" + cardNo
                width: grid.cellWidth
                height: 48

                Rectangle {
                    width: grid.cellWidth - 4
                    height: 45
                    radius: 3
                    color: cell.isSelected ? Theme.cardChosenColor : Theme.cardIdleColor

                    MouseArea {
                        objectName: "cardTile"
                        anchors.fill: parent
                        onClicked: vm.selectCard(cell.index)
                    }

                    Row {
                        anchors.verticalCenter: parent.verticalCenter
                        x: 4
                        // the number ends where the tick box begins
                        width: (page.restRoom ? consumer.x : parent.width) - x - 4
                        spacing: 4

                        IconText {
                            id: leaving
                            anchors.verticalCenter: parent.verticalCenter
                            iconText: "\ue714"
                            iconColor: "white"
                            pixelSize: 22
                            visible: cell.isSelected
                        }
                        PlainText {
                            objectName: "cardNumber"
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width - (leaving.visible ? leaving.width + parent.spacing : 0)
                            elide: Text.ElideRight
                            text: cell.cardNo
                            color: cell.isSelected ? "white" : Theme.midGreyColor
                            font.bold: true
                            font.pixelSize: 18
                        }
                    }

                    TickBox {
                        id: consumer
                        objectName: "consumerBox"
                        width: 100
                        visible: page.restRoom
                        enabled: page.restRoom
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        height: parent.height
                        checked: cell.isChecked
                        text: "消费记入"
                        textColor: cell.isSelected ? "white" : Theme.midGreyColor
                        onToggled: vm.selectConsumer(cell.index)
                    }
                }
            }
        }
    }
}
