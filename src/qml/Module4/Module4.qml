import QtQuick 2.15

// Placeholder of the 助浴排队 screen until the screen itself is built.
Item {
    property string staffNo: ""
    property string staffPwd: ""
    property string staffUid: ""
    property string staffId: ""

    Text {
        anchors.centerIn: parent
        text: "助浴排队"
        font.pixelSize: 32
        color: "#4B4B4C"
    }
}
