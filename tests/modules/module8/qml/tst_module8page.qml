import QtQuick 2.15
import QtTest 1.15
import "qrc:/qml/Components"

Item {
    id: root
    width: 1280
    height: 800

    Component {
        id: pageComponent
        Loader {
            source: "qrc:/qml/Module8/Module8.qml"
        }
    }

    TestCase {
        id: tc
        name: "Module8Page"
        when: windowShown

        function openPage() {
            testKit.answerBinding(JSON.stringify({ "code": "0", "msg": "ok", "data":
                { "cardNo": "A0012", "checkinTime": "2026-12-14 09:00:00", "qrcode": "https://wx.example.invalid/b?c=1" } }));
            var loader = createTemporaryObject(pageComponent, root, { "width": 1280, "height": 760 });
            tryVerify(function () { return loader.status === Loader.Ready; });
            return loader.item;
        }

        function findNamed(item, name) {
            if (item.objectName === name)
                return item;
            for (var i = 0; i < item.children.length; ++i) {
                var found = findNamed(item.children[i], name);
                if (found)
                    return found;
            }
            return null;
        }

        // Waiting, then showing a code with its countdown, then waiting again.
        function test_statesFollowTheViewModel() {
            var page = openPage();
            var vm = page.vm;
            var field = findNamed(page, "cardField");
            var image = findNamed(page, "qrImage");
            compare(field.text, "等待刷卡...");
            verify(findNamed(page, "swipeHint").visible);
            verify(!findNamed(page, "countdownBlock").visible);
            verify(!findNamed(page, "validBadge").visible);
            verify(!image.visible);

            vm.getBindQrcode("U1");
            compare(field.text, "A0012");
            verify(Qt.colorEqual(field.color, Theme.confirmColor));
            verify(!findNamed(page, "swipeHint").visible);
            verify(findNamed(page, "countdownBlock").visible);
            verify(findNamed(page, "validBadge").visible);
            verify(image.visible);
            verify(image.source.toString().indexOf("data:image/png;base64,") === 0);
            tryCompare(image, "status", Image.Ready);
            var seconds = findNamed(page, "countdown");
            compare(seconds.text, "15");
            verify(Qt.colorEqual(seconds.color, Theme.confirmColor));
            vm.countdownSeconds = 5;   // the last five seconds in red
            verify(Qt.colorEqual(seconds.color, Theme.priceColor));

            vm.stopCountdown();
            compare(field.text, "等待刷卡...");
            verify(Qt.colorEqual(field.color, Theme.disabledColor));
            verify(findNamed(page, "swipeHint").visible);
            verify(!image.visible);
        }

        // A reply without data: the countdown runs without an image.
        function test_codeWithoutData() {
            var page = openPage();
            testKit.answerBinding(JSON.stringify({ "code": "0", "msg": "ok" }));
            page.vm.getBindQrcode("U1");
            verify(page.vm.isCountingDown);
            verify(!findNamed(page, "qrImage").visible);
            compare(findNamed(page, "cardField").text, "等待刷卡...");
            page.vm.stopCountdown();
        }
    
        // The card number the server sends is drawn as written, never as markup.
        function test_cardIsPlainText() {
            var page = openPage();
            var markup = "<b>A1</b><img src=\"" + testKit.hostUrl() + "/card.png\">";
            testKit.answerBinding(JSON.stringify({ "code": "0", "msg": "ok", "data":
                { "cardNo": markup, "qrcode": "https://wx.example.invalid/b?c=1" } }));
            page.vm.getBindQrcode("U1");
            var field = findNamed(page, "cardField");
            compare(field.text, markup);
            compare(field.textFormat, Text.PlainText);
            wait(300);   // proves that the image is never fetched
            compare(testKit.fetches("/card.png"), 0);
            page.vm.stopCountdown();
        }
}
}
