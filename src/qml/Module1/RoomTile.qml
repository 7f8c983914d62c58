import QtQuick 2.15
import "../Components"

// One room of the board, flat or grouped. The texts come ready from the room model; every font
// size follows the grouped cell width, in both views, so both grids look alike, but none goes
// below a readable size on a small screen. A room name that does not fit beside the number
// moves to a line of its own; a line wider than the tile (cards, technicians, the group) wraps;
// the state word keeps below the lines. neededHeight says how high the tile must be to show all
// of it: the board makes its tiles that high where the board's own height is too low.
Item {
    id: tile

    required property string roomNo
    required property string roomName
    required property string roomFloor
    required property string backColor
    required property string payAmount
    required property string statusVal
    required property string cardList
    required property string staffList
    required property string finishStaff
    required property string groupRoom
    required property string leftTime
    required property string usedTime
    required property string roomCleaner
    required property string remark
    required property string lastSvrTime
    required property string roomLock
    required property string dirtyFlg
    required property string status
    required property string cleanFlg

    property real fontBase: 100
    // The board's height for the tile (0.85 of its width): the head row takes 22 % of it.
    property real partHeight: height
    readonly property int minPixelSize: 12
    function px(divisor) {
        return Math.max(minPixelSize, fontBase / divisor);
    }
    readonly property bool nameInHead: nameText.implicitWidth <= nameText.width
    readonly property real neededHeight: 4 + headRow.height + divider.height
                                         + (lines.height > 0 ? lines.height + 1 : 0) + stateBlock.height
                                         + bottomRow.height + bottomRow.anchors.bottomMargin + 2
    signal touched(string roomNo, string status, string dirtyFlg, string roomLock, string cleanFlg)

    Rectangle {
        id: shadow
        x: face.x + 2
        y: face.y + 3
        width: face.width
        height: face.height
        radius: face.radius
        color: "#30000000"
    }

    Rectangle {
        id: face
        objectName: "tileFace"
        anchors.centerIn: parent
        width: parent.width - 4
        height: parent.height - 4
        radius: 10
        color: tile.backColor
        clip: true

        Rectangle {
            width: parent.width
            height: parent.height * 0.4
            radius: parent.radius
            gradient: Gradient {
                GradientStop { position: 0.0; color: "#40FFFFFF" }
                GradientStop { position: 1.0; color: "#00FFFFFF" }
            }
        }

        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: parent.height * 0.3
            radius: parent.radius
            gradient: Gradient {
                GradientStop { position: 0.0; color: "#00000000" }
                GradientStop { position: 1.0; color: "#30000000" }
            }
        }

        Rectangle {
            anchors.fill: parent
            anchors.margins: 1
            radius: parent.radius - 1
            color: "transparent"
            border.width: 1
            border.color: "#40FFFFFF"
        }

        Row {
            id: headRow
            x: 6
            width: parent.width - 12
            height: Math.max(noText.implicitHeight, (tile.partHeight - 4) * 0.22)
            spacing: 4

            PlainText {
                id: noText
                objectName: "roomNoText"
                anchors.verticalCenter: parent.verticalCenter
                text: tile.roomNo
                color: "white"
                font.bold: true
                font.pixelSize: tile.px(7)
            }
            PlainText {
                id: nameText
                objectName: "roomNameText"
                anchors.verticalCenter: parent.verticalCenter
                width: headRow.width - noText.width - floorText.width - 2 * headRow.spacing
                opacity: tile.nameInHead ? 1 : 0
                text: tile.roomName
                color: "white"
                elide: Text.ElideRight
                font.bold: true
                font.pixelSize: tile.px(14)
            }
            PlainText {
                id: floorText
                anchors.verticalCenter: parent.verticalCenter
                width: 25
                horizontalAlignment: Text.AlignRight
                text: tile.roomFloor
                color: "white"
                font.bold: true
                font.pixelSize: tile.px(15)
            }
        }

        Rectangle {
            id: divider
            anchors.top: headRow.bottom
            x: 6
            width: parent.width - 12
            height: 1
            color: "#60FFFFFF"
        }

        Item {
            id: middle
            anchors.top: divider.bottom
            anchors.bottom: bottomRow.top
            x: 6
            width: parent.width - 12
            clip: true

            Column {
                id: lines
                width: parent.width
                spacing: 1

                TileLine {
                    objectName: "roomNameLine"
                    line: tile.nameInHead ? "" : tile.roomName
                    bold: true
                    pixelSize: tile.px(14)
                }
                TileLine { line: tile.payAmount; bold: true; pixelSize: tile.px(10) }
                Rectangle {
                    visible: tile.remark !== ""
                    width: parent.width
                    height: Math.min(30, remarkText.implicitHeight)
                    radius: 3
                    color: "#25000000"
                    TileLine {
                        id: remarkText
                        width: parent.width
                        wrapMode: Text.NoWrap
                        line: tile.remark
                        bold: true
                        textColor: "#FFE566"
                        pixelSize: tile.px(11)
                    }
                }
                TileLine { line: tile.groupRoom; pixelSize: tile.px(12) }
                TileLine { line: tile.cardList; pixelSize: tile.px(12) }
                TileLine { line: tile.staffList; pixelSize: tile.px(12) }
                TileLine { line: tile.finishStaff; pixelSize: tile.px(12) }
                TileLine { line: tile.lastSvrTime; bold: true; pixelSize: tile.px(12) }
            }
        }

        // The state word, centred in what the lines leave free below them: on a small screen the
        // room's name comes down among the lines, where the centre would lie on it. Outside the
        // lines' clip, so that below two lines it may reach into the times' row.
        Column {
            id: stateBlock
            objectName: "stateBlock"
            anchors.horizontalCenter: middle.horizontalCenter
            y: middle.y + Math.max(lines.height > 0 ? lines.height + 1 : 0, (middle.height - height) / 2)
            PlainText {
                objectName: "statusValText"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: text !== ""
                text: tile.statusVal
                color: "white"
                style: Text.Outline
                styleColor: "#70000000"
                font.bold: true
                font.pixelSize: tile.px(7)
            }
            PlainText {
                anchors.horizontalCenter: parent.horizontalCenter
                visible: text !== ""
                text: tile.roomCleaner
                color: "white"
                font.pixelSize: tile.px(8)
            }
        }

        // The used and the left time side by side, or the left time on a line of its own below
        // where both do not fit.
        Item {
            id: bottomRow
            readonly property bool stacked: usedText.implicitWidth + leftText.implicitWidth + 4 > width
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 4
            x: 6
            width: parent.width - 12
            height: stacked ? usedText.implicitHeight + leftText.implicitHeight : usedText.implicitHeight

            PlainText {
                id: usedText
                width: parent.width
                text: tile.usedTime
                color: "white"
                font.bold: true
                font.pixelSize: tile.px(12)
            }
            PlainText {
                id: leftText
                objectName: "leftTimeText"
                y: bottomRow.stacked ? usedText.implicitHeight : 0
                width: parent.width
                horizontalAlignment: Text.AlignRight
                text: tile.leftTime
                color: "white"
                font.bold: true
                font.pixelSize: tile.px(12)
            }
        }
    }

    MouseArea {
        anchors.fill: face
        onClicked: tile.touched(tile.roomNo, tile.status, tile.dirtyFlg, tile.roomLock, tile.cleanFlg)
    }
}
