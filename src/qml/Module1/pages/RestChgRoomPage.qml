import QtQuick 2.15
import RestChgRoomVm 1.0
import "../../Components"
import "../../../js/Func.js" as Func

// Moving a rest room, with its guests, to a vacant room on one of that room's fee plans.
Item {
    id: page
    objectName: "RestChgRoomPage"

    property string roomId: ""
    property string roomNo: ""
    readonly property alias vm: vm
    property bool ready: false   // its first load has run

    RestChgRoomVm {
        id: vm
    }

    Component.onCompleted: Func.delay15(page, function () {
        vm.init(page.roomId);
        page.ready = true;
    })

    RoomMoveBar {
        id: bar
        x: 5
        y: 5
        width: parent.width - 10
        pageVm: vm
        ready: page.ready
    }

    Row {
        x: 5
        anchors.top: bar.bottom
        anchors.topMargin: 5
        width: parent.width - 10
        height: parent.height - 55 - 10
        spacing: 5

        TargetRoomGrid {
            width: parent.width * 0.55
            height: parent.height
            cellWidth: 160
            idleColor: Theme.idleTileColor
            model: vm.pEmptyRoomModel
            onPicked: vm.selectRoom(index)
        }
        PlanTileGrid {
            cellWidth: 185
            width: parent.width * 0.45 - 5
            height: parent.height
            model: vm.pPlanListModel
            onPicked: vm.checkPlan(index)
        }
    }
}
