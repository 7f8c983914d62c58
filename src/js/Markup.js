.pragma library
// The one dialog that draws markup ("msgConfirmDlg") and what goes into it. The program writes a
// few tags there itself (bold, a coloured font, a line break); every value from elsewhere (the
// server, the operator, a card) is escaped before it is put in, and the dialog keeps only the
// program's own tags, so nothing it draws is loaded from outside the program.

// `value` as text inside markup: the characters toHtmlEscaped() escapes in C++.
function escaped(value) {
    return String(value).replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
                        .replace(/"/g, "&quot;");
}

// A tag's inside: an optional "/", its name, the rest (blanks and line breaks anywhere).
var tagPattern = /^\s*(\/?)\s*([A-Za-z][A-Za-z0-9]*)([\s\S]*)$/;
var colourPattern = /\bcolor\s*=\s*(["']?)(#?[A-Za-z0-9]+)\1/i;

// The program's own tag for the inside of "<...>", or "" for any other tag.
function ownTag(inside) {
    var m = tagPattern.exec(inside);
    if (m === null)
        return "";
    var closing = m[1] === "/";
    var name = m[2].toLowerCase();
    if (name === "b")
        return closing ? "</b>" : "<b>";
    if (name === "br")
        return "<br>";
    if (name === "font") {
        if (closing)
            return "</font>";
        var colour = colourPattern.exec(m[3]);
        return colour === null ? "<font>" : "<font color=\"" + colour[2] + "\">";
    }
    return "";
}

// `markup` with the program's own tags (written anew) and every other tag dropped, in whatever
// spelling: "< img ...>", "<IMG ...>", "<" and a line break before "img". A "<" that opens no
// tag is drawn as the character.
function ownTagsOnly(markup) {
    var text = String(markup);
    var out = "";
    var at = 0;
    while (at < text.length) {
        var open = text.indexOf("<", at);
        if (open < 0) {
            out += text.slice(at);
            break;
        }
        out += text.slice(at, open);
        var close = text.indexOf(">", open + 1);
        if (close < 0) {
            out += "&lt;";
            at = open + 1;
            continue;
        }
        out += ownTag(text.slice(open + 1, close));
        at = close + 1;
    }
    return out;
}
