import QtQuick 2.15
import RoomAddCardsVm 1.0
import "../../Components"
import "../../../js/Func.js" as Func

// More hand cards for a room in use: typed cards on the left (each may be deleted), the room's
// cards on the right.
Item {
    id: page
    objectName: "RoomAddCardsPage"

    property string roomId: ""
    property string roomNo: ""
    readonly property alias vm: vm
    property bool ready: false   // its first load has run

    RoomAddCardsVm {
        id: vm
    }

    Component.onCompleted: Func.delay15(page, function () {
        vm.init(page.roomNo, dlg.roomDetail());
        page.ready = true;
    })

    Item {
        id: bar
        x: 5
        y: 5
        width: parent.width - 10
        height: 50

        CardEntryButton {
            anchors.verticalCenter: parent.verticalCenter
            radius: 5
            vm: vm
        }
        PendingButton {
            objectName: "confirmButton"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: "确  定"
            enabled: vm.isEnabled && page.ready && !vm.pending.checking
            pending: vm.pending
            onCheckedDone: dlg.save()
            onClicked: send(function () {
                if (vm.save())
                    dlg.save();
            })
        }
    }

    CardTileGrid {
        id: newCards
        objectName: "newCards"
        x: 5
        anchors.top: bar.bottom
        anchors.topMargin: 5
        width: (parent.width - 10) / 2
        height: parent.height - 55 - 10
        model: vm.pNewCardModel
        onDeleteClicked: vm.deleteCard(index)
    }

    Rectangle {
        objectName: "oldCards"
        anchors.left: newCards.right
        anchors.leftMargin: 5
        anchors.top: newCards.top
        width: newCards.width - 5
        height: newCards.height
        color: Theme.pageGroundColor

        PickTileGrid {
            anchors.fill: parent
            anchors.margins: 3
            cellWidth: 150
            keyRole: "cardNo"
            textRole: "cardNo"
            chosenRole: ""
            tilePrefix: "oldCard_"
            model: vm.pOldCardModel
        }
    }
}
