import QtQuick 2.15
import "../../Components"

// The row above both move pages: a typed room number narrows the targets, the old room may be
// marked for cleaning, and "确定换房" sends the move and closes the dialog when it is made.
Item {
    id: bar

    property var pageVm
    property bool ready: false   // the page's first load has run

    height: 50

    RoomNoEntryButton {
        anchors.verticalCenter: parent.verticalCenter
        onEntered: bar.pageVm.getRoomInfo(roomNo)
    }

    TickBox {
        objectName: "cleanBox"
        anchors.centerIn: parent
        checked: bar.pageVm.isNeedClean
        text: "原房间需要清扫"
        boxSize: 20
        tickPixelSize: 16
        pixelSize: 18
        spacing: 6
        textColor: Theme.captionGreyColor
        onToggled: bar.pageVm.isNeedClean = !bar.pageVm.isNeedClean
    }

    PendingButton {
        objectName: "confirmButton"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        text: "确定换房"
        enabled: bar.pageVm.isEnabled && bar.ready && !bar.pageVm.pending.checking
        pending: bar.pageVm.pending
        onCheckedDone: dlg.save()
        onClicked: send(function () {
            if (bar.pageVm.save())
                dlg.save();
        })
    }
}
