import QtQuick 2.15
import OpenMassVm 1.0
import "../../../js/Func.js" as Func

// Opening a vacant room as a massage room: typed hand cards and the hours.
Item {
    id: page
    objectName: "OpenMassPage"

    property string roomId: ""
    property string roomNo: ""
    readonly property alias vm: vm
    property bool ready: false   // its first load has run

    OpenMassVm {
        id: vm
    }

    Component.onCompleted: Func.delay15(page, function () {
        vm.init(page.roomId, page.roomNo);
        page.ready = true;
    })

    Row {
        id: bar
        x: 5
        y: 5
        width: parent.width - 10
        height: 50
        spacing: 5

        CardEntryButton {
            anchors.verticalCenter: parent.verticalCenter
            width: vm.usedRoomMod ? 0 : 150
            visible: !vm.usedRoomMod
            vm: vm
        }
        HoursStepper {
            anchors.verticalCenter: parent.verticalCenter
            caption: "开房时长"
            value: vm.hours
            onEdited: vm.hours = value
        }
        Item {
            width: Math.max(0, bar.width - x - confirm.width)
            height: 1
        }
        PendingButton {
            id: confirm
            objectName: "confirmButton"
            anchors.verticalCenter: parent.verticalCenter
            text: "确定开房"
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
        x: 5
        anchors.top: bar.bottom
        anchors.topMargin: 5
        width: parent.width - 10
        height: parent.height - 55 - 10
        model: vm.pCardListModel
        onDeleteClicked: vm.deleteCard(index)
    }
}
