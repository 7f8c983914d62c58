import QtQuick 2.15

// Placeholder of the 系统设置 screen until the screen itself is built.
Item {

    Text {
        anchors.centerIn: parent
        text: "系统设置"
        font.pixelSize: 32
        color: "#4B4B4C"
    }
}
