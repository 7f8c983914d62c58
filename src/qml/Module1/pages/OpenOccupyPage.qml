import QtQuick 2.15
import "../../Components"
import QtQuick.Controls 2.15
import OpenOccupyVm 1.0
import "../../../js/Func.js" as Func

// Special occupancy: one of the venue's reasons and a free remark.
Item {
    id: page
    objectName: "OpenOccupyPage"

    property string roomId: ""
    property string roomNo: ""
    readonly property alias vm: vm
    property bool ready: false   // its first load has run

    OpenOccupyVm {
        id: vm
    }

    Component.onCompleted: Func.delay15(page, function () {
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
            text: "确  定"
            enabled: vm.isEnabled && page.ready && !vm.pending.checking
            pending: vm.pending
            onCheckedDone: dlg.save()
            onClicked: send(function () {
                vm.remark = remarkArea.text;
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

        Rectangle {
            width: parent.width * 0.55
            height: parent.height
            color: Theme.pageGroundColor

            GridView {
                id: reasons
                objectName: "occupyGrid"
                anchors.fill: parent
                anchors.margins: 3
                clip: true
                cellWidth: 150
                cellHeight: 48
                model: vm.pOccupyListModel

                delegate: Item {
                    id: cell
                    required property int index
                    required property string occupyName
                    required property string backColor
                    required property string foreColor

                    objectName: "occupy_" + index
                    width: 150
                    height: 48

                    Rectangle {
                        width: 146
                        height: 45
                        radius: 5
                        border.width: 2
                        border.color: Theme.pickColor
                        color: cell.backColor

                        PlainText {
                            anchors.centerIn: parent
                            text: cell.occupyName
                            color: cell.foreColor
                            font.bold: true
                            font.pixelSize: 18
                        }
                    }

                    MouseArea {
                        anchors.fill: parent
                        onClicked: vm.checkOccupy(cell.index)
                    }
                }
            }
        }

        Rectangle {
            width: parent.width * 0.45 - 5
            height: parent.height
            color: Theme.pageGroundColor
            clip: true

            TextArea {
                id: remarkArea
                objectName: "remarkArea"
                anchors.fill: parent
                anchors.margins: 5
                wrapMode: TextEdit.Wrap
                text: vm.remark
            }
        }
    }
}
