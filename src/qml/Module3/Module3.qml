import QtQuick 2.15
import Module3Vm 1.0
import "../Components"
import "../../js/Func.js" as Func

// 技师上钟: loads the technician of the logged-in staff number and shows the start-clock or the
// running-clock page. The pages read this file's view model under the id `vm`.
ScreenPage {
    id: module3Screen
    objectName: "module3Page"

    property string staffNo: ""
    property string staffId: ""

    Module3Vm { id: vm }

    function choosePage() {
        loader.source = "";
        if (vm.operStatus === 1)
            loader.source = "UpServerPage.qml";
        else if (vm.operStatus === 2)
            loader.source = "DownServerPage.qml";
        else
            loader.source = "LoadingServerPage.qml";
    }

    Loader {
        id: loader
        objectName: "serverLoader"
        anchors.fill: parent
        source: "LoadingServerPage.qml"
    }

    Component.onCompleted: {
        vm.setLoaderSignal.connect(choosePage);
        vm.onCloseSignal.connect(module3Screen.close);
        Func.timerOnce(module3Screen, 50, function () { vm.init(module3Screen.staffNo); });
    }
    Component.onDestruction: loader.source = ""
}
