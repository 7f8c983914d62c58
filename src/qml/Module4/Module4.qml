import QtQuick 2.15
import "../Components"

// Placeholder of the 助浴排队 screen until the screen itself is built.
ScreenPage {
    property string staffNo: ""
    property string staffPwd: ""
    property string staffUid: ""
    property string staffId: ""

    Text {
        anchors.centerIn: parent
        text: "助浴排队"
        font.pixelSize: Theme.placeholderPixelSize
        color: Theme.textColor
    }
}
