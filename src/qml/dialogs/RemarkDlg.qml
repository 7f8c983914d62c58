import QtQuick 2.15
import QtQuick.Controls 2.15
import "../Components"

// Free-text remark of an order line.
DialogPopup {
    id: dlg

    property string strText: "备注"
    property bool dlgResult: true
    property alias remark: remarkArea.text

    width: 540
    height: 375

    function result() {
        return { "dlgResult": dlgResult, "remark": remarkArea.text };
    }

    function finish(value) {
        dlgResult = value;
        dlg.visible = false;
    }

    contentItem: Item {
        Rectangle {
            anchors.fill: parent
            anchors.margins: 15
            color: Theme.panelColor
            radius: 5
            clip: true

            BackHeader {
                id: header
                anchors.top: parent.top
                width: parent.width
                title: dlg.strText
                onBack: dlg.finish(false)
            }

            Rectangle {
                anchors.top: header.bottom
                anchors.bottom: confirm.top
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.margins: 12
                color: Theme.inputBoxColor
                TextArea {
                    id: remarkArea
                    objectName: "remarkArea"
                    anchors.fill: parent
                    wrapMode: TextEdit.Wrap
                    textFormat: TextEdit.PlainText
                    font.pixelSize: Theme.inputPixelSize
                    placeholderText: "请输入备注"
                    background: Item {}
                }
            }

            TextButton {
                id: confirm
                objectName: "confirmButton"
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 12
                width: 120
                height: 40
                text: "确  定"
                onClicked: dlg.finish(true)
            }
        }
    }
}
