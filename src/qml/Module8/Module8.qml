import QtQuick 2.15
import "../Components"

// Placeholder of the 微信绑定 screen until the screen itself is built.
ScreenPage {

    Text {
        anchors.centerIn: parent
        text: "微信绑定"
        font.pixelSize: Theme.placeholderPixelSize
        color: Theme.textColor
    }
}
