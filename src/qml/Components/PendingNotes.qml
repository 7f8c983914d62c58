import QtQuick 2.15

// What the checks of a screen's operations sent without an answer say, one line (a PendingNote)
// per watch that has something to say; hidden when none has:
//   PendingNotes { width: parent.width; watches: [vm.stopping, vm.adding] }
// or one per line given ({"text", "done"}: a desk names each of its checks):
//   PendingNotes { width: parent.width; lines: vm.checkNotes }
Column {
    id: notes

    property var watches: []
    property var lines: []

    // the room it takes in its column, spacing included (`spacing` of that column)
    function room(spacing) {
        return visible ? height + spacing : 0;
    }

    objectName: "pendingNotes"
    visible: {
        if (lines.length > 0)
            return true;
        for (var i = 0; i < watches.length; ++i) {
            if (watches[i] && watches[i].note !== "")
                return true;
        }
        return false;
    }
    Repeater {
        model: notes.watches
        PendingNote {
            required property var modelData
            width: notes.width
            watch: modelData
        }
    }
    Repeater {
        model: notes.lines
        PendingNote {
            required property var modelData
            width: notes.width
            line: modelData
        }
    }
}
