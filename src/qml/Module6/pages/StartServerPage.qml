import QtQuick 2.15
import StartServerVm 1.0
import "../../Components"

// Start page of a service without items: "开始服务" records the start on the server.
Item {
    id: startPage
    objectName: "startServerPage"

    property alias startVm: startVm
    property var closeScreen: function () {
        module6Screen.close();
    }

    StartServerVm { id: startVm }

    // A start sent without an answer and seen done at the server ends the page as a start does.
    Connections {
        target: startVm.starting
        function onDone() { startPage.closeScreen(); }
    }

    Component.onCompleted: startVm.init(vm.pStaffWorkInfo)

    Row {
        id: topBar
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.margins: 20
        spacing: 40
        PlainText {
            text: "工号:  " + startVm.staffNo + "-" + startVm.staffName
            font.pixelSize: Theme.titlePixelSize
            color: Theme.textColor
        }
        // the clock from the bundled icon font: no text font here draws U+23F0
        Row {
            spacing: 6
            IconText {
                objectName: "waitingClock"
                anchors.verticalCenter: parent.verticalCenter
                iconText: "\ue731"
                iconColor: Theme.textColor
                pixelSize: Theme.titlePixelSize
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "待钟....."
                font.pixelSize: Theme.titlePixelSize
                color: Theme.textColor
            }
        }
    }

    TextButton {
        objectName: "startButton"
        anchors.centerIn: parent
        width: 240
        height: 80
        text: "开始服务"
        pixelSize: Theme.titlePixelSize
        enabled: startVm.isEnabled && !startVm.starting.checking
        onClicked: {
            if (startVm.startServer())
                startPage.closeScreen();
        }
    }
    PendingNote {
        anchors.top: parent.verticalCenter
        anchors.topMargin: 60
        anchors.horizontalCenter: parent.horizontalCenter
        watch: startVm.starting
    }
}
