import QtQuick 2.15

// Placeholder of the 技师上钟 screen until the screen itself is built.
Item {
    property string staffNo: ""
    property string staffId: ""

    Text {
        anchors.centerIn: parent
        text: "技师上钟"
        font.pixelSize: 32
        color: "#4B4B4C"
    }
}
