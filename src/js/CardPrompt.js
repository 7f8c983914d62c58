.import "Func.js" as Func

// The hand-card question of every screen that loads a card: the number pad reads the card or
// takes a typed number, and a card that did not load is asked for again, a step after the failure
// (whose message is shown meanwhile), until one loads or the pad is cancelled. A person at a busy
// desk swipes again; a second swipe must not fall on a screen that stopped asking.

// Asks with "numKeyDlg" and `properties` (the prompt text and how it reads) through `showDialog`,
// then calls load(cardUid, typedNumber) with the other one empty; load returns whether the card
// loaded. `loaded` (optional) runs once one did. `owner` is the page or dialog the later question
// belongs to: when it goes, the question goes with it.
function ask(owner, showDialog, properties, load, loaded) {
    var res = showDialog("numKeyDlg", properties);
    if (res === undefined || res === null || res.dlgResult !== true)
        return;
    var ok = res.isRead ? load(res.cardUid, "") : load("", res.inputText);
    if (!ok) {
        Func.delay15(owner, function () { ask(owner, showDialog, properties, load, loaded); });
        return;
    }
    if (loaded)
        loaded();
}
