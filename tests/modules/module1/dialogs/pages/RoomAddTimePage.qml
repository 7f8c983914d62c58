import QtQuick 2.15

// Stands in for a page without a view model of its own: it reads the dialog's under `vm`.
Item {
    objectName: "RoomAddTimePage"
    property string roomId: ""
    property string roomNo: ""
    property var dialogDetail: null

    Component.onCompleted: dialogDetail = vm.pRoomDetail
}
