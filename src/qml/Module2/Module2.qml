import QtQuick 2.15
import "../Components"

// Placeholder of the 消费录入 screen until the screen itself is built.
ScreenPage {
    property string cardNo: ""

    Text {
        anchors.centerIn: parent
        text: "消费录入"
        font.pixelSize: Theme.placeholderPixelSize
        color: Theme.textColor
    }
}
