import QtQuick 2.15
import QtQuick.Controls 2.15
import QmlEventLoop 1.0

// A dialog as a modal popup over the main window, centred on its overlay, closed only by its
// own controls. Same protocol as DialogWindow: exec() opens it and blocks in its loop, hiding
// it destroys it (deferred) and ends the loop; a dialog overrides result().
Dialog {
    id: dlg

    signal endSignal()

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    closePolicy: Popup.NoAutoClose
    padding: 0
    topPadding: 0
    bottomPadding: 0
    background: Item {}
    visible: false

    function result() {
        return undefined;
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
        visible = true;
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
}
