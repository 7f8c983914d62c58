import QtQuick 2.15
import QtQuick.Controls 2.15
import "../Components"

// Date and time on six wheels. The day wheel follows the month's length in the Gregorian
// calendar (2100, inside the year wheel's range, has no 29 February).
DialogWindow {
    id: dlg

    property string text: ""
    property string type: "DateTime"
    property var defaultTime: Qt.formatDateTime(new Date(), "yyyy-MM-dd hh:mm:ss")
    property bool dlgResult: false

    property alias yearWheel: year
    property alias monthWheel: month
    property alias dayWheel: day
    property alias hourWheel: hour
    property alias minuteWheel: minute
    property alias secondWheel: second

    width: 650
    height: 450
    modality: Qt.WindowModal
    panelMargin: 0

    function isLeapYear(y) {
        return (y % 4 === 0 && y % 100 !== 0) || y % 400 === 0;
    }

    function daysInMonth(y, m) {
        if ([1, 3, 5, 7, 8, 10, 12].indexOf(m) >= 0)
            return 31;
        if (m === 2)
            return isLeapYear(y) ? 29 : 28;
        return 30;
    }

    // A chosen day above the new length moves to the month's last day.
    function updateDayRange() {
        var chosen = day.current;
        var last = daysInMonth(year.current, month.current);
        if (day.max !== last)
            day.max = last;
        day.current = Math.min(Math.max(chosen, 1), last);
    }

    function setFrom(value) {
        var d = null;
        if (value instanceof Date) {
            d = value;
        } else {
            var m = /^(\d{4})-(\d{1,2})-(\d{1,2})(?:[ T](\d{1,2}):(\d{1,2})(?::(\d{1,2}))?)?/.exec(String(value));
            if (m)
                d = new Date(+m[1], +m[2] - 1, +m[3], m[4] ? +m[4] : 0, m[5] ? +m[5] : 0, m[6] ? +m[6] : 0);
        }
        if (!d || isNaN(d.getTime()))
            d = new Date();
        year.current = Math.min(Math.max(d.getFullYear(), year.min), year.max);
        month.current = d.getMonth() + 1;
        updateDayRange();
        day.current = Math.min(d.getDate(), day.max);
        hour.current = d.getHours();
        minute.current = d.getMinutes();
        second.current = d.getSeconds();
    }

    function chosenDate() {
        return new Date(year.current, month.current - 1, day.current, hour.current, minute.current,
                        second.current);
    }

    function result() {
        return { "dlgResult": dlgResult, "date": chosenDate() };
    }

    function prepare() {
        setFrom(defaultTime);
    }

    function finish(value) {
        dlgResult = value;
        dlg.visible = false;
    }

    Rectangle {
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        anchors.topMargin: 15
        anchors.bottomMargin: 15
        radius: 5
        color: "white"

        PlainText {
            id: caption
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.leftMargin: 10
            height: 30
            verticalAlignment: Text.AlignVCenter
            text: dlg.text
            font.pixelSize: 16
            color: "black"
        }

        Rectangle {
            id: box
            anchors.top: caption.bottom
            anchors.bottom: buttons.top
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.margins: 15
            radius: 3
            color: "#444444"

            Row {
                id: wheels
                anchors.centerIn: parent
                height: parent.height
                readonly property int preferredWidth: dlg.type === "Date" || dlg.type === "Time" ? 420 : 600
                width: Math.min(preferredWidth, parent.width)
                readonly property int columnsShown: dlg.type === "Date" || dlg.type === "Time" ? 3 : 6

                Tumbler { id: year; objectName: "yearWheel"; text: "年"; min: 2000; max: 2100
                    visible: dlg.type !== "Time"; width: wheels.width / wheels.columnsShown; height: wheels.height
                    onCurrentChanged: dlg.updateDayRange() }
                Tumbler { id: month; objectName: "monthWheel"; text: "月"; min: 1; max: 12; zero: 2
                    visible: dlg.type !== "Time"; width: wheels.width / wheels.columnsShown; height: wheels.height
                    onCurrentChanged: dlg.updateDayRange() }
                Tumbler { id: day; objectName: "dayWheel"; text: "日"; min: 1; max: 30; zero: 2
                    visible: dlg.type !== "Time"; width: wheels.width / wheels.columnsShown; height: wheels.height }
                Tumbler { id: hour; objectName: "hourWheel"; text: "时"; min: 0; max: 23; zero: 2
                    visible: dlg.type !== "Date"; width: wheels.width / wheels.columnsShown; height: wheels.height }
                Tumbler { id: minute; objectName: "minuteWheel"; text: "分"; min: 0; max: 59; zero: 2
                    visible: dlg.type !== "Date"; width: wheels.width / wheels.columnsShown; height: wheels.height }
                Tumbler { id: second; objectName: "secondWheel"; text: "秒"; min: 0; max: 59; zero: 2
                    visible: dlg.type !== "Date"; width: wheels.width / wheels.columnsShown; height: wheels.height }
            }
        }

        Row {
            id: buttons
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 10
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 40
            Button {
                objectName: "cancelButton"
                width: 120
                height: 48
                text: "取  消"
                font.pointSize: 14
                onClicked: dlg.finish(false)
            }
            Button {
                objectName: "saveButton"
                width: 120
                height: 48
                text: "保  存"
                font.pointSize: 14
                onClicked: dlg.finish(true)
            }
        }
    }
}
