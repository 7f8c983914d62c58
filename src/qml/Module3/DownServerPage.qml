import QtQuick 2.15
import DownServerVm 1.0
import MyMessage 1.0
import "../Components"
import "../../js/Func.js" as Func
import "../../js/Figures.js" as Figures

// Running-clock page: the running lines and minutes left, and the operations on the running
// service, each shown or enabled by the operator's right.
ClockPage {
    id: downPage
    objectName: "downServerPage"

    property alias downVm: downVm
    closeScreen: function () {
        module3Screen.close();
    }
    readonly property string timeText: downVm.surplus >= 0 ? "剩余" + downVm.surplus + "分"
                                                           : "已超" + (-downVm.surplus) + "分"

    DownServerVm { id: downVm }

    // A stop sent without an answer and seen done at the server ends the screen as a stop does.
    Connections {
        target: downVm.stopping
        function onDone() { downPage.closeScreen(); }
    }

    function addMany(itemId) {
        var res = showDialog("numDlg", { "strText": "请输入数量" });
        if (!accepted(res))
            return;
        var n = Figures.typedWhole(res.num);
        if (n.refusal !== undefined) {
            MyMessage.showError(n.refusal);
            return;
        }
        if (n.value === undefined || n.value <= 0)
            return;
        downVm.addServer(itemId, n.value);
    }

    function askCard() {
        if (!downVm.isCardEnabled)
            return;
        var res = showDialog("numKeyDlg", { "strText": "请输入手牌号" });
        if (accepted(res) && res.inputText !== "")
            downVm.chgHandCard(res.inputText);
    }

    function stop() {
        if (downVm.isStopEnabled && downVm.stopServer())
            closeScreen();
    }

    Component.onCompleted: {
        downVm.onCloseSignal.connect(function () { downPage.closeScreen(); });
        if (downVm.itemColumns < 6)
            downVm.itemColumns = 6;
        downVm.init(vm.pStaffDetail, vm.pServerList, vm.pOnServerList);
    }

    Item {
        id: left
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.right: right.left
        anchors.margins: 10

        GridView {
            id: tiles
            objectName: "serverGrid"
            anchors.fill: parent
            clip: true
            model: downVm.pServerModel
            cellWidth: width / downVm.itemColumns
            cellHeight: cellWidth * 0.8 + (downVm.isAddEnabled ? 40 : 0)
            delegate: Item {
                id: cell
                required property int index
                required property string itemId
                required property string itemName
                required property string times
                required property string price
                width: tiles.cellWidth
                height: tiles.cellHeight
                ServerTile {
                    id: tile
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.margins: 4
                    height: tiles.cellWidth * 0.8 - 8
                    itemName: cell.itemName
                    times: cell.times
                    price: cell.price
                    isChecked: false
                }
                Row {
                    objectName: "addRow"
                    anchors.top: tile.bottom
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.topMargin: 2
                    visible: downVm.isAddEnabled
                    spacing: 4
                    TextButton {
                        objectName: "addButton"
                        width: (tiles.cellWidth - 12) / 2
                        height: 34
                        text: "加钟"
                        // no second add on this clock while the last one's outcome is checked
                        enabled: !downVm.adding.checking
                        MouseArea {
                            anchors.fill: parent
                            onClicked: if (downVm.isEnabled) downVm.addServer(cell.itemId, 1)
                            onPressAndHold: {
                                if (!downVm.isEnabled)
                                    return;
                                var itemId = cell.itemId;   // the tile as touched
                                Func.delay15(downPage, function () { downPage.addMany(itemId); });
                            }
                        }
                    }
                    TextButton {
                        objectName: "changeButton"
                        width: (tiles.cellWidth - 12) / 2
                        height: 34
                        text: "换钟"
                        visible: downVm.isChgEnabled && downVm.isSelectedItem
                        enabled: !downVm.changing.checking
                        onClicked: if (downVm.isEnabled) downVm.changeServer(cell.itemId)
                    }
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
        spacing: 8

        TypeSelector {
            objectName: "typeSelector"
            width: parent.width
            model: downVm.pTypeModel
            active: downVm.isTypeEnabled
            onPicked: if (downVm.isEnabled && downVm.isTypeEnabled) downVm.chgAssignType(index)
        }
        FieldRow {
            label: "技师号:"
            value: downVm.staffNo + "-" + downVm.staffName
        }
        FieldRow {
            objectName: "cardField"
            label: "手牌号:"
            value: downVm.cardNo
            hint: "请输入手牌"
            onTapped: if (downVm.isEnabled) Func.delay15(downPage, downPage.askCard)
        }
        FieldRow {
            label: "房间号:"
            value: downVm.roomNo
            visible: downVm.roomNo !== ""
        }
        FieldRow {
            objectName: "timeField"
            label: "时    间:"
            value: downPage.timeText
            valueColor: downVm.surplus >= 0 ? Theme.textColor : Theme.priceColor
        }
        TextButton {
            objectName: "stopButton"
            width: 320
            text: "停  钟"
            enabled: downVm.isEnabled && !downVm.stopping.checking
            onClicked: downPage.stop()
        }
        // What the checks of operations sent without an answer say about this clock.
        PendingNotes {
            width: parent.width
            watches: [downVm.stopping, downVm.adding, downVm.changing, downVm.refunding, downVm.carding,
                      downVm.typing]
        }
        ListView {
            id: lines
            objectName: "runningLines"
            width: parent.width
            height: 300
            clip: true
            spacing: 4
            model: downVm.pOnServerModel
            delegate: Rectangle {
                id: line
                required property int index
                required property string orderId
                required property string itemName
                required property string typeName
                required property string price
                required property string orderStatus
                required property bool isChecked
                required property bool isVisRefund
                width: lines.width
                height: 44
                radius: 4
                color: isChecked ? Theme.chosenColor : Theme.panelColor
                MouseArea {
                    anchors.fill: parent
                    onClicked: downVm.onChecked(line.index)
                }
                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.left: parent.left
                    anchors.leftMargin: 6
                    spacing: 6
                    PlainText { text: line.itemName; color: Theme.textColor; font.pixelSize: Theme.buttonPixelSize }
                    Rectangle {
                        width: badge.width + 8
                        height: 22
                        radius: 4
                        color: Theme.buttonColor
                        PlainText { id: badge; anchors.centerIn: parent; text: line.typeName; color: Theme.panelColor }
                    }
                    Text { text: "预结"; visible: line.orderStatus === "2"; color: Theme.priceColor }
                    PlainText { text: line.price; color: Theme.priceColor }
                }
                TextButton {
                    objectName: "refundButton"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    height: 36
                    width: downVm.isRefundEnabled ? 90 : 0
                    visible: line.isVisRefund
                    clip: true
                    text: "退  钟"
                    buttonColor: Theme.warnColor
                    enabled: !downVm.refunding.checking
                    onClicked: if (downVm.isEnabled) downVm.chargeBack(line.orderId)
                }
            }
        }
    }
}
