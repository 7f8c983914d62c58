import QtQuick 2.15
import QtTest 1.15
import Fps 1.0
import QtFontAwesome 1.0

Item {
    width: 100
    height: 100

    Fps { id: fps }
    QFontAwesome { id: fa }

    TestCase {
        name: "NativeItems"
        when: windowShown

        function test_registeredBeforeLoad() {
            verify(fps);
            verify(fa);
            compare(fps.fps, 0);
            compare(fps.visible, true);
        }
    }
}
