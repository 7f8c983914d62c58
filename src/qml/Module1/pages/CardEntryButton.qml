import QtQuick 2.15
import "../../../js/Func.js" as Func
import "../../../js/CardPrompt.js" as CardPrompt

// "请输入手牌号": the hand card read on the hand-card reader or typed on the number keypad, handed to
// the page's getCardInfo(number, cardUid); a card the page did not take is asked for again. Not
// bound to the busy flag.
PageButton {
    id: entry

    property var vm

    objectName: "cardEntryButton"
    width: 150
    buttonColor: "#18B22D"
    text: "请输入手牌号"
    onClicked: Func.delay15(entry, function () {
        CardPrompt.ask(entry, dlg.showDialog, { "strText": "请输入手牌号", "isReadOk": true, "readType": 1 },
                       function (uid, no) { return uid !== "" || no !== "" ? entry.vm.getCardInfo(no, uid) : true; });
    })
}
