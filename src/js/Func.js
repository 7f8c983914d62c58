// Timing helpers of the pages and dialogs. No shared state: each importing document gets its
// own copy.

// Runs functor once, msec from now, from a timer that is a child of owner (the page or dialog
// the step belongs to): when the owner goes, the step goes with it and never runs. Returns the
// timer at once; it is destroyed right after its one trigger. Read what the step acts on (the
// tapped row's record) before calling this, not inside functor.
function timerOnce(owner, msec, functor) {
    if (!owner)
        throw new Error("timerOnce: a delayed step needs the page or dialog that owns it");
    var timer = Qt.createQmlObject("import QtQuick 2.0; Timer {}", owner, "DelayedStep");
    timer.interval = msec;
    timer.triggered.connect(function () {
        try {
            functor();
        } finally {
            timer.destroy();
        }
    });
    timer.start();
    return timer;
}

// Lets a click finish being delivered before the work it starts.
function delay15(owner, functor) {
    return timerOnce(owner, 15, functor);
}
