import QtQuick 2.15
import QtQuick.Controls 2.15
import Module1Vm 1.0
import MyMessage 1.0
import GlobalConfig 1.0
import "../Components"
import "../DlgManager.js" as Dlg
import "../../js/Func.js" as Func
import "../../js/CardPrompt.js" as CardPrompt

// The room board: state tabs, search and view buttons above the rooms; floor and type filters
// and the rooms over their time beside them. A tile opens the dialog its state calls for; the
// board itself changes nothing when a dialog closes, the server's push brings the change.
ScreenPage {
    id: page
    objectName: "roomBoard"
    vm: Module1Vm {}

    // Opens a dialog by name and returns its result (tests put a scripted double here).
    property var showDialog: function (name, properties) {
        return Dlg.showDialog(name, properties);
    }
    // Cell sizes, fixed once the page first has its width.
    property bool sized: false
    property real roomWidth: 0
    property real roomHeight: 0
    property real gRoomWidth: 0
    property real gRoomHeight: 0
    // A tile whose lines need more than that height (a small screen, many cards) makes every tile
    // of its view that high: flat and grouped tiles apart, each the tallest need of the tiles made
    // since its rooms were last loaded anew.
    CellNeed {
        id: roomNeed
    }
    CellNeed {
        id: gRoomNeed
    }
    Connections {
        target: vm.pRoomModel
        function onModelAboutToBeReset() { roomNeed.reset(); }
    }
    Connections {
        target: vm.pRoomSortModel
        function onModelAboutToBeReset() { gRoomNeed.reset(); }
    }

    Rectangle {
        anchors.fill: parent
        color: "white"
    }

    component SearchButton: TextButton {
        width: 120
        height: 48
        radius: 8
        buttonColor: "#E8E9E9"
        border.color: "#D0D1D1"
        textColor: "#5A5A5A"
        pixelSize: 17
    }

    // A tile touch, or a room found by the search.
    function touchRoom(roomNo, status, dirtyFlg, roomLock, cleanFlg) {
        if (status === "0") {
            if (roomLock === "1") {
                MyMessage.showError("当前包房已被预约,不能直接开房");
                return;
            }
            showDialog("openRoomDlg", { "roomId": roomNo });
        } else if (status === "11" || status === "12") {
            showDialog("roomDetailDlg", { "roomId": roomNo });
        } else if (status === "10") {
            var ok = showDialog("confirmDlg", { "titleText": "提示",
                                                "contentText": "确定要将当前房间【" + roomNo + "】转成空闲房?" });
            if (ok === true)
                vm.cleanRoom(roomNo, true);
        }
    }

    function tileTouched(roomNo, status, dirtyFlg, roomLock, cleanFlg) {
        Func.delay15(page, function () { touchRoom(roomNo, status, dirtyFlg, roomLock, cleanFlg); });
    }

    // The number typed into the keypad dialog, or "" when it was cancelled.
    function askNumber(prompt) {
        var res = showDialog("numKeyDlg", { "strText": prompt });
        if (res === undefined || res === null || res.dlgResult !== true || !res.inputText)
            return "";
        return res.inputText;
    }

    function searchRoom() {
        Func.delay15(page, function () {
            var no = askNumber("请输入房间号");
            if (no !== "")
                vm.queryRoom(no);
        });
    }

    // The card read on the hand-card reader or typed; one not found is asked for again.
    function searchCard() {
        Func.delay15(page, function () {
            CardPrompt.ask(page, showDialog, { "strText": "请输入手牌号", "isReadOk": true, "readType": 1 },
                           function (uid, no) { return uid !== "" || no !== "" ? vm.queryCard(no, uid) : true; });
        });
    }

    function computeSizes() {
        if (sized || body.leftWidth <= 0)
            return;
        if (vm.itemColumns === 0)
            vm.itemColumns = 8;
        roomWidth = body.leftWidth / vm.itemColumns;
        roomHeight = roomWidth * 0.85;
        gRoomWidth = (body.leftWidth - 40) / vm.itemColumns;
        gRoomHeight = gRoomWidth * 0.85;
        sized = true;
    }

    Component.onCompleted: {
        vm.selectRoomSignal.connect(touchRoom);
        computeSizes();
    }

    Component.onDestruction: {
        overTimeList.model = null;
        statusTabs.model = null;
        bandList.model = null;
    }

    Item {
        id: header
        x: 6
        y: 6
        width: parent.width - 12
        height: 48

        // On a narrow screen the tabs run past their room: they scroll, a bar under them shows
        // how far, and the arrow beside them brings the hidden ones into view.
        readonly property bool tabsOverflow: statusTabs.contentWidth > width - buttons.width - 6

        ListView {
            id: statusTabs
            objectName: "statusTabs"
            anchors.left: parent.left
            anchors.right: header.tabsOverflow ? tabsMore.left : buttons.left
            anchors.rightMargin: 6
            height: parent.height
            orientation: ListView.Horizontal
            spacing: 2
            clip: true
            snapMode: ListView.SnapOneItem
            boundsBehavior: Flickable.StopAtBounds
            currentIndex: 0
            enabled: vm.isEnabled
            model: vm.pRoomStatusModel
            ScrollBar.horizontal: ScrollBar {
                objectName: "tabsBar"
                policy: header.tabsOverflow ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
                interactive: false
            }

            delegate: StatusTab {
                current: ListView.isCurrentItem
                onPicked: {
                    if (!vm.isEnabled)
                        return;
                    statusTabs.currentIndex = index;
                    statusTabs.positionViewAtIndex(index, ListView.Contain);
                    vm.onSelectStatus(statusCode);
                }
            }
        }

        Rectangle {
            id: tabsMore
            objectName: "tabsMore"
            anchors.right: buttons.left
            anchors.rightMargin: 6
            visible: header.tabsOverflow
            width: 32
            height: parent.height
            radius: 8
            color: "#E8E9E9"
            border.color: "#D0D1D1"

            PlainText {
                anchors.centerIn: parent
                text: statusTabs.atXEnd ? "‹" : "›"
                color: "#5A5A5A"
                font.bold: true
                font.pixelSize: 28
            }
            MouseArea {
                anchors.fill: parent
                onClicked: {
                    if (statusTabs.atXEnd)
                        statusTabs.positionViewAtBeginning();
                    else
                        statusTabs.positionViewAtEnd();
                }
            }
        }

        Row {
            id: buttons
            anchors.right: parent.right
            height: parent.height
            spacing: 6

            SearchButton {
                objectName: "roomSearchButton"
                text: "房间搜索"
                onClicked: page.searchRoom()
            }

            SearchButton {
                objectName: "cardSearchButton"
                visible: !vm.usedRoomMod
                text: "手牌搜索"
                onClicked: page.searchCard()
            }

            Rectangle {
                id: groupSwitch
                objectName: "groupSwitch"
                width: parent.height
                height: parent.height
                radius: 8
                color: vm.isGroupMode ? "#150B9E9F" : "#E8E9E9"
                border.color: vm.isGroupMode ? "#0B9E9F" : "#D0D1D1"

                IconText {
                    anchors.centerIn: parent
                    iconText: "\ue709"
                    pixelSize: 28
                    iconColor: vm.isGroupMode ? "#0B9E9F" : "#9A9A9A"
                }

                MouseArea {
                    anchors.fill: parent
                    onClicked: {
                        if (vm.isEnabled)
                            vm.onChgMode();
                    }
                }
            }
        }
    }

    Item {
        id: body
        x: 6
        anchors.top: header.bottom
        anchors.topMargin: 5
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 6
        width: parent.width - 12

        readonly property real leftWidth: width * 0.82 - 5
        onLeftWidthChanged: page.computeSizes()

        GridView {
            id: roomGrid
            objectName: "roomGrid"
            width: body.leftWidth
            height: parent.height
            visible: !vm.isGroupMode
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            cellWidth: page.roomWidth
            cellHeight: Math.max(page.roomHeight, roomNeed.height)
            model: vm.pRoomModel
            delegate: RoomTile {
                width: page.roomWidth
                height: roomGrid.cellHeight
                partHeight: page.roomHeight
                fontBase: page.gRoomWidth
                onTouched: page.tileTouched(roomNo, status, dirtyFlg, roomLock, cleanFlg)
                onNeededHeightChanged: roomNeed.report(neededHeight)
                Component.onCompleted: roomNeed.report(neededHeight)
            }
        }

        ListView {
            id: bandList
            objectName: "bandList"
            width: body.leftWidth
            height: parent.height
            visible: vm.isGroupMode
            clip: true
            spacing: 3
            boundsBehavior: Flickable.StopAtBounds
            model: vm.pRoomSortModel
            delegate: RoomBand {
                width: bandList.width
                cellWidth: page.gRoomWidth
                cellHeight: Math.max(page.gRoomHeight, gRoomNeed.height)
                partHeight: page.gRoomHeight
                onTileNeed: gRoomNeed.report(needed)
                onTileTouched: page.tileTouched(roomNo, status, dirtyFlg, roomLock, cleanFlg)
            }
        }

        Column {
            anchors.right: parent.right
            width: parent.width * 0.18
            height: parent.height
            spacing: 8

            FilterPanel {
                width: parent.width
                height: body.height * 0.25
                title: "楼层"
                ChipList {
                    objectName: "floorList"
                    anchors.fill: parent
                    model: vm.pRoomFloorModel
                    onPicked: {
                        if (vm.isEnabled)
                            vm.onChgFloor(id);
                    }
                }
            }

            FilterPanel {
                width: parent.width
                height: body.height * 0.30
                title: "房型"
                ChipList {
                    objectName: "typeList"
                    anchors.fill: parent
                    model: vm.pRoomTypeModel
                    typeChips: true
                    onPicked: {
                        if (vm.isEnabled)
                            vm.onChgType(id);
                    }
                }
            }

            FilterPanel {
                id: overTimePanel
                width: parent.width
                height: body.height * 0.25
                title: "异常"
                warning: true
                ListView {
                    id: overTimeList
                    objectName: "overTimeList"
                    anchors.fill: parent
                    clip: true
                    interactive: false
                    model: vm.pRoomOverTimeModel
                    delegate: Row {
                        required property string roomNo
                        required property string overDesc
                        x: 8
                        width: overTimeList.width - 16
                        height: 26
                        spacing: 6
                        PlainText {
                            id: overRoom
                            anchors.verticalCenter: parent.verticalCenter
                            text: roomNo
                            color: overTimePanel.accentColor
                            font.bold: true
                            font.pixelSize: 15
                        }
                        PlainText {
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width - overRoom.width - parent.spacing
                            text: overDesc
                            color: "white"
                            elide: Text.ElideRight
                            font.pixelSize: 15
                        }
                    }
                }
            }
        }
    }
}
