import QtQuick 2.15
import QtQuick.Controls 2.15
import ServiceEvalVm 1.0
import "../../Components"

// The guest rates each unrated service on the card; each pick is sent at once.
DialogPopup {
    id: dlg

    property string hardCardId: ""
    property string staffId: ""
    property var assessInfoList: []
    property var assessOrderList: []
    property alias vm: serviceEvalVm

    width: 920
    height: 640

    ServiceEvalVm {
        id: serviceEvalVm
    }

    // The lists come from the queue screen's assessSignal; QML holds them as arrays, which the
    // view model takes back as its lists.
    Component.onCompleted: serviceEvalVm.init(hardCardId, staffId, assessInfoList, assessOrderList)

    component OptionTile: Rectangle {
        id: tile
        property string caption: ""
        property bool chosen: false
        signal tapped()
        width: 110
        height: 44
        radius: 4
        color: chosen ? Theme.chosenColor : Theme.unchosenColor
        opacity: serviceEvalVm.isEnabled ? 1 : 0.6
        PlainText {
            anchors.centerIn: parent
            text: "\u263A " + tile.caption
            color: "white"
            font.pixelSize: Theme.buttonPixelSize
        }
        MouseArea {
            anchors.fill: parent
            enabled: serviceEvalVm.isEnabled
            onClicked: tile.tapped()
        }
    }

    contentItem: Rectangle {
        color: Theme.panelColor
        radius: 5

        Text {
            id: heading
            x: 20
            y: 16
            text: "请您给技师一点小小的建议"
            font.pixelSize: Theme.titlePixelSize
            font.bold: true
            color: Theme.textColor
        }

        ListView {
            id: orders
            objectName: "orderList"
            anchors.top: heading.bottom
            anchors.bottom: bottomRow.top
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.margins: 15
            clip: true
            spacing: 8
            model: serviceEvalVm.pAssessOrderModel
            delegate: Item {
                id: orderRow
                required property string itemName
                required property string orderId
                required property var assessInfo
                width: orders.width
                height: 50
                PlainText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "\u2615 " + orderRow.itemName
                    font.pixelSize: Theme.buttonPixelSize
                    color: Theme.textColor
                }
                ListView {
                    anchors.right: parent.right
                    width: parent.width * 0.65
                    height: parent.height
                    orientation: ListView.Horizontal
                    layoutDirection: Qt.RightToLeft
                    spacing: 6
                    model: orderRow.assessInfo
                    delegate: OptionTile {
                        required property int index
                        required property string assessId
                        required property string assessName
                        required property bool isChecked
                        objectName: "option_" + orderRow.orderId + "_" + assessId
                        caption: assessName
                        chosen: isChecked
                        onTapped: serviceEvalVm.assess(index, assessId, orderRow.orderId, orderRow.assessInfo)
                    }
                }
            }
        }

        Row {
            id: bottomRow
            anchors.bottom: parent.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.margins: 15
            height: 50
            spacing: 10
            TextButton {
                objectName: "closeButton"
                text: "关  闭"
                buttonColor: Theme.cancelColor
                onClicked: dlg.visible = false
            }
            TextButton {
                objectName: "confirmButton"
                text: "确  认"
                onClicked: dlg.visible = false
            }
            Text {
                height: 40
                verticalAlignment: Text.AlignVCenter
                text: "快速评价"
                font.pixelSize: Theme.buttonPixelSize
                color: Theme.textColor
            }
            ListView {
                objectName: "quickList"
                width: 420
                height: 44
                orientation: ListView.Horizontal
                spacing: 6
                model: serviceEvalVm.pAssessModel
                delegate: OptionTile {
                    required property string assessId
                    required property string assessName
                    objectName: "quick_" + assessId
                    caption: assessName
                    onTapped: {
                        if (serviceEvalVm.assessAll(assessId))
                            dlg.visible = false;
                    }
                }
            }
        }
    }
}
