import QtQuick 2.15
import QtQml 2.15

// A text on a coloured panel that reacts to a touch. Disabled it takes the disabled colour and no
// touch reaches it (the mouse area is disabled with the button).
Rectangle {
    id: button

    property alias text: label.text
    property color buttonColor: Theme.buttonColor
    property color disabledColor: Theme.disabledColor
    property alias textColor: label.color
    property int pixelSize: Theme.buttonPixelSize
    property alias bold: label.font.bold
    property string fontFamily: ""
    // A touch grows the caption to pressPixelSize and lets it shrink back in pressMs (0: no effect).
    property int pressPixelSize: 0
    property int pressMs: 50

    signal clicked()

    implicitWidth: 120
    implicitHeight: 40
    radius: 4
    color: enabled ? buttonColor : disabledColor

    PlainText {
        id: label
        objectName: "caption"
        property real growth: 0
        anchors.centerIn: parent
        color: "white"
        font.bold: true
        font.pixelSize: button.pixelSize + growth
    }

    Binding {
        target: label
        property: "font.family"
        value: button.fontFamily
        when: button.fontFamily !== ""
        restoreMode: Binding.RestoreBindingOrValue
    }

    NumberAnimation {
        id: press
        target: label
        property: "growth"
        from: button.pressPixelSize - button.pixelSize
        to: 0
        duration: button.pressMs
    }

    MouseArea {
        anchors.fill: parent
        onClicked: {
            if (button.pressPixelSize > 0)
                press.restart();
            button.clicked();
        }
    }
}
