import QtQuick 2.15
import MainClass 1.0
import QmlEventLoop 1.0

// The queue screens' side of the hand-off to consumption entry (beginConsumeSignal): the
// verified staff member is the operator while the consumption screen is up, and the logged-in
// operator is again once it is gone (MainClass.destructSignal("module2")), or at once when no
// screen could be pushed.
Item {
    id: handOff

    // The view model with getOperCode(), getOperName() and setOperCodeName(code, name).
    property QtObject vm: null
    // The stack the consumption screen goes on; tests put a scripted push here.
    property var stack: null
    property var pushConsume: function (cardNo) {
        return stack ? stack.push(Qt.resolvedUrl("../Module2/Module2.qml"), { "cardNo": cardNo }) : null;
    }
    readonly property bool waiting: priv.waiting

    function begin(cardNo, staffNo, staffName) {
        if (!cardNo || priv.waiting)
            return;
        var code = vm.getOperCode();
        var name = vm.getOperName();
        vm.setOperCodeName(staffNo, staffName);
        var screen = pushConsume(cardNo);
        if (screen) {
            priv.waiting = true;
            loop.execLoop();
            priv.waiting = false;
        }
        vm.setOperCodeName(code, name);
    }

    QtObject {
        id: priv
        property bool waiting: false
    }

    QmlEventLoop {
        id: loop
    }

    Connections {
        target: MainClass
        function onDestructSignal(code) {
            if (code === "module2" && priv.waiting)
                loop.finish();
        }
    }
}
