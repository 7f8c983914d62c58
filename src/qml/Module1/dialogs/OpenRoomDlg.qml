import QtQuick 2.15
import QtQuick.Controls 2.15
import OpenRoomVm 1.0
import "../../Components"
import "../../../js/Func.js" as Func
import "../../../js/Markup.js" as Markup

// The open-room dialog of a vacant room: its number, type and floor, the actions the operator
// may take, and below them the page of the chosen action. Returns nothing: the board follows
// the venue's push.
RoomPageHost {
    id: dlg
    objectName: "openRoomDlg"

    roomVm: vm
    pageArea: pageLoader

    width: 960
    height: 680

    function pick(index, code) {
        menu.current = index;
        pageLoader.source = "";
        if (code === "MASS_ROOM") {
            openPage("OpenMassPage.qml");
        } else if (code === "REST_ROOM") {
            openPage("OpenRestPage.qml");
        } else if (code === "OCCUPY_ROOM") {
            openPage("OpenOccupyPage.qml");
        } else if (code === "CLEAN_ROOM") {
            // while an earlier one is being checked, the view model says so and sends nothing
            var ok = vm.pendingClean.checking
                || dlg.showDialog("msgConfirmDlg", { "titleText": "提示",
                                                     "contentText": "确定要将当前房间【" + Markup.escaped(vm.roomNo)
                                                                    + "】转成清扫房?" });
            if (ok === true && vm.cleanRoom())
                dlg.save();
        }
    }

    OpenRoomVm {
        id: vm
    }

    // Turned into a room being cleaned without an answer, and seen done: the dialog ends as after
    // a success.
    Connections {
        target: vm.pendingClean
        function onDone() { dlg.save(); }
    }

    component InfoText: Row {
        property alias caption: captionText.text
        property alias value: valueText.text
        spacing: 4
        PlainText {
            id: captionText
            anchors.verticalCenter: parent.verticalCenter
            color: "#474748"
            font.bold: true
            font.pointSize: 14
        }
        PlainText {
            id: valueText
            anchors.verticalCenter: parent.verticalCenter
            color: Theme.textColor
            font.bold: true
            font.pointSize: 14
        }
    }

    contentItem: Item {
        Rectangle {
            anchors.fill: parent
            anchors.margins: 15
            color: Theme.panelColor
            radius: 5

            RoomDialogHeader {
                id: header
                width: parent.width
                title: "包房操作"
                font.pointSize: 15
                onCloseClicked: dlg.visible = false
            }

            PendingNote {
                x: 10
                anchors.verticalCenter: header.verticalCenter
                width: parent.width / 2 - 80
                watch: vm.pendingClean
            }

            Row {
                id: info
                anchors.top: header.bottom
                x: 10
                width: parent.width - 20
                height: 50

                InfoText {
                    objectName: "roomNoField"
                    width: info.width * 0.3
                    height: info.height
                    caption: "房间号: "
                    value: vm.roomNo
                }
                InfoText {
                    objectName: "typeField"
                    width: info.width * 0.3
                    height: info.height
                    caption: "房型: "
                    value: vm.typeName
                }
                InfoText {
                    objectName: "floorField"
                    width: info.width * 0.3
                    height: info.height
                    caption: "楼层: "
                    value: vm.floorName
                }
            }

            RoomMenuGrid {
                id: menu
                objectName: "menuGrid"
                anchors.top: info.bottom
                x: 10
                width: parent.width - 20
                model: vm.pMenuModel
                enabled: vm.isEnabled
                onPicked: Func.delay15(dlg, function () { dlg.pick(index, code); })
            }

            Loader {
                id: pageLoader
                objectName: "pageArea"
                anchors.top: menu.bottom
                anchors.topMargin: 5
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 5
                x: 5
                width: parent.width - 10
                asynchronous: true
            }
        }
    }
}
