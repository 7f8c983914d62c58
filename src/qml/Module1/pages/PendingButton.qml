import QtQuick 2.15
import "../../Components"
import "../../../js/Func.js" as Func

// The confirm button of a room page whose call may end without an answer (`pending`, the view
// model's orv::PendingWatch): at its left what the check of the room says ("结果未知，正在核对…"),
// no touch while that check runs, and `checkedDone()` when the check saw the effect, after which
// the page ends as after a success. `send(fn)` runs the page's save; when the check asks before a
// repeat (unconfirmed, or changed elsewhere), the save opens that question, so it then runs one step
// after the touch, never inside its handler. (What the check concludes meanwhile waits for the save
// in the pending piece, so nothing it says ends the page under a running handler either way.)
PageButton {
    id: button

    property var pending: null

    signal checkedDone()

    function send(save) {
        if (pending && pending.asksFirst)
            Func.delay15(button, save);
        else
            save();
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
