import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import MyMessage 1.0
import MainClass 1.0
import GlobalConfig 1.0
import DlgManager 1.0
import "qml/Components"
import "qml/DlgManager.js" as Dlg

// The root window: the starting page until the controller has configured the terminal, then
// the main page; the toast, the busy dialog and the bridges the controller opens dialogs through.
ApplicationWindow {
    id: root

    property bool isBusyDlgOpened: false

    // The screen's size as well: without a window manager the full-screen request is not carried out.
    width: Screen.width
    height: Screen.height
    visible: true
    visibility: Window.FullScreen
    title: "Orvane_Pad"

    Loader {
        id: pageLoader
        objectName: "pageLoader"
        anchors.fill: parent
        source: GlobalConfig.iSysStatus === 2 ? "qml/MainPage.qml"
              : GlobalConfig.iSysStatus === 0 ? "qml/StartingPage.qml" : ""
    }

    // The busy dialog and the toast are made, and compiled, on first use: neither shows at
    // start-up.
    Loader {
        id: busyLoader
        objectName: "busyLoader"
        active: false
        source: "qml/Components/BusyDialog.qml"
    }

    Loader {
        id: messageLoader
        objectName: "messageLoader"
        active: false
        source: "qml/Components/Message.qml"
        // centred on this window, in its header band
        onLoaded: {
            item.areaX = Qt.binding(function () { return root.x; });
            item.areaWidth = Qt.binding(function () { return root.width; });
        }
    }

    // A check's verdict, told later, waits behind what the toast shows (Message.qml).
    function showMessage(msg, infoType) {
        messageLoader.active = true;
        messageLoader.item.tell(msg, infoType, MyMessage.toldLater());
    }

    function openBusyDlg() {
        if (isBusyDlgOpened)
            return;
        busyLoader.active = true;
        busyLoader.item.open();
        isBusyDlgOpened = true;
    }

    function closeBusyDlg() {
        if (busyLoader.item)
            busyLoader.item.close();
        isBusyDlgOpened = false;
    }

    function showMsgConfirm(t, m) {
        var res = Dlg.showDialog("msgConfirmDlg", {"titleText": t, "contentText": m});
        MainClass.msgConfirmResult(res ? 1 : 0);
    }

    function showAuthDlg() {
        var res = Dlg.showDialog("authDlg", {});
        if (res === undefined || res === null || !res.dlgResult)
            return;
        DlgManager.authResult(res.staffId, res.staffNo, res.staffName);
    }

    function showUpdateDlg() {
        Dlg.showDialog("updateDlg", {});
    }

    Component.onCompleted: {
        MyMessage.showMessageSignal.connect(showMessage);
        MyMessage.openBusyDlgSignal.connect(openBusyDlg);
        MyMessage.closeBusyDlgSignal.connect(closeBusyDlg);
        MainClass.msgConfirmSignal.connect(showMsgConfirm);
        DlgManager.authSignal.connect(showAuthDlg);
        MainClass.updateSignal.connect(showUpdateDlg);
    }
}
