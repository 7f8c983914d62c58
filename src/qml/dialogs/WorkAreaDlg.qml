import QtQuick 2.15
import QtQuick.Controls 2.15
import "../Components"

// Choice of one work area (department) of a list model with the roles areaId and areaName.
DialogPopup {
    id: dlg

    property var areaList: null
    property bool dlgResult: false
    property string areaId: ""
    property string areaName: ""

    width: 640
    height: 400

    function result() {
        return { "dlgResult": dlgResult, "areaId": areaId, "areaName": areaName };
    }

    function choose(id, name) {
        areaId = id;
        areaName = name;
        dlgResult = true;
        dlg.visible = false;
    }

    function dismiss() {
        dlgResult = false;
        dlg.visible = false;
    }

    contentItem: Rectangle {
        color: Theme.panelColor
        radius: 5

        Item {
            id: header
            anchors.top: parent.top
            width: parent.width
            height: 40
            Text {
                anchors.centerIn: parent
                text: "区域选择"
                font.pointSize: 15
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
            objectName: "areaGrid"
            anchors.top: header.bottom
            anchors.bottom: parent.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.margins: 10
            clip: true
            cellWidth: 210
            cellHeight: 80
            model: dlg.areaList
            delegate: Rectangle {
                id: tile
                required property int index
                required property string areaId
                required property string areaName
                objectName: "areaTile_" + index
                width: 200
                height: 70
                radius: 6
                color: "#0FA82D"
                PlainText {
                    anchors.fill: parent
                    anchors.margins: 6
                    text: tile.areaName
                    color: "white"
                    font.bold: true
                    font.pixelSize: 20
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                MouseArea { anchors.fill: parent; onClicked: dlg.choose(tile.areaId, tile.areaName) }
            }
        }
    }
}
