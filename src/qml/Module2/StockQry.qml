import QtQuick 2.15
import QtQuick.Controls 2.15
import StockQryVm 1.0
import "../Components"
import "../../js/Figures.js" as Figures

// 部门库存: departments chosen on the right, their stock in one list on the left, the stock report
// printed from what is shown.
ScreenPage {
    id: page

    readonly property color accentColor: "#0F8A72"
    readonly property color negativeColor: "#D93A3D"
    readonly property color zeroColor: "#8B95A1"
    readonly property color lowColor: "#C8890A"
    readonly property int departCount: stockVm.pStockModel.count
    readonly property bool hasRows: departCount > 0

    vm: stockVm

    // How a stock quantity is shown: below 0 negative, exactly 0 empty, up to 10 low, else normal.
    function statusOf(num) {
        if (num < 0)
            return { "kind": "negative", "text": "负库存", "color": negativeColor };
        if (num === 0)
            return { "kind": "zero", "text": "库存为 0", "color": zeroColor };
        if (num <= 10)
            return { "kind": "low", "text": "偏低", "color": lowColor };
        return { "kind": "normal", "text": "", "color": accentColor };
    }

    function countText() {
        return departCount + " 个部门 · " + stockVm.totalCount + " 项";
    }

    StockQryVm {
        id: stockVm
    }

    Component.onCompleted: stockVm.init()

    Rectangle {
        anchors.fill: parent
        color: "#E2E6E9"
    }

    // ---- the result
    Rectangle {
        id: resultCard
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.right: departPanel.left
        anchors.margins: 20
        radius: 8
        color: "white"

        Row {
            id: titleRow
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.margins: 16
            height: 36
            spacing: 12
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "库存余量"
                font.pixelSize: 22
                font.bold: true
                color: Theme.textColor
            }
            Text {
                objectName: "resultCount"
                anchors.verticalCenter: parent.verticalCenter
                visible: page.hasRows
                text: page.countText()
                font.pixelSize: 16
                color: page.zeroColor
            }
        }

        Item {
            id: columnHeads
            objectName: "columnHeads"
            anchors.top: titleRow.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            anchors.topMargin: 8
            height: page.hasRows ? 40 : 0
            visible: page.hasRows
            StockColumns {
                anchors.fill: parent
                texts: ["项目名称", "编码", "单位", "库存余量", "状态"]
                textColor: page.zeroColor
                pixelSize: 15
            }
        }

        ListView {
            id: lineList
            objectName: "stockList"
            anchors.top: columnHeads.bottom
            anchors.bottom: statusBar.top
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            clip: true
            visible: page.hasRows
            model: stockVm.pStockLines
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            delegate: Item {
                id: row
                required property int index
                required property bool isHead
                required property string departName
                required property int itemCount
                required property int warnCount
                required property string code
                required property string name
                required property double num
                required property string unit
                readonly property var status: page.statusOf(num)

                objectName: (isHead ? "departHead_" : "stockLine_") + index
                width: ListView.view.width
                height: isHead ? 56 : 62

                // a department's head
                Row {
                    visible: row.isHead
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 10
                    Text { text: "▼"; font.pixelSize: 14; color: page.accentColor; anchors.verticalCenter: parent.verticalCenter }
                    PlainText {
                        text: row.departName
                        font.pixelSize: 18
                        font.bold: true
                        color: Theme.textColor
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Text {
                        text: row.itemCount + " 项"
                        font.pixelSize: 15
                        color: page.zeroColor
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Text {
                        objectName: "warnText"
                        visible: row.warnCount > 0
                        text: "· " + row.warnCount + " 项异常"
                        font.pixelSize: 15
                        color: page.negativeColor
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }

                // one stock line
                StockColumns {
                    visible: !row.isHead
                    anchors.fill: parent
                    texts: [row.name, row.code, row.unit, Figures.qty(row.num), row.status.text]
                    colors: [row.status.kind === "zero" ? page.zeroColor : Theme.textColor, page.zeroColor,
                             Theme.textColor, row.status.color, row.status.color]
                    pixelSize: 17
                    dotColor: row.status.kind === "normal" ? page.accentColor : "transparent"
                }
                Rectangle {
                    visible: !row.isHead
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: 1
                    color: "#EEF0F2"
                }
            }
        }

        // ---- nothing to show
        Column {
            objectName: "emptyState"
            anchors.centerIn: parent
            visible: !page.hasRows
            spacing: 14
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "\uD83D\uDCE6"   // package
                font.pixelSize: 96
                opacity: 0.25
            }
            Text {
                objectName: "emptyLine"
                anchors.horizontalCenter: parent.horizontalCenter
                text: stockVm.selectedCount > 0 ? "点「查询」查看库存余量" : "请在右侧选择部门"
                font.pixelSize: 20
                color: Theme.textColor
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "可多选，一次性查看所选部门的库存余量"
                font.pixelSize: 15
                color: page.zeroColor
            }
        }

        Rectangle {
            id: statusBar
            anchors.bottom: parent.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            height: 44
            radius: 8
            color: "#F4F6F7"
            Row {
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                spacing: 16
                Text {
                    objectName: "statusCount"
                    text: page.hasRows ? "共 " + page.countText() : "共 0 项"
                    font.pixelSize: 15
                    color: Theme.textColor
                }
                Text {
                    objectName: "hiddenTip"
                    visible: stockVm.hideZero
                    text: stockVm.getHiddenTip()
                    font.pixelSize: 15
                    color: page.zeroColor
                }
            }
        }
    }

    // ---- the departments
    Rectangle {
        id: departPanel
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.margins: 20
        width: 300
        radius: 8
        color: "white"

        Column {
            id: panelHead
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.margins: 16
            spacing: 4
            Text { text: "选择部门"; font.pixelSize: 20; font.bold: true; color: Theme.textColor }
            Text {
                objectName: "departCount"
                text: "可操作 " + stockVm.pSelectModel.count + " 个"
                font.pixelSize: 14
                color: page.zeroColor
            }
        }

        ListView {
            id: departList
            objectName: "departList"
            anchors.top: panelHead.bottom
            anchors.bottom: controls.top
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.margins: 16
            clip: true
            spacing: 10
            model: stockVm.pSelectModel
            delegate: Rectangle {
                id: tile
                required property int index
                required property string areaName
                required property bool isSelected
                objectName: "departTile_" + index
                width: ListView.view.width
                height: 68
                radius: 6
                color: isSelected ? page.accentColor : "#F4F6F7"
                PlainText {
                    anchors.fill: parent
                    anchors.margins: 10
                    text: tile.areaName
                    font.pixelSize: 18
                    font.bold: tile.isSelected
                    color: tile.isSelected ? "white" : Theme.textColor
                    elide: Text.ElideRight
                    verticalAlignment: Text.AlignVCenter
                }
                MouseArea { anchors.fill: parent; onClicked: stockVm.selectDepart(tile.index) }
            }
        }

        Column {
            id: controls
            anchors.bottom: parent.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.margins: 16
            spacing: 12

            Item {
                width: parent.width
                height: 40
                Text {
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    text: "库存为 0 不显示"
                    font.pixelSize: 16
                    color: Theme.textColor
                }
                Switch {
                    id: zeroSwitch
                    objectName: "zeroSwitch"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    checkable: false   // the view model holds the flag
                    checked: stockVm.hideZero
                    onClicked: stockVm.setHideZero(!stockVm.hideZero)
                }
            }
            TextButton {
                objectName: "queryButton"
                width: parent.width
                height: 48
                text: "查 询"
                buttonColor: page.accentColor
                enabled: stockVm.isBtnEnabled
                onClicked: stockVm.query()
            }
            TextButton {
                objectName: "printButton"
                width: parent.width
                height: 48
                text: "打 印"
                enabled: page.hasRows
                onClicked: stockVm.print()
            }
        }
    }
}
