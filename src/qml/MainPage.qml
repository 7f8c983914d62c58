import QtQuick 2.15
import QtQuick.Controls 2.15
import GlobalConfig 1.0
import MainClass 1.0
import Fps 1.0
import "Components"
import "DlgManager.js" as Dlg
import "../js/Func.js" as Func

// The main page: a header with the store name and clock above a stack of screens whose first
// page is the function menu. A tile asks for an operator login, then pushes its screen.
Item {
    id: mainPage

    // Opens a dialog by name and returns its result (tests put a scripted double here).
    property var showDialog: function (name, properties) {
        return Dlg.showDialog(name, properties);
    }
    property alias stack: stackView

    // Screens by function code; `props` picks what each screen takes from the login result.
    readonly property var screens: ({
        "CONSUME_CTRL": { url: "Module2/Module2.qml", props: function (r) { return {}; } },
        "ROOMINFO_CTRL": { url: "Module1/Module1.qml", props: function (r) { return {}; } },
        "STAFF_QTZ_CTRL": { url: "Module3/Module3.qml",
                            props: function (r) { return { "staffNo": r.staffNo }; } },
        "HELP_BASH_WAIT": { url: "Module4/Module4.qml", props: queueProps },
        "SYS_CTRL": { url: "Module5/Module5.qml", props: function (r) { return {}; } },
        "NO_ITEM_SERVER": { url: "Module6/Module6.qml",
                            props: function (r) { return { "staffNo": r.staffNo, "staffId": r.staffId }; } },
        "SELF_ORDER": { url: "Module7/Module7.qml", props: function (r) { return {}; } },
        "WX_CARD_BIND": { url: "Module8/Module8.qml", props: function (r) { return {}; } },
        "CALL_V5_QUEUE": { url: "Module9/Module9.qml", props: queueProps },
        "DEPART_STOCK": { url: "Module2/StockQry.qml", props: function (r) { return {}; } }
    })

    // The consumption screen, which the queue screens push on this stack with the guest's card
    // after a staff check; they learn that it ended from MainClass.destructSignal("module2").
    readonly property string consumeScreen: Qt.resolvedUrl("Module2/Module2.qml")

    function pushConsume(cardNo) {
        return stackView.push(consumeScreen, { "cardNo": cardNo });
    }

    // The queue screens take the login's typed number, the password as the login sent it
    // (enciphered, never the typed text), the swiped card and the staff id.
    function queueProps(r) {
        return { "staffNo": r.userNo, "staffPwd": r.pwd, "staffUid": r.staffUid, "staffId": r.staffId };
    }

    // The back control: the top screen goes at once when it holds nothing it would lose; else
    // its question, which waits, runs one step after the touch.
    function back() {
        var screen = stackView.currentItem;
        if (stackView.depth < 2 || !screen)
            return;
        if (typeof screen.leaveQuestion !== "function" || screen.leaveQuestion() === "") {
            stackView.pop();
            return;
        }
        Func.delay15(mainPage, function () { mainPage.leave(screen); });
    }

    // Pops `screen` when it is still the top page and lets itself be left: a screen holding work
    // not saved asks first (ScreenPage.mayLeave), and the work stays when the answer is no.
    function leave(screen) {
        if (!screen || stackView.depth < 2 || stackView.currentItem !== screen)
            return false;
        if (typeof screen.mayLeave === "function" && !screen.mayLeave())
            return false;
        if (stackView.currentItem !== screen)
            return false;
        stackView.pop();
        return true;
    }

        function currentDateTime() {
        return Qt.formatDateTime(new Date(), "yyyy-MM-dd hh:mm:ss");
    }

    function tileSide(stackWidth) {
        var w = (stackWidth - 200) / 8;
        return w < 120 ? 130 : w;
    }

    function iconPixelSize(side) {
        return side <= 130 ? 48 : side < 200 ? 58 : side < 300 ? 68 : 78;
    }

    function captionPixelSize(side) {
        return side <= 130 ? 18 : side < 200 ? 22 : side < 300 ? 32 : 42;
    }

    function onSelectMenu(code) {
        var selected = code;
        if (code === "YJ")
            code = "CONSUME_CTRL";
        if (!openFunction(code, code))
            return;
        if (selected === "YJ")
            showDialog("sellSumDlg", {});
    }

    // The login for `loginCode`, then `code`'s screen. The menu passes the same code twice;
    // scenario tests also open screens whose own code the login refuses. False: no login.
    function openFunction(code, loginCode) {
        var res = showDialog("loginDlg", { "funcVal": loginCode });
        if (res === undefined || res === null || !res.dlgResult)
            return false;
        GlobalConfig.currentMod = code;
        var screen = screens[code];
        if (screen !== undefined)
            stackView.push(Qt.resolvedUrl(screen.url), screen.props(res));
        return true;
    }

    transform: Rotation {
        id: turn
        origin.x: mainPage.width / 2
        origin.y: mainPage.height / 2
        axis { x: 0; y: 1; z: 0 }
        angle: 90
    }

    NumberAnimation {
        id: turnIn
        target: turn
        property: "angle"
        from: 90
        to: 0
        duration: 300
    }

    Rectangle {
        id: header
        objectName: "header"
        width: parent.width
        height: 45
        color: Theme.headerColor

        IconText {
            id: backIcon
            objectName: "backIcon"
            anchors.left: parent.left
            anchors.leftMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            pixelSize: 32
            iconText: stackView.depth > 1 ? "\ue6a3" : ""
            iconColor: "#EC271B"

            MouseArea {
                anchors.fill: parent
                onClicked: mainPage.back()
            }
        }

        Text {
            objectName: "operatorText"
            anchors.left: backIcon.right
            anchors.leftMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            visible: stackView.depth > 1
            color: "white"
            font.pixelSize: 18
            textFormat: Text.PlainText
            text: GlobalConfig.userInfo ? GlobalConfig.userInfo.staffName + "[" + GlobalConfig.userInfo.staffNo + "]" : ""
        }

        Text {
            id: storeText
            objectName: "storeText"
            anchors.centerIn: parent
            color: "white"
            font.pixelSize: 22
            font.bold: true
            textFormat: Text.PlainText
            text: GlobalConfig.storeName
        }

        Fps {
            id: fps
            anchors.left: storeText.right
            anchors.leftMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            width: 60
            height: 20
        }

        Text {
            objectName: "fpsText"
            anchors.left: fps.left
            anchors.verticalCenter: parent.verticalCenter
            color: "white"
            font.pixelSize: 14
            // the spaces are part of the label
            text: "           FPS: " + fps.fps + "    "
        }

        Text {
            id: clockText
            objectName: "clockText"
            anchors.right: quitIcon.visible ? quitIcon.left : parent.right
            anchors.rightMargin: 15
            anchors.verticalCenter: parent.verticalCenter
            color: "white"
            font.pixelSize: 18
            text: mainPage.currentDateTime()
        }

        IconText {
            id: quitIcon
            objectName: "quitIcon"
            anchors.right: parent.right
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            visible: stackView.depth === 1
            iconText: "\ue6a1"
            iconColor: Theme.warnColor
            pixelSize: 32

            MouseArea {
                anchors.fill: parent
                // asks first while outcomes of calls are still being checked; the question
                // waits, so it runs one step after the touch
                onClicked: Func.delay15(mainPage, function () {
                    if (MainClass.confirmQuit())
                        Qt.quit()
                })
            }
        }
    }

    Timer {
        id: clockTimer
        interval: 1000
        repeat: true
        onTriggered: clockText.text = mainPage.currentDateTime()
    }

    StackView {
        id: stackView
        objectName: "stackView"
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        initialItem: menuPage

        onDepthChanged: {
            if (depth > 1)
                MainClass.startTimer();
            else if (depth === 1)
                MainClass.stopTimer();
        }
    }

    Component {
        id: menuPage

        Item {
            id: menu
            objectName: "menuPage"

            readonly property real side: mainPage.tileSide(stackView.width)

            Grid {
                id: grid
                objectName: "menuGrid"
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.top: parent.top
                anchors.topMargin: 40
                columns: 6
                spacing: 20

                Repeater {
                    model: GlobalConfig.funcMenu

                    delegate: Rectangle {
                        id: tile
                        objectName: "tile_" + model.funcVal
                        property string funcVal: model.funcVal
                        property string iconGlyph: model.icon
                        width: menu.side
                        height: menu.side
                        radius: 15
                        gradient: Gradient {
                            GradientStop { position: 0.0; color: model.fromColor }
                            GradientStop { position: 1.0; color: model.toColor }
                        }

                        Column {
                            anchors.centerIn: parent
                            width: parent.width - 10
                            spacing: 6

                            IconText {
                                id: tileIcon
                                objectName: "tileIcon"
                                anchors.horizontalCenter: parent.horizontalCenter
                                iconText: model.icon
                                iconColor: model.iconColor
                                pixelSize: mainPage.iconPixelSize(menu.side)
                                transformOrigin: Item.Center

                                RotationAnimation on rotation {
                                    id: spin
                                    running: false
                                    from: 0
                                    to: 360
                                    duration: 100
                                }
                            }

                            Text {
                                objectName: "tileCaption"
                                width: parent.width
                                horizontalAlignment: Text.AlignHCenter
                                wrapMode: Text.Wrap
                                color: "white"
                                font.bold: true
                                font.pixelSize: mainPage.captionPixelSize(menu.side)
                                textFormat: Text.PlainText
                                text: model.name
                            }
                        }

                        MouseArea {
                            anchors.fill: parent
                            onClicked: {
                                if (!spin.running)
                                    spin.start();
                                var code = tile.funcVal;
                                Func.timerOnce(mainPage, GlobalConfig.dlgDeplyTime, function () {
                                    mainPage.onSelectMenu(code);
                                });
                            }
                        }
                    }
                }
            }

            Image {
                id: sysConfigImage
                objectName: "sysConfigImage"
                anchors.left: parent.left
                anchors.bottom: parent.bottom
                anchors.margins: 20
                width: 80
                height: 80
                visible: GlobalConfig.isVisSysConfig
                source: "qrc:/images/sys_config.png"

                MouseArea {
                    anchors.fill: parent
                    onClicked: Func.timerOnce(mainPage, GlobalConfig.dlgDeplyTime, function () {
                        mainPage.onSelectMenu("SYS_CTRL");
                    })
                }
            }

            Item {
                id: about
                objectName: "aboutArea"
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 20
                width: aboutRow.width
                height: aboutRow.height

                Row {
                    id: aboutRow
                    spacing: 10

                    Image {
                        objectName: "logoImage"
                        anchors.verticalCenter: parent.verticalCenter
                        width: 60
                        height: 60
                        visible: GlobalConfig.isVisSysConfig
                        source: "qrc:/images/kelv_logo.png"
                    }

                    Column {
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 2
                        Text { text: "Orvane 场馆前台终端"; color: Theme.textColor; font.pixelSize: 14 }
                        Text { text: "技术支持：请联系场馆系统服务商"; color: Theme.textColor; font.pixelSize: 14 }
                        Text {
                            objectName: "versionText"
                            textFormat: Text.PlainText
                            text: GlobalConfig.currentVer
                            color: Theme.textColor
                            font.pixelSize: 14
                        }
                    }
                }

                MouseArea {
                    anchors.fill: parent
                    onClicked: Func.delay15(mainPage, function () { mainPage.showDialog("updateDlg", {}); })
                }
            }
        }
    }

    Component.onCompleted: {
        clockTimer.start();
        turnIn.start();
    }
}
