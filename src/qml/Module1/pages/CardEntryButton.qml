import QtQuick 2.15
import "../../../js/Func.js" as Func

// "请输入手牌号": the typed hand card through the number keypad, handed to the page's
// getCardInfo(number, ""). Not bound to the busy flag.
PageButton {
    id: entry

    property var vm

    objectName: "cardEntryButton"
    width: 150
    buttonColor: "#18B22D"
    text: "请输入手牌号"
    onClicked: Func.delay15(entry, function () {
        var res = dlg.showDialog("numKeyDlg", { "strText": "请输入手牌号" });
        if (res && res.dlgResult && res.inputText)
            entry.vm.getCardInfo(res.inputText, "");
    })
}
