.pragma library
// The QML tests' waits for events. Each names what it waits for; when its cap passes the test
// fails with "<what> did not come within N s", the harness's own failure, instead of a verdict
// read before the event came. A fixed wait (TestCase.wait) stays only where it proves that
// nothing happens, and says so where it stands.
//
//   import "../../../support/qml/Waits.js" as Waits
//   Waits.until(testCase, "the keypad", function () { return dialogLog.length === 1; });

var capMs = 10000;

function until(testCase, what, done, cap) {
    var ms = cap === undefined ? capMs : cap;
    testCase.tryVerify(done, ms, what + " did not come within " + ms / 1000 + " s");
}

// Until every delayed step that touches made (Func.timerOnce) has run, or gone with its page, and
// with it what the step did: `steps` is the test's touchSteps, a StepWatch (tests/support).
function stepsRun(testCase, steps) {
    until(testCase, "the end of the touch's delayed step", function () { return steps.pendingCount === 0; });
}

// Until no item under `item` waits for its layout (a polish scheduled): rows and layouts placed.
function laidOut(testCase, item) {
    until(testCase, "the layout of " + (item.objectName || item), function () { return !polishPending(testCase, item); });
}

function polishPending(testCase, item) {
    if (testCase.isPolishScheduled(item))
        return true;
    var kids = item.children;
    for (var i = 0; i < kids.length; ++i) {
        if (polishPending(testCase, kids[i]))
            return true;
    }
    return false;
}
