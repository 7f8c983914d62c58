import QtQuick 2.15
import GlobalConfig 1.0
import Module6Vm 1.0
import "../Components"
import "../../js/Func.js" as Func

// 无项目服务: loads the technician's work state and shows the start or the end page. The pages
// read this file's view model under the id `vm`.
ScreenPage {
    id: module6Screen
    objectName: "module6Page"

    property string staffNo: ""
    property string staffId: ""
    // the end page names its waits
    busyText: loader.item && loader.item.endVm ? loader.item.endVm.busyText : ""

    Module6Vm { id: vm }

    // The end page's lines entered and not booked go when the screen does: asked first.
    leaveQuestion: function () {
        var end = loader.item && loader.item.endVm ? loader.item.endVm : null;
        return end ? unsavedQuestion(end.newItemList.unsavedCount(), "离开") : "";
    }

    function choosePage() {
        loader.source = "";
        if (vm.operStatus === -1) {
            module6Screen.close();
            return;
        }
        if (vm.operStatus === 1)
            loader.source = "pages/StartServerPage.qml";
        else if (vm.operStatus === 2)
            loader.source = "pages/EndServerPage.qml";
    }

    Loader {
        id: loader
        objectName: "serverLoader"
        anchors.fill: parent
    }

    Component.onCompleted: {
        vm.setLoaderSignal.connect(choosePage);
        vm.onCloseSignal.connect(module6Screen.close);
        Func.timerOnce(module6Screen, GlobalConfig.initDelyTime, function () {
            vm.init(module6Screen.staffNo, module6Screen.staffId);
        });
    }
    Component.onDestruction: loader.source = ""
}
