import QtQuick 2.15
import "../../Components"

// The fee plans (roles planName, backColor, foreColor) over a faint "计费方案"; a tap picks one.
Rectangle {
    id: area

    property alias model: grid.model
    property real watermarkPointSize: 26
    property int watermarkPixelSize: 0

    signal picked(int index)

    color: Theme.pageGroundColor

    // The faint caption, in points or, when watermarkPixelSize is set, in pixels.
    Text {
        id: mark
        anchors.centerIn: parent
        visible: area.watermarkPixelSize <= 0
        text: "计费方案"
        color: "#E3E2E2"
        opacity: 0.8
        font.pointSize: area.watermarkPointSize
    }
    Text {
        anchors.centerIn: parent
        visible: area.watermarkPixelSize > 0
        text: mark.text
        color: mark.color
        opacity: mark.opacity
        font.pixelSize: Math.max(1, area.watermarkPixelSize)
    }

    GridView {
        id: grid
        objectName: "planGrid"
        anchors.fill: parent
        anchors.margins: 3
        clip: true
        cellWidth: 150
        cellHeight: 48

        delegate: Item {
            id: cell
            required property int index
            required property string planName
            required property string backColor
            required property string foreColor

            objectName: "plan_" + index
            width: 150
            height: 48

            Rectangle {
                width: 146
                height: 45
                radius: 5
                border.width: 2
                border.color: Theme.pickColor
                color: cell.backColor

                Text {
                    anchors.fill: parent
                    anchors.margins: 4
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                    text: cell.planName
                    color: cell.foreColor
                    font.bold: true
                    font.pixelSize: 18
                }
            }

            MouseArea {
                anchors.fill: parent
                onClicked: area.picked(cell.index)
            }
        }
    }
}
