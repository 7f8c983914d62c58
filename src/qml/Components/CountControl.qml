import QtQuick 2.15

// Minus tile, count, plus tile. Minus stops at 1 (a smaller count given by the caller stays);
// plus has no upper limit.
Row {
    id: control

    property real count: 1
    property bool countLowers: false   // a touch on the count lowers it too
    property int countPixelSize: 20

    function lower() {
        if (count > 1)
            count = count - 1;
    }

    function raise() {
        count = count + 1;
    }

    spacing: 8

    Rectangle {
        objectName: "minusTile"
        width: 45
        height: 45
        color: Theme.countTileColor
        IconText { anchors.centerIn: parent; iconText: "\ue690"; iconColor: Theme.headerColor; pixelSize: 24 }
        MouseArea { anchors.fill: parent; onClicked: control.lower() }
    }

    Text {
        objectName: "countLabel"
        anchors.verticalCenter: parent.verticalCenter
        text: String(control.count)
        font.bold: true
        font.pixelSize: control.countPixelSize
        MouseArea { anchors.fill: parent; enabled: control.countLowers; onClicked: control.lower() }
    }

    Rectangle {
        objectName: "plusTile"
        width: 45
        height: 45
        color: Theme.countTileColor
        IconText { anchors.centerIn: parent; iconText: "\ue68f"; iconColor: Theme.headerColor; pixelSize: 24 }
        MouseArea { anchors.fill: parent; onClicked: control.raise() }
    }
}
