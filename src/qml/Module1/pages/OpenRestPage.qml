import QtQuick 2.15
import OpenRestVm 1.0
import "../../../js/Func.js" as Func

// Opening a vacant room as a rest room: typed hand cards and one of the room's fee plans.
Item {
    id: page
    objectName: "OpenRestPage"

    property string roomId: ""
    property string roomNo: ""
    readonly property alias vm: vm
    property bool ready: false   // its first load has run

    OpenRestVm {
        id: vm
    }

    Component.onCompleted: Func.delay15(page, function () {
        vm.init(page.roomId, page.roomNo);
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
            vm: vm
        }
        PendingButton {
            objectName: "confirmButton"
            anchors.right: parent.right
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

    Row {
        x: 5
        anchors.top: bar.bottom
        anchors.topMargin: 5
        width: parent.width - 10
        height: parent.height - 55 - 10
        spacing: 5

        CardTileGrid {
            width: parent.width * 0.4
            height: parent.height
            model: vm.pCardListModel
            onDeleteClicked: vm.deleteCard(index, cardNo)
        }
        PlanTileGrid {
            width: parent.width * 0.6 - 5
            height: parent.height
            model: vm.pPlanListModel
            onPicked: vm.checkPlan(index)
        }
    }
}
