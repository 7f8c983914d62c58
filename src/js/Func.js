// Timing helpers of the pages and dialogs. No shared state: each importing document gets its
// own copy, and `root` is the application window of that document's context.

// Runs functor once, msec from now, from a timer that is a child of the root window.
// Returns the timer at once; it is destroyed right after its one trigger.
function timerOnce(msec, functor) {
    var timer = Qt.createQmlObject("import QtQuick 2.0; Timer {running: true;}", root, "MyTimer");
    timer.interval = msec;   // restarts the running timer, so the delay counts from here
    timer.triggered.connect(function () {
        try {
            functor();
        } finally {
            timer.destroy();
        }
    });
    return timer;
}

// Lets a click finish being delivered before the work it starts.
function delay15(functor) {
    return timerOnce(15, functor);
}
