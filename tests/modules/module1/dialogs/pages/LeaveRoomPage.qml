import QtQuick 2.15

// Stands in for a page with a view model of its own named `vm`: what its init is given, and
// what the dialog's view model would be under that name.
Item {
    id: page
    objectName: "LeaveRoomPage"
    property string roomId: ""
    property string roomNo: ""
    property var received: null
    property bool ownVm: false

    QtObject {
        id: vm
        property bool mine: true
        function init(detail) {
            page.received = detail;
        }
    }

    Component.onCompleted: {
        ownVm = vm.mine === true;
        vm.init(dlg.roomDetail());
    }

    function finish() {
        dlg.save();
    }
}
