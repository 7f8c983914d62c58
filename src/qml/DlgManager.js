.import "DlgOpen.js" as Open
// Opens every dialog by name, blocks until it ends, destroys it and returns its result.
// Imported (not as a library) by each document that opens dialogs, so `root` is the main window
// of the importing document's context. Relative files resolve against this script's folder.
// A dialog that is open already is not opened again: the second ask returns undefined (as a
// cancel), so a stray touch can never stack copies of a dialog that waits.

var dlgMap = {
    "tasteDlg": "dialogs/TasteDlg.qml",
    "definePriceDlg": "dialogs/DefinePriceDlg.qml",
    "loginDlg": "dialogs/LoginDialog.qml",
    "numDlg": "dialogs/NumDlg.qml",
    "numKeyDlg": "dialogs/NumKeyDlg.qml",
    "setJsServiceDlg": "dialogs/SetJsServiceDlg.qml",
    "staffQueryDlg": "dialogs/StaffQueryDlg.qml",
    "openRoomDlg": "Module1/dialogs/OpenRoomDlg.qml",
    "roomDetailDlg": "Module1/dialogs/RoomDetailDlg.qml",
    "msgConfirmDlg": "dialogs/MsgConfirmDlg.qml",
    "inputOrReadDlg": "dialogs/InputOrReadDlg.qml",
    "serviceEvalDlg": "Module4/dialogs/ServiceEvalDlg.qml",
    "testDialog": "dialogs/TestDialog.qml",
    "authDlg": "dialogs/AuthDlg.qml",
    "dateTimeDlg": "dialogs/DateTimeDlg.qml",
    "sellSumDlg": "Module2/dialogs/SellSumDlg.qml",
    "departSellSumDlg": "Module2/dialogs/DepartSellSumDlg.qml",
    "workAreaDlg": "dialogs/WorkAreaDlg.qml",
    "confirmDlg": "dialogs/ConfirmDlg.qml",
    "passRecordDlg": "Module4/dialogs/PassRecordDlg.qml",
    "chgTpDlg": "Module2/dialogs/ChgTpDlg.qml",
    "sensorDlg": "Module2/dialogs/SensorDlg.qml",
    "updateDlg": "dialogs/UpdateDlg.qml",
    "addQueueV5Dlg": "Module9/dialogs/AddQueueDlg.qml",
    "roomSelectDlg": "Module9/dialogs/RoomSelectDlg.qml",
    "remarkDlg": "dialogs/RemarkDlg.qml"
};

// Component.Status values; named here so the script needs no import of its own.
var componentReady = 1;
var componentError = 3;

function showDialog(dlgName, obj) {
    if (!Object.prototype.hasOwnProperty.call(dlgMap, dlgName))
        return undefined;
    if (Open.isOpen(dlgName)) {
        console.info("dialog " + dlgName + " is open already: not opened again");
        return undefined;
    }

    var component = Qt.createComponent(dlgMap[dlgName]);
    if (component === null)
        return undefined;

    if (component.status === componentReady) {
        var dlg = component.createObject(root, obj === undefined ? {} : obj);
        if (dlg === null) {
            component.destroy();
            return undefined;
        }
        Open.opened(dlgName, dlg);
        var res;
        try {
            res = dlg.exec();
        } finally {
            Open.closed(dlgName);
        }
        // A dialog destroys itself when it hides; when its deferred destruction has run already
        // (the hiding touch came from a nested loop), destroy() throws, and the answer must not
        // be lost with it.
        try {
            dlg.destroy();
        } catch (gone) {
        }
        component.destroy();
        return res;
    }

    if (component.status === componentError)
        console.log(component.errorString());
    component.destroy();
    return undefined;
}
