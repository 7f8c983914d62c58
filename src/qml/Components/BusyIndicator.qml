import QtQuick 2.15
import QtQuick.Controls 2.15 as QQC2

// Six green dots turning once every 1.25 s; fades in and out with `running`.
QQC2.BusyIndicator {
    id: control

    contentItem: Item {
        implicitWidth: 64
        implicitHeight: 64

        Item {
            id: rotor
            objectName: "rotor"
            x: (parent.width - width) / 2
            y: (parent.height - height) / 2
            width: 64
            height: 64
            opacity: control.running ? 1 : 0

            Behavior on opacity {
                OpacityAnimator { duration: 250 }
            }

            RotationAnimator {
                objectName: "spin"
                target: rotor
                running: control.visible && control.running
                from: 0
                to: 360
                loops: Animation.Infinite
                duration: 1250
            }

            Repeater {
                id: dots
                model: 6

                Rectangle {
                    readonly property real orbit: Math.min(rotor.width, rotor.height) / 2 - 5
                    readonly property real angle: index * Math.PI / 3 // clockwise from straight up
                    x: rotor.width / 2 + orbit * Math.sin(angle) - width / 2
                    y: rotor.height / 2 - orbit * Math.cos(angle) - height / 2
                    width: 10
                    height: 10
                    radius: 5
                    color: "#21be2b"
                }
            }
        }
    }
}
