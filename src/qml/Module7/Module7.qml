import QtQuick 2.15

// Placeholder of the 自助录入 screen until the screen itself is built.
Item {

    Text {
        anchors.centerIn: parent
        text: "自助录入"
        font.pixelSize: 32
        color: "#4B4B4C"
    }
}
