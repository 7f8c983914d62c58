import QtQuick 2.15
import RoomCardSplitVm 1.0
import "../../Components"

// Some hand cards of a massage room into another room: the cards (several may be chosen) on the
// left, the rooms that may take them (one) on the right.
Item {
    id: page
    objectName: "RoomCardSplitPage"

    property string roomId: ""
    property string roomNo: ""
    readonly property alias vm: vm
    property bool ready: false   // its first load has run

    RoomCardSplitVm {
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
            text: "确定拆房"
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
        id: cardPanel
        x: 5
        anchors.top: bar.bottom
        anchors.topMargin: 5
        width: (parent.width - 10) * 0.4
        height: parent.height - 55 - 10
        color: Theme.pageGroundColor

        GridView {
            objectName: "cardGrid"
            anchors.fill: parent
            anchors.margins: 3
            clip: true
            cellWidth: 130
            cellHeight: 48
            model: vm.pCardListModel

            delegate: Item {
                id: card
                required property int index
                required property string cardNo
                required property bool isSelected

                objectName: "card_" + cardNo
                width: 130
                height: 48

                Rectangle {
                    width: 126
                    height: 45
                    radius: 3
                    color: card.isSelected ? Theme.cardChosenColor : Theme.cardIdleColor

                    Row {
                        anchors.centerIn: parent
                        spacing: 4
                        IconText {
                            anchors.verticalCenter: parent.verticalCenter
                            visible: card.isSelected
                            iconText: "\ue714"
                            iconColor: "white"
                            pixelSize: 26
                        }
                        PlainText {
                            anchors.verticalCenter: parent.verticalCenter
                            text: card.cardNo
                            color: card.isSelected ? "white" : Theme.midGreyColor
                            font.bold: true
                            font.pixelSize: 18
                        }
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: vm.selectCard(card.index)
                }
            }
        }
    }

    Rectangle {
        anchors.left: cardPanel.right
        anchors.leftMargin: 5
        anchors.top: cardPanel.top
        width: (parent.width - 10) * 0.6 - 5
        height: cardPanel.height
        color: Theme.pageGroundColor

        RoomNoEntryButton {
            id: search
            x: 3
            y: 3
            onEntered: vm.getRoomInfo(roomNo)
        }

        PickTileGrid {
            objectName: "roomGrid"
            anchors.top: search.bottom
            anchors.topMargin: 5
            anchors.bottom: parent.bottom
            x: 3
            width: parent.width - 6
            cellWidth: 170
            chosenRole: "isChecked"
            idleColor: Theme.targetIdleColor
            model: vm.pEmptyRoomModel
            onPicked: vm.selectRoom(index)
        }
    }
}
