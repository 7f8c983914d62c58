import QtQuick 2.15
import QtTest 1.15
import "qrc:/qml/Components"

Item {
    width: 200
    height: 200

    IconText { id: icon; pixelSize: 18; iconText: "AB"; iconColor: "#ff0000"; iconBold: true }
    Text { id: same; text: "AB"; font.family: iconfont; font.pixelSize: 18; font.bold: true }

    TestCase {
        name: "IconText"
        when: windowShown

        function test_sizeFollowsGlyph() {
            fuzzyCompare(icon.height, 21.492, 0.0001);
            verify(icon.width > 0);
            compare(icon.width, same.contentWidth);

            icon.iconText = "";
            compare(icon.width, 0);
            icon.pixelSize = 16;
            fuzzyCompare(icon.height, 19.104, 0.0001);
        }
    }
}
