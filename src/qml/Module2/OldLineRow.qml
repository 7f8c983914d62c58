import QtQuick 2.15
import "../Components"
import "../../js/Func.js" as Func
import "../../js/Figures.js" as Figures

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

    // As on a new line: read now, acted on a step later from this row's timer.
    function act(name) {
        var at = index;
        var order = orderId;
        Func.delay15(row, function () {
            if (row.screen.oldLineAction(name, at, order))
                swipe.open = false;
        });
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

    PlainText {
        x: 10
        y: 6
        width: row.width * 0.36 - 14
        text: row.itemName
        elide: Text.ElideRight
        font.pixelSize: 16
        font.bold: true
    }
    PlainText {
        x: 10
        y: 34
        text: row.areaName + row.createTime
        font.pixelSize: 13
        color: Theme.placeholderColor
    }

    LineColumns {
        y: 20
        width: parent.width
        cells: ["", Figures.lineQty(row.num), Figures.money(row.price), Figures.money(row.amount), row.staffNo]
    }

    SwipeActions {
        id: swipe
        anchors.fill: parent
    }

    ActionBar {
        objectName: "actionBar"
        visible: swipe.open
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        rowHeight: row.height
        actions: row.actions()
        alertAction: "退单"
        actionColor: Theme.buttonColor
        onTriggered: row.act(name)
        onCloseTapped: swipe.open = false
    }
}
