.pragma library
// The dialogs open now, by name: one table for the whole program (a library script), shared by
// every document that imports DlgManager.js, so no dialog is opened a second time while it waits.

var open = {};

function isOpen(name) {
    return Object.prototype.hasOwnProperty.call(open, name);
}

// The open dialog of that name, or null.
function dialog(name) {
    return isOpen(name) ? open[name] : null;
}

// The names of the dialogs open now.
function names() {
    return Object.keys(open);
}

function opened(name, dlg) {
    open[name] = dlg;
}

function closed(name) {
    delete open[name];
}
