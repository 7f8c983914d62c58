import QtQuick 2.15
import "../../Components"
import "../../../js/Func.js" as Func

// The confirm button of a room page whose call may end without an answer (`pending`, the view
// model's orv::PendingWatch): at its left what the check of the room says ("结果未知，正在核对…"),
// no touch while that check runs, and `checkedDone()` when the check saw the effect, after which
// the page ends as after a success. `send(fn)` runs the page's save one step after the touch, never
// inside it: the save may ask whether to repeat an outcome the server never confirmed, and waits
// for the server, and nothing it waits for may end the page under the touch's own handler.
PageButton {
    id: button

    property var pending: null

    signal checkedDone()

    function send(save) {
        Func.delay15(button, save);
    }

    PendingNote {
        watch: button.pending
        anchors.right: parent.left
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        width: 420
        horizontalAlignment: Text.AlignRight
    }

    Connections {
        target: button.pending
        function onDone() { button.checkedDone(); }
    }
}
