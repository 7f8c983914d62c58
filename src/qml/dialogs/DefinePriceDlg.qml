import QtQuick 2.15
import QtQuick.Controls 2.15
import "../Components"
import "../DlgManager.js" as Dlg
import "../../js/Func.js" as Func

// Count, time price and remark of an item sold at a price set at the counter.
DialogPopup {
    id: dlg

    property string strText: "选择规格"
    property string itemName: ""
    property string itemPrice: ""
    property real itemNum: 1
    property real definePrice: 0
    property bool dlgResult: true
    property alias remark: remarkArea.text
    property alias priceText: priceField.text
    // Opens a dialog by name and returns its result (tests put a scripted double here).
    property var showDialog: function (name, properties) {
        return Dlg.showDialog(name, properties);
    }

    width: 540
    height: 375

    function result() {
        return { "dlgResult": dlgResult, "num": counter.count, "price": definePrice, "remark": remarkArea.text };
    }

    function finish(value) {
        dlgResult = value;
        dlg.visible = false;
    }

    function askPrice() {
        Func.delay15(dlg, function () {
            var res = dlg.showDialog("numDlg", {});
            if (res === undefined || res === null || !res.dlgResult)
                return;
            var value = Number(res.num);
            if (isNaN(value))
                return;
            dlg.definePrice = value;
            priceField.text = res.num;
        });
    }

    contentItem: Item {
        Rectangle {
            anchors.fill: parent
            anchors.margins: 15
            color: Theme.panelColor
            clip: true

            BackHeader {
                id: header
                anchors.top: parent.top
                width: parent.width
                title: dlg.strText
                onBack: dlg.finish(false)
            }

            Item {
                id: itemRow
                anchors.top: header.bottom
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.margins: 10
                height: 60
                Column {
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    PlainText { text: dlg.itemName; font.pixelSize: 18; font.bold: true }
                    PlainText { text: dlg.itemPrice; font.pixelSize: 13; font.bold: true; color: Theme.priceColor }
                }
                CountControl {
                    id: counter
                    objectName: "countControl"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    count: dlg.itemNum
                }
            }

            Row {
                id: priceRow
                anchors.top: itemRow.bottom
                anchors.left: parent.left
                anchors.margins: 10
                height: 40
                spacing: 10
                Text { anchors.verticalCenter: parent.verticalCenter; text: "时价"; font.pixelSize: 16 }
                TextField {
                    id: priceField
                    objectName: "priceField"
                    width: 200
                    height: 36
                    readOnly: true
                    placeholderText: "请输入价格"
                    MouseArea { anchors.fill: parent; onClicked: dlg.askPrice() }
                }
            }

            Rectangle {
                anchors.top: priceRow.bottom
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.margins: 10
                height: 80
                color: Theme.inputBoxColor
                TextArea {
                    id: remarkArea
                    objectName: "remarkArea"
                    anchors.fill: parent
                    wrapMode: TextEdit.Wrap
                    font.pixelSize: Theme.inputPixelSize
                    placeholderText: "请输入备注"
                    background: Item {}
                }
            }

            TextButton {
                objectName: "confirmButton"
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 10
                width: 120
                height: 40
                text: "确  定"
                onClicked: dlg.finish(true)
            }
        }
    }
}
