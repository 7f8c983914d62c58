// Timing helpers of the pages and dialogs. No shared state: each importing document gets its
// own copy.

// The items of owner's chain of visual parents that stand in a parent now (none for an owner
// that is no item, such as a window).
function placedLinks(owner) {
    var links = [];
    if (owner.parent === undefined)
        return links;
    for (var item = owner; item && item.parent; item = item.parent)
        links.push(item);
    return links;
}

// Whether one of those links has been cut since: the owner, or a page it lies on, was dropped
// from its place (a dialog's loader emptied) and waits only for its deferred deletion, which a
// nested wait (a confirmation) does not run.
function dropped(links) {
    try {
        for (var i = 0; i < links.length; ++i) {
            if (!links[i] || !links[i].parent)
                return true;
        }
        return false;
    } catch (e) {
        return true;
    }
}

// The program's hold on the taps that come while a step is pending (TouchSteps, a root-context
// property of the program's window), or null where there is none.
function heldTaps() {
    return typeof touchSteps === "undefined" ? null : touchSteps;
}

// Runs functor once, msec from now, from a timer that is a child of owner (the page or dialog
// the step belongs to): when the owner goes, or is dropped from its place, the step goes with it
// and never runs. Returns the timer at once; it is destroyed right after its one trigger. Read
// what the step acts on (the tapped row's record) before calling this, not inside functor. Until
// the step has shown the dialog it opens, or has ended, the taps and keys that come are held
// (TouchSteps): when its dialog shows, the keys go to it and the taps go to it only with the rest
// of their go (else they are dropped), so that the screen under it gets none and the dialog a
// number whole or not at all; passed on in order when it ends without one. Every delayed prompt
// or first load of a page or dialog runs from here, never from a plain Timer.
function timerOnce(owner, msec, functor) {
    if (!owner)
        throw new Error("timerOnce: a delayed step needs the page or dialog that owns it");
    var links = placedLinks(owner);
    var timer = Qt.createQmlObject("import QtQuick 2.0; Timer {}", owner, "DelayedStep");
    var steps = heldTaps();
    timer.interval = msec;
    timer.triggered.connect(function () {
        try {
            if (!dropped(links)) {
                if (steps)
                    steps.running(timer);
                functor();
            }
        } finally {
            if (steps)
                steps.ended(timer);
            timer.destroy();
        }
    });
    if (steps)
        steps.pending(timer);
    timer.start();
    return timer;
}

// Lets a click finish being delivered before the work it starts.
function delay15(owner, functor) {
    return timerOnce(owner, 15, functor);
}
