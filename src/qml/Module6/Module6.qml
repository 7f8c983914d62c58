import QtQuick 2.15
import "../Components"

// Placeholder of the 无项目服务 screen until the screen itself is built.
ScreenPage {
    property string staffNo: ""
    property string staffId: ""

    Text {
        anchors.centerIn: parent
        text: "无项目服务"
        font.pixelSize: Theme.placeholderPixelSize
        color: Theme.textColor
    }
}
