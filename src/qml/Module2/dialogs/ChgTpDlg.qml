import QtQuick 2.15
import QtQuick.Controls 2.15
import GlobalConfig 1.0
import ChgTpVm 1.0
import "../../Components"
import "../../../js/Func.js" as Func
import "../../../js/Figures.js" as Figures

// 更换套票: the package tickets the card's type may change to; the chosen one replaces the ticket
// of the ordered line. exec() gives a plain bool: true once the change is saved.
DialogPopup {
    id: dlg

    property string cardId: ""
    property string cardType: ""
    property string orderId: ""
    property int operType: 2
    property bool dlgResult: false
    property alias vm: tpVm

    width: 720
    height: 480

    function result() {
        return dlgResult;
    }

    function confirm() {
        if (tpVm.save()) {
            dlgResult = true;
            dlg.visible = false;
        }
    }

    function dismiss() {
        dlgResult = false;
        dlg.visible = false;
    }

    function shown() {
        Func.timerOnce(dlg, GlobalConfig.initDelyTime, function () { tpVm.init(dlg.cardId, dlg.cardType, dlg.orderId, dlg.operType); });
    }

    ChgTpVm {
        id: tpVm
    }

    contentItem: Rectangle {
        color: Theme.panelColor
        radius: 5

        Item {
            id: header
            anchors.top: parent.top
            width: parent.width
            height: 48
            Text {
                anchors.centerIn: parent
                text: "更换套票"
                font.pixelSize: Theme.titlePixelSize
                font.bold: true
                color: Theme.textColor
            }
            IconText {
                objectName: "closeControl"
                anchors.right: parent.right
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                iconText: "\ue6dd"
                iconBold: true
                pixelSize: 36
                MouseArea { anchors.fill: parent; onClicked: dlg.dismiss() }
            }
        }

        GridView {
            objectName: "ticketGrid"
            anchors.top: header.bottom
            anchors.bottom: confirmButton.top
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.margins: 12
            clip: true
            cellWidth: 230
            cellHeight: 76
            model: tpVm.pTpList
            delegate: Rectangle {
                id: tile
                required property int index
                required property string name
                required property double price
                required property bool isSelected
                objectName: "ticket_" + index
                width: 220
                height: 66
                radius: 6
                color: isSelected ? Theme.chosenColor : Theme.unchosenColor
                PlainText {
                    objectName: "ticketText"
                    anchors.fill: parent
                    anchors.margins: 6
                    text: tile.name + "[￥" + Figures.money(tile.price) + "]"
                    color: "white"
                    font.pixelSize: 17
                    font.bold: true
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                MouseArea { anchors.fill: parent; onClicked: tpVm.select(tile.index) }
            }
        }

        TextButton {
            id: confirmButton
            objectName: "confirmButton"
            anchors.bottom: parent.bottom
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottomMargin: 14
            text: "确  定"
            enabled: tpVm.isBtnEnabled
            onClicked: dlg.confirm()
        }
    }
}
