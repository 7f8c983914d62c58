import QtQuick 2.15
import "../Components"

// Placeholder of the 房态管理 screen until the screen itself is built.
ScreenPage {

    Text {
        anchors.centerIn: parent
        text: "房态管理"
        font.pixelSize: Theme.placeholderPixelSize
        color: Theme.textColor
    }
}
