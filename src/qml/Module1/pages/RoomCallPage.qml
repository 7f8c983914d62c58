import QtQuick 2.15
import RoomCallVm 1.0
import "../../Components"

// Staff called to a room, a count per kind of call. No menu leads here yet and nothing fills
// the list; the page works once both are supplied.
Item {
    id: page
    objectName: "RoomCallPage"

    property string roomId: ""
    property string roomNo: ""
    readonly property alias vm: vm
    property bool ready: false   // its first load has run

    RoomCallVm {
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

        PageButton {
            objectName: "confirmButton"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: "确定呼叫"
            enabled: vm.isEnabled && page.ready
            onClicked: {
                if (vm.save())
                    dlg.save();
            }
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
            objectName: "callGrid"
            anchors.fill: parent
            anchors.margins: 3
            clip: true
            cellWidth: 250
            cellHeight: 48
            model: vm.pRoomCallModel

            delegate: Item {
                id: call
                required property int index
                required property string callName
                required property int num

                objectName: "call_" + index
                width: 250
                height: 48

                Rectangle {
                    width: 246
                    height: 45
                    radius: 3
                    color: "#E5E5E5"

                    Row {
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 10
                        PlainText {
                            width: 100
                            anchors.verticalCenter: parent.verticalCenter
                            horizontalAlignment: Text.AlignHCenter
                            text: call.callName
                            font.bold: true
                            font.pixelSize: 18
                        }
                        CallCountTile {
                            objectName: "minus"
                            glyph: "\ue690"
                            enabled: vm.isEnabled
                            onClicked: vm.pRoomCallModel.sub(call.index)
                        }
                        PlainText {
                            objectName: "count"
                            width: 40
                            anchors.verticalCenter: parent.verticalCenter
                            horizontalAlignment: Text.AlignHCenter
                            text: String(call.num)
                            font.bold: true
                            font.pixelSize: 18
                        }
                        CallCountTile {
                            objectName: "plus"
                            glyph: "\ue68f"
                            enabled: vm.isEnabled
                            onClicked: vm.pRoomCallModel.add(call.index)
                        }
                    }
                }
            }
        }
    }
}
