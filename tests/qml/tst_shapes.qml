import QtQuick 2.15
import QtTest 1.15
import "qrc:/qml/Components"

Item {
    id: page
    width: 200
    height: 200

    CurvedRectangle { id: plain; width: 40; height: 40; cornersRadius: [0, 0, 0, 0]; color: "#ff0000" }
    CurvedRectangle { id: diagonal; x: 50; width: 40; height: 40; cornersRadius: [10, 0, 10, 0]; color: "#ff0000" }
    MyCheckBox { id: box; y: 100; text: "box"; tristate: true }
    MyKey { id: key }

    TestCase {
        name: "Shapes"
        when: windowShown

        property var image: null

        function grab(item) {
            image = null;
            item.grabToImage(function (result) { image = result.image; });
            tryVerify(function () { return image !== null; });
            return image;
        }

        function filled(img, x, y) {
            return testImages.alpha(img, x, y) > 128;
        }

        function test_curvedRectangleCorners() {
            var img = grab(plain);
            verify(filled(img, 0, 0));
            verify(filled(img, 39, 0));
            verify(filled(img, 39, 39));
            verify(filled(img, 0, 39));

            img = grab(diagonal);
            verify(!filled(img, 0, 0), "top-left rounded");
            verify(filled(img, 39, 0), "top-right square");
            verify(!filled(img, 39, 39), "bottom-right rounded");
            verify(filled(img, 0, 39), "bottom-left square");
            verify(filled(img, 20, 20));
        }

        function test_checkBoxMarks() {
            var tick = findChild(box, "tick");
            var mark = findChild(box, "partialMark");
            box.checkState = Qt.Unchecked;
            verify(!tick.visible);
            verify(!mark.visible);
            box.checkState = Qt.Checked;
            verify(tick.visible);
            verify(!mark.visible);
            box.checkState = Qt.PartiallyChecked;
            verify(!tick.visible);
            verify(mark.visible);
            compare(mark.width, box.indicator.width / 2);
        }

        function test_myKeyIsEmpty() {
            compare(key.children.length, 0);
        }
    }
}
