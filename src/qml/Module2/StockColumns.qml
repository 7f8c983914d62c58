import QtQuick 2.15
import "../Components"

// The five columns of the stock list: name 36 %, code 18 %, unit 10 % centred, stock 16 % right,
// status 20 % centred (a dot in place of the text when dotColor is set).
Item {
    id: columns

    property var texts: ["", "", "", "", ""]
    property var colors: []
    property color textColor: "black"
    property int pixelSize: 16
    property color dotColor: "transparent"

    readonly property var shares: [0.36, 0.18, 0.10, 0.16, 0.20]
    readonly property var aligns: [Text.AlignLeft, Text.AlignLeft, Text.AlignHCenter, Text.AlignRight, Text.AlignHCenter]

    Row {
        anchors.fill: parent
        Repeater {
            model: 5
            delegate: Item {
                required property int index
                width: columns.width * columns.shares[index]
                height: columns.height
                PlainText {
                    anchors.fill: parent
                    anchors.leftMargin: 4
                    anchors.rightMargin: 4
                    text: columns.texts[index] === undefined ? "" : columns.texts[index]
                    color: columns.colors.length > index ? columns.colors[index] : columns.textColor
                    font.pixelSize: columns.pixelSize
                    elide: Text.ElideRight
                    horizontalAlignment: columns.aligns[index]
                    verticalAlignment: Text.AlignVCenter
                }
                Rectangle {
                    visible: index === 4 && columns.dotColor.a > 0
                    anchors.centerIn: parent
                    width: 10
                    height: 10
                    radius: 5
                    color: columns.dotColor
                }
            }
        }
    }
}
