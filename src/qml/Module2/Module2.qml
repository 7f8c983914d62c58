import QtQuick 2.15

// Placeholder of the 消费录入 screen until the screen itself is built.
Item {
    property string cardNo: ""

    Text {
        anchors.centerIn: parent
        text: "消费录入"
        font.pixelSize: 32
        color: "#4B4B4C"
    }
}
