import QtQuick 2.15
import "../../Components"
import "../../../js/Func.js" as Func

// The confirm button of a room page whose call may end without an answer (`pending`, the view
// model's orv::PendingWatch): at its left what the check of the room says ("结果未知，正在核对…"),
// no touch while that check runs, and `checkedDone()` when the check saw the effect, after which
// the page ends as after a success. `send(fn)` runs the page's save; after an outcome the server
// never confirmed, the save asks a question first, so it then runs one step after the touch.
PageButton {
    id: button

    property var pending: null

    signal checkedDone()

    function send(save) {
        if (pending && pending.unconfirmed)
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
