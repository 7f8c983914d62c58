import QtQuick 2.15
import QtTest 1.15
import GlobalConfig 1.0

// The main page with a scripted showDialog: tile sizes, the screen pushed for each function,
// refused logins, "YJ", and the keep-alive following the stack depth.
Item {
    id: host
    width: 1000
    height: 700

    property var page: null
    property var dialogLog: []
    // name -> answer; a name missing here fails the test.
    property var answers: ({})

    function scriptedDialog(name, properties) {
        dialogLog.push({ "name": name, "properties": properties });
        if (!answers.hasOwnProperty(name)) {
            testCase.fail("unexpected dialog " + name);
            return undefined;
        }
        return answers[name];
    }

    function loginAs(fields) {
        var result = { "dlgResult": true, "staffId": "S1", "staffNo": "1001", "userNo": "1001",
                       "pwd": "9f3c0e", "staffUid": "" };
        for (var key in fields)
            result[key] = fields[key];
        return result;
    }

    // The width a text takes when shown as it is.
    Text {
        id: plainRef
        visible: false
        textFormat: Text.PlainText
    }

    TestCase {
        id: testCase
        name: "MainPage"
        when: windowShown

        function init() {
            host.width = 1000;
            dialogLog = [];
            answers = {};
            GlobalConfig.isVisSysConfig = false;
            GlobalConfig.currentMod = "";
            testMenu.setMenu(["ROOMINFO_CTRL", "CALL_V5_QUEUE", "CONSUME_CTRL"]);
            var component = Qt.createComponent("qrc:/qml/MainPage.qml");
            compare(component.status, Component.Ready, component.errorString());
            page = component.createObject(host, { "width": host.width, "height": host.height });
            verify(page !== null);
            page.showDialog = scriptedDialog;
            tryCompare(page.transform[0], "angle", 0);   // turned into view: clicks land
        }

        function cleanup() {
            page.destroy();
            page = null;
            wait(0);
        }

        function tile(code) {
            return findChild(page, "tile_" + code);
        }

        function test_tileSizes_data() {
            return [
                { tag: "1000: small tiles", width: 1000, side: 130, icon: 48, caption: 18 },
                { tag: "1400", width: 1400, side: 150, icon: 58, caption: 22 },
                { tag: "1800", width: 1800, side: 200, icon: 68, caption: 32 },
                { tag: "2800", width: 2800, side: 325, icon: 78, caption: 42 }
            ];
        }

        function test_tileSizes(data) {
            page.width = data.width;
            var t = tile("ROOMINFO_CTRL");
            verify(t !== null);
            tryCompare(t, "width", data.side);
            compare(t.height, data.side);
            compare(findChild(t, "tileIcon").pixelSize, data.icon);
            compare(findChild(t, "tileCaption").font.pixelSize, data.caption);
        }

        function test_defaultTile() {
            testMenu.setMenu(["CALL_V5_QUEUE"]);
            var t = tile("CALL_V5_QUEUE");
            verify(t !== null);
            compare(t.iconGlyph, "\ue6a2");
            compare(t.gradient.stops[0].color.toString(), "#34cff7");
            compare(t.gradient.stops[1].color.toString(), "#12a7cd");
            compare(findChild(page, "menuGrid").children.length, 2);   // the tile and its repeater
        }

        function test_pushTable_data() {
            return [
                { tag: "CONSUME_CTRL", url: "Module2/Module2.qml", props: {} },
                { tag: "ROOMINFO_CTRL", url: "Module1/Module1.qml", props: {} },
                { tag: "STAFF_QTZ_CTRL", url: "Module3/Module3.qml", props: { "staffNo": "1001" } },
                { tag: "HELP_BASH_WAIT", url: "Module4/Module4.qml",
                  props: { "staffNo": "u7", "staffPwd": "9f3c0e", "staffUid": "0A0B", "staffId": "S1" } },
                { tag: "SYS_CTRL", url: "Module5/Module5.qml", props: {} },
                { tag: "NO_ITEM_SERVER", url: "Module6/Module6.qml", props: { "staffNo": "1001", "staffId": "S1" } },
                { tag: "SELF_ORDER", url: "Module7/Module7.qml", props: {} },
                { tag: "WX_CARD_BIND", url: "Module8/Module8.qml", props: {} },
                { tag: "CALL_V5_QUEUE", url: "Module9/Module9.qml",
                  props: { "staffNo": "u7", "staffPwd": "9f3c0e", "staffUid": "0A0B", "staffId": "S1" } },
                { tag: "DEPART_STOCK", url: "Module2/StockQry.qml", props: {} }
            ];
        }

        function test_pushTable(data) {
            answers = { "loginDlg": loginAs({ "userNo": "u7", "staffUid": "0A0B" }) };
            page.onSelectMenu(data.tag);
            compare(dialogLog.length, 1);
            compare(dialogLog[0].properties.funcVal, data.tag);
            compare(GlobalConfig.currentMod, data.tag);
            compare(page.stack.depth, 2);
            var screen = page.stack.currentItem;
            verify(screen !== null);
            for (var key in data.props)
                compare(screen[key], data.props[key], key);
            // Function screens keep the login alive; back at the menu it stops.
            verify(testMenu.keepAliveRunning());
            verify(findChild(page, "operatorText").visible);
            verify(!findChild(page, "quitIcon").visible);
            page.stack.pop(null, 0);
            tryCompare(page.stack, "depth", 1);
            verify(!testMenu.keepAliveRunning());
        }

        // A queue screen pushes the consumption screen with the guest's card.
        function test_consumptionForACard() {
            page.pushConsume("0041");
            compare(page.stack.depth, 2);
            compare(page.stack.currentItem.cardNo, "0041");
            page.stack.pop(null, 0);
            tryCompare(page.stack, "depth", 1);
        }

        function test_refusedLoginPushesNothing_data() {
            return [
                { tag: "refused", answer: { "dlgResult": false } },
                { tag: "closed without result", answer: undefined }
            ];
        }

        function test_refusedLoginPushesNothing(data) {
            answers = { "loginDlg": data.answer };
            page.onSelectMenu("ROOMINFO_CTRL");
            compare(page.stack.depth, 1);
            compare(GlobalConfig.currentMod, "");
            verify(!testMenu.keepAliveRunning());
        }

        function test_unknownCodeSetsModuleOnly() {
            answers = { "loginDlg": loginAs({}) };
            page.onSelectMenu("HANDCARD_CTRL");
            compare(page.stack.depth, 1);
            compare(GlobalConfig.currentMod, "HANDCARD_CTRL");
        }

        function test_salesSummaryOnConsumption() {
            answers = { "loginDlg": loginAs({}), "sellSumDlg": { "dlgResult": true } };
            page.onSelectMenu("YJ");
            compare(dialogLog.length, 2);
            compare(dialogLog[0].name, "loginDlg");
            compare(dialogLog[0].properties.funcVal, "CONSUME_CTRL");
            compare(dialogLog[1].name, "sellSumDlg");
            compare(GlobalConfig.currentMod, "CONSUME_CTRL");
            compare(page.stack.depth, 2);
            page.stack.pop(null, 0);
        }

        function test_tileClickOpensAfterDelay() {
            answers = { "loginDlg": { "dlgResult": false } };
            mouseClick(tile("CONSUME_CTRL"));
            compare(dialogLog.length, 0);
            tryCompare(dialogLog, "length", 1);
            compare(dialogLog[0].properties.funcVal, "CONSUME_CTRL");
        }

        function test_backToMenuSilencesSpeech() {
            answers = { "loginDlg": loginAs({}) };
            page.onSelectMenu("ROOMINFO_CTRL");
            testMenu.queueSpeech("请 1 号");
            compare(testMenu.queuedSpeech(), 1);
            mouseClick(findChild(page, "backIcon"));
            tryCompare(page.stack, "depth", 1);
            compare(testMenu.queuedSpeech(), 0);
        }

        function test_settingsEntry() {
            verify(!findChild(page, "sysConfigImage").visible);
            verify(!findChild(page, "logoImage").visible);
            verify(findChild(page, "versionText").visible);
            compare(findChild(page, "versionText").text, GlobalConfig.currentVer);
            GlobalConfig.isVisSysConfig = true;
            verify(findChild(page, "sysConfigImage").visible);
            verify(findChild(page, "logoImage").visible);

            answers = { "loginDlg": loginAs({}) };
            mouseClick(findChild(page, "sysConfigImage"));
            tryCompare(page.stack, "depth", 2);
            compare(dialogLog[0].properties.funcVal, "SYS_CTRL");
            page.stack.pop(null, 0);
        }

        // Texts from the server or the operator show as they are, markup and all: each is as
        // wide as the same characters in a plain text.
        function test_foreignTextsArePlain_data() {
            return [
                { tag: "store name", item: "storeText" },
                { tag: "operator", item: "operatorText" },
                { tag: "tile caption", item: "tileCaption" }
            ];
        }

        function test_foreignTextsArePlain(data) {
            var markup = "<b>A</b>";
            GlobalConfig.storeName = markup;
            testMenu.setOperator(markup, "1");
            testMenu.setMenuNamed("ROOMINFO_CTRL", markup);
            var shown = findChild(page, data.item);
            verify(shown !== null);
            var expected = data.item === "operatorText" ? markup + "[1]" : markup;
            compare(shown.text, expected);
            plainRef.font = shown.font;
            plainRef.text = expected;
            fuzzyCompare(shown.contentWidth, plainRef.contentWidth, 1);
            testMenu.setOperator("", "");
            GlobalConfig.storeName = "";
        }

        function test_header() {
            compare(findChild(page, "backIcon").iconText, "");
            verify(findChild(page, "quitIcon").visible);
            verify(!findChild(page, "operatorText").visible);
            var clock = findChild(page, "clockText").text;
            verify(/^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$/.test(clock), clock);
            var fps = findChild(page, "fpsText").text;
            verify(/^ {11}FPS: \d+ {4}$/.test(fps), "[" + fps + "]");
        }
    }
}
