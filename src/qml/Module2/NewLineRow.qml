import QtQuick 2.15
import "../Components"

// One new line: name (gift mark), department, quantity, price, subtotal, staff; swipe for actions.
Item {
    id: row
    objectName: "newLine_" + index

    required property int index
    required property string itemName
    required property real num
    required property real price
    required property real amount
    required property string staffNo
    required property int status
    required property string departName
    property Item screen: null
    property alias actionsOpen: swipe.open

    height: 62

    function act(name) {
        if (name === "删除") {
            screen.vm.deleteNewItem(index);
        } else if (name === "赠送" || name === "取消赠送") {
            screen.vm.giveFree(index);
            swipe.open = false;
        } else if (name === "改数量") {
            if (screen.changeLineNum(index))
                swipe.open = false;
        } else if (name === "备注") {
            if (screen.remarkLine(index, status))
                swipe.open = false;
        }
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
        color: row.status === 2 ? "#FFF3F0" : "white"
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
        Text {
            width: row.width * 0.36 - 14
            text: row.itemName
            elide: Text.ElideRight
            font.pixelSize: 16
            font.bold: true
        }
    }
    Text {
        x: 10
        y: 34
        text: row.departName
        font.pixelSize: 13
        color: Theme.placeholderColor
    }

    LineColumns {
        id: cells
        y: 20
        width: parent.width
        textColor: row.status === 2 ? Theme.priceColor : Theme.textColor
        cells: ["", Number(row.num).toFixed(2), Number(row.price).toFixed(2), Number(row.amount).toFixed(2), row.staffNo]
    }

    SwipeActions {
        id: swipe
        anchors.fill: parent
        // A tap on the quantity cell changes the quantity (not on refund lines).
        onTapped: {
            var left = row.width * 0.36;
            if (x >= left && x < left + row.width * 0.14 && row.status !== 2)
                row.screen.changeLineNum(row.index);
        }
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
                color: modelData === "删除" ? Theme.priceColor : Theme.warnColor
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
