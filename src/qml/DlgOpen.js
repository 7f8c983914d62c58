.pragma library
// The dialogs open now, by name: one table for the whole program (a library script), shared by
// every document that imports DlgManager.js, so no dialog is opened a second time while it waits.

var open = {};

function isOpen(name) {
    return open[name] === true;
}

function opened(name) {
    open[name] = true;
}

function closed(name) {
    delete open[name];
}
