import QtQuick 2.15
import QtQuick.Controls 2.15
import "../Components"

// Yes/no question. Returns a bare boolean; with isAutoClose it answers false by itself after 5 s.
DialogPopup {
    id: dlg

    property string contentText: ""
    property string titleText: ""   // callers pass "提示" or "备注"; not shown
    property bool isAutoClose: false
    property bool dlgResult: false
    property int autoCloseMs: 5000

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: 640
    height: 420

    function result() {
        return dlgResult;
    }

    function answer(value) {
        if (!dlg.visible)
            return;
        dlgResult = value;
        dlg.visible = false;
    }

    Timer {
        objectName: "autoCloseTimer"
        interval: dlg.autoCloseMs
        running: dlg.isAutoClose
        onTriggered: dlg.answer(false)
    }

    contentItem: Item {
        Rectangle {
            anchors.fill: parent
            anchors.margins: 30
            color: "white"
            radius: 10

            Item {
                id: band
                anchors.top: parent.top
                width: parent.width
                height: 120
                Image {
                    anchors.centerIn: parent
                    width: 100
                    height: 95
                    source: "qrc:/images/notice.png"
                }
            }

            PlainText {
                objectName: "contentLabel"
                anchors.top: band.bottom
                anchors.bottom: buttons.top
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.margins: 10
                text: dlg.contentText
                color: "black"
                font.pixelSize: 24
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                wrapMode: Text.WrapAnywhere
                clip: true
            }

            Item {
                id: buttons
                anchors.bottom: parent.bottom
                width: parent.width
                height: 75

                Rectangle {
                    objectName: "noButton"
                    anchors.right: yes.left
                    anchors.verticalCenter: parent.verticalCenter
                    width: 270
                    height: 60
                    color: "white"
                    Rectangle { width: parent.width; height: 1; color: "#E0DFDF"; anchors.top: parent.top }
                    IconText {
                        anchors.centerIn: parent
                        iconText: "\ue744"
                        iconColor: "#565656"
                        pixelSize: 36
                    }
                    MouseArea { anchors.fill: parent; onClicked: dlg.answer(false) }
                }

                Rectangle {
                    id: yes
                    objectName: "yesButton"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: 270
                    height: 55
                    radius: 10
                    color: "white"
                    IconText {
                        anchors.centerIn: parent
                        iconText: "\ue745"
                        iconColor: "#0A61FA"
                        pixelSize: 36
                    }
                    MouseArea { anchors.fill: parent; onClicked: dlg.answer(true) }
                }
            }
        }
    }
}
