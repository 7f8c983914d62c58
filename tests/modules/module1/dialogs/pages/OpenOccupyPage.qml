import QtQuick 2.15

// Stands in for the operation page of this name: what the dialog loaded it with.
Item {
    objectName: "OpenOccupyPage"
    property string roomId: ""
    property string roomNo: ""
}
