import QtQuick 2.15
import QtTest 1.15
import GlobalConfig 1.0
import "qrc:/qml/DlgOpen.js" as Open
import "qrc:/qml/DlgManager.js" as Dlg

// The item flow of the consumption screen with its real dialogs, driven by mouse events on the
// window as a person does: tap a tile, then the dialog's own choices and 确定. The line is added
// once and no second copy of the dialog opens.
Item {
    id: root
    width: 1280
    height: 800

    Component {
        id: pageComponent
        Loader {
            property string card: ""
            Component.onCompleted: setSource("qrc:/qml/Module2/Module2.qml", { "cardNo": card })
        }
    }

    TestCase {
        id: tc
        name: "ItemDialogs"
        when: windowShown

        readonly property var items: [
            { "code": "JH", "name": "菊花茶", "price": 18, "unit": "壶", "isMethod": "1" },
            { "code": "GZ", "name": "散装瓜子", "price": 39.9, "unit": "斤", "isWeighed": "1" },
            { "code": "SJ", "name": "时价海鲜", "price": 88, "unit": "份", "isTemp": "1" },
            { "code": "ZL", "name": "足疗", "price": 98, "unit": "钟", "isJsxm": "1" },
            { "code": "CB", "name": "搓背", "price": 40, "unit": "次", "kind": "9" }
        ]

        function init() {
            GlobalConfig.initDelyTime = 10;
        }

        function cleanup() {
            GlobalConfig.initDelyTime = 120;
        }

        function reply(data) {
            return JSON.stringify({ "code": "0", "msg": "ok", "data": data });
        }

        // The screen with card A1 loaded (as a queue screen opens it) and the grid showing `codes`.
        function openPage(codes) {
            testKit.reset(["D1:水吧"]);
            testKit.route("GET", "/bca01/getTypeList", reply([{ "code": "T1", "name": "饮品" }]));
            testKit.route("GET", "/bca01/getItemList", reply(items.filter(function (i) {
                return codes.indexOf(i.code) >= 0;
            })));
            testKit.route("GET", "/bca01/getCardOrderInfo", reply({ "cardInfo": { "cardNo": "A1", "remark": "" },
                                                                    "amount": 0, "orderList": [] }));
            testKit.route("GET", "/bca01/getTagList", reply([{ "code": "G1", "name": "甜度", "mulFlg": 0,
                "sels": [{ "code": "a", "name": "少糖" }, { "code": "b", "name": "无糖" }] }]));
            testKit.route("GET", "/bea01/getStaffList", reply([{ "staffNo": "9001", "staffName": "技师甲" },
                                                               { "staffNo": "7002", "staffName": "服务员乙" }]));
            var loader = createTemporaryObject(pageComponent, root, { "width": 1280, "height": 800, "card": "A1" });
            var page = loader.item;
            verify(page !== null);
            tryCompare(page.vm, "cardNo", "A1", 10000);
            tryCompare(page.vm.itemList, "count", codes.length, 10000);
            return page;
        }

        function tileOf(page, code) {
            var grid = findChild(page, "itemGrid");
            var at = page.vm.itemList.indexOf(code);
            var tile = null;
            tryVerify(function () { tile = findChild(grid, "itemTile_" + at); return tile !== null; }, 5000);
            return tile;
        }

        // Runs `steps` one per timer tick, each from the event loop (so also inside a dialog's
        // wait); a step returning false runs again on the next tick. After `limitMs` every dialog
        // still open is closed, so a dialog that does not answer its clicks fails the test
        // instead of hanging it.
        function drive(steps, limitMs) {
            var run = { "next": 0, "busy": false, "expired": false, "opened": {}, "error": "" };
            var ticker = Qt.createQmlObject("import QtQuick 2.15; Timer { interval: 10; repeat: true }", root);
            var watchdog = Qt.createQmlObject("import QtQuick 2.15; Timer { interval: 8000 }", root);
            watchdog.interval = limitMs === undefined ? 8000 : limitMs;
            ticker.triggered.connect(function () {
                var names = Open.names();
                for (var n = 0; n < names.length; ++n)
                    run.opened[names[n]] = true;
                if (run.busy || run.next >= steps.length)
                    return;
                run.busy = true;
                try {
                    if (steps[run.next]() !== false)
                        ++run.next;
                } catch (e) {
                    run.error = String(e);
                    run.next = steps.length;
                } finally {
                    run.busy = false;
                }
            });
            watchdog.triggered.connect(function () {
                run.expired = true;
                ticker.stop();
                var names = Open.names();
                for (var n = 0; n < names.length; ++n)
                    Open.dialog(names[n]).visible = false;
            });
            run.stop = function () { ticker.stop(); watchdog.stop(); ticker.destroy(); watchdog.destroy(); };
            ticker.start();
            watchdog.start();
            return run;
        }

        // Waits for the steps and for every dialog to have closed; fails on a dialog left open.
        function finish(run, count) {
            tryVerify(function () { return run.expired || (run.next >= count && Open.names().length === 0); }, 15000);
            run.stop();
            verify(!run.expired, "a dialog did not answer its clicks and was left open");
            compare(run.error, "");
        }

        // The open dialog of that name once it is on screen (and, with `ready`, ready).
        function shown(name, ready) {
            var d = Open.dialog(name);
            return d !== null && d.visible && (ready === undefined || ready(d)) ? d : null;
        }

        function click(parentItem, objectName) {
            var item = findChild(parentItem, objectName);
            if (item === null)
                throw new Error("no " + objectName);
            mouseClick(item);
        }

        function test_tasteDialog() {
            var page = openPage(["JH"]);
            // Found by its name code, as at the desk: 搜索, then J and H.
            mouseClick(findChild(page, "searchButton"));
            mouseClick(findChild(page, "key_J"));
            mouseClick(findChild(page, "key_H"));
            tryCompare(page.vm.itemList, "count", 1, 5000);
            var tags = testKit.count("/bca01/getTagList");
            var d = null;
            var run = drive([
                function () { d = shown("tasteDlg", function (dlg) { return dlg.vm.tasteTagModel.rowCount() === 1; }); return d !== null; },
                function () { click(d.contentItem, "choice_少糖"); },
                function () { click(d.contentItem, "confirmButton"); }
            ]);
            mouseClick(tileOf(page, "JH"));
            finish(run, 3);
            compare(page.vm.newItemList.count, 1);
            compare(testKit.count("/bca01/getTagList") - tags, 1);   // one dialog, one fetch
            compare(Object.keys(run.opened), ["tasteDlg"]);
        }

        function test_weighingDialog() {
            var page = openPage(["GZ"]);
            var d = null;
            var run = drive([
                function () { d = shown("sensorDlg"); return d !== null; },
                function () { testKit.scale(0.35); return d.vm.weight === 0.35 ? undefined : false; },
                function () { click(d.contentItem, "confirmButton"); }
            ]);
            mouseClick(tileOf(page, "GZ"));
            finish(run, 3);
            compare(page.vm.newItemList.count, 1);
            compare(Object.keys(run.opened), ["sensorDlg"]);
            // 0.35 x 39.90 = 13.965: shown 13.97 on its decimal value.
            var row = null;
            tryVerify(function () { row = findChild(findChild(page, "newList"), "newLine_0"); return row !== null; }, 5000);
            var shownTexts = [];
            var cells = findChild(row, "lineCells");
            for (var i = 0; i < cells.children.length; ++i) {
                if (cells.children[i].text !== undefined)
                    shownTexts.push(cells.children[i].text);
            }
            verify(shownTexts.indexOf("13.97") >= 0, JSON.stringify(shownTexts));
            verify(shownTexts.indexOf("0.35") >= 0, JSON.stringify(shownTexts));
        }

        function test_setPriceDialog() {
            var page = openPage(["SJ"]);
            var d = null;
            var run = drive([
                function () { d = shown("definePriceDlg"); return d !== null; },
                function () { click(d.contentItem, "plusTile"); },
                function () { click(d.contentItem, "confirmButton"); }
            ]);
            mouseClick(tileOf(page, "SJ"));
            finish(run, 3);
            compare(page.vm.newItemList.count, 1);
            compare(page.vm.newItemList.data(page.vm.newItemList.index(0, 0), 3), 2);
            compare(Object.keys(run.opened), ["definePriceDlg"]);
        }

        function test_technicianDialog() {
            var page = openPage(["ZL"]);
            var d = null;
            var staff = null;
            var run = drive([
                function () { d = shown("setJsServiceDlg"); return d !== null; },
                function () { click(d.contentItem, "status_正常班"); },
                function () { click(d.contentItem, "type_点钟"); },
                function () { click(d.contentItem, "staffField"); },
                function () { staff = shown("staffQueryDlg"); return staff !== null; },
                function () { click(staff.keypad, "key_9"); click(staff.keypad, "key_0"); click(staff.keypad, "key_0"); click(staff.keypad, "key_1"); },
                function () { click(staff.keypad, "confirmButton"); },
                function () { return Open.dialog("staffQueryDlg") === null && d.staffNo === "9001"; },
                function () { click(d.contentItem, "confirmButton"); }
            ]);
            mouseClick(tileOf(page, "ZL"));
            finish(run, 9);
            compare(page.vm.newItemList.count, 1);
            compare(page.vm.newItemList.data(page.vm.newItemList.index(0, 0), 6), "9001");
            compare(Object.keys(run.opened).sort(), ["setJsServiceDlg", "staffQueryDlg"]);
        }

        function test_staffDialog() {
            var page = openPage(["CB"]);
            var d = null;
            var run = drive([
                function () { d = shown("staffQueryDlg"); return d !== null; },
                function () { click(d.keypad, "key_7"); click(d.keypad, "key_0"); click(d.keypad, "key_0"); click(d.keypad, "key_2"); },
                function () { click(d.keypad, "confirmButton"); }
            ]);
            mouseClick(tileOf(page, "CB"));
            finish(run, 3);
            compare(page.vm.newItemList.count, 1);
            compare(page.vm.newItemList.data(page.vm.newItemList.index(0, 0), 6), "7002");
            compare(Object.keys(run.opened), ["staffQueryDlg"]);
        }

        // A dialog that waits is not opened a second time while it is open: the second ask
        // returns at once, as a cancel.
        function test_sameDialogOnce() {
            var second = "not asked";
            var d = null;
            var run = drive([
                function () { d = shown("sensorDlg"); return d !== null; },
                function () { second = Dlg.showDialog("sensorDlg", { "itemName": "again" }); },
                function () { click(d.contentItem, "backButton"); }
            ]);
            var first = Dlg.showDialog("sensorDlg", { "itemName": "瓜子" });
            finish(run, 3);
            compare(second, undefined);
            compare(first.dlgResult, false);
            // Closed, it opens again.
            run = drive([
                function () { d = shown("sensorDlg"); return d !== null; },
                function () { click(d.contentItem, "backButton"); }
            ]);
            verify(Dlg.showDialog("sensorDlg", {}) !== undefined);
            finish(run, 2);
        }
    }
}
