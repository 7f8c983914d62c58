import QtQuick 2.15
import "../../Components"

// The fee plans (roles planName, backColor, foreColor) over a faint "计费方案"; a tap picks one.
// The cell is `cellWidth` by 48 and the name bold 18 px, or `namePointSize` points when set; a
// longer name shrinks to fit its tile, down to 12 px, before it is cut.
Rectangle {
    id: area

    property alias model: grid.model
    property real watermarkPointSize: 26
    property int watermarkPixelSize: 0
    property int cellWidth: 150
    property real namePointSize: 0

    signal picked(int index)

    // A plan's name, centred; one that does not fit (a name with its price) shrinks to fit its
    // tile, down to 12 px (9 pt), before it is cut.
    component PlanName: PlainText {
        anchors.fill: parent
        anchors.margins: 4
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        fontSizeMode: Text.HorizontalFit
        minimumPixelSize: 12
        font.bold: true
    }

    color: Theme.pageGroundColor

    // The faint caption, in points or, when watermarkPixelSize is set, in pixels.
    PlainText {
        id: mark
        anchors.centerIn: parent
        visible: area.watermarkPixelSize <= 0
        text: "计费方案"
        color: "#E3E2E2"
        opacity: 0.8
        font.pointSize: area.watermarkPointSize
    }
    PlainText {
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
        cellWidth: area.cellWidth
        cellHeight: 48

        delegate: Item {
            id: cell
            required property int index
            required property string planName
            required property string backColor
            required property string foreColor

            objectName: "plan_" + index
            width: grid.cellWidth
            height: 48

            Rectangle {
                objectName: "planTile"
                width: grid.cellWidth - 4
                height: 45
                radius: 5
                border.width: 2
                border.color: Theme.pickColor
                color: cell.backColor

                // in pixels or in points: a font takes one or the other
                PlanName {
                    objectName: visible ? "planName" : ""
                    visible: area.namePointSize <= 0
                    text: cell.planName
                    color: cell.foreColor
                    font.pixelSize: 18
                }
                PlanName {
                    objectName: visible ? "planName" : ""
                    visible: area.namePointSize > 0
                    text: cell.planName
                    color: cell.foreColor
                    font.pointSize: Math.max(1, area.namePointSize)
                    minimumPointSize: 9
                }
            }

            MouseArea {
                anchors.fill: parent
                onClicked: area.picked(cell.index)
            }
        }
    }
}
