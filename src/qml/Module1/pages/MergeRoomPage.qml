import QtQuick 2.15
import MergeRoomVm 1.0
import "../../Components"
import "../../../js/Func.js" as Func

// Rooms that join this room's group: the rooms of no group, then one section per group; rooms of
// several sections may be chosen together.
Item {
    id: page
    objectName: "MergeRoomPage"

    property string roomId: ""
    property string roomNo: ""
    readonly property alias vm: vm
    property bool ready: false   // its first load has run

    MergeRoomVm {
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

        RoomNoEntryButton {
            anchors.verticalCenter: parent.verticalCenter
            onEntered: vm.getRoomList(roomNo)
        }
        PendingButton {
            objectName: "confirmButton"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: "确定并房"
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

        ListView {
            id: sections
            objectName: "sectionList"
            anchors.fill: parent
            anchors.margins: 3
            spacing: 3
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: vm.pRoomModel

            delegate: Rectangle {
                id: section
                required property int index
                required property string name
                required property var roomModel

                objectName: "section_" + index
                width: sections.width
                height: title.height + rooms.height + 10
                radius: 4
                color: "#FDFDFD"

                PlainText {
                    id: title
                    x: 5
                    y: 5
                    text: section.name
                    font.bold: true
                    font.pixelSize: 18
                }
                PickTileGrid {
                    id: rooms
                    anchors.top: title.bottom
                    anchors.topMargin: 5
                    x: 5
                    width: parent.width - 10
                    height: contentHeight
                    interactive: false
                    cellHeight: 50
                    model: section.roomModel
                    onPicked: section.roomModel.onSelected(index)
                }
            }
        }
    }
}
