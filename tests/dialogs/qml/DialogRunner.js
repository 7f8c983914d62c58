// Opens dialogs the way showDialog() does and drives them from inside their own loop. Not a
// library: the dialogs are created in the importing test's context, where `root` is the window
// item, as they are in main.qml's.

.import OrvTest 1.0 as Orv

// A dialog created from the file the opener's table gives for `name`, with `props`.
function open(testCase, parentItem, dlgMap, name, props) {
    var component = Qt.createComponent("qrc:/qml/" + dlgMap[name]);
    testCase.verify(component.status === 1, component.errorString());
    var dlg = component.createObject(parentItem, props === undefined ? {} : props);
    testCase.verify(dlg !== null, "dialog " + name + " not created");
    return dlg;
}

// Runs exec() of `dlg`; each step (a function of the dialog) runs on its own timer tick inside
// the dialog's loop, in order. A step that returns false is not done yet and runs again on the
// next tick (so the dialog's own timers can fire in between). No step runs while a request waits:
// its loop swallows touches, as it would a person's. A dialog still open about 3 s after the steps
// (or a step still not done then) is closed, and the test fails.
function run(testCase, parentItem, dlg, steps) {
    var i = 0;
    var ticks = 0;
    var leftOpen = false;
    var busy = false;   // a step that waits must not see the next one start inside it
    var timer = Qt.createQmlObject("import QtQuick 2.15; Timer { interval: 5; repeat: true }", parentItem);
    timer.triggered.connect(function () {
        if (busy)
            return;
        if (i < steps.length && Orv.InputProbe.swallowed()) {
            ++ticks;
            return;
        }
        if (i < steps.length && ticks++ < 600) {
            busy = true;
            try {
                if (steps[i](dlg) !== false)
                    ++i;
            } finally {
                busy = false;
            }
        } else if (ticks++ > 1200) {
            leftOpen = true;
            timer.stop();
            dlg.visible = false;
        }
    });
    timer.start();
    var res = dlg.exec();
    timer.stop();
    timer.destroy();
    testCase.verify(!leftOpen, "the dialog did not close");
    return res;
}
