import QtQuick 2.15
import "../Components"

// One ordered line: name, department and time, quantity, price, subtotal, staff; swipe for
// refund ("退单", not on package-ticket lines) and reprint ("重印").
Item {
    id: row
    objectName: "oldLine_" + index

    required property int index
    required property string itemName
    required property real num
    required property real price
    required property real amount
    required property string staffNo
    required property int status
    required property string areaName
    required property string createTime
    required property string orderId
    required property bool isPackTicket
    property Item screen: null
    property alias actionsOpen: swipe.open

    height: 62

    function act(name) {
        if (name === "退单")
            screen.refundLine(index);
        else if (name === "重印")
            screen.vm.reprint(orderId);
        swipe.open = false;
    }

    function actions() {
        var list = [];
        if (!isPackTicket)
            list.push("退单");
        if (status === 1 || status === 2)
            list.push("重印");
        return list;
    }

    Rectangle {
        anchors.fill: parent
        anchors.bottomMargin: 1
        color: "white"
    }

    Text {
        x: 10
        y: 6
        width: row.width * 0.36 - 14
        text: row.itemName
        elide: Text.ElideRight
        font.pixelSize: 16
        font.bold: true
    }
    Text {
        x: 10
        y: 34
        text: row.areaName + row.createTime
        font.pixelSize: 13
        color: Theme.placeholderColor
    }

    LineColumns {
        y: 20
        width: parent.width
        cells: ["", Number(row.num).toFixed(2), Number(row.price).toFixed(2), Number(row.amount).toFixed(2), row.staffNo]
    }

    SwipeActions {
        id: swipe
        anchors.fill: parent
    }

    Row {
        objectName: "actionBar"
        visible: swipe.open
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Repeater {
            model: row.actions()
            delegate: Rectangle {
                objectName: "action_" + modelData
                width: 72
                height: row.height - 4
                color: modelData === "退单" ? Theme.priceColor : Theme.buttonColor
                Text { anchors.centerIn: parent; text: modelData; color: "white"; font.pixelSize: 15 }
                MouseArea { anchors.fill: parent; onClicked: row.act(modelData) }
            }
        }
        Rectangle {
            width: 40
            height: row.height - 4
            color: Theme.cancelColor
            Text { anchors.centerIn: parent; text: "×"; color: "white"; font.pixelSize: 20 }
            MouseArea { anchors.fill: parent; onClicked: swipe.open = false }
        }
    }
}
