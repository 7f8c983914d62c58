import QtQuick 2.15
import UpServerVm 1.0
import "../Components"
import "../../js/Func.js" as Func
import "../../js/Figures.js" as Figures

// Start-clock page: choose the service item and the clock type, name the hand card and the room,
// start the clock.
ClockPage {
    id: upPage
    objectName: "upServerPage"

    property alias upVm: upVm
    closeScreen: function () {
        module3Screen.close();
    }

    UpServerVm { id: upVm }

    // A start sent without an answer and seen done at the server ends the page as a start does.
    Connections {
        target: upVm.starting
        function onDone() { upPage.closeScreen(); }
    }

    function askCard() {
        askHandCard(upVm.getOrderInfo);
    }

    function askRoom() {
        var res = showDialog("numKeyDlg", { "strText": "请输入房间号" });
        if (accepted(res) && res.inputText !== "")
            upVm.roomNo = res.inputText;
    }

    function start() {
        var pushNo = "";
        var check = upVm.checkPushNo();
        if (check === 0)
            return;
        if (check === 2) {
            var res = showDialog("numKeyDlg", { "strText": "请输入推钟人" });
            if (!accepted(res) || res.inputText === "")
                return;
            pushNo = res.inputText;
        }
        if (upVm.save(pushNo))
            closeScreen();
    }

    Component.onCompleted: {
        upVm.init(vm.pStaffDetail, vm.pServerList, vm.pOnServerList);
        if (upVm.itemColumns < 6)
            upVm.itemColumns = 6;
    }

    Item {
        id: left
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.right: right.left
        anchors.margins: 10

        Text {
            anchors.centerIn: parent
            text: "起钟项目"
            font.pixelSize: Theme.placeholderPixelSize
            color: Theme.placeholderColor
            opacity: 0.4
        }

        GridView {
            id: tiles
            objectName: "serverGrid"
            anchors.fill: parent
            clip: true
            model: upVm.pServerModel
            cellWidth: width / upVm.itemColumns
            cellHeight: cellWidth * 0.8
            delegate: Item {
                required property int index
                required property string itemName
                required property string times
                required property string price
                required property bool isChecked
                width: tiles.cellWidth
                height: tiles.cellHeight
                ServerTile {
                    anchors.fill: parent
                    anchors.margins: 4
                    itemName: parent.itemName
                    times: parent.times
                    price: parent.price
                    isChecked: parent.isChecked
                    onTapped: upVm.pServerModel.onChecked(parent.index)
                }
            }
        }
    }

    Column {
        id: right
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.margins: 10
        width: 340
        spacing: 10

        TypeSelector {
            objectName: "typeSelector"
            width: parent.width
            model: upVm.pTypeModel
            onPicked: upVm.pTypeModel.onChecked(index)
        }
        FieldRow {
            label: "技师号:"
            value: upVm.staffNo + "-" + upVm.staffName
        }
        FieldRow {
            objectName: "cardField"
            label: "手牌号:"
            value: upVm.cardNo
            hint: "请输入手牌"
            onTapped: Func.delay15(upPage, upPage.askCard)
        }
        FieldRow {
            objectName: "roomField"
            label: "房间号:"
            value: upVm.roomNo
            hint: "请输入房号(非必输)"
            onTapped: Func.delay15(upPage, upPage.askRoom)
        }
        TextButton {
            objectName: "startButton"
            width: 320
            text: "起  钟"
            // no second start while the last one's outcome is checked
            enabled: upVm.isEnabled && !upVm.starting.checking
            onClicked: Func.delay15(upPage, upPage.start)
        }
        PendingNote {
            width: 320
            watch: upVm.starting
        }
        Row {
            spacing: 4
            Repeater {
                model: ["项目", "数量", "单价", "小计"]
                Text {
                    required property string modelData
                    width: 80
                    text: modelData
                    font.bold: true
                    color: Theme.textColor
                }
            }
        }
        ListView {
            objectName: "oldItemList"
            width: parent.width
            height: 240
            clip: true
            model: upVm.oldItemList
            delegate: Row {
                required property string itemName
                required property string areaName
                required property string createTime
                required property double num
                required property double price
                spacing: 4
                Column {
                    width: 80
                    PlainText { text: itemName; color: Theme.textColor; elide: Text.ElideRight; width: 80 }
                    PlainText { text: areaName + createTime; color: Theme.placeholderColor; font.pixelSize: 10 }
                }
                PlainText { width: 80; text: Figures.lineQty(num); color: Theme.textColor }
                PlainText { width: 80; text: Figures.money(price); color: Theme.textColor }
                PlainText { width: 80; text: Figures.money(num * price); color: Theme.priceColor }
            }
        }
    }
}
