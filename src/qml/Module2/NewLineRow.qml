import QtQuick 2.15
import "../Components"
import "../../js/Func.js" as Func
import "../../js/Figures.js" as Figures

// One new line: name (gift mark), department, quantity, price, subtotal, staff; swipe for actions.
// A line of a save still checked (`checking`) is marked so and takes no touch.
Item {
    id: row
    objectName: (checking ? "checkingLine_" : "newLine_") + index

    required property int index
    required property string itemName
    required property real num
    required property real price
    required property real amount
    required property string staffNo
    required property int status
    required property string departName
    required property bool unconfirmed
    // what the mark of such a line says: "服务器未确认", or "无法核对" when the server could not be read
    property string unconfirmedText: "服务器未确认"
    required property string taste
    property Item screen: null
    property bool checking: false
    property string checkingText: "正在核对"
    property alias actionsOpen: swipe.open

    height: 62

    // A touched action: the line is read now, the action (which may wait in a dialog) runs a step
    // later from this row's timer; a row gone meanwhile runs nothing.
    function act(name) {
        var at = index;
        var lineStatus = status;
        Func.delay15(row, function () {
            if (row.screen.newLineAction(name, at, lineStatus))
                swipe.open = false;
        });
    }

    function actions() {
        var list = ["删除"];
        if (status === 1)
            list.push("赠送");
        if (status === 3)
            list.push("取消赠送");
        if (status !== 3)
            list.push("改数量");
        list.push("备注");
        return list;
    }

    Rectangle {
        anchors.fill: parent
        anchors.bottomMargin: 1
        color: row.checking ? Theme.panelColor : row.status === 2 ? "#FFF3F0" : "white"
    }

    Row {
        x: 10
        y: 6
        spacing: 4
        IconText {
            visible: row.status === 3
            iconText: "\ue72e"
            iconColor: Theme.warnColor
            pixelSize: 18
        }
        PlainText {
            width: row.width * 0.36 - 14
            text: row.itemName
            elide: Text.ElideRight
            font.pixelSize: 16
            font.bold: true
        }
    }
    Row {
        x: 10
        y: 34
        spacing: 8
        PlainText {
            id: departText
            text: row.departName
            font.pixelSize: 13
            color: Theme.placeholderColor
        }
        // the tastes as the receipt prints them, within the name's column
        PlainText {
            objectName: "tasteText"
            visible: row.taste !== ""
            width: Math.min(implicitWidth, Math.max(0, row.width * 0.36 - 24 - departText.width))
            elide: Text.ElideRight
            text: "备注: " + row.taste
            font.pixelSize: 13
            color: Theme.textColor
        }
        // sent before in a save the server never confirmed
        Text {
            objectName: "unconfirmedMark"
            visible: row.unconfirmed
            text: row.unconfirmedText
            font.pixelSize: 13
            color: Theme.warnColor
        }
        // sent in the save being checked now
        Text {
            objectName: "checkingMark"
            visible: row.checking
            text: row.checkingText
            font.pixelSize: 13
            color: Theme.warnColor
        }
    }

    LineColumns {
        id: cells
        objectName: "lineCells"
        y: 20
        width: parent.width
        textColor: row.status === 2 ? Theme.priceColor : Theme.textColor
        cells: ["", Figures.lineQty(row.num), Figures.money(row.price), Figures.money(row.amount), row.staffNo]
    }

    SwipeActions {
        id: swipe
        anchors.fill: parent
        enabled: !row.checking
        // A tap on the quantity cell changes the quantity (not on refund lines).
        onTapped: {
            var left = row.width * 0.36;
            if (x < left || x >= left + row.width * 0.14 || row.status === 2)
                return;
            var at = row.index;
            Func.delay15(row, function () { row.screen.changeLineNum(at); });
        }
    }

    ActionBar {
        objectName: "actionBar"
        visible: swipe.open
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        rowHeight: row.height
        actions: row.actions()
        alertAction: "删除"
        actionColor: Theme.warnColor
        onTriggered: row.act(name)
        onCloseTapped: swipe.open = false
    }
}
