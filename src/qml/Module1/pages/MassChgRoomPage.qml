import QtQuick 2.15
import MassChgRoomVm 1.0
import "../../../js/Func.js" as Func

// Moving a massage room, with its guests, to a vacant room.
Item {
    id: page
    objectName: "MassChgRoomPage"

    property string roomId: ""
    property string roomNo: ""
    readonly property alias vm: vm
    property bool ready: false   // its first load has run

    MassChgRoomVm {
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

    TargetRoomGrid {
        x: 5
        anchors.top: bar.bottom
        anchors.topMargin: 5
        width: parent.width - 10
        height: parent.height - 55 - 10
        model: vm.pEmptyRoomModel
        onPicked: vm.selectRoom(index)
    }
}
