import QtQuick 2.15
import GlobalConfig 1.0
import "../Components"
import "../DlgManager.js" as Dlg
import "../../js/Func.js" as Func
import "../../js/CardPrompt.js" as CardPrompt

// The frame both queue desks share: the login's four properties (declared, not used), the dialogs
// by name, the confirmation and staff check in front of a guarded action, the card dialog, the
// hand-off to consumption entry and the first load. `vm` is a QueueDeskVm.
ScreenPage {
    id: desk
    // what an operation's call waits for, named under the indicator
    busyText: vm ? vm.busyText : ""

    property string staffNo: ""
    property string staffPwd: ""
    property string staffUid: ""
    property string staffId: ""
    // Opens a dialog by name and returns its result (tests put a scripted double here).
    property var showDialog: function (name, properties) {
        return Dlg.showDialog(name, properties);
    }
    // How an action waits its 15 ms after the tap, on a timer of this page (tests run it at once).
    property var later: function (fn) {
        Func.delay15(desk, fn);
    }
    property alias handOff: consumeHandOff
    // What the staff dialog of "下   单" asks for, and who may answer it.
    readonly property string consumePurpose: "下单需员工确认：请有消费录入权限的员工刷卡或输入工号"

    readonly property int columnWidth: !vm || !vm.isHeigh ? 500 : (width <= 1280 ? 455 : (width <= 1440 ? 465 : 500))

    function accepted(res) {
        return res !== undefined && res !== null && res.dlgResult === true;
    }

    function confirmed(text) {
        return showDialog("confirmDlg", { "titleText": "提示", "contentText": text }) === true;
    }

    function cancelText(cardNo) {
        return "确定要取消当前手牌【" + cardNo + "】";
    }

    function passText(cardNo) {
        return "确定要当前手牌【" + cardNo + "】过号?";
    }

    // The staff check in front of a guarded action: true when it is not needed or it passed.
    function staffChecked(needed) {
        if (!needed)
            return true;
        var res = showDialog("inputOrReadDlg", {});
        if (!accepted(res))
            return false;
        return vm.checkStaff(res.user, res.pwd, res.cardUid || "");
    }

    // A confirmation (when `question` is not empty), then the staff check (when `needAuth`), then
    // `run`; a refusal or a failed check ends the action.
    function guarded(question, needAuth, run) {
        if (question !== "" && !confirmed(question))
            return;
        if (!staffChecked(needAuth))
            return;
        run();
    }

    // The card dialog of "加入排队" and "下   单": {cardNo, rfid}, or null when it ended.
    function askCard() {
        var res = showDialog("numKeyDlg", { "strText": "请输入手牌号", "isReadOk": true, "readType": 1 });
        if (!accepted(res))
            return null;
        if (res.isRead)
            return { "cardNo": "", "rfid": res.cardUid };
        if (!res.inputText)
            return null;
        return { "cardNo": res.inputText, "rfid": "" };
    }

    // "下   单": the card, the staff member, then the hand-off. A card the hand-off could not look
    // up is asked for again; the staff member named once stays named.
    function consume() {
        var staff = null;
        CardPrompt.ask(desk, showDialog, { "strText": "请输入手牌号", "isReadOk": true, "readType": 1 },
                       function (uid, typed) {
                           if (uid === "" && !typed)
                               return true;
                           if (staff === null) {
                               staff = showDialog("inputOrReadDlg", { "purpose": desk.consumePurpose });
                               if (!accepted(staff))
                                   return true;
                           }
                           return vm.complate(typed, uid, staff.user, staff.pwd, staff.cardUid || "");
                       });
    }

    ConsumeHandOff {
        id: consumeHandOff
        vm: desk.vm
        page: desk
    }

    Connections {
        target: desk.vm
        function onBeginConsumeSignal(cardNo, staffNo, staffName) {
            consumeHandOff.begin(cardNo, staffNo, staffName);
        }
    }

    // The first load, once the page is up; the step goes with the page, so a page closed before it
    // loads nothing.
    Component.onCompleted: Func.timerOnce(desk, GlobalConfig.initDelyTime, function () { desk.vm.init(); })
}
