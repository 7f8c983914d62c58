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
            var timer = JsFunc.timerOnce(root, 60, function () { probe.calls++; });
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
            probe.timer = JsFunc.delay15(root, function () {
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
            probe.timer = JsFunc.timerOnce(root, 5, function () {
                probe.calls++;
                throw new Error("boom");
            });
            tryCompare(probe, "calls", 1);
            tryCompare(probe, "timer", null);
        }

        // A page or dialog closed within the delay takes its step with it: nothing runs, nothing is logged.
        function test_stepDiesWithItsOwner() {
            var owner = ownerComponent.createObject(root);
            probe.timer = JsFunc.delay15(owner, function () { probe.calls++; owner.width; });
            owner.destroy();
            tryCompare(probe, "timer", null);
            wait(60);   // proves that the step never runs
            compare(probe.calls, 0);
        }

        // A page dropped from its place (a loader emptied) waits for its deferred deletion; its
        // steps, and those of the items on it, end at once. One placed later keeps its step.
        function test_stepEndsWhenItsOwnerIsDropped_data() {
            return [
                { tag: "the page dropped", drop: "page", owner: "page", runs: false },
                { tag: "an item on the dropped page", drop: "page", owner: "button", runs: false },
                { tag: "an item taken off the page", drop: "button", owner: "button", runs: false },
                { tag: "another item dropped", drop: "other", owner: "page", runs: true },
                { tag: "placed after the step was made", drop: "", owner: "unplaced", runs: true }
            ];
        }

        function test_stepEndsWhenItsOwnerIsDropped(data) {
            var page = pageComponent.createObject(root);
            var unplaced = ownerComponent.createObject(null);
            var owners = { "page": page, "button": page.button, "unplaced": unplaced };
            probe.timer = JsFunc.delay15(owners[data.owner], function () { probe.calls++; });
            if (data.drop === "page")
                page.parent = null;
            else if (data.drop === "button")
                page.button.parent = null;
            else if (data.drop === "other")
                page.other.parent = null;
            else
                unplaced.parent = page;
            tryCompare(probe, "timer", null);
            compare(probe.calls, data.runs ? 1 : 0);
            page.destroy();
            unplaced.destroy();
        }

        function test_noOwnerIsRefused() {
            var refused = false;
            try {
                JsFunc.delay15(null, function () { probe.calls++; });
            } catch (e) {
                refused = true;
            }
            verify(refused);
            wait(30);   // proves that nothing runs
            compare(probe.calls, 0);
        }
    }

    Component {
        id: ownerComponent
        Item {}
    }

    Component {
        id: pageComponent
        Item {
            property alias button: button
            property alias other: other
            Item { id: button }
            Item { id: other }
        }
    }
}
