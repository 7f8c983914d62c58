import QtQuick 2.15

// Placeholder of the 微信绑定 screen until the screen itself is built.
Item {

    Text {
        anchors.centerIn: parent
        text: "微信绑定"
        font.pixelSize: 32
        color: "#4B4B4C"
    }
}
