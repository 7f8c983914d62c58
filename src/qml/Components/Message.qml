import QtQuick 2.15
import QtQuick.Window 2.15
import MyMessage 1.0

// The one toast of the program: a frameless window above every other window (dialog windows
// included) that slides down into the main page's header band and hides itself after a few
// seconds. The band holds only the back control at its left end and the quit control at its right:
// the toast, in the middle, covers no control of a screen (category chips, 个人业绩).
Window {
    id: toast

    property alias text: label.text
    property bool show: false
    property string type: "info"

    // Display times; an error stays longer.
    property int errorDuration: 10000
    property int normalDuration: 3000
    property int slideOutDuration: 300

    readonly property bool isInfo: type === "info"
    readonly property bool isSuccess: type === "success"

    flags: Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint
    color: "transparent"
    // as high as the main page's header
    readonly property int bandHeight: 45
    width: box.width
    height: bandHeight
    x: (Screen.width - width) / 2
    y: -bandHeight
    visible: show
    // A success held back behind an error waits for this.
    onShowChanged: if (!show) MyMessage.toastHidden()

    Behavior on y {
        NumberAnimation { duration: 200 }
    }

    function openTimer() {
        // A message arriving during the slide-out must not vanish with the previous one.
        hideTimer.stop();
        displayTimer.start();
        toast.y = 0;
    }

    Timer {
        id: displayTimer
        objectName: "displayTimer"
        // A running timer restarts when its interval changes (error against non-error).
        interval: toast.type === "error" ? toast.errorDuration : toast.normalDuration
        repeat: false
        onTriggered: {
            toast.y = -toast.bandHeight;
            hideTimer.start();
        }
    }

    Timer {
        id: hideTimer
        objectName: "hideTimer"
        interval: toast.slideOutDuration
        repeat: false
        onTriggered: toast.show = false
    }

    Rectangle {
        id: box
        objectName: "box"
        radius: 5
        height: toast.bandHeight
        width: icon.width + label.width + 10
        clip: true
        color: toast.isInfo ? "#fdf6ec" : toast.isSuccess ? "#f0f9eb" : "#fef0f0"
        border.color: toast.isInfo ? "#faecd8" : toast.isSuccess ? "#e1f3d8" : "#fde2e2"

        Image {
            id: icon
            objectName: "icon"
            width: 26
            height: 26
            x: 15
            anchors.verticalCenter: parent.verticalCenter
            smooth: true
            antialiasing: true
            source: toast.isInfo ? "../../images/info-fill.png"
                  : toast.isSuccess ? "../../images/success-fill.png"
                  : "../../images/error-fill.png"
        }

        Text {
            id: label
            objectName: "label"
            anchors.left: icon.right
            anchors.leftMargin: 10
            anchors.verticalCenter: icon.verticalCenter
            width: 360
            textFormat: Text.PlainText   // messages carry the server's texts
            font.pixelSize: 16
            wrapMode: Text.WordWrap
            color: toast.isInfo ? "#e6a23c" : toast.isSuccess ? "#43B00D" : "#F13737"
        }

        MouseArea {
            anchors.fill: parent
            onClicked: {
                toast.show = false;
                hideTimer.stop();
            }
        }
    }
}
