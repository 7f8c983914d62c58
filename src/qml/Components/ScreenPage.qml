import QtQuick 2.15
import QtQuick.Controls 2.15 as QQC2

// The frame of a function screen on the main page's stack. It holds the screen's view model and
// covers the screen while the view model's busy flag is cleared: the overlay takes every touch and
// shows the busy indicator. The main page's header carries the back control and the operator.
Item {
    id: page

    property QtObject vm: null
    // The view model's busy flag: true while it takes operator actions ("isBtnEnabled" on some).
    property string busyFlag: "isEnabled"
    readonly property bool busy: vm !== null && vm[busyFlag] === false
    default property alias content: body.data
    readonly property var stack: QQC2.StackView.view

    // Closes the screen: pops it when it is the top page of its stack.
    function close() {
        if (stack && stack.currentItem === page)
            stack.pop();
    }

    Item {
        id: body
        anchors.fill: parent
    }

    Item {
        id: busyOverlay
        objectName: "busyOverlay"
        anchors.fill: parent
        visible: page.busy

        MouseArea {
            anchors.fill: parent
            hoverEnabled: true
            preventStealing: true
            onWheel: wheel.accepted = true
        }

        BusyIndicator {
            objectName: "busyIndicator"
            anchors.centerIn: parent
            running: page.busy
        }
    }
}
