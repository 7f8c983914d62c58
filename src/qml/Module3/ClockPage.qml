import QtQuick 2.15
import "../DlgManager.js" as Dlg
import "../../js/CardPrompt.js" as CardPrompt

// What the three clock pages share: the dialog opener that tests replace, the close of the screen
// they sit in, the test of a dialog's result and the hand-card question.
Item {
    id: clockPage

    // Opens a dialog by name and returns its result (tests put a scripted double here).
    property var showDialog: function (name, properties) {
        return Dlg.showDialog(name, properties);
    }
    // Closes the screen the page is shown in; each page names its screen.
    property var closeScreen: function () {
    }

    function accepted(res) {
        return res !== undefined && res !== null && res.dlgResult === true;
    }

    // Asks for the guest's hand card, read on the hand-card reader (a staff card swiped meanwhile is
    // refused) or typed, and hands it to lookup(cardUid, typedNumber) with the other one empty; a
    // card that did not load is asked for again, a cancelled dialog asks nothing.
    function askHandCard(lookup) {
        CardPrompt.ask(clockPage, showDialog, { "strText": "请输入手牌", "isReadOk": true, "readType": 1 }, lookup);
    }
}
