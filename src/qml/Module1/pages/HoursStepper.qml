import QtQuick 2.15
import "../../Components"

// Caption, minus, hours, plus. Minus stops at 1, plus has no upper limit; the page stores
// what `edited` reports.
Row {
    id: stepper

    property int value: 1
    property alias caption: captionText.text
    property int glyphSize: 36
    property int valuePixelSize: 22

    signal edited(int value)

    spacing: 5

    component StepTile: Rectangle {
        property alias glyph: icon.iconText
        signal tapped()
        width: 40
        height: 40
        color: Theme.countTileColor
        IconText {
            id: icon
            anchors.centerIn: parent
            iconColor: "#2D89DA"
            pixelSize: stepper.glyphSize
        }
        MouseArea { anchors.fill: parent; onClicked: parent.tapped() }
    }

    PlainText {
        id: captionText
        anchors.verticalCenter: parent.verticalCenter
        color: "#2D89DA"
        font.bold: true
        font.pixelSize: 18
    }
    StepTile {
        objectName: "minusTile"
        anchors.verticalCenter: parent.verticalCenter
        glyph: "\ue690"
        onTapped: stepper.edited(stepper.value - 1 <= 0 ? 1 : stepper.value - 1)
    }
    PlainText {
        objectName: "hoursLabel"
        anchors.verticalCenter: parent.verticalCenter
        width: 50
        horizontalAlignment: Text.AlignHCenter
        text: String(stepper.value)
        color: "#2D89DA"
        font.bold: true
        font.pixelSize: stepper.valuePixelSize
    }
    StepTile {
        objectName: "plusTile"
        anchors.verticalCenter: parent.verticalCenter
        glyph: "\ue68f"
        onTapped: stepper.edited(stepper.value + 1)
    }
}
