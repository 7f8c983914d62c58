import QtQuick 2.15
import QtQuick.Controls 2.15 as QQC2
import "../DlgManager.js" as Dlg

// The frame of a function screen on the main page's stack. It holds the screen's view model and
// covers the screen while the view model's busy flag is cleared: the overlay takes every touch and
// shows the busy indicator, with what the screen waits for when it says (`busyText`). The main
// page's header carries the back control and the operator.
Item {
    id: page

    property QtObject vm: null
    // The view model's busy flag: true while it takes operator actions ("isBtnEnabled" on some).
    property string busyFlag: "isEnabled"
    // What a wait is for ("正在保存手牌0041的消费…"): shown under the indicator; "" for a bare wait.
    property string busyText: ""
    readonly property bool busy: (vm !== null && vm[busyFlag] === false) || busyText !== ""
    default property alias content: body.data
    readonly property var stack: QQC2.StackView.view

    // What must be asked before the screen is left, "" when nothing: a screen holding work not
    // saved names it (unsavedQuestion). The main page asks it on every way out of the screen.
    property var leaveQuestion: function () {
        return "";
    }

    // Closes the screen: pops it when it is the top page of its stack.
    function close() {
        if (stack && stack.currentItem === page)
            stack.pop();
    }

    // The question before `count` lines entered and not saved are dropped by `act` ("取消",
    // "离开"); "" when there are none.
    function unsavedQuestion(count, act) {
        return count > 0 ? "有" + count + "项未保存，" + act + "后不再保留，确定" + act + "吗？" : "";
    }

    // Asks `question` (none: true at once); true when the operator lets the work go. The screen's
    // own dialog opener is used when it has one (tests replace it).
    function confirmDrop(question) {
        if (question === "")
            return true;
        var ask = typeof page.showDialog === "function" ? page.showDialog : Dlg.showDialog;
        return ask("confirmDlg", { "titleText": "提示", "contentText": question }) === true;
    }

    // Whether the screen may be left now: its leave question asked, when it has one.
    function mayLeave() {
        return confirmDrop(leaveQuestion());
    }

    Item {
        id: body
        anchors.fill: parent
    }

    Item {
        id: busyOverlay
        objectName: "busyOverlay"
        anchors.fill: parent
        visible: page.busy

        MouseArea {
            anchors.fill: parent
            hoverEnabled: true
            preventStealing: true
            onWheel: wheel.accepted = true
        }

        Rectangle {
            id: busyPanel
            objectName: "busyPanel"
            visible: page.busyText !== ""
            anchors.centerIn: parent
            width: Math.max(indicator.width, busyLabel.width) + 48
            height: indicator.height + busyLabel.height + 40
            radius: 8
            color: Theme.panelColor
            border.color: Theme.fieldBorderColor
        }

        BusyIndicator {
            id: indicator
            objectName: "busyIndicator"
            x: (parent.width - width) / 2
            y: busyPanel.visible ? busyPanel.y + 12 : (parent.height - height) / 2
            running: page.busy
        }

        PlainText {
            id: busyLabel
            objectName: "busyText"
            visible: busyPanel.visible
            x: (parent.width - width) / 2
            y: indicator.y + indicator.height + 8
            width: Math.min(implicitWidth, parent.width - 80)
            text: page.busyText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: Theme.titlePixelSize
            color: Theme.textColor
        }
    }
}
