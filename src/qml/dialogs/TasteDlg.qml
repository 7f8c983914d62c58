import QtQuick 2.15
import QtQuick.Controls 2.15
import MyMessage 1.0
import GlobalConfig 1.0
import TasteVm 1.0
import "../Components"
import "../../js/Func.js" as Func

// Cooking method or taste of an item: choices per group, count and remark.
DialogPopup {
    id: dlg

    property string strText: "选择规格"
    property string itemName: ""
    property string itemPrice: ""
    property real itemNum: 1
    property string itemId: ""
    property bool dlgResult: true
    property var tagIds: undefined
    property alias remark: remarkArea.text
    property alias vm: tasteVm
    property alias num: counter.count

    width: 540
    height: 640

    function result() {
        return { "dlgResult": dlgResult, "num": counter.count, "tagIds": tagIds, "remark": remarkArea.text };
    }

    function confirm() {
        var chosen = tasteVm.getCheckedSel();
        if (!chosen || chosen.length === 0) {
            MyMessage.showMessage("请选择需要的做法或口味", 2);
            return;
        }
        tagIds = chosen;
        dlg.visible = false;
    }

    function back() {
        dlgResult = false;
        tagIds = undefined;
        dlg.visible = false;
    }

    TasteVm {
        id: tasteVm
    }

    Component.onCompleted: Func.timerOnce(dlg, GlobalConfig.initDelyTime, function () { tasteVm.getTasteApi(dlg.itemId); })

    contentItem: Rectangle {
        color: "white"
        radius: 10
        clip: true

        BackHeader {
            id: header
            anchors.top: parent.top
            width: parent.width
            title: dlg.strText
            onBack: dlg.back()
        }

        Item {
            id: itemRow
            anchors.top: header.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.margins: 10
            height: 70
            Column {
                width: parent.width * 0.65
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
                countLowers: true
            }
        }

        ListView {
            id: groups
            objectName: "groupList"
            anchors.top: itemRow.bottom
            anchors.bottom: remarkBox.top
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.margins: 10
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: tasteVm.tasteTagModel
            delegate: Column {
                id: group
                required property string tagName
                required property var selModel
                required property var mulFlg
                readonly property bool multiple: mulFlg
                width: groups.width
                PlainText { text: group.tagName; font.pixelSize: 15; font.bold: true }
                GridView {
                    width: parent.width
                    height: Math.ceil(count / Math.max(1, Math.floor(width / 80))) * 40
                    interactive: false
                    cellWidth: 80
                    cellHeight: 40
                    model: group.selModel
                    // A choice names what the server sent: drawn as plain text.
                    delegate: Rectangle {
                        id: choice
                        required property int index
                        required property string tagName
                        required property bool checked
                        objectName: "choice_" + tagName
                        width: 75
                        height: 35
                        radius: 4
                        color: checked ? Theme.chosenColor : Theme.unchosenColor
                        PlainText {
                            anchors.centerIn: parent
                            width: parent.width - 4
                            horizontalAlignment: Text.AlignHCenter
                            elide: Text.ElideRight
                            text: choice.tagName
                            color: "white"
                            font.bold: true
                            font.pixelSize: 15
                        }
                        MouseArea {
                            anchors.fill: parent
                            onClicked: group.selModel.onChecked(choice.index, group.multiple)
                        }
                    }
                }
            }
        }

        Rectangle {
            id: remarkBox
            anchors.bottom: confirmButton.top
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
            id: confirmButton
            objectName: "confirmButton"
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 10
            width: 120
            height: 40
            text: "确  定"
            onClicked: dlg.confirm()
        }
    }
}
