import QtQuick 2.15
import QtTest 1.15
import "qrc:/js/Func.js" as JsFunc

Item {
    id: root
    width: 100
    height: 100

    QtObject {
        id: probe
        property int calls: 0
        property QtObject timer: null
        property real startedAt: 0
        property real calledAt: 0
    }

    TestCase {
        name: "Func"
        when: windowShown

        function init() {
            probe.calls = 0;
            probe.timer = null;
        }

        function test_timerOnceReturnsRunningTimerFirst() {
            var timer = JsFunc.timerOnce(60, function () { probe.calls++; });
            verify(timer);
            verify(timer.running);
            compare(timer.interval, 60);
            compare(timer.repeat, false);
            compare(probe.calls, 0);
            probe.timer = timer;
            tryCompare(probe, "calls", 1);
            tryCompare(probe, "timer", null);
        }

        function test_delay15RunsOnceThenDestroysTimer() {
            probe.startedAt = Date.now();
            probe.timer = JsFunc.delay15(function () {
                probe.calledAt = Date.now();
                probe.calls++;
            });
            compare(probe.timer.interval, 15);
            tryCompare(probe, "calls", 1);
            verify(probe.calledAt - probe.startedAt >= 12, "called after " + (probe.calledAt - probe.startedAt) + " ms");
            tryCompare(probe, "timer", null);   // gone, so it cannot call again
            compare(probe.calls, 1);
        }

        function test_throwingFunctorStillDestroysTimer() {
            ignoreWarning(/boom/);
            probe.timer = JsFunc.timerOnce(5, function () {
                probe.calls++;
                throw new Error("boom");
            });
            tryCompare(probe, "calls", 1);
            tryCompare(probe, "timer", null);
        }
    }
}
