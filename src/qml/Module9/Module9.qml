import QtQuick 2.15
import "../Components"

// Placeholder of the V5叫钟 screen until the screen itself is built.
ScreenPage {
    property string staffNo: ""
    property string staffPwd: ""
    property string staffUid: ""
    property string staffId: ""

    Text {
        anchors.centerIn: parent
        text: "V5叫钟"
        font.pixelSize: Theme.placeholderPixelSize
        color: Theme.textColor
    }
}
