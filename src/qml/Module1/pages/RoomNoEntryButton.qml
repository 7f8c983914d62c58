import QtQuick 2.15
import "../../Components"
import "../../../js/Func.js" as Func

// "请输入房间号": a typed room number through the number keypad, handed on as `entered`.
PageButton {
    id: entry

    signal entered(string roomNo)

    objectName: "roomEntryButton"
    width: 150
    buttonColor: Theme.entryColor
    text: "请输入房间号"
    onClicked: Func.delay15(entry, function () {
        var res = dlg.showDialog("numKeyDlg", { "strText": "请输入房间号" });
        if (res && res.dlgResult && res.inputText)
            entry.entered(res.inputText);
    })
}
