import QtQuick 2.15
import QtQuick.Layouts 1.15

// A wheel that picks one integer of min..max; the date-time dialog uses six of them.
Rectangle {
    id: control

    property string text: ""
    property int min: -1
    property int max: -1
    property int current: -1
    property int zero: 0

    function getResult() {
        return wheel.currentIndex + min;
    }

    function pad(value) {
        var s = String(value);
        while (s.length < zero)
            s = "0" + s;
        return s;
    }

    color: "transparent"

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Text {
            visible: control.text !== ""
            text: control.text
            font.pixelSize: 24
            font.bold: true
            color: "#FFFFFF"
            Layout.preferredHeight: 40
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.margins: 10

            PathView {
                id: wheel
                objectName: "wheel"
                anchors.fill: parent
                model: control.max - control.min + 1
                currentIndex: control.current === -1 ? 0 : control.current - control.min
                onCurrentIndexChanged: control.current = currentIndex + control.min
                pathItemCount: 3
                preferredHighlightBegin: 0.5
                preferredHighlightEnd: 0.5
                highlightRangeMode: PathView.StrictlyEnforceRange
                interactive: true
                maximumFlickVelocity: 1000

                delegate: Item {
                    id: cell
                    property alias text: label.text
                    property alias textColor: label.color

                    width: wheel.width / 2
                    height: wheel.height / 3
                    scale: PathView.iconScale !== undefined ? PathView.iconScale : 1
                    opacity: PathView.iconOpacity !== undefined ? PathView.iconOpacity : 1
                    z: PathView.iconZ !== undefined ? PathView.iconZ : 1
                    transform: Rotation {
                        origin.x: cell.width / 2
                        origin.y: cell.height / 2
                        axis { x: 1; y: 0; z: 0 }
                        angle: cell.PathView.iconAngle !== undefined ? cell.PathView.iconAngle : 0
                    }

                    Text {
                        id: label
                        anchors.centerIn: parent
                        text: control.pad(index + control.min)
                        font.pixelSize: 30
                        color: cell.PathView.isCurrentItem ? "#0099ff" : Qt.lighter("#FFFFFF")
                    }
                }

                path: Path {
                    startX: wheel.width / 2
                    startY: 0

                    PathLine { x: wheel.width / 2; y: 0 }
                    PathAttribute { name: "iconZ"; value: 1 }
                    PathAttribute { name: "iconScale"; value: 0.6 }
                    PathAttribute { name: "iconOpacity"; value: 0.3 }
                    PathAttribute { name: "iconAngle"; value: 80 }
                    PathPercent { value: 0 }

                    PathLine { x: wheel.width / 2; y: wheel.height }
                    PathAttribute { name: "iconZ"; value: 2 }
                    PathAttribute { name: "iconScale"; value: 0.8 }
                    PathAttribute { name: "iconOpacity"; value: 0.4 }
                    PathAttribute { name: "iconAngle"; value: 50 }
                    PathPercent { value: 1 / 4 }

                    PathLine { x: wheel.width / 2; y: wheel.height }
                    PathAttribute { name: "iconZ"; value: 5 }
                    PathAttribute { name: "iconScale"; value: 1.0 }
                    PathAttribute { name: "iconOpacity"; value: 1.0 }
                    PathAttribute { name: "iconAngle"; value: 0 }
                    PathPercent { value: 2 / 4 }

                    PathLine { x: wheel.width / 2; y: wheel.height }
                    PathAttribute { name: "iconZ"; value: 2 }
                    PathAttribute { name: "iconScale"; value: 0.8 }
                    PathAttribute { name: "iconOpacity"; value: 0.4 }
                    PathAttribute { name: "iconAngle"; value: -50 }
                    PathPercent { value: 3 / 4 }

                    PathLine { x: wheel.width / 2; y: wheel.height }
                    PathAttribute { name: "iconZ"; value: 1 }
                    PathAttribute { name: "iconScale"; value: 0.6 }
                    PathAttribute { name: "iconOpacity"; value: 0.3 }
                    PathAttribute { name: "iconAngle"; value: -80 }
                    PathPercent { value: 1 }
                }
            }

            // Selection band: one delegate high, centred on the wheel.
            Item {
                objectName: "band"
                width: control.width
                height: wheel.height / 3
                anchors.centerIn: wheel

                Rectangle { width: parent.width; height: 1; anchors.top: parent.top; color: "white" }
                Rectangle { width: parent.width; height: 1; anchors.bottom: parent.bottom; color: "white" }
            }
        }
    }
}
