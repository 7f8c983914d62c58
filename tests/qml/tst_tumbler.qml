import QtQuick 2.15
import QtTest 1.15
import "qrc:/qml/Components"

Item {
    width: 400
    height: 400

    Tumbler { id: months; width: 200; height: 300; min: 1; max: 12; zero: 2 }
    Tumbler { id: years; x: 200; width: 200; height: 300; text: "年"; min: 2000; max: 2100 }

    TestCase {
        name: "Tumbler"
        when: windowShown

        function test_monthsPadAndSelect() {
            var wheel = findChild(months, "wheel");
            compare(wheel.count, 12);
            compare(wheel.currentIndex, 0);
            compare(wheel.currentItem.text, "01");
            verify(Qt.colorEqual(wheel.currentItem.textColor, "#0099ff"));
            compare(months.getResult(), 1);

            months.current = 7;
            compare(wheel.currentIndex, 6);
            compare(wheel.currentItem.text, "07");
            compare(months.getResult(), 7);

            // Turning the wheel writes the value back.
            wheel.incrementCurrentIndex();
            compare(months.current, 8);
            compare(wheel.currentItem.text, "08");
            compare(months.getResult(), 8);
        }

        function test_yearsUnpadded() {
            var wheel = findChild(years, "wheel");
            compare(wheel.count, 101);
            compare(wheel.currentItem.text, "2000");
            years.current = 2026;
            compare(wheel.currentItem.text, "2026");
            compare(years.getResult(), 2026);
        }

        function test_currentValueSitsInTheBand() {
            var wheel = findChild(months, "wheel");
            var band = findChild(months, "band");
            var item = wheel.currentItem;
            var itemCentre = item.mapToItem(months, item.width / 2, item.height / 2);
            var bandCentre = band.mapToItem(months, band.width / 2, band.height / 2);
            fuzzyCompare(itemCentre.y, bandCentre.y, 1);
        }
    }
}
