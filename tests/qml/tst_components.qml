import QtQuick 2.15
import QtQuick.Controls 2.15 as QQC2
import QtTest 1.15
import "qrc:/qml/Components"

Item {
    id: root
    width: 800
    height: 600

    TextButton { id: button; text: "确  定" }
    SignalSpy { id: buttonClicks; target: button; signalName: "clicked" }

    ListModel {
        id: chips
        ListElement { name: "一楼"; checked: false }
        ListElement { name: "二楼"; checked: true }
        ListElement { name: "三楼"; checked: false }
    }
    ChipBar {
        id: chipBar
        y: 60
        width: 500
        model: chips
        // the model decides: single choice, as a screen's model would
        onPicked: {
            for (var i = 0; i < chips.count; ++i)
                chips.setProperty(i, "checked", i === index);
        }
    }
    SignalSpy { id: picks; target: chipBar; signalName: "picked" }

    QtObject { id: flagVm; property bool isEnabled: true; property bool isBtnEnabled: true }

    // the main page's stack always keeps its menu below the screens
    QQC2.StackView { id: stack; y: 120; width: 400; height: 300; initialItem: Item {} }

    Component {
        id: screenPage
        ScreenPage {
            vm: flagVm
            TextButton { objectName: "innerButton"; text: "查  询" }
        }
    }

    TestCase {
        name: "Components"
        when: windowShown

        function init() {
            buttonClicks.clear();
            picks.clear();
            button.enabled = true;
            flagVm.isEnabled = true;
            flagVm.isBtnEnabled = true;
        }

        function test_textButtonClicksOnlyWhileEnabled() {
            mouseClick(button);
            compare(buttonClicks.count, 1);
            button.enabled = false;
            mouseClick(button);
            compare(buttonClicks.count, 1);
            verify(Qt.colorEqual(button.color, Theme.disabledColor));
            button.enabled = true;
            verify(Qt.colorEqual(button.color, Theme.buttonColor));
        }

        function test_textButtonPressEffectReturnsToItsSize() {
            button.pressPixelSize = 42;
            button.pixelSize = 30;
            var caption = findChild(button, "caption");
            mouseClick(button);
            compare(buttonClicks.count, 1);
            tryCompare(caption.font, "pixelSize", 30, 5000);
            button.pixelSize = 24;                 // still bound after the effect
            compare(caption.font.pixelSize, 24);
            button.pressPixelSize = 0;
            button.pixelSize = Theme.buttonPixelSize;
        }

        function test_chipBarPicksAndFollowsTheModel() {
            tryVerify(function () { return findChild(chipBar, "chip_2") !== null; }, 5000);
            var first = findChild(chipBar, "chip_0");
            var second = findChild(chipBar, "chip_1");
            verify(second.checked);
            verify(Qt.colorEqual(second.color, Theme.chosenColor));

            mouseClick(first);
            compare(picks.count, 1);
            compare(picks.signalArguments[0][0], 0);
            verify(first.checked);
            verify(!second.checked);
            verify(Qt.colorEqual(second.color, Theme.unchosenColor));

            mouseClick(findChild(chipBar, "chip_2"));
            compare(picks.signalArguments[1][0], 2);

            chipBar.enabled = false;               // a busy screen disables its bar
            mouseClick(first);
            compare(picks.count, 2);
            chipBar.enabled = true;
        }

        function test_screenPageCoversTheScreenWhileBusy() {
            tryCompare(stack, "busy", false, 5000);   // pages popped before have slid out
            var page = stack.push(screenPage, {}, QQC2.StackView.Immediate);
            verify(page !== null);
            var overlay = findChild(page, "busyOverlay");
            var inner = findChild(page, "innerButton");
            var innerClicks = createTemporaryObject(signalSpy, root, { target: inner, signalName: "clicked" });
            verify(!page.busy);
            verify(!overlay.visible);
            mouseClick(inner);
            compare(innerClicks.count, 1);

            flagVm.isEnabled = false;
            verify(page.busy);
            verify(overlay.visible);
            verify(findChild(page, "busyIndicator").running);
            mouseClick(inner);
            compare(innerClicks.count, 1);         // the overlay takes the touch

            flagVm.isEnabled = true;
            verify(!overlay.visible);

            // a view model with its own flag name; one without the flag is never busy
            page.busyFlag = "isBtnEnabled";
            flagVm.isBtnEnabled = false;
            verify(page.busy);
            page.busyFlag = "noSuchFlag";
            verify(!page.busy);
            page.vm = null;
            verify(!page.busy);

            page.close();
            tryCompare(stack, "depth", 1, 5000);
        }

        function test_screenPageClosesOnlyWhenOnTop() {
            tryCompare(stack, "busy", false, 5000);
            var lower = stack.push(screenPage, {}, QQC2.StackView.Immediate);
            var upper = stack.push(screenPage, {}, QQC2.StackView.Immediate);
            lower.close();
            compare(stack.depth, 3);
            upper.close();
            tryCompare(stack, "depth", 2, 5000);
            lower.close();
            tryCompare(stack, "depth", 1, 5000);
        }
    }

    Component { id: signalSpy; SignalSpy {} }
}
