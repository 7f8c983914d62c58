import QtQuick 2.15
import "../Components"

// Placeholder of the 系统设置 screen until the screen itself is built.
ScreenPage {

    Text {
        anchors.centerIn: parent
        text: "系统设置"
        font.pixelSize: Theme.placeholderPixelSize
        color: Theme.textColor
    }
}
