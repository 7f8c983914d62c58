import QtQuick 2.15
import MainClass 1.0
import QmlEventLoop 1.0

// The queue desks' side of the hand-off to consumption entry (beginConsumeSignal): the verified
// staff member is the operator while the consumption screen is up, and the logged-in operator is
// again once it is gone (MainClass.destructSignal("module2")), or at once when no screen could be
// pushed. The screen goes on the stack through the main page's pushConsume.
Item {
    id: handOff

    // The view model with getOperCode(), getOperName() and setOperCodeName(code, name).
    property QtObject vm: null
    // The page the hand-off belongs to: the main page is found above it.
    property Item page: null
    // Pushes the consumption screen; tests put a scripted push here.
    property var pushConsume: function (cardNo) {
        var main = mainPage();
        return main ? main.pushConsume(cardNo) : null;
    }
    readonly property bool waiting: priv.waiting

    // The nearest item above the page that pushes the consumption screen.
    function mainPage() {
        for (var item = page ? page.parent : null; item; item = item.parent) {
            if (typeof item.pushConsume === "function")
                return item;
        }
        return null;
    }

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
