import QtQuick 2.15
import MainClass 1.0
import "Components"

// Shown while the terminal starts; hands over to the controller shortly after it appears.
Item {
    id: page

    // How long the page shows before the controller initialises the terminal: 500 ms unless
    // main publishes another delay (tests and the start-up benchmark shorten it).
    property int initDelay: typeof startingDelay !== "undefined" ? startingDelay : 500

    Column {
        anchors.centerIn: parent
        spacing: 20

        BusyIndicator {
            anchors.horizontalCenter: parent.horizontalCenter
            running: true
        }

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "系统启动中........."
            font.pixelSize: 24
            color: Theme.textColor
        }
    }

    IconText {
        id: quitIcon
        objectName: "quitIcon"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 10
        iconText: "\ue6a1"
        iconColor: Theme.warnColor
        pixelSize: 32

        MouseArea {
            anchors.fill: parent
            onClicked: Qt.quit()
        }
    }

    Timer {
        id: initTimer
        interval: page.initDelay
        onTriggered: MainClass.init()
    }

    Component.onCompleted: initTimer.start()
}
