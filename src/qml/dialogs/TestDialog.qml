// Reference dialog: the smallest window that follows the protocol showDialog() drives.
// 1. created invisible; 2. QmlEventLoop + endSignal wired to it; 3. exec() shows it and blocks;
// 4. becoming invisible schedules its destruction and ends the loop.
import QtQuick 2.15
import QtQuick.Window 2.15
import QtQuick.Controls 2.15
import QmlEventLoop 1.0

Window {
    id: dlg

    property string text: "测试对话框"

    signal endSignal()

    width: 400
    height: 240
    visible: false
    color: "white"
    flags: Qt.Dialog | Qt.FramelessWindowHint
    modality: Qt.ApplicationModal
    x: transientParent ? transientParent.x + (transientParent.width - width) / 2 : 0
    y: transientParent ? transientParent.y + (transientParent.height - height) / 2 : 0

    QmlEventLoop {
        id: eventLoop
    }

    Connections {
        target: dlg
        function onEndSignal() {
            eventLoop.finishedSlot()
        }
    }

    onVisibleChanged: {
        if (!visible) {
            dlg.destroy()
            dlg.endSignal()
        }
    }

    function exec() {
        visible = true
        eventLoop.execLoop()
    }

    Label {
        anchors.centerIn: parent
        text: dlg.text
        textFormat: Text.PlainText
        font.pixelSize: 24
    }

    Button {
        objectName: "closeButton"
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottomMargin: 24
        text: "关闭"
        onClicked: dlg.visible = false
    }
}
