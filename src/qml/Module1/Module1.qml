import QtQuick 2.15

// Placeholder of the 房态管理 screen until the screen itself is built.
Item {

    Text {
        anchors.centerIn: parent
        text: "房态管理"
        font.pixelSize: 32
        color: "#4B4B4C"
    }
}
