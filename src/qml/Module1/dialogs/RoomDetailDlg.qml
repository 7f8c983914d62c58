import QtQuick 2.15
import QtQuick.Controls 2.15
import RoomDetailVm 1.0
import "../../Components"
import "../../../js/Func.js" as Func

// The room-detail dialog of a massage or rest room: the room's detail, the operations the
// operator may take, and below them the page of the chosen operation. Cancelling the opening
// and leaving the group run here after a confirmation. Returns nothing: the board follows the
// venue's push.
//
// What a page may use: `roomId` and `roomNo` (both the room number) set when it is loaded;
// `vm`, this dialog's view model, unless the page names a view model of its own `vm`;
// `dlg.roomDetail()`, the dialog's copy of the room's detail, whatever the page names its own;
// `dlg.save()` once its operation has succeeded, which closes the dialog;
// `dlg.showOpenHours(hours)` when the page has read the room's hours anew.
RoomPageHost {
    id: dlg
    objectName: "roomDetailDlg"

    roomVm: vm
    pageArea: pageLoader

    width: 960
    height: 700

    // Read when called: the view model keeps its copy without announcing it.
    function roomDetail() {
        return vm.pRoomDetail;
    }

    function showOpenHours(hours) {
        vm.openHours = hours + "小时";
    }

    function confirm(text) {
        return dlg.showDialog("confirmDlg", { "titleText": "提示", "contentText": text }) === true;
    }

    readonly property var pageFiles: ({
        "ADD_CARD": "RoomAddCardsPage.qml",
        "MASS_CHG_ROOM": "MassChgRoomPage.qml",
        "REST_CHG_ROOM": "RestChgRoomPage.qml",
        "MASS_CHG_REST": "MassChgRestPage.qml",
        "REST_CHG_MASS": "RestChgMassPage.qml",
        "ADD_TIME": "RoomAddTimePage.qml",
        "REST_CHG_PLAN": "RestChgPlanPage.qml",
        "OUT_ROOM": "LeaveRoomPage.qml",
        "UNION_ROOM": "MergeRoomPage.qml",
        "UNPACK_ROOM": "RoomCardSplitPage.qml",
        "ROOM_CALLING": "RoomCallPage.qml"
    })

    function pick(index, code) {
        menu.current = index;
        pageLoader.source = "";
        if (pageFiles.hasOwnProperty(code)) {
            openPage(pageFiles[code]);
        } else if (code === "LEAVE_TEAM") {
            // while an earlier one is being checked, the view model says so and sends nothing
            if ((vm.pendingTeam.checking || confirm("确定要离开团体")) && vm.cancelTeam())
                dlg.save();
        } else if (code === "CANCEL_ROOM") {
            if ((vm.pendingCancel.checking || confirm("确定要取消当前房间【" + vm.roomNo + "】?")) && vm.cancelRoom())
                dlg.save();
        }
    }

    RoomDetailVm {
        id: vm
    }

    // An operation of the dialog whose outcome was unknown and is now seen done ends it as a
    // success would.
    Connections {
        target: vm.pendingCancel
        function onDone() { dlg.save(); }
    }
    Connections {
        target: vm.pendingTeam
        function onDone() { dlg.save(); }
    }
    Connections {
        target: vm.pendingReset
        function onDone() { dlg.save(); }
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
                title: "包房详情"
                font.pixelSize: 24
                onCloseClicked: dlg.visible = false
            }

            // What the checks of the dialog's own operations say (left of the title).
            Column {
                objectName: "pendingNotes"
                x: 10
                anchors.verticalCenter: header.verticalCenter
                width: parent.width / 2 - 80
                PendingNote { width: parent.width; watch: vm.pendingCancel }
                PendingNote { width: parent.width; watch: vm.pendingTeam }
                PendingNote { width: parent.width; watch: vm.pendingReset }
            }

            Rectangle {
                id: infoPanel
                objectName: "infoPanel"
                anchors.top: header.bottom
                x: 5
                width: parent.width - 10
                height: (parent.height - header.height) * 0.3
                color: "white"
                radius: 5

                Column {
                    id: rows
                    x: 15
                    y: 10
                    width: parent.width - 30 - 120
                    spacing: 10

                    readonly property real third: width * 0.33

                    Row {
                        width: rows.width
                        DetailField {
                            objectName: "roomNoField"
                            width: rows.third
                            caption: "房  间  号:"
                            value: vm.roomNo + "【" + vm.statusStr + "】"
                            valuePixelSize: 17
                        }
                        DetailField { width: rows.third; caption: "房       型:"; value: vm.roomType }
                        DetailField { width: rows.width * 0.34 - 10; caption: "楼       层:"; value: vm.roomFloor }
                    }
                    Row {
                        width: rows.width
                        DetailField { width: rows.third; caption: "计费方案:"; value: vm.planName }
                        DetailField { width: rows.third; caption: "开房时长:"; value: vm.openHours }
                        DetailField {
                            width: rows.width * 0.34 - 10
                            caption: "开房时间:"
                            value: vm.openTime
                            valuePixelSize: 16
                        }
                    }
                    Row {
                        width: rows.width
                        DetailField { objectName: "usedField"; width: rows.third; caption: "已开时长:"; value: vm.usedHours }
                        DetailField { objectName: "leftField"; width: rows.third; caption: "剩余时长:"; value: vm.leftHours }
                        DetailField {
                            objectName: "overField"
                            width: rows.width * 0.34 - 10
                            caption: "超时时长:"
                            value: vm.overHours
                        }
                    }
                    Row {
                        width: rows.width
                        DetailField { objectName: "openerField"; width: rows.third; caption: "开  房  人:"; value: vm.staffNo }
                        DetailField { width: rows.width * 2 / 3 - 10; caption: "备注信息:"; value: vm.remark }
                    }
                    DetailField { width: rows.width; caption: "联房房号:"; value: vm.groupRoom }
                }
            }

            Rectangle {
                anchors.top: infoPanel.bottom
                anchors.topMargin: 5
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 5
                x: 5
                width: parent.width - 10
                color: "white"
                radius: 5

                RoomMenuGrid {
                    id: menu
                    objectName: "menuGrid"
                    x: 5
                    y: 5
                    width: parent.width - 10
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
}
