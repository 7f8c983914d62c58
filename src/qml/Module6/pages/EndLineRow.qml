import QtQuick 2.15
import "../../Components"
import "../../../js/Func.js" as Func
import "../../../js/Figures.js" as Figures

// One line chosen on the end page: its name with its mark under it, - and +, the quantity (a
// weighed line's weight is typed on a tap), the amount; a leftward swipe shows 删除. A line of a
// booking still checked (`checking`) is marked so and takes no touch.
Item {
    id: line

    required property int index
    required property string itemName
    required property double num
    required property double price
    required property bool unconfirmed
    // what the mark of such a line says: "服务器未确认", or "无法核对" when the server could not be read
    property string unconfirmedText: "服务器未确认"
    required property bool isWeighed
    property Item page: null          // the end page: its weight question and view model
    property bool checking: false
    property bool open: false
    readonly property bool editable: !checking
    // a marked line takes a second line under its name for the mark
    readonly property int markedHeight: 56

    height: unconfirmed || checking ? markedHeight : 44

    Row {
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6
        Column {
            id: nameColumn
            width: 110
            anchors.verticalCenter: parent.verticalCenter
            PlainText { width: parent.width; text: line.itemName; elide: Text.ElideRight; color: Theme.textColor }
            // sent before in a booking the server never confirmed
            Text {
                objectName: "unconfirmedMark"
                visible: line.unconfirmed
                text: line.unconfirmedText
                font.pixelSize: 13
                color: Theme.warnColor
            }
            // sent in the booking being checked now
            Text {
                objectName: "checkingMark"
                visible: line.checking
                text: "正在核对"
                font.pixelSize: 13
                color: Theme.warnColor
            }
        }
        Item {
            width: 36
            height: 32
            anchors.verticalCenter: parent.verticalCenter
            TextButton {
                objectName: "lessKey"
                anchors.fill: parent
                visible: line.editable
                text: "-"
                onClicked: line.page.endVm.subNum(line.index, 1)
            }
        }
        PlainText {
            objectName: line.editable ? "lineQty" : "checkingQty"
            width: 50
            anchors.verticalCenter: parent.verticalCenter
            text: Figures.qty(line.num)
            horizontalAlignment: Text.AlignHCenter
            color: Theme.textColor
            // a weighed line's weight is typed: a tap opens the number dialog a step later
            MouseArea {
                anchors.fill: parent
                anchors.topMargin: -10
                anchors.bottomMargin: -10
                enabled: line.isWeighed && line.editable
                onClicked: {
                    var at = line.index;
                    var endPage = line.page;
                    Func.delay15(endPage, function () {
                        var typed = endPage.askWeight();
                        if (typed !== null)
                            endPage.endVm.changeNum(at, typed);
                    });
                }
            }
        }
        Item {
            width: 36
            height: 32
            anchors.verticalCenter: parent.verticalCenter
            TextButton {
                objectName: "moreKey"
                anchors.fill: parent
                visible: line.editable
                text: "+"
                onClicked: line.page.endVm.addNum(line.index, 1)
            }
        }
        PlainText {
            objectName: line.editable ? "lineAmount" : "checkingAmount"
            anchors.verticalCenter: parent.verticalCenter
            text: Figures.money(Figures.lineMoney(line.num, line.price))
            color: Theme.priceColor
        }
    }
    MouseArea {
        anchors.right: parent.right
        width: 60
        height: parent.height
        enabled: line.editable
        property real pressX: 0
        onPressed: pressX = mouse.x
        onReleased: if (pressX - mouse.x > 10) line.open = true
    }
    TextButton {
        anchors.right: parent.right
        width: 70
        height: parent.height
        visible: line.open && line.editable
        text: "删除"
        buttonColor: Theme.priceColor
        onClicked: line.page.endVm.deleteNewItem(line.index)
    }
}
