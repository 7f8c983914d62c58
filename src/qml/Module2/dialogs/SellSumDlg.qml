import QtQuick 2.15
import QtQuick.Controls 2.15
import SellSumVm 1.0
import "../../Components"
import "../../../js/Figures.js" as Figures
import "../../DlgManager.js" as Dlg
import "../../../js/Func.js" as Func

// 个人业绩统计: the sales of a period, one block per department, printed as the area sales report.
// DepartSellSumDlg is this dialog in department mode, with the department and staff pickers.
DialogPopup {
    id: dlg

    property bool departMode: false
    property alias vm: sellVm
    property string areaName: ""
    property var showDialog: function (name, properties) {
        return Dlg.showDialog(name, properties);
    }

    readonly property string timeFormat: "yyyy-MM-dd hh:mm:ss"

    width: 1000
    height: 740

    function result() {
        return { "dlgResult": false };
    }

    function dismiss() {
        dlg.visible = false;
    }

    function pickTime(title, current) {
        var res = showDialog("dateTimeDlg", { "text": title,
                                              "defaultTime": Date.fromLocaleString(Qt.locale(), current, timeFormat) });
        return res !== undefined && res.dlgResult ? Qt.formatDateTime(res.date, timeFormat) : "";
    }

    function pickStart() {
        var chosen = pickTime("开始时间", sellVm.startTime);
        if (chosen !== "")
            sellVm.startTime = chosen;
    }

    function pickEnd() {
        var chosen = pickTime("结束时间", sellVm.endTime);
        if (chosen !== "")
            sellVm.endTime = chosen;
    }

    function pickArea() {
        var res = showDialog("workAreaDlg", { "areaList": sellVm.pAreaModel });
        if (res === undefined || !res.dlgResult)
            return;
        if (res.areaId === "") {
            areaName = "";
            sellVm.areaId = "";
        } else {
            areaName = res.areaName;
            sellVm.areaId = res.areaId;
        }
    }

    function pickStaff() {
        var res = showDialog("staffQueryDlg", {});
        sellVm.staffNo = res !== undefined && res.dlgResult ? res.staffNo : "";
    }

    SellSumVm {
        id: sellVm
    }

    Component.onCompleted: {
        if (departMode)
            sellVm.mode = 1;
    }

    contentItem: Rectangle {
        color: "white"
        radius: 6

        Item {
            id: header
            anchors.top: parent.top
            width: parent.width
            height: 56
            Text {
                objectName: "dialogTitle"
                anchors.centerIn: parent
                text: dlg.departMode ? "部门业绩统计" : "个人业绩统计"
                font.pixelSize: 22
                font.bold: true
                color: Theme.textColor
            }
            IconText {
                objectName: "closeControl"
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                iconText: "\ue6dd"
                iconBold: true
                pixelSize: 36
                MouseArea { anchors.fill: parent; onClicked: dlg.dismiss() }
            }
        }

        // ---- period, combined statistics, query
        Item {
            id: firstBar
            anchors.top: header.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            height: 56

            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 10
                PickField { objectName: "startField"; caption: "开始时间："; value: sellVm.startTime; onTapped: Func.delay15(dlg, dlg.pickStart) }
                PickField { objectName: "endField"; caption: "结束时间："; value: sellVm.endTime; onTapped: Func.delay15(dlg, dlg.pickEnd) }
                MyCheckBox {
                    objectName: "oneItemBox"
                    anchors.verticalCenter: parent.verticalCenter
                    height: 24
                    text: "合并统计"
                    textColor: Theme.textColor
                    indicatorColor: Theme.textColor
                    checkable: false
                    checked: sellVm.isOneItem
                    onClicked: sellVm.isOneItem = !sellVm.isOneItem
                }
            }
            TextButton {
                objectName: "queryButton"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: "查  询"
                buttonColor: "#1E90FF"
                enabled: sellVm.isBtnEnabled
                onClicked: sellVm.query()
            }
        }

        // ---- department pickers (department mode), print
        Item {
            id: secondBar
            anchors.top: firstBar.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            height: 56

            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 10
                visible: dlg.departMode
                PickField { objectName: "areaField"; caption: "部门选择："; value: dlg.areaName; onTapped: Func.delay15(dlg, dlg.pickArea) }
                PickField { objectName: "staffField"; caption: "员工工号："; value: sellVm.staffNo; onTapped: Func.delay15(dlg, dlg.pickStaff) }
                MyCheckBox {
                    objectName: "localBox"
                    anchors.verticalCenter: parent.verticalCenter
                    height: 24
                    text: "仅本机"
                    textColor: Theme.textColor
                    indicatorColor: Theme.textColor
                    checkable: false
                    checked: sellVm.isLocal
                    onClicked: sellVm.isLocal = !sellVm.isLocal
                }
            }
            TextButton {
                objectName: "printButton"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: "打  印"
                buttonColor: "#19AA73"
                enabled: sellVm.isBtnEnabled
                onClicked: sellVm.print()
            }
        }

        // ---- the blocks
        ListView {
            id: blocks
            objectName: "blockList"
            anchors.top: secondBar.bottom
            anchors.bottom: parent.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.margins: 16
            clip: true
            spacing: 8
            model: sellVm.pSellSumModel
            ScrollBar.vertical: ScrollBar {}
            delegate: Column {
                id: block
                required property int index
                required property string areaName
                required property double totalNum
                required property double totalAmount
                required property QtObject orderList
                objectName: "block_" + index
                width: ListView.view.width

                Rectangle {
                    width: parent.width
                    height: 48
                    radius: 4
                    color: "#07BB54"
                    Row {
                        anchors.fill: parent
                        anchors.leftMargin: 10
                        anchors.rightMargin: 10
                        Repeater {
                            model: [
                                { "text": "【" + block.areaName + "】", "share": 0.6, "align": Text.AlignLeft },
                                { "text": Figures.qty(block.totalNum), "share": 0.2, "align": Text.AlignHCenter },
                                { "text": Figures.money(block.totalAmount), "share": 0.2, "align": Text.AlignRight }
                            ]
                            delegate: PlainText {
                                required property var modelData
                                width: (parent.width) * modelData.share
                                height: parent.height
                                text: modelData.text
                                color: "white"
                                font.pixelSize: 18
                                font.bold: true
                                horizontalAlignment: modelData.align
                                verticalAlignment: Text.AlignVCenter
                            }
                        }
                    }
                }

                ListView {
                    objectName: "lines_" + block.index
                    width: parent.width
                    height: count * 42
                    interactive: false
                    model: block.orderList
                    delegate: Row {
                        id: line
                        required property string itemName
                        required property string createTime
                        required property double num
                        required property double price
                        required property string staffNo
                        required property double amount
                        width: ListView.view.width
                        height: 42
                        Repeater {
                            model: [
                                { "text": line.itemName, "share": 0.3, "align": Text.AlignLeft },
                                { "text": line.createTime, "share": 0.2, "align": Text.AlignLeft },
                                { "text": Figures.qty(line.num), "share": 0.1, "align": Text.AlignHCenter },
                                { "text": Figures.money(line.price), "share": 0.1, "align": Text.AlignRight },
                                { "text": line.staffNo, "share": 0.1, "align": Text.AlignHCenter },
                                { "text": Figures.money(line.amount), "share": 0.2, "align": Text.AlignRight }
                            ]
                            delegate: PlainText {
                                required property var modelData
                                width: line.width * modelData.share
                                height: 42
                                leftPadding: 10
                                rightPadding: 10
                                text: modelData.text
                                color: Theme.textColor
                                font.pixelSize: 15
                                elide: Text.ElideRight
                                horizontalAlignment: modelData.align
                                verticalAlignment: Text.AlignVCenter
                            }
                        }
                    }
                }
            }
        }
    }
}
