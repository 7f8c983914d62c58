import QtQuick 2.15
import RestChgMassVm 1.0
import "../../Components"
import "../../../js/Func.js" as Func

// A rest room becomes a massage room for a number of hours; one of its cards, marked
// "消费记入", takes the consumption.
Item {
    id: page
    objectName: "RestChgMassPage"

    property string roomId: ""
    property string roomNo: ""
    readonly property alias vm: vm
    property bool ready: false   // its first load has run

    RestChgMassVm {
        id: vm
    }

    Component.onCompleted: Func.delay15(page, function () {
        vm.init(page.roomId, page.roomNo, dlg.roomDetail());
        page.ready = true;
    })

    Item {
        id: bar
        x: 5
        y: 5
        width: parent.width - 10
        height: 50

        CardEntryButton {
            id: entry
            anchors.verticalCenter: parent.verticalCenter
            width: vm.usedRoomMod ? 0 : 150
            visible: width > 0
            vm: vm
        }
        HoursStepper {
            anchors.left: entry.right
            anchors.leftMargin: 20
            anchors.verticalCenter: parent.verticalCenter
            caption: "开房时长"
            value: vm.hours
            onEdited: vm.hours = value
        }
        PendingButton {
            objectName: "confirmButton"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: "确定转房"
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
            cellWidth: 210
            cellHeight: 48
            model: vm.pCardListModel

            delegate: Item {
                id: cell
                required property int index
                required property string cardNo
                required property bool isChecked

                objectName: "card_" + cardNo
                width: 210
                height: 48

                Rectangle {
                    width: 206
                    height: 45
                    radius: 3
                    color: Theme.cardTileColor

                    PlainText {
                        objectName: "cardNumber"
                        anchors.verticalCenter: parent.verticalCenter
                        x: 8
                        // the number ends where the tick box begins
                        width: consumer.x - x - 4
                        elide: Text.ElideRight
                        text: cell.cardNo
                        color: "white"
                        font.bold: true
                        font.pixelSize: 18
                    }

                    TickBox {
                        id: consumer
                        objectName: "consumerBox"
                        width: 90
                        anchors.right: deleteIcon.left
                        anchors.verticalCenter: parent.verticalCenter
                        height: parent.height
                        checked: cell.isChecked
                        text: "消费记入"
                        onToggled: vm.checkCard(cell.index)
                    }

                    Item {
                        id: deleteIcon
                        objectName: "deleteCard"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        width: 40
                        height: 40
                        IconText {
                            anchors.centerIn: parent
                            iconText: "\ue6dd"
                            iconColor: Theme.stepColor
                            pixelSize: 36
                        }
                        MouseArea {
                            anchors.fill: parent
                            onClicked: vm.deleteCard(cell.index)
                        }
                    }
                }
            }
        }
    }
}
