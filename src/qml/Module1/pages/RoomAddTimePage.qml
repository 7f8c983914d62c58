import QtQuick 2.15
import "../../Components"
import GlobalConfig 1.0
import RestAddTimeVm 1.0
import "../../../js/Func.js" as Func

// Further hours for a rest room.
Item {
    id: page
    objectName: "RoomAddTimePage"

    property string roomId: ""
    property string roomNo: ""
    readonly property alias vm: vm
    property bool ready: false   // its first load has run

    RestAddTimeVm {
        id: vm
    }

    // the hours as last read (before the send, or by the check of an add without an answer)
    Connections {
        target: vm
        function onRoomHoursChanged() {
            if (vm.roomHours >= 0)
                dlg.showOpenHours(vm.roomHours);
        }
    }

    Component.onCompleted: Func.timerOnce(page, GlobalConfig.initDelyTime, function () {
        vm.init(page.roomId);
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

    Rectangle {
        x: 5
        anchors.top: bar.bottom
        anchors.topMargin: 5
        width: parent.width - 10
        height: parent.height - 55 - 10
        color: Theme.pageGroundColor

        HoursStepper {
            x: 6
            y: 6
            height: 60
            spacing: 10
            caption: "增加时长"
            glyphSize: 32
            valuePixelSize: 24
            value: vm.hours
            onEdited: vm.hours = value
        }
    }
}
