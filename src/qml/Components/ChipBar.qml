import QtQuick 2.15

// A row (or column) of checkable chips over a list model: each chip shows the row's `textRole` and
// is drawn chosen while its `checkedRole` is true. A touch only emits picked(index); the model
// decides what is checked, and the chips follow its roles.
ListView {
    id: bar

    property string textRole: "name"
    property string checkedRole: "checked"
    property int chipWidth: 120
    property int chipHeight: 45
    property int chipPixelSize: Theme.buttonPixelSize
    property color checkedColor: Theme.chosenColor
    property color uncheckedColor: Theme.unchosenColor
    property color chipTextColor: "white"

    signal picked(int index)

    orientation: ListView.Horizontal
    spacing: 6
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    implicitHeight: orientation === ListView.Horizontal ? chipHeight : contentHeight
    implicitWidth: orientation === ListView.Horizontal ? contentWidth : chipWidth

    delegate: Rectangle {
        id: chip

        required property int index
        required property var model
        readonly property bool checked: model[bar.checkedRole] === true

        objectName: "chip_" + index
        width: bar.chipWidth
        height: bar.chipHeight
        radius: 4
        color: checked ? bar.checkedColor : bar.uncheckedColor

        PlainText {
            anchors.fill: parent
            anchors.margins: 4
            text: chip.model[bar.textRole] === undefined ? "" : chip.model[bar.textRole]
            color: bar.chipTextColor
            font.bold: true
            font.pixelSize: bar.chipPixelSize
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }

        MouseArea {
            anchors.fill: parent
            onClicked: bar.picked(chip.index)
        }
    }
}
