import QtQuick 2.15
import "../Components"

// Placeholder of the 自助录入 screen until the screen itself is built.
ScreenPage {

    Text {
        anchors.centerIn: parent
        text: "自助录入"
        font.pixelSize: Theme.placeholderPixelSize
        color: Theme.textColor
    }
}
