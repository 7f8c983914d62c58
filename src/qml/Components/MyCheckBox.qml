import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Shapes 1.15

CheckBox {
    id: control

    property color themeColor: "darkCyan"
    property color textColor: "white"
    property color indicatorColor: "white"
    property Gradient _normalGradient: Gradient {
        GradientStop { position: 0.0; color: Qt.lighter(control.themeColor) }
        GradientStop { position: 0.5; color: control.themeColor }
        GradientStop { position: 1.0; color: Qt.lighter(control.themeColor) }
    }

    implicitWidth: 30
    implicitHeight: 20
    leftPadding: 0
    rightPadding: 0
    font.pixelSize: 13

    indicator: Rectangle {
        id: box
        width: control.height - 2 * control.leftPadding
        height: width
        x: control.leftPadding
        y: (control.height - height) / 2
        color: "transparent"
        border.width: 1
        border.color: control.indicatorColor
        antialiasing: false

        Shape {
            id: tick
            objectName: "tick"
            visible: control.checkState === Qt.Checked
            anchors.fill: parent
            anchors.margins: 3

            ShapePath {
                strokeColor: control.indicatorColor
                strokeWidth: 2
                fillColor: "transparent"
                startX: 0
                startY: tick.height / 2
                PathLine { x: tick.width / 2; y: tick.height }
                PathLine { x: tick.width; y: 0 }
            }
        }

        Rectangle {
            objectName: "partialMark"
            visible: control.checkState === Qt.PartiallyChecked
            width: box.width / 2
            height: width
            anchors.centerIn: parent
            color: control.indicatorColor
        }
    }

    contentItem: PlainText {
        text: control.text
        font: control.font
        color: control.textColor
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        renderType: Text.NativeRendering
        elide: Text.ElideRight
        leftPadding: control.indicator.width + control.spacing + control.leftPadding
        rightPadding: control.rightPadding
    }

    background: Rectangle {
        radius: 3
        gradient: control._normalGradient
    }
}
