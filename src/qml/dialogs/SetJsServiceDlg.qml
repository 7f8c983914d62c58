import QtQuick 2.15
import QtQuick.Controls 2.15
import MyMessage 1.0
import GlobalConfig 1.0
import "../Components"
import "../DlgManager.js" as Dlg
import "../../js/Func.js" as Func

// Technician-service settings of an order line: status, dispatch type, technician, pusher,
// added clock and count.
DialogPopup {
    id: dlg

    property string strText: "技师服务类别"
    property string itemName: ""
    property string itemPrice: ""
    property real itemNum: 1
    property string staffNo: ""
    property string pushNo: ""
    property int overFlg: -1
    property int serverType: -1
    property bool isAdd: false
    property bool dlgResult: true
    property alias num: counter.count
    property var showDialog: function (name, properties) {
        return Dlg.showDialog(name, properties);
    }

    readonly property var statusChoices: [{ "name": "正常班", "value": 0 }, { "name": "加班", "value": 1 },
                                          { "name": "值班", "value": 2 }]
    readonly property var typeChoices: [{ "name": "轮钟", "value": 0 }, { "name": "点钟", "value": 1 },
                                        { "name": "捡钟", "value": 3 }, { "name": "选钟", "value": 2 }]

    width: 640
    height: 530

    function result() {
        return { "dlgResult": dlgResult, "staffNo": staffNo, "pushNo": pushNo, "overFlg": overFlg,
                 "serviceType": serverType, "num": counter.count, "isAdd": isAdd };
    }

    // The first unmet rule, or "" when the settings are complete.
    function check() {
        if (overFlg < 0)
            return "请选择工作状态";
        if (serverType < 0)
            return "请选择上钟类型";
        if (staffNo === "")
            return "请选择技师工号";
        var jspz = GlobalConfig.jspzConfig;
        if (jspz && jspz.is_pz_need_input_pzr === 1 && pushNo === "")
            return "请选择派钟人";
        return "";
    }

    function confirm() {
        Func.delay15(dlg, function () {
            var problem = dlg.check();
            if (problem !== "") {
                MyMessage.showError(problem);
                return;
            }
            dlg.dlgResult = true;
            dlg.visible = false;
        });
    }

    function back() {
        dlgResult = false;
        dlg.visible = false;
    }

    function askStaff(prompt, apply) {
        Func.delay15(dlg, function () {
            var res = dlg.showDialog("staffQueryDlg", { "strText": prompt });
            if (res !== undefined && res !== null && res.dlgResult)
                apply(res.staffNo);
        });
    }

    contentItem: Rectangle {
        color: "white"
        clip: true

        BackHeader {
            id: header
            anchors.top: parent.top
            width: parent.width
            height: 65
            color: "#0DAEEF"
            title: dlg.strText
            backPixelSize: 22
            titlePixelSize: 24
            onBack: dlg.back()
            Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 5; color: Theme.headerColor }
        }

        Column {
            anchors.top: header.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.margins: 12
            spacing: 8

            Item {
                width: parent.width
                height: 60
                Column {
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    PlainText { text: dlg.itemName; font.pixelSize: 22; font.bold: true }
                    PlainText { text: dlg.itemPrice; font.pixelSize: 16; font.bold: true; color: Theme.priceColor }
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

            Text { text: "技师状态"; font.bold: true; font.pixelSize: 18 }
            Flow {
                width: parent.width
                Repeater {
                    model: dlg.statusChoices
                    Item {
                        id: cell
                        required property var modelData
                        width: 90
                        height: 50
                        TextButton {
                            objectName: "status_" + cell.modelData.name
                            width: 85
                            height: 45
                            buttonColor: dlg.overFlg === cell.modelData.value ? Theme.chosenColor : Theme.unchosenColor
                            text: cell.modelData.name
                            onClicked: dlg.overFlg = cell.modelData.value
                        }
                    }
                }
            }

            Text { text: "派钟类别"; font.bold: true; font.pixelSize: 18 }
            Flow {
                width: parent.width
                Repeater {
                    model: dlg.typeChoices
                    Item {
                        id: cell
                        required property var modelData
                        width: 90
                        height: 50
                        TextButton {
                            objectName: "type_" + cell.modelData.name
                            width: 85
                            height: 45
                            buttonColor: dlg.serverType === cell.modelData.value ? Theme.chosenColor : Theme.unchosenColor
                            text: cell.modelData.name
                            onClicked: dlg.serverType = cell.modelData.value
                        }
                    }
                }
            }

            Row {
                spacing: 10
                Text { anchors.verticalCenter: parent.verticalCenter; text: "技师工号"; font.pixelSize: 16 }
                TextField {
                    objectName: "staffField"
                    width: 160
                    readOnly: true
                    text: dlg.staffNo
                    placeholderText: "请输入技师工号"
                    MouseArea { anchors.fill: parent; onClicked: dlg.askStaff("请输入技师工号", function (no) { dlg.staffNo = no; }) }
                }
                Text { anchors.verticalCenter: parent.verticalCenter; text: "推钟人"; font.pixelSize: 16 }
                TextField {
                    objectName: "pushField"
                    width: 160
                    readOnly: true
                    text: dlg.pushNo
                    placeholderText: "请输入推钟人"
                    MouseArea { anchors.fill: parent; onClicked: dlg.askStaff("请输入推钟人", function (no) { dlg.pushNo = no; }) }
                }
            }

            TextButton {
                objectName: "addTile"
                width: 95
                height: 50
                buttonColor: dlg.isAdd ? Theme.chosenColor : Theme.unchosenColor
                text: "加钟"
                onClicked: dlg.isAdd = !dlg.isAdd
            }
        }

        TextButton {
            objectName: "confirmButton"
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 12
            width: 120
            height: 40
            text: "确  定"
            pixelSize: 18
            onClicked: dlg.confirm()
        }
    }
}
