import QtQuick 2.15
import "../../Components"
import "../../DlgManager.js" as Dlg
import "../../../js/Func.js" as Func

// What both room dialogs share: they load the page of the chosen action into `pageArea` with
// the room (`roomId` and `roomNo`, both the room number), a page whose operation succeeded calls
// `save()`, which closes the dialog, and the view model `roomVm` is initialised one step after
// the dialog has opened. A dialog sets `roomVm` and `pageArea` and lays out the rest.
DialogPopup {
    id: host

    property string roomId: ""
    // Opens a dialog by name and returns its result (tests put a scripted double here).
    property var showDialog: function (name, properties) {
        return Dlg.showDialog(name, properties);
    }
    // The folder of the operation pages.
    property url pagesUrl: Qt.resolvedUrl("../pages/")
    property QtObject roomVm: null
    property Loader pageArea: null
    readonly property Item page: pageArea ? pageArea.item : null

    function save() {
        host.visible = false;
    }

    function openPage(file) {
        pageArea.setSource(pagesUrl + file, { "roomId": roomVm.roomId, "roomNo": roomVm.roomNo });
    }

    Component.onCompleted: Func.delay15(host, function () {
        if (host.roomVm)
            host.roomVm.init(host.roomId);
    })
}
