import QtQuick 2.15
import QtTest 1.15
import QtQuick.Window 2.15
import MyMessage 1.0

// The settings page with a scripted "numDlg": the number rules, the column refusals, the station
// numbers, the text areas that reach the view model only on save, and what shows while the USB
// reader is chosen.
Item {
    id: root
    width: 1600
    height: 1000

    property var page: null
    property var answers: []     // what the next "numDlg"s return, in order
    property var prompts: []

    function scriptedDialog(name, properties) {
        if (name !== "numDlg" || answers.length === 0) {
            testCase.fail("unexpected dialog " + name);
            return undefined;
        }
        prompts.push(properties.strText);
        return answers.shift();
    }

    SignalSpy {
        id: messages
        target: MyMessage
        signalName: "showMessageSignal"
    }

    // Answers the real number dialog once it is on screen: types the digits and confirms.
    Timer {
        id: numDlgAnswer
        property string digits: ""
        property bool answered: false
        interval: 20
        repeat: true
        onTriggered: {
            var field = testCase.findChild(root, "entryField");
            if (field === null || !field.visible)
                return;
            var dlg = field.Window.window;
            field.text = digits;
            stop();
            answered = true;
            dlg.confirm();
        }
    }

    // Works the real number dialog once it is on screen by clicking its keys as a person does:
    // `keys` are the object names clicked in order; when the dialog is still open after them it is
    // cancelled, and `stayedOpen` says so.
    Timer {
        id: numPad
        property var keys: []
        property bool done: false
        property bool stayedOpen: false
        interval: 20
        repeat: true
        function run(list) {
            keys = list;
            done = false;
            stayedOpen = false;
            start();
        }
        onTriggered: {
            var field = testCase.findChild(root, "entryField");
            if (field === null || !field.visible)
                return;
            stop();
            var dlg = field.Window.window;
            for (var i = 0; i < keys.length; ++i)
                testCase.mouseClick(testCase.findChild(dlg.contentItem, keys[i]));
            stayedOpen = dlg.visible;
            if (stayedOpen)
                testCase.mouseClick(testCase.findChild(dlg.contentItem, "cancelButton"));
            done = true;
        }
    }

    TestCase {
        id: testCase
        name: "Module5Page"
        when: windowShown

        function openPage() {
            var component = Qt.createComponent("qrc:/qml/Module5/Module5.qml");
            compare(component.status, Component.Ready, component.errorString());
            page = component.createObject(root, { "width": root.width, "height": root.height });
            verify(page !== null);
            page.showDialog = scriptedDialog;
        }

        function init() {
            settings.clear();
            settings.setKeyboards([]);
            answers = [];
            prompts = [];
            messages.clear();
            openPage();
        }

        function cleanup() {
            page.destroy();
            page = null;
            wait(0);
        }

        function child(name) {
            var item = findChild(page, name);
            verify(item !== null, name);
            return item;
        }

        // Scrolls the cards so that the item is on screen, as an operator would, and taps it.
        function tap(name) {
            var item = child(name);
            var scroller = child("scroller");
            var top = item.mapToItem(scroller.contentItem, 0, 0).y;
            scroller.contentY = Math.max(0, Math.min(top - 20, scroller.contentHeight - scroller.height));
            mouseClick(item);
        }

        // Taps a number field with the dialog's answer scripted, and waits until the dialog was asked.
        function enter(fieldName, answer) {
            var asked = prompts.length;
            answers.push(answer);
            tap(fieldName);
            tryVerify(function () { return prompts.length > asked; }, 5000);
            return prompts[prompts.length - 1];
        }

        function errors() {
            var out = [];
            for (var i = 0; i < messages.count; ++i)
                out.push(messages.signalArguments[i][0]);
            return out;
        }

        function test_speed_data() {
            return [
                { tag: "101 is -1", entry: "101", speed: -1 },
                { tag: "150 is -50", entry: "150", speed: -50 },
                { tag: "100 stays", entry: "100", speed: 100 },
                { tag: "0", entry: "0", speed: 0 }
            ];
        }

        function test_speed(data) {
            var prompt = enter("speedField", { "dlgResult": true, "num": data.entry });
            compare(prompt, "请输入语速[>100为负数 101表示-1]");
            tryCompare(page.vm, "speed", data.speed);
            compare(findChild(child("speedField"), "value").text, String(data.speed));
        }

        function test_cancelAndEmptyChangeNothing() {
            page.vm.speed = 7;
            enter("speedField", { "dlgResult": false, "num": "50" });
            enter("speedField", { "dlgResult": true, "num": "" });
            enter("stopServerCountField", { "dlgResult": true, "num": "" });
            wait(50);   // proves that nothing changes after the steps that asked
            compare(page.vm.speed, 7);
            compare(page.vm.stopServerCount, 0);
            compare(enter("leaveRoomCountField", { "dlgResult": true, "num": "3" }), "请输入数量");
            tryCompare(page.vm, "leaveRoomCount", 3);
        }

        function test_columns_data() {
            return [
                { tag: "consumption 4 refused", field: "consItemCountField", property: "consItemCount", entry: "4",
                  shown: 8, error: "列数不能<5" },
                { tag: "consumption 5", field: "consItemCountField", property: "consItemCount", entry: "5",
                  shown: 5, error: "" },
                { tag: "technician 4 refused", field: "jsItemCountField", property: "jsItemCount", entry: "4",
                  shown: 8, error: "列数不能<5" },
                { tag: "technician 6", field: "jsItemCountField", property: "jsItemCount", entry: "6",
                  shown: 6, error: "" },
                { tag: "rooms 7 refused", field: "roomItemCountField", property: "roomItemCount", entry: "7",
                  shown: 8, error: "列数不能<8" },
                { tag: "rooms 10", field: "roomItemCountField", property: "roomItemCount", entry: "10",
                  shown: 10, error: "" }
            ];
        }

        function test_columns(data) {
            compare(enter(data.field, { "dlgResult": true, "num": data.entry }), "请输入数量");
            if (data.error === "") {
                tryCompare(page.vm, data.property, data.shown);
                compare(errors(), []);
            } else {
                tryCompare(messages, "count", 1);
                compare(errors(), [data.error]);
                compare(page.vm[data.property], data.shown);
            }
        }

        function test_realNumberDialog() {
            page.showDialog = page.defaultShowDialog;
            numDlgAnswer.digits = "4";
            numDlgAnswer.answered = false;
            numDlgAnswer.start();
            tap("zyCountField");
            tryCompare(numDlgAnswer, "answered", true, 10000);
            tryCompare(page.vm, "zyCount", 4);
        }

        // Taps a number field with the real dialog and clicks `keys` in it.
        function enterByKeys(fieldName, keys) {
            page.showDialog = page.defaultShowDialog;
            numPad.run(keys);
            tap(fieldName);
            tryCompare(numPad, "done", true, 10000);
        }

        // A station number is cleared through the real dialog: confirmed with nothing typed.
        function test_stationClearedThroughTheDialog_data() {
            return [ { tag: "bath assistance", field: "zyPosField", property: "zyPos", key: "zy_pos" },
                     { tag: "technicians", field: "jsPosField", property: "jsPos", key: "js_pos" } ];
        }

        function test_stationClearedThroughTheDialog(data) {
            settings.put(data.key, "12");
            page.destroy();
            openPage();
            compare(page.vm[data.property], "12");
            enterByKeys(data.field, [ "key_3", "key_<", "key_<", "confirmButton" ]);
            verify(!numPad.stayedOpen);
            tryCompare(page.vm, data.property, "");
            compare(findChild(child(data.field), "value").text, "");
            tap("saveButton");
            compare(settings.get(data.key), "");
            compare(settings.has(data.key), true);
        }

        // Elsewhere the dialog keeps refusing an empty entry and stays open.
        function test_emptyRefusedByTheDialog() {
            enterByKeys("stopServerCountField", [ "confirmButton" ]);
            verify(numPad.stayedOpen);
            compare(errors(), [ "不能为空" ]);
            compare(page.vm.stopServerCount, 0);
        }

        // An entry beyond the setting's int is refused with a message; nothing wraps round.
        function test_entriesThatDoNotFit_data() {
            return [
                { tag: "columns 2147483648", field: "jsItemCountField", property: "jsItemCount", key: "js_item_count",
                  keys: ["2", "1", "4", "7", "4", "8", "3", "6", "4", "8"], shown: 8 },
                { tag: "copies 99999999999", field: "stopServerCountField", property: "stopServerCount", key: "stop_server_print_count",
                  keys: ["9", "9", "9", "9", "9", "9", "9", "9", "9", "9", "9"], shown: 0 },
                { tag: "rate 3000000000", field: "speedField", property: "speed", key: "tts_speed",
                  keys: ["3", "0", "0", "0", "0", "0", "0", "0", "0", "0"], shown: 0 },
                { tag: "copies 2147483647 fit", field: "leaveRoomCountField", property: "leaveRoomCount", key: "leave_room_print_count",
                  keys: ["2", "1", "4", "7", "4", "8", "3", "6", "4", "7"], shown: 2147483647 }
            ];
        }

        function test_entriesThatDoNotFit(data) {
            var keys = [];
            for (var i = 0; i < data.keys.length; ++i)
                keys.push("key_" + data.keys[i]);
            keys.push("confirmButton");
            enterByKeys(data.field, keys);
            verify(!numPad.stayedOpen);
            if (data.shown === 2147483647) {
                tryCompare(page.vm, data.property, data.shown);
                compare(errors(), []);
                return;
            }
            tryCompare(messages, "count", 1);
            compare(errors(), [ "数值超出范围，最大为2147483647" ]);
            compare(page.vm[data.property], data.shown);
            tap("saveButton");
            compare(settings.get(data.key), String(data.shown));
        }

        // Station numbers and the USB reader's key as stored are drawn as the literal text.
        function test_storedTextsArePlain() {
            settings.put("js_pos", "<b>7</b>");
            settings.put("zy_pos", "<img src=\"http://127.0.0.1:9/x.png\">");
            settings.put("staff_device_type", "1");
            settings.put("staff_device_vidpid", "<i>VID_1A2B</i>");
            page.destroy();
            openPage();
            var shown = [ findChild(child("jsPosField"), "value"), findChild(child("zyPosField"), "value"),
                          child("usbDeviceText") ];
            compare(shown[0].text, "<b>7</b>");
            compare(shown[2].text, "设备: <i>VID_1A2B</i>");
            for (var i = 0; i < shown.length; ++i)
                compare(shown[i].textFormat, Text.PlainText, shown[i].text);
        }

        function test_counts() {
            compare(enter("zyCountField", { "dlgResult": true, "num": "3" }), "请输入次数");
            compare(enter("v5CountField", { "dlgResult": true, "num": "0" }), "请输入次数");
            tryCompare(page.vm, "zyCount", 3);
            tryCompare(page.vm, "v5Count", 0);
        }

        function test_stationNumbers() {
            compare(enter("zyPosField", { "dlgResult": true, "num": "07" }), "请输入站点号");
            tryCompare(page.vm, "zyPos", "07");   // taken as typed
            enter("zyPosField", { "dlgResult": true, "num": "" });
            tryCompare(page.vm, "zyPos", "");
            enter("jsPosField", { "dlgResult": true, "num": "12" });
            tryCompare(page.vm, "jsPos", "12");
            enter("jsPosField", { "dlgResult": false, "num": "" });
            wait(50);   // proves that nothing changes after the step that asked
            compare(page.vm.jsPos, "12");
        }

        function test_textAreasReachTheViewModelOnSave() {
            var zy = child("zyttsArea");
            var v5 = child("v5ttsArea");
            compare(zy.text, "请%1号贵宾前往助浴区");
            zy.text = "请'%1'号; 到\"前台\"";
            v5.text = "[box] 到 [room]";
            compare(page.vm.zytts, "请%1号贵宾前往助浴区");
            compare(page.vm.v5tts, "请[box]号贵宾前往助浴区, 位置[room], 项目[name]");
            compare(settings.has("zy_tts_text"), false);

            tap("saveButton");
            compare(page.vm.zytts, "请'%1'号; 到\"前台\"");
            compare(settings.get("zy_tts_text"), "请'%1'号; 到\"前台\"");
            compare(settings.get("v5_tts_text"), "[box] 到 [room]");
            compare(errors(), ["参数保存成功"]);
        }

        function test_usbReaderLine() {
            var line = child("usbDeviceText");
            var rfid = child("usbKbdRfid8Check");
            verify(!line.visible);
            verify(!rfid.visible);
            tap("usbKbdCheck");
            compare(page.vm.isUsbKbd, true);
            verify(line.visible);
            verify(rfid.visible);
            compare(line.text, "设备: ");

            settings.setKeyboards(["VID_1A2B&PID_3C4D\t/dev/input/event5#VID_1A2B&PID_3C4D#Reader"]);
            page.vm.refreshUsbKbdDevices();
            compare(line.text, "设备: VID_1A2B&PID_3C4D");

            tap("usbKbdCheck");
            compare(page.vm.isUsbKbd, false);
            verify(!line.visible);
        }

        function test_checksFlipTheirFlags() {
            var box = child("smallImgCheck");
            verify(!box.checked);
            tap("smallImgCheck");
            compare(page.vm.isSmallImgMode, true);
            verify(box.checked);
            page.vm.isSmallImgMode = false;   // the box follows the view model
            verify(!box.checked);
            verify(!child("rfid8Check").visible);
        }

        function test_combosShowAndSetIndices() {
            settings.put("print", "/tmp/receipts.prn");
            settings.put("staff_device_com", "COM3");
            settings.put("js_assign_type", "2");
            page.destroy();
            openPage();
            var printer = child("printCombo");
            compare(printer.count, 3);
            compare(printer.currentIndex, 2);
            compare(printer.currentText, "/tmp/receipts.prn");
            compare(child("comCombo").currentIndex, 3);
            compare(child("jsAssCombo").currentText, "选 钟");
            compare(child("printModeCombo").currentText, "TM48");
            compare(child("handCombo").currentText, "使用员工读卡器");

            printer.currentIndex = 1;
            printer.activated(1);
            compare(page.vm.printIndex, 1);
            page.vm.comIndex = 5;
            compare(child("comCombo").currentIndex, 5);
        }

        function test_languageChangeRebuildsVoices() {
            settings.put("is_use_tts", "1");
            settings.put("tts_language", "American English (United States)");
            settings.put("tts_voice", "Bob");
            page.destroy();
            openPage();
            var lang = child("langCombo");
            var voice = child("voiceCombo");
            compare(lang.count, 2);
            compare(lang.currentIndex, 0);
            compare(voice.count, 2);
            compare(voice.currentText, "Bob");

            lang.currentIndex = 1;
            lang.activated(1);
            compare(page.vm.langIndex, 1);
            compare(voice.count, 3);
            compare(page.vm.voiceIndex, 1);
            compare(voice.currentIndex, 1);   // the same position in the new list
            compare(voice.currentText, "云扬");
        }
    }
}
