import QtQuick 2.15

// A text the program did not write itself (from the server, the operator or a card): always
// drawn as the literal characters, never as markup, so a remark such as "<img src=…>" loads
// nothing and "<b>" stays visible. Use it for every value a screen shows.
Text {
    textFormat: Text.PlainText
}
