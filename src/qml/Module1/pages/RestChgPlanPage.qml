import QtQuick 2.15
import RestChgPlanVm 1.0
import "../../../js/Func.js" as Func

// Another fee plan for a rest room.
Item {
    id: page
    objectName: "RestChgPlanPage"

    property string roomId: ""
    property string roomNo: ""
    readonly property alias vm: vm
    property bool ready: false   // its first load has run

    RestChgPlanVm {
        id: vm
    }

    // roomNo goes along as the page has always passed it; init takes the room id only.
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

        PendingButton {
            objectName: "confirmButton"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: "确定修改"
            enabled: vm.isEnabled && page.ready && !vm.pending.checking
            pending: vm.pending
            onCheckedDone: dlg.save()
            onClicked: send(function () {
                if (vm.save())
                    dlg.save();
            })
        }
    }

    PlanTileGrid {
        x: 5
        anchors.top: bar.bottom
        anchors.topMargin: 5
        width: parent.width - 10
        height: parent.height - 55 - 10
        model: vm.pPlanListModel
        watermarkPixelSize: 30
        onPicked: vm.selectPlan(index)
    }
}
