import QtQuick 2.15
import QtQuick.Window 2.15
import MyMessage 1.0

// The one toast of the program: a frameless window above every other window (dialog windows
// included) that slides down into the main page's header band and hides itself after a few
// seconds. The band holds only the back control at its left end and the quit control at its right:
// the toast, in the middle, is as wide as its text and covers neither. A text wider than the band
// wraps, and the box grows down to hold every line.
Window {
    id: toast

    property alias text: label.text
    property bool show: false
    property string type: "info"
    // The program window the toast is centred on (the root window keeps these).
    property real areaX: 0
    property real areaWidth: Screen.width
    // What the band keeps free at either end: the back and the quit control.
    readonly property int controlsMargin: 60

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
    height: box.height
    x: areaX + (areaWidth - width) / 2
    y: -height
    visible: show
    // Messages told later (what a check concludes) waiting for the toast, oldest first.
    property var waiting: []
    // The message shown now was told later: cut short by another, it waits again.
    property bool showingLater: false

    // A message as the root window hands it on. One told at once replaces what the toast shows; one
    // told `later` never does: while another shows it waits, and then has a full time of its own.
    function tell(msg, infoType, later) {
        if (later && show) {
            var shownNow = showingLater && text === msg && type === infoType;
            var waits = waiting.some(function (w) { return w.text === msg && w.type === infoType; });
            if (!shownNow && !waits)
                waiting.push({ "text": msg, "type": infoType });
            return;
        }
        if (show && showingLater)
            waiting.unshift({ "text": text, "type": type });
        showingLater = later === true;
        showNow(msg, infoType);
    }

    function showNow(msg, infoType) {
        show = true;
        text = msg;
        type = infoType;
        if (infoType === "success" || infoType === "error" || infoType === "info")
            openTimer();
    }

    // Gone: a success held behind an error comes first, then what waits.
    onShowChanged: {
        if (show)
            return;
        showingLater = false;
        MyMessage.toastHidden();
        if (!show && waiting.length > 0) {
            var next = waiting.shift();
            showingLater = true;
            showNow(next.text, next.type);
        }
    }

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
            toast.y = -toast.height;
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
        // the label's left and right margins inside the box
        readonly property int textLeft: icon.x + icon.width + 10
        readonly property int textRight: 15
        radius: 5
        // whole pixels: the window is as large as the box
        width: Math.ceil(textLeft + label.width + textRight)
        height: Math.ceil(Math.max(toast.bandHeight, label.height + 12))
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
            x: box.textLeft
            anchors.verticalCenter: parent.verticalCenter
            // one line as long as it fits the band, else wrapped in the band's width
            width: Math.min(implicitWidth,
                            Math.max(120, toast.areaWidth - 2 * toast.controlsMargin - box.textLeft - box.textRight))
            textFormat: Text.PlainText   // messages carry the server's texts
            font.pixelSize: 16
            wrapMode: Text.Wrap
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
