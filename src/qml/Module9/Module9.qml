import QtQuick 2.15
import GlobalConfig 1.0
import Module9Vm 1.0
import "../Components"
import "../QueueDesk"

// 服务叫号: the RuvaZ5 queue of this station, its technicians, calls into a room, and the hand-off
// to consumption.
QueueDeskPage {
    id: page
    objectName: "module9Page"
    vm: module9Vm

    readonly property bool narrow: page.width <= 1440 && module9Vm.isHeigh

    // The room a call goes to, or null when the choice was cancelled.
    function chooseRoom() {
        var res = showDialog("roomSelectDlg", {});
        return accepted(res) ? res.roomNo : null;
    }

    function callInto(orderId) {
        var roomNo = chooseRoom();
        if (roomNo !== null)
            module9Vm.callNext(orderId, roomNo);
    }

    // A waiting row's button, by its caption.
    function waitAction(name, orderId, cardNo) {
        later(function () {
            switch (name) {
            case "删":
                guarded(cancelText(cardNo), module9Vm.isDelNeedAuth, function () { module9Vm.cancelWait(orderId); });
                break;
            case "叫":
                guarded("", module9Vm.isCallNeedAuth, function () { page.callInto(orderId); });
                break;
            case "过":
                guarded(passText(cardNo), module9Vm.isPassNeedAuth, function () { module9Vm.cross(orderId); });
                break;
            case "下":
                guarded("", module9Vm.isDownMoveNeedAuth, function () { module9Vm.sort(orderId, 2); });
                break;
            case "上":
                guarded("", module9Vm.isUpMoveNeedAuth, function () { module9Vm.sort(orderId, 1); });
                break;
            }
        });
    }

    // A technician row's button. "叫" asks nothing and repeats the call of the row tapped now: a
    // reload in between would move another technician to that index.
    function staffAction(name, index, staffNo, cardNo) {
        if (name === "叫") {
            module9Vm.recall(index);
            return;
        }
        later(function () {
            switch (name) {
            case "删":
                guarded(cancelText(cardNo), module9Vm.isDelNeedAuth, function () { module9Vm.staffCanncel(staffNo); });
                break;
            case "过":
                guarded(passText(cardNo), module9Vm.isPassNeedAuth, function () { module9Vm.staffCross(staffNo); });
                break;
            }
        });
    }

    // A passed row's button: the bath queue's staff-check setting applies here.
    function passAction(name, orderId, cardNo) {
        later(function () {
            if (name === "取消")
                guarded(cancelText(cardNo), GlobalConfig.isZyNeedAuth, function () { module9Vm.cancelWait(orderId); });
            else if (name === "叫号")
                guarded("", GlobalConfig.isZyNeedAuth, function () { module9Vm.callNext(orderId, ""); });
        });
    }

    function callNextOne() {
        guarded("", module9Vm.isCallNextNeedAuth, function () { page.callInto(""); });
    }

    Module9Vm {
        id: module9Vm
    }

    // -- the two waiting lists
    Item {
        id: leftArea
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.right: rightColumn.left
        anchors.margins: 8

        Repeater {
            model: module9Vm.isHeigh ? 2 : 1
            Column {
                required property int index
                readonly property bool chosen: index === 1
                x: index * leftArea.width / 2
                width: module9Vm.isHeigh ? leftArea.width / 2 - 4 : leftArea.width
                height: leftArea.height
                spacing: 6
                Text {
                    height: 36
                    verticalAlignment: Text.AlignVCenter
                    text: (chosen ? "点钟等叫" : "轮钟等叫") + " [ "
                          + (chosen ? module9Vm.heighCount : module9Vm.normalCount) + " ]"
                    font.pixelSize: Theme.titlePixelSize
                    font.bold: true
                    color: Theme.textColor
                }
                ListView {
                    objectName: chosen ? "heighList" : "normalList"
                    width: parent.width
                    height: parent.height - 42
                    clip: true
                    spacing: 4
                    model: chosen ? module9Vm.pHeighQueue : module9Vm.pNormalQueue
                    delegate: WaitV5Row {
                        width: ListView.view.width
                        chosenList: chosen
                        enabledButtons: module9Vm.isEnabled
                        narrow: page.narrow
                        onAction: page.waitAction(name, orderId, cardNo)
                    }
                }
            }
        }
    }

    // -- the buttons, the technicians and the passed list
    Column {
        id: rightColumn
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.margins: 8
        width: page.columnWidth
        spacing: 8

        Row {
            id: mainButtons
            width: parent.width
            spacing: 6
            readonly property real buttonWidth: (width - spacing * 3) / 4
            Repeater {
                model: [["callNextButton", "叫下一位"], ["consumeButton", "下   单"],
                        ["sellSumButton", "业绩查询"], ["addButton", "加入排队"]]
                TextButton {
                    required property var modelData
                    objectName: modelData[0]
                    width: mainButtons.buttonWidth
                    text: modelData[1]
                    // no other call while the last one's outcome is checked
                    enabled: module9Vm.isEnabled && (modelData[0] !== "callNextButton" || !module9Vm.calling.checking)
                    onClicked: page.later(function () {
                        switch (modelData[0]) {
                        case "callNextButton": page.callNextOne(); break;
                        case "consumeButton": page.consume(); break;
                        case "sellSumButton": page.showDialog("sellSumDlg", {}); break;
                        case "addButton": page.showDialog("addQueueV5Dlg", {}); break;
                        }
                    })
                }
            }
        }

        PendingNotes {
            id: pendingNotes
            width: parent.width
            lines: module9Vm.checkNotes
        }

        Item {
            id: listsArea
            width: parent.width
            height: rightColumn.height - mainButtons.height - rightColumn.spacing
                    - pendingNotes.room(rightColumn.spacing)

            Column {
                id: staffBlock
                width: parent.width
                height: listsArea.height * 0.6
                spacing: 4
                Item {
                    width: parent.width
                    height: 36
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "技师列表"
                        font.pixelSize: Theme.titlePixelSize
                        font.bold: true
                        color: Theme.textColor
                    }
                    TextButton {
                        objectName: "passLogButton"
                        anchors.right: parent.right
                        height: 32
                        text: "过号记录"
                        enabled: module9Vm.isEnabled
                        onClicked: page.later(function () { page.showDialog("passRecordDlg", {}); })
                    }
                }
                ListView {
                    objectName: "staffList"
                    width: parent.width
                    height: parent.height - 40
                    clip: true
                    spacing: 4
                    model: module9Vm.pStaffQueue
                    delegate: StaffV5Row {
                        width: ListView.view.width
                        enabledButtons: module9Vm.isEnabled
                        onAction: page.staffAction(name, index, staffNo, cardNo)
                    }
                }
            }
            Column {
                anchors.top: staffBlock.bottom
                anchors.bottom: parent.bottom
                width: parent.width
                spacing: 4
                Text {
                    height: 36
                    verticalAlignment: Text.AlignVCenter
                    text: "过号列表 [ " + module9Vm.passCount + " ]"
                    font.pixelSize: Theme.titlePixelSize
                    font.bold: true
                    color: Theme.textColor
                }
                ListView {
                    objectName: "passList"
                    width: parent.width
                    height: parent.height - 40
                    clip: true
                    spacing: 4
                    model: module9Vm.pPassQueue
                    delegate: CalledRow {
                        width: ListView.view.width
                        passed: true
                        enabledButtons: module9Vm.isEnabled
                        onAction: page.passAction(name, orderId, cardNo)
                    }
                }
            }
        }
    }
}
