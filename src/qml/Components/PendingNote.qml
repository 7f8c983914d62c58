import QtQuick 2.15

// What a screen says about the target of an operation whose outcome was unknown: "结果未知，正在核对…"
// while the check runs, "服务器未确认该操作" when the effect never showed (or the "cannot check" text
// when the server could not be read at all), or what the effect said
// ("房间103已开房，开房单未打印"). `watch` is the view model's orv::PendingWatch (`vm.pending`).
// The note is never cut: where its width is too small it takes more lines, and its height follows.
// What the effect said reads as a success; a check running or unconfirmed keeps the warning look.
// A desk gives its lines as they stand instead (`line`: {"text", "done"}, one per check).
Text {
    property var watch: null
    property var line: null
    readonly property bool done: line ? line.done === true
                                      : !!watch && text !== "" && !watch.checking && !watch.asksFirst

    objectName: "pendingNote"
    visible: text !== ""
    textFormat: Text.PlainText
    text: line ? line.text : watch ? watch.note : ""
    color: done ? Theme.confirmColor : Theme.warnColor
    font.pixelSize: 16
    font.bold: true
    wrapMode: Text.Wrap
    verticalAlignment: Text.AlignVCenter
}
