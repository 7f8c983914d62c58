import QtQuick 2.15
import "../../Components"
import "../../../js/Func.js" as Func

// The row above both move pages: a typed room number narrows the targets, the old room may be
// marked for cleaning, and "确定换房" sends the move and closes the dialog when it is made.
Item {
    id: bar

    property var pageVm

    height: 50

    PageButton {
        objectName: "roomEntryButton"
        anchors.verticalCenter: parent.verticalCenter
        width: 150
        buttonColor: Theme.entryColor
        text: "请输入房间号"
        onClicked: Func.delay15(bar, function () {
            var res = dlg.showDialog("numKeyDlg", { "strText": "请输入房间号" });
            if (res && res.dlgResult && res.inputText)
                bar.pageVm.getRoomInfo(res.inputText);
        })
    }

    Item {
        objectName: "cleanBox"
        anchors.centerIn: parent
        width: cleanRow.width
        height: 40

        Row {
            id: cleanRow
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6

            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 20
                height: 20
                radius: 2
                color: bar.pageVm.isNeedClean ? Theme.pickColor : "white"
                border.color: Theme.midGreyColor
                Text {
                    anchors.centerIn: parent
                    visible: bar.pageVm.isNeedClean
                    text: "✓"
                    color: "white"
                    font.pixelSize: 16
                }
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "原房间需要清扫"
                color: Theme.captionGreyColor
                font.pixelSize: 18
            }
        }
        MouseArea {
            anchors.fill: parent
            onClicked: bar.pageVm.isNeedClean = !bar.pageVm.isNeedClean
        }
    }

    PageButton {
        objectName: "confirmButton"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        text: "确定换房"
        enabled: bar.pageVm.isEnabled
        onClicked: {
            if (bar.pageVm.save())
                dlg.save();
        }
    }
}
