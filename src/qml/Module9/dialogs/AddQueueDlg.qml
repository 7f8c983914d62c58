import QtQuick 2.15
import QtQuick.Controls 2.15
import GlobalConfig 1.0
import AddQueueV5Vm 1.0
import "../../Components"
import "../../DlgManager.js" as Dlg
import "../../../js/Func.js" as Func
import "../../../js/Figures.js" as Figures
import "../../../js/CardPrompt.js" as CardPrompt

// 加入排队: a guest's hand card, a service item, and a place in the rotation (轮钟) or a requested
// technician (点钟), sent as one add to the RuvaZ5 queue.
DialogPopup {
    id: dlg
    objectName: "addQueueV5Dlg"

    property alias vm: addQueueVm
    property bool dlgResult: false
    // Opens a dialog by name and returns its result (tests put a scripted double here).
    property var showDialog: function (name, properties) {
        return Dlg.showDialog(name, properties);
    }
    readonly property bool canConfirm: addQueueVm.cardNo !== "" && addQueueVm.selectedItemNo !== ""
                                       && (addQueueVm.queueType === "0" || addQueueVm.selectedStaffNo !== "")

    width: 960
    height: 700

    AddQueueV5Vm {
        id: addQueueVm
        onSubmitResult: function (success) {
            if (!success)
                return;
            dlg.dlgResult = true;
            dlg.visible = false;
        }
    }

    function prepare() {
        addQueueVm.cardNo = "";
        addQueueVm.queueType = "0";
        addQueueVm.init();
    }

    function result() {
        return { "dlgResult": dlgResult };
    }

    function dismiss() {
        dlgResult = false;
        dlg.visible = false;
    }

    // The card pad: a read card is checked by its id, a typed number by itself; a card not taken
    // is asked for again.
    function askCard() {
        CardPrompt.ask(dlg, showDialog, { "strText": "请输入手牌号", "isReadOk": true, "readType": 1 },
                       function (uid, typed) { return addQueueVm.validateCardNo(typed, uid); });
    }

    // The technician's state badge, by the state code compared as text.
    function badgeColor(status) {
        if (status >= "5")
            return "#52C41A";
        return status === "4" ? "#FAAD14" : "#BBBBBB";
    }

    function staffDetail(sex, waitMins, preStatusVal, itemName, roomNo) {
        var parts = [];
        if (sex === 1)
            parts.push("男");
        else if (sex === 2)
            parts.push("女");
        if (waitMins > 0)
            parts.push("需等 " + waitMins + " 分钟");
        else if (preStatusVal !== "")
            parts.push(preStatusVal);
        else if (itemName !== "")
            parts.push(itemName);
        if (roomNo !== "")
            parts.push("房号 " + roomNo);
        return parts.length > 0 ? parts.join(" · ") : "---";
    }

    // The card pad opens by itself once the dialog is up; the step dies with the dialog.
    Component.onCompleted: Func.timerOnce(dlg, GlobalConfig.initDelyTime, dlg.askCard)

    contentItem: Rectangle {
        color: Theme.panelColor
        radius: 5

        Rectangle {
            id: header
            width: parent.width
            height: 50
            radius: 5
            color: Theme.confirmColor
            Text {
                anchors.centerIn: parent
                text: "加入排队"
                color: "white"
                font.pixelSize: Theme.titlePixelSize
                font.bold: true
            }
            IconText {
                objectName: "closeControl"
                anchors.right: parent.right
                anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                iconText: "\ue6dd"
                iconColor: "white"
                pixelSize: 32
                MouseArea { anchors.fill: parent; onClicked: dlg.dismiss() }
            }
        }

        // -- the card and the queue type
        Row {
            id: topRow
            anchors.top: header.bottom
            anchors.topMargin: 12
            x: 16
            spacing: 16
            Rectangle {
                width: 440
                height: 60
                radius: 6
                color: "white"
                border.color: Theme.fieldBorderColor
                Row {
                    x: 12
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 12
                    Text { text: "手牌号"; color: Theme.textColor; font.pixelSize: Theme.buttonPixelSize }
                    PlainText {
                        objectName: "cardText"
                        width: 200
                        text: addQueueVm.cardNo !== "" ? addQueueVm.cardNo : "未刷卡"
                        color: addQueueVm.cardNo !== "" ? Theme.textColor : Theme.placeholderColor
                        font.pixelSize: Theme.titlePixelSize
                        font.bold: addQueueVm.cardNo !== ""
                    }
                }
                TextButton {
                    objectName: "cardButton"
                    anchors.right: parent.right
                    anchors.rightMargin: 10
                    anchors.verticalCenter: parent.verticalCenter
                    width: 100
                    text: "输入手牌"
                    onClicked: Func.timerOnce(dlg, GlobalConfig.dlgDeplyTime, function () { dlg.askCard(); })
                }
            }
            Rectangle {
                width: 470
                height: 60
                radius: 6
                color: "white"
                border.color: Theme.fieldBorderColor
                Row {
                    x: 12
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 12
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "排队类型"
                        color: Theme.textColor
                        font.pixelSize: Theme.buttonPixelSize
                    }
                    Repeater {
                        model: [["0", "轮钟"], ["1", "点钟"]]
                        TextButton {
                            required property var modelData
                            objectName: "type" + modelData[0]
                            width: 110
                            text: modelData[1]
                            buttonColor: addQueueVm.queueType === modelData[0] ? Theme.confirmColor : Theme.unchosenColor
                            onClicked: addQueueVm.queueType = modelData[0]
                        }
                    }
                }
            }
        }

        // -- the items, and the technicians under 点钟
        Row {
            id: panels
            anchors.top: topRow.bottom
            // the note of an add without an answer takes a line of its own above the buttons
            anchors.bottom: addNote.visible ? addNote.top : buttons.top
            anchors.margins: 12
            x: 16
            spacing: 16
            readonly property real panelWidth: addQueueVm.queueType === "1" ? (dlg.width - 48) / 2 : dlg.width - 32

            Column {
                width: panels.panelWidth
                height: panels.height
                spacing: 6
                PlainText {
                    objectName: "itemHeader"
                    text: "服务项目  " + (addQueueVm.selectedItemName !== "" ? addQueueVm.selectedItemName : "未选择")
                    color: Theme.textColor
                    font.pixelSize: Theme.buttonPixelSize
                    font.bold: true
                }
                GridView {
                    id: itemGrid
                    objectName: "itemGrid"
                    width: parent.width
                    height: parent.height - 30
                    clip: true
                    cellWidth: width / 2
                    cellHeight: 76
                    model: addQueueVm.itemList
                    delegate: Rectangle {
                        id: itemCell
                        required property int index
                        required property string itemId
                        required property string itemName
                        required property double price
                        required property int timeMins
                        readonly property bool picked: itemId === addQueueVm.selectedItemNo
                        objectName: "itemCell_" + index
                        width: itemGrid.cellWidth - 8
                        height: itemGrid.cellHeight - 8
                        radius: 6
                        color: picked ? Theme.chosenColor : "white"
                        border.color: Theme.fieldBorderColor
                        Column {
                            x: 10
                            anchors.verticalCenter: parent.verticalCenter
                            PlainText {
                                text: itemCell.itemName
                                color: itemCell.picked ? "white" : Theme.textColor
                                font.pixelSize: Theme.buttonPixelSize
                                font.bold: true
                            }
                            PlainText {
                                text: "¥" + Figures.money(itemCell.price) + "   " + itemCell.timeMins + "分钟"
                                color: itemCell.picked ? "white" : Theme.priceColor
                                font.pixelSize: Theme.inputPixelSize
                            }
                        }
                        MouseArea { anchors.fill: parent; onClicked: addQueueVm.onSelectItem(itemCell.index) }
                    }
                    Text {
                        objectName: "itemEmpty"
                        anchors.centerIn: parent
                        visible: itemGrid.count === 0
                        text: "暂无服务项目"
                        color: Theme.placeholderColor
                        font.pixelSize: Theme.buttonPixelSize
                    }
                }
            }

            Column {
                objectName: "staffPanel"
                visible: addQueueVm.queueType === "1"
                width: panels.panelWidth
                height: panels.height
                spacing: 6
                PlainText {
                    objectName: "staffHeader"
                    text: "选择技师  " + (addQueueVm.selectedStaffNo !== "" ? addQueueVm.selectedStaffNo : "未选择")
                    color: Theme.textColor
                    font.pixelSize: Theme.buttonPixelSize
                    font.bold: true
                }
                GridView {
                    id: staffGrid
                    objectName: "staffGrid"
                    width: parent.width
                    height: parent.height - 30
                    clip: true
                    cellWidth: width / 2
                    cellHeight: 80
                    model: addQueueVm.staffList
                    delegate: Rectangle {
                        id: staffCell
                        required property int index
                        required property string staffNo
                        required property string status
                        required property string statusVal
                        required property int sex
                        required property var waitMins
                        required property string preStatusVal
                        required property string itemName
                        required property string roomNo
                        readonly property bool picked: staffNo === addQueueVm.selectedStaffNo
                        objectName: "staffCell_" + index
                        width: staffGrid.cellWidth - 8
                        height: staffGrid.cellHeight - 8
                        radius: 6
                        color: picked ? Theme.countTileColor : "white"
                        border.color: picked ? Theme.confirmColor : Theme.fieldBorderColor
                        border.width: picked ? 2 : 1
                        Column {
                            x: 10
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 4
                            Row {
                                spacing: 8
                                PlainText {
                                    text: staffCell.staffNo
                                    color: Theme.textColor
                                    font.pixelSize: Theme.buttonPixelSize
                                    font.bold: true
                                }
                                Rectangle {
                                    objectName: "badge"
                                    width: badgeText.contentWidth + 12
                                    height: 20
                                    radius: 10
                                    color: dlg.badgeColor(staffCell.status)
                                    PlainText {
                                        id: badgeText
                                        anchors.centerIn: parent
                                        text: staffCell.statusVal
                                        color: "white"
                                        font.pixelSize: 12
                                    }
                                }
                            }
                            PlainText {
                                objectName: "detail"
                                text: dlg.staffDetail(staffCell.sex, staffCell.waitMins, staffCell.preStatusVal,
                                                      staffCell.itemName, staffCell.roomNo)
                                color: Theme.textColor
                                font.pixelSize: 12
                            }
                        }
                        MouseArea { anchors.fill: parent; onClicked: addQueueVm.onSelectStaff(staffCell.index) }
                    }
                    Text {
                        objectName: "staffEmpty"
                        anchors.centerIn: parent
                        visible: staffGrid.count === 0
                        text: addQueueVm.selectedItemNo === "" ? "请先选择服务项目" : "暂无技师数据"
                        color: Theme.placeholderColor
                        font.pixelSize: Theme.buttonPixelSize
                    }
                }
            }
        }

        PendingNote {
            id: addNote
            anchors.bottom: buttons.top
            anchors.bottomMargin: 6
            anchors.horizontalCenter: parent.horizontalCenter
            watch: addQueueVm.adding
        }

        Row {
            id: buttons
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 14
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 40
            TextButton {
                objectName: "confirmButton"
                text: "确认加入"
                buttonColor: Theme.confirmColor
                // no second add while the last one's outcome is checked
                enabled: dlg.canConfirm && addQueueVm.isEnabled && !addQueueVm.adding.checking
                onClicked: Func.timerOnce(dlg, GlobalConfig.dlgDeplyTime, function () { addQueueVm.submit(); })
            }
            TextButton {
                objectName: "cancelButton"
                text: "取消"
                buttonColor: Theme.cancelColor
                onClicked: dlg.dismiss()
            }
        }
    }
}
