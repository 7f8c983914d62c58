import QtQuick 2.15
import "../Components"

// Placeholder of the 部门库存 screen until the screen itself is built.
ScreenPage {

    Text {
        anchors.centerIn: parent
        text: "部门库存"
        font.pixelSize: Theme.placeholderPixelSize
        color: Theme.textColor
    }
}
