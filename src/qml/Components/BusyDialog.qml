import QtQuick 2.15
import QtQuick.Controls 2.15
import "."   // the program's own BusyIndicator, as main.qml had it

// The program's busy dialog: modal over the whole window while a request the operator waits for
// is out.
Dialog {
    id: busyDlg
    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    closePolicy: Popup.NoAutoClose
    background: Item {}
    contentItem: BusyIndicator { running: busyDlg.visible }
}
