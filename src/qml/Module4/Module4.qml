import QtQuick 2.15
import QtQuick.Controls 2.15
import GlobalConfig 1.0
import MyMessage 1.0
import Module4Vm 1.0
import "../Components"
import "../QueueDesk"
import "../../js/Figures.js" as Figures

// 助浴叫号: the bath-assistance queue of this station, its calls, and the hand-off to consumption.
QueueDeskPage {
    id: page
    objectName: "module4Page"
    vm: module4Vm

    // A row's button, by its caption.
    function rowAction(name, orderId, cardNo) {
        var auth = GlobalConfig.isZyNeedAuth;
        if (name === "确认") {
            module4Vm.finish(orderId);
            return;
        }
        if (name === "重叫") {
            module4Vm.repeat(orderId);
            return;
        }
        later(function () {
            switch (name) {
            case "删":
            case "取消":
                guarded(cancelText(cardNo), auth, function () { module4Vm.cancelWait(orderId); });
                break;
            case "叫":
            case "叫号":
                guarded("", auth, function () { module4Vm.callNext(0, orderId); });
                break;
            case "过":
            case "过号":
                guarded(passText(cardNo), auth, function () { module4Vm.cross(orderId); });
                break;
            case "上":
                guarded("", auth, function () { module4Vm.sort(orderId, 1); });
                break;
            case "下":
                guarded("", auth, function () { module4Vm.sort(orderId, 2); });
                break;
            case "优":
                guarded("", auth, function () { module4Vm.sort(orderId, 3); });
                break;
            case "普":
                guarded("", auth, function () { module4Vm.sort(orderId, 4); });
                break;
            }
        });
    }

    function callNextOne() {
        guarded("", module4Vm.isCallNextNeedAuth, function () { module4Vm.callNext(1); });
    }

    function callMore() {
        guarded("", module4Vm.isCallMoreNeedAuth, function () {
            var res = showDialog("numDlg", { "strText": "请输入呼叫数量" });
            if (!accepted(res) || res.num === undefined || res.num === "")
                return;
            var count = Figures.typedWhole(res.num);
            if (count.refusal !== undefined) {
                MyMessage.showError(count.refusal);
                return;
            }
            if (count.value === undefined || count.value < 1) {
                MyMessage.showError("请输入正确的数量");
                return;
            }
            module4Vm.callNext(count.value);
        });
    }

    function addCard() {
        var card = askCard();
        if (card)
            module4Vm.addQuene(card.cardNo, card.rfid);
    }

    Module4Vm {
        id: module4Vm
    }

    Connections {
        target: module4Vm
        function onAssessSignal(cardId, staffId, infoList, orderList) {
            page.showDialog("serviceEvalDlg", { "hardCardId": cardId, "staffId": staffId,
                                                "assessInfoList": infoList, "assessOrderList": orderList });
        }
        function onShowMsgSignal(msg) {
            page.showDialog("confirmDlg", { "titleText": "提示", "contentText": msg, "isAutoClose": true });
        }
    }

    // -- the waiting lists
    Item {
        id: leftArea
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.right: rightColumn.left
        anchors.margins: 8

        Repeater {
            model: module4Vm.isHeigh ? 2 : 1
            Column {
                required property int index
                readonly property bool priority: index === 1
                x: index * leftArea.width / 2
                width: module4Vm.isHeigh ? leftArea.width / 2 - 4 : leftArea.width
                height: leftArea.height
                spacing: 6
                Item {
                    width: parent.width
                    height: 36
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: (priority ? "优先等叫" : "等叫") + " [ "
                              + (priority ? module4Vm.heighCount : module4Vm.normalCount) + " ]"
                        font.pixelSize: Theme.titlePixelSize
                        font.bold: true
                        color: Theme.textColor
                    }
                    Text {
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        text: "刷手牌加入等叫列表"
                        color: Theme.placeholderColor
                        font.pixelSize: Theme.inputPixelSize
                    }
                }
                ListView {
                    objectName: priority ? "heighList" : "normalList"
                    width: parent.width
                    height: parent.height - 42
                    clip: true
                    spacing: 4
                    model: priority ? module4Vm.pHeighQueue : module4Vm.pNormalQueue
                    delegate: WaitRow {
                        width: ListView.view.width
                        priorityList: priority
                        showPriority: module4Vm.isHeigh
                        enabledButtons: module4Vm.isEnabled
                        narrow: page.width <= 1440 && module4Vm.isHeigh
                        onAction: page.rowAction(name, orderId, cardNo)
                    }
                }
            }
        }
    }

    // -- the buttons and the called and passed lists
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
            readonly property int buttons: module4Vm.isMultiCall ? 4 : 3
            readonly property real buttonWidth: (width - spacing * (buttons - 1)) / buttons
            TextButton {
                objectName: "callNextButton"
                width: mainButtons.buttonWidth
                text: "叫下一位"
                // no other call while the last one's outcome is checked
                enabled: module4Vm.isEnabled && !module4Vm.calling.checking
                onClicked: page.later(page.callNextOne)
            }
            TextButton {
                objectName: "callMoreButton"
                width: mainButtons.buttonWidth
                visible: module4Vm.isMultiCall
                text: "叫多位"
                enabled: module4Vm.isEnabled && !module4Vm.calling.checking
                onClicked: page.later(page.callMore)
            }
            TextButton {
                objectName: "consumeButton"
                width: mainButtons.buttonWidth
                text: "下   单"
                enabled: module4Vm.isEnabled
                onClicked: page.later(page.consume)
            }
            TextButton {
                objectName: "sellSumButton"
                width: mainButtons.buttonWidth
                text: "业绩查询"
                enabled: module4Vm.isEnabled
                onClicked: page.later(function () { page.showDialog("sellSumDlg", {}); })
            }
        }

        Row {
            width: parent.width
            spacing: 8
            RadioButton {
                objectName: "normalRadio"
                visible: module4Vm.isHeigh
                text: "普通"
                checked: module4Vm.isNormalCard
                onClicked: module4Vm.isNormalCard = true
            }
            RadioButton {
                objectName: "priorityRadio"
                visible: module4Vm.isHeigh
                text: "优先"
                checked: !module4Vm.isNormalCard
                onClicked: module4Vm.isNormalCard = false
            }
            CheckBox {
                objectName: "sameBoxCheck"
                text: "同箱排号"
                checked: module4Vm.isSameCard
                onToggled: module4Vm.isSameCard = checked
            }
            TextButton {
                objectName: "addButton"
                text: "加入排队"
                enabled: module4Vm.isEnabled
                onClicked: page.later(page.addCard)
            }
        }

        PendingNotes {
            id: pendingNotes
            width: parent.width
            lines: module4Vm.checkNotes
        }

        Item {
            id: listsArea
            width: parent.width
            height: rightColumn.height - mainButtons.height - 56 - 2 * rightColumn.spacing
                    - pendingNotes.room(rightColumn.spacing)

            Column {
                id: calledBlock
                width: parent.width
                height: listsArea.height * 0.6
                spacing: 4
                Item {
                    width: parent.width
                    height: 36
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "已叫列表 [ " + module4Vm.callCount + " ]"
                        font.pixelSize: Theme.titlePixelSize
                        font.bold: true
                        color: Theme.textColor
                    }
                    TextButton {
                        objectName: "passLogButton"
                        anchors.right: parent.right
                        height: 32
                        text: "过号记录"
                        enabled: module4Vm.isEnabled
                        onClicked: page.later(function () { page.showDialog("passRecordDlg", {}); })
                    }
                }
                ListView {
                    objectName: "callList"
                    width: parent.width
                    height: parent.height - 40
                    clip: true
                    spacing: 4
                    model: module4Vm.pCallQueue
                    delegate: CalledRow {
                        required property bool isHeigh
                        width: ListView.view.width
                        showMarker: true
                        heigh: isHeigh
                        enabledButtons: module4Vm.isEnabled
                        onAction: page.rowAction(name, orderId, cardNo)
                    }
                }
            }
            Column {
                anchors.top: calledBlock.bottom
                anchors.bottom: parent.bottom
                width: parent.width
                spacing: 4
                Text {
                    height: 36
                    verticalAlignment: Text.AlignVCenter
                    text: "过号列表 [ " + module4Vm.passCount + " ]"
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
                    model: module4Vm.pPassQueue
                    delegate: CalledRow {
                        required property bool isHeigh
                        width: ListView.view.width
                        passed: true
                        passedColor: "#E6B422"   // passed cards in yellow
                        showMarker: true
                        heigh: isHeigh
                        enabledButtons: module4Vm.isEnabled
                        onAction: page.rowAction(name, orderId, cardNo)
                    }
                }
            }
        }
    }
}
