import QtQuick 2.15
import QtQuick.Controls 2.15
import MyMessage 1.0
import SensorVm 1.0
import "../../Components"
import "../../../js/Figures.js" as Figures

// Weighing: the scale's live reading, zero and tare, and the weight taken as the line's quantity.
DialogPopup {
    id: dlg

    property string itemName: ""
    property string itemPrice: ""
    property bool dlgResult: false
    property real num: 0
    property alias vm: sensorVm

    width: 540
    height: 360

    function result() {
        return { "dlgResult": dlgResult, "num": num };
    }

    function confirm() {
        var weight = Number(weightField.text);
        if (isNaN(weight) || weight <= 0.05) {
            MyMessage.showError("重量不能<=0.05");
            return;
        }
        num = weight;
        dlgResult = true;
        dlg.visible = false;
    }

    function cancel() {
        dlgResult = false;
        dlg.visible = false;
    }

    SensorVm {
        id: sensorVm
    }

    contentItem: Rectangle {
        color: "#F8F9FA"
        radius: 5

        BackHeader {
            id: header
            anchors.top: parent.top
            width: parent.width
            title: "称重"
            onBack: dlg.cancel()
        }

        Column {
            anchors.top: header.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.margins: 15
            spacing: 12

            Row {
                spacing: 20
                PlainText { text: dlg.itemName; font.pixelSize: 18; font.bold: true }
                PlainText { text: dlg.itemPrice; font.pixelSize: 16; font.bold: true; color: Theme.priceColor }
            }

            Row {
                spacing: 10
                TextField {
                    id: weightField
                    objectName: "weightField"
                    width: 240
                    height: 44
                    readOnly: true
                    font.pixelSize: 22
                    placeholderText: "请称重"
                    text: sensorVm.weight > 0 ? Figures.qty(sensorVm.weight) : ""
                }
                PlainText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: sensorVm.unit
                    font.pixelSize: 18
                }
            }

            Row {
                spacing: 24
                Repeater {
                    model: [{ "name": "归零", "on": sensorVm.isZero }, { "name": "去皮", "on": sensorVm.isTrae }]
                    delegate: Row {
                        spacing: 6
                        Rectangle {
                            objectName: "lamp_" + modelData.name
                            anchors.verticalCenter: parent.verticalCenter
                            width: 16
                            height: 16
                            radius: 8
                            color: modelData.on ? Theme.confirmColor : Theme.priceColor
                        }
                        Text { text: modelData.name; font.pixelSize: 16 }
                    }
                }
                PlainText {
                    objectName: "statusText"
                    text: sensorVm.status
                    font.pixelSize: 16
                    color: Theme.textColor
                }
            }
        }

        Row {
            anchors.bottom: parent.bottom
            anchors.right: parent.right
            anchors.margins: 15
            spacing: 12
            Repeater {
                model: [
                    { "name": "trae", "text": "去皮", "color": Theme.warnColor },
                    { "name": "zero", "text": "归零", "color": Theme.warnColor },
                    { "name": "back", "text": "返回", "color": Theme.cancelColor },
                    { "name": "confirm", "text": "确  定", "color": Theme.buttonColor }
                ]
                delegate: Rectangle {
                    objectName: modelData.name + "Button"
                    width: 100
                    height: 44
                    radius: 4
                    color: modelData.color
                    Text { anchors.centerIn: parent; text: modelData.text; color: "white"; font.bold: true; font.pixelSize: 16 }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: {
                            if (modelData.name === "trae")
                                sensorVm.trae();
                            else if (modelData.name === "zero")
                                sensorVm.zero();
                            else if (modelData.name === "back")
                                dlg.cancel();
                            else
                                dlg.confirm();
                        }
                    }
                }
            }
        }
    }
}
