import QtQuick 2.15

// Placeholder of the 部门库存 screen until the screen itself is built.
Item {

    Text {
        anchors.centerIn: parent
        text: "部门库存"
        font.pixelSize: 32
        color: "#4B4B4C"
    }
}
