import QtQuick 2.15

// Placeholder of the 无项目服务 screen until the screen itself is built.
Item {
    property string staffNo: ""
    property string staffId: ""

    Text {
        anchors.centerIn: parent
        text: "无项目服务"
        font.pixelSize: 32
        color: "#4B4B4C"
    }
}
