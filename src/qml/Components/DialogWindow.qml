import QtQuick 2.15
import QtQuick.Window 2.15
import QtGraphicalEffects 1.15
import QmlEventLoop 1.0

// A dialog as its own frameless top-level window: transparent, a white rounded panel with two
// soft shadows. Follows the protocol showDialog() drives: created invisible, exec() shows it and
// blocks in its loop, hiding it destroys it (deferred) and ends the loop. A dialog built on it
// puts its controls inside, overrides result() and ends itself with close().
Window {
    id: dlg

    default property alias content: panel.data
    property alias panel: panel
    property int panelMargin: 10
    property color panelColor: "white"
    property int panelRadius: 10

    signal endSignal()

    visible: false
    color: "transparent"
    flags: Qt.Dialog | Qt.FramelessWindowHint
    modality: Qt.ApplicationModal

    // What exec() returns once the dialog has ended.
    function result() {
        return undefined;
    }

    // Over the main window when it is at least the dialog's size, else centred on the screen.
    function place() {
        var host = transientParent;
        var dx = host ? (host.width - width) / 2 : -1;
        var dy = host ? (host.height - height) / 2 : -1;
        if (dx >= 0 && dy >= 0) {
            x = host.x + dx;
            y = host.y + dy;
        } else {
            x = (Screen.width - width) / 2;
            y = (Screen.height - height) / 2;
        }
    }

    // Called by exec() before the dialog shows (a dialog sets up what it must show).
    function prepare() {
    }

    // Called by exec() once the dialog is on screen (a dialog takes the keyboard focus here).
    function shown() {
    }

    function exec() {
        // The result is taken the moment the dialog hides: its deferred destruction may run
        // before the loop below has returned to us.
        var res = undefined;
        var capture = function () {
            if (!dlg.visible)
                res = dlg.result();
        };
        dlg.visibleChanged.connect(capture);
        prepare();
        place();
        visible = true;
        requestActivate();
        shown();
        eventLoop.execLoop();
        return res;
    }

    QmlEventLoop {
        id: eventLoop
    }

    Connections {
        target: dlg
        function onEndSignal() {
            eventLoop.finishedSlot();
        }
    }

    onVisibleChanged: {
        if (!visible) {
            dlg.destroy();
            dlg.endSignal();
        }
    }

    DropShadow {
        anchors.fill: panel
        source: panel
        horizontalOffset: -5
        verticalOffset: -5
        radius: 12
        samples: 25
        color: "#20000000"
    }

    DropShadow {
        anchors.fill: panel
        source: panel
        horizontalOffset: 5
        verticalOffset: 5
        radius: 12
        samples: 25
        color: "#40000000"
    }

    Rectangle {
        id: panel
        anchors.fill: parent
        anchors.margins: dlg.panelMargin
        radius: dlg.panelRadius
        color: dlg.panelColor
    }
}
