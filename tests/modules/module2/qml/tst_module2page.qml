import QtQuick 2.15
import QtTest 1.15
import GlobalConfig 1.0
import MyMessage 1.0
import "../../../dialogs/qml/DialogRunner.js" as Runner
import "qrc:/qml/DlgManager.js" as Dlg

Item {
    id: root
    width: 1280
    height: 800

    // Answers dialogs by name from a script, in order; any other name fails the test.
    QtObject {
        id: dialogs
        property var script: []
        property var asked: []
        property var props: []
        function expect(list) {
            script = list;
            asked = [];
            props = [];
        }
        function show(name, properties) {
            asked.push(name);
            props.push(properties);
            if (script.length === 0) {
                tc.fail("unexpected dialog " + name);
                return undefined;
            }
            var next = script.shift();
            tc.compare(name, next[0], "dialog order");
            return next[1];
        }
        function done() {
            return script.length === 0;
        }
    }

    Component {
        id: pageComponent
        Loader {
            source: "qrc:/qml/Module2/Module2.qml"
        }
    }

    property var closed: 0

    SignalSpy { id: toasts; target: MyMessage; signalName: "showMessageSignal" }

    TestCase {
        id: tc
        name: "Module2Page"
        when: windowShown

        readonly property string items: JSON.stringify({ "code": "0", "msg": "ok", "data": [
            { "code": "P1", "name": "可乐", "price": 10, "unit": "瓶" },
            { "code": "ALL", "name": "套餐", "price": 50, "isWeighed": "1", "isTemp": "1", "isMethod": "1", "isJsxm": "1" },
            { "code": "S1", "name": "果盘", "price": 30, "departments": ["D2"] },
            { "code": "K1", "name": "搓背", "price": 40, "kind": "9", "departments": ["D1"] },
            { "code": "W1", "name": "瓜子", "price": 20, "isWeighed": "1", "departments": ["D1"] },
            { "code": "DK", "name": "茶位", "price": 5, "isDeskNo": "1", "departments": ["D1"] } ] })

        function tile(code) {
            var all = JSON.parse(items).data;
            for (var i = 0; i < all.length; ++i) {
                if (all[i].code === code)
                    return { "index": i, "tile": { "itemId": code, "itemName": all[i].name, "price": all[i].price,
                             "unit": all[i].unit || "", "workKind": all[i].kind || "",
                             "isTemp": all[i].isTemp || "0", "isJsxm": all[i].isJsxm || "0",
                             "isMethod": all[i].isMethod || "0", "isWeighed": all[i].isWeighed || "0" } };
            }
            fail("no tile " + code);
        }

        // A screen with card A1 loaded through the card dialog, and the item grid filled.
        function openPage(closeAfterSave) {
            testKit.reset(["D1:水吧", "D2:餐厅"]);
            testKit.setCloseAfterSave(closeAfterSave === true);
            testKit.route("GET", "/bca01/getTypeList", JSON.stringify({ "code": "0", "msg": "ok",
                          "data": [{ "code": "T1", "name": "酒水" }] }));
            testKit.route("GET", "/bca01/getItemList", items);
            testKit.route("GET", "/bca01/getCardOrderInfo", JSON.stringify({ "code": "0", "msg": "ok", "data": {
                          "cardInfo": { "cardNo": "A1", "status": "1", "remark": "" }, "amount": 30,
                          "orderList": [{ "orderId": "O1", "itemCode": "P1", "itemName": "可乐", "qty": 3, "price": 10 }] } }));
            dialogs.expect([["numKeyDlg", { "dlgResult": true, "inputText": "A1", "isRead": false, "cardUid": "" }]]);
            var loader = createTemporaryObject(pageComponent, root, { "width": 1280, "height": 800 });
            var page = loader.item;
            verify(page !== null);
            page.showDialog = dialogs.show;
            page.closePage = function () { root.closed++; };
            tryCompare(page.vm, "cardNo", "A1", 10000);
            tryCompare(page.vm.itemList, "count", 6, 10000);
            compare(dialogs.asked, ["numKeyDlg"]);
            compare(dialogs.props[0].strText, "请输入手牌");
            compare(dialogs.props[0].isReadOk, true);
            compare(dialogs.props[0].readType, 1);
            return page;
        }

        function line(page, row) {
            var m = page.vm.newItemList;
            return { "num": m.data(m.index(row, 0), 3), "price": m.data(m.index(row, 0), 4),
                     "staffNo": m.data(m.index(row, 0), 6), "status": m.data(m.index(row, 0), 7),
                     "departName": m.data(m.index(row, 0), 9) };
        }

        function test_addFlow_data() {
            var area = ["workAreaDlg", { "dlgResult": true, "areaId": "D2", "areaName": "餐厅" }];
            var sensor = ["sensorDlg", { "dlgResult": true, "num": 0.35 }];
            var price = ["definePriceDlg", { "dlgResult": true, "num": 1.35, "price": 66, "remark": "" }];
            var taste = ["tasteDlg", { "dlgResult": true, "num": 2, "tagIds": [], "remark": "" }];
            var service = ["setJsServiceDlg", { "dlgResult": true, "staffNo": "9001", "pushNo": "", "overFlg": 0,
                                                "serviceType": 1, "num": 2, "isAdd": false }];
            var staff = ["staffQueryDlg", { "dlgResult": true, "staffNo": "7002", "staffId": "s7", "staffName": "王" }];
            return [
                { tag: "every flag", code: "ALL", noMethod: false, script: [area, sensor, price, taste, service],
                  num: 2, price: 66, staffNo: "9001", depart: "餐厅" },
                { tag: "no tastes", code: "ALL", noMethod: true, script: [area, sensor, price, service],
                  num: 1.35, price: 66, staffNo: "9001", depart: "餐厅" },
                { tag: "one department", code: "S1", noMethod: false, script: [],
                  num: 1, price: 30, staffNo: "8001", depart: "餐厅" },
                { tag: "other kind of staff", code: "K1", noMethod: false, script: [staff],
                  num: 1, price: 40, staffNo: "7002", depart: "水吧" },
                { tag: "plain, two areas", code: "P1", noMethod: false, script: [area],
                  num: 1, price: 10, staffNo: "8001", depart: "餐厅" }
            ];
        }

        function test_addFlow(data) {
            var page = openPage();
            testKit.setNoMethod(data.noMethod);
            dialogs.expect(data.script);
            var t = tile(data.code);
            page.tapItem(t.index, t.tile);
            verify(dialogs.done());
            compare(page.vm.newItemList.count, 1);
            var l = line(page, 0);
            compare(l.num, data.num);
            compare(l.price, data.price);
            compare(l.staffNo, data.staffNo);
            compare(l.departName, data.depart);
            if (data.code === "ALL") {
                compare(dialogs.props[1].itemPrice, "¥50.00");
                compare(dialogs.props[2].itemNum, 0.35);   // the weight goes on to the set price
            }
            if (data.code === "K1")
                compare(dialogs.props[0].strText, "选择业绩人");
            testKit.setNoMethod(false);
        }

        // Each list's heading carries its sum after the sign and a blank, once there is one.
        function test_listHeadings() {
            var page = openPage();
            var newHeader = findChild(page, "newHeader");
            tryCompare(findChild(page, "oldHeader"), "title", "历史消费¥ 30.00");
            compare(newHeader.title, "新消费");
            dialogs.expect([["workAreaDlg", { "dlgResult": true, "areaId": "D2", "areaName": "餐厅" }]]);
            var t = tile("P1");
            page.tapItem(t.index, t.tile);
            tryCompare(newHeader, "title", "新消费¥ 10.00");
        }

        function test_cancelledDialogAddsNothing_data() {
            var rows = [];
            var names = ["workAreaDlg", "sensorDlg", "definePriceDlg", "tasteDlg", "setJsServiceDlg"];
            for (var i = 0; i < names.length; ++i)
                rows.push({ tag: names[i], at: i });
            return rows;
        }

        function test_cancelledDialogAddsNothing(data) {
            var page = openPage();
            var ok = [["workAreaDlg", { "dlgResult": true, "areaId": "D1", "areaName": "水吧" }],
                      ["sensorDlg", { "dlgResult": true, "num": 1 }],
                      ["definePriceDlg", { "dlgResult": true, "num": 1, "price": 9, "remark": "" }],
                      ["tasteDlg", { "dlgResult": true, "num": 1, "tagIds": [], "remark": "" }],
                      ["setJsServiceDlg", { "dlgResult": true }]];
            var script = ok.slice(0, data.at);
            script.push([ok[data.at][0], { "dlgResult": false }]);
            dialogs.expect(script);
            var t = tile("ALL");
            page.tapItem(t.index, t.tile);
            verify(dialogs.done());
            compare(page.vm.newItemList.count, 0);
        }

        function test_tapMerges() {
            var page = openPage();
            dialogs.expect([]);
            var fruit = tile("S1");
            page.tapItem(fruit.index, fruit.tile);
            page.tapItem(fruit.index, fruit.tile);
            compare(page.vm.newItemList.count, 1);
            compare(line(page, 0).num, 2);

            // A refund line of the same code takes the tap (and never reaches zero).
            page.vm.cleanData();
            tryCompare(page.vm.itemList, "count", 6, 10000);
            page.vm.getOrderInfo("", "A1", "");
            page.vm.refund(0, 2, "");
            dialogs.expect([["workAreaDlg", { "dlgResult": true, "areaId": "D1", "areaName": "水吧" }]]);
            var cola = tile("P1");
            page.tapItem(cola.index, cola.tile);   // merged into the refund line: no dialog
            verify(!dialogs.done());
            compare(page.vm.newItemList.count, 1);
            compare(line(page, 0).num, -1);

            // Weighed items always get a line of their own.
            dialogs.expect([["sensorDlg", { "dlgResult": true, "num": 0.5 }],
                            ["sensorDlg", { "dlgResult": true, "num": 0.7 }]]);
            var seeds = tile("W1");
            page.tapItem(seeds.index, seeds.tile);
            page.tapItem(seeds.index, seeds.tile);
            verify(dialogs.done());
            compare(page.vm.newItemList.count, 3);
        }

        // 可乐 was booked 3 (whole cans): a refund of 1.5 is refused with a message, 1 is taken.
        function test_refundOfWholeUnits_data() {
            return [
                { tag: "half a can", num: "1.5", refunded: 0, toast: "该项目按整数数量录入，请输入整数" },
                { tag: "a can", num: "1", refunded: -1, toast: "" }
            ];
        }

        function test_refundOfWholeUnits(data) {
            var page = openPage();
            var old = findChild(page, "oldList");
            tryVerify(function () { return findChild(old, "oldLine_0") !== null; }, 5000);
            toasts.clear();
            dialogs.expect([["numDlg", { "dlgResult": true, "num": data.num }]]);
            findChild(old, "oldLine_0").act("退单");
            tryVerify(dialogs.done, 5000);
            if (data.refunded === 0) {
                tryCompare(toasts, "count", 1, 5000);
                compare(toasts.signalArguments[0][0], data.toast);
                compare(page.vm.newItemList.count, 0);
            } else {
                tryCompare(page.vm.newItemList, "count", 1, 5000);
                compare(line(page, 0).num, data.refunded);
                compare(toasts.count, 0);
            }
        }

        function test_rowActions() {
            var page = openPage();
            dialogs.expect([]);
            var fruit = tile("S1");
            page.tapItem(fruit.index, fruit.tile);
            page.tapItem(fruit.index, fruit.tile);
            var cola = tile("K1");
            dialogs.expect([["staffQueryDlg", { "dlgResult": true, "staffNo": "7002" }]]);
            page.tapItem(cola.index, cola.tile);
            page.vm.giveFree(0);          // row 0 (K1) is a gift
            page.vm.refund(0, 1, "");     // row 0 is now a refund line, the gift row 1
            var list = findChild(page, "newList");
            tryVerify(function () { return findChild(list, "newLine_2") !== null; }, 5000);
            compare(findChild(list, "newLine_0").actions(), ["删除", "改数量", "备注"]);
            compare(findChild(list, "newLine_1").actions(), ["删除", "取消赠送", "备注"]);
            compare(findChild(list, "newLine_2").actions(), ["删除", "赠送", "改数量", "备注"]);

            // "改数量" of 0.5 changes nothing; a refund beyond what is left is refused. Each action
            // runs a step after the touch.
            dialogs.expect([["numDlg", { "dlgResult": true, "num": "0.5" }]]);
            findChild(list, "newLine_2").act("改数量");
            tryVerify(dialogs.done, 5000);
            compare(line(page, 2).num, 2);
            dialogs.expect([["numDlg", { "dlgResult": true, "num": "2.7" }]]);
            findChild(list, "newLine_2").act("改数量");
            tryVerify(dialogs.done, 5000);
            compare(line(page, 2).num, 2);
            dialogs.expect([["numDlg", { "dlgResult": true, "num": "3" }]]);
            findChild(list, "newLine_2").act("改数量");
            tryVerify(function () { return line(page, 2).num === 3; }, 5000);
            // A remark on a gift line asks nothing.
            dialogs.expect([]);
            findChild(list, "newLine_1").act("备注");
            wait(50);

            // Ordered lines: refund of a line with 3 left asks for the number.
            var old = findChild(page, "oldList");
            tryVerify(function () { return findChild(old, "oldLine_0") !== null; }, 5000);
            compare(findChild(old, "oldLine_0").actions(), ["退单", "重印"]);
            dialogs.expect([["numDlg", { "dlgResult": true, "num": "4" }]]);
            findChild(old, "oldLine_0").act("退单");   // beyond: refused
            tryVerify(dialogs.done, 5000);
            wait(30);
            compare(page.vm.newItemList.count, 3);
        }

        // The tile of `code` touched as a finger gives it (the add runs a step later).
        function touchTile(page, code) {
            var grid = findChild(page, "itemGrid");
            var found = null;
            tryVerify(function () {
                found = findChild(grid, "itemTile_" + page.vm.itemList.indexOf(code));
                return found !== null;
            }, 5000, "the tile of " + code + " in the grid");
            mouseClick(found);
        }

        // 保存 touched; the save runs a step later and has ended with its `saves`th request.
        function saveClicked(page, saves) {
            mouseClick(findChild(page, "saveButton"));
            tryVerify(function () { return testKit.count("/bca01/saveHandCardOrder") === saves; }, 5000, "saved");
            verify(dialogs.done());
        }

        function savedCodes() {
            return JSON.parse(testKit.lastData("/bca01/saveHandCardOrder")).items.map(function (line) {
                return line.itemCode;
            }).sort();
        }

        function test_saveFlow_data() {
            return [
                { tag: "next card", close: false, desk: false, search: false },
                { tag: "desk number", close: false, desk: true, search: false },
                { tag: "close after save", close: true, desk: false, search: false },
                // 可乐 found through 搜索 (K, L) and saved with the panel open; the next card swiped
                { tag: "search left open", close: false, desk: false, search: true }
            ];
        }

        function test_saveFlow(data) {
            var page = openPage(data.close);
            root.closed = 0;
            var area = ["workAreaDlg", { "dlgResult": true, "areaId": "D1", "areaName": "水吧" }];
            if (data.search) {
                testKit.route("GET", "/bca01/getItemList", JSON.stringify({ "code": "0", "msg": "ok",
                              "data": [{ "code": "P1", "name": "可乐", "price": 10, "unit": "瓶" }] }));
                mouseClick(findChild(page, "searchButton"));
                mouseClick(findChild(page, "key_K"));
                mouseClick(findChild(page, "key_L"));
                tryCompare(page.vm.itemList, "count", 1, 5000);
                compare(JSON.parse(testKit.lastData("/bca01/getItemList")).plu, "KL");
                testKit.route("GET", "/bca01/getItemList", items);
                dialogs.expect([area]);
                touchTile(page, "P1");
            } else {
                dialogs.expect([]);
                touchTile(page, data.desk ? "DK" : "S1");
            }
            tryCompare(page.vm.newItemList, "count", 1, 5000);
            verify(dialogs.done());
            testKit.route("POST", "/bca01/saveHandCardOrder", JSON.stringify({ "code": "0", "msg": "ok",
                          "data": { "orderArea": "水吧", "orderDate": "2026-12-14 10:00:00" } }));
            var script = [];
            if (data.desk)
                script.push(["numKeyDlg", { "dlgResult": true, "inputText": "T08" }]);
            if (data.search)
                script.push(["numKeyDlg", { "dlgResult": true, "isRead": true, "cardUid": "3A100029", "inputText": "" }]);
            else if (!data.close)
                script.push(["numKeyDlg", { "dlgResult": false }]);
            dialogs.expect(script);
            saveClicked(page, 1);
            if (data.desk)
                compare(dialogs.props[0].strText, "请输入桌号");
            if (!data.close)
                compare(dialogs.props[dialogs.props.length - 1].strText, "请输入手牌");
            compare(root.closed, data.close ? 1 : 0);
            var body = JSON.parse(testKit.lastData("/bca01/saveHandCardOrder"));
            compare(body.items[0].deskNo, data.desk ? "T08" : undefined);
            compare(testKit.count("/bea01/cancelLock"), 1);
            testKit.setCloseAfterSave(false);
            if (!data.search) {
                compare(page.vm.cardNo, "");
                return;
            }
            compare(savedCodes(), ["P1"]);
            tryCompare(page.vm, "cardNo", "A1", 5000);
            compare(JSON.parse(testKit.lastData("/bca01/getCardOrderInfo")).cardUid, "3A100029");

            // the search ended as after 取消: the category's items under its marked chip, no keys;
            // two touches in a row give two lines
            tryCompare(page.vm.itemList, "count", 6, 5000);
            dialogs.expect([area]);
            touchTile(page, "P1");
            tryCompare(page.vm.newItemList, "count", 1, 5000);
            touchTile(page, "S1");
            tryCompare(page.vm.newItemList, "count", 2, 5000);
            verify(dialogs.done());
            verify(!findChild(page, "searchPanel").visible, "the search panel closed");
            verify(findChild(findChild(page, "typeBar"), "typeChip_T1").marked, "the category's chip marked");
            dialogs.expect([["numKeyDlg", { "dlgResult": false }]]);
            saveClicked(page, 2);
            compare(savedCodes(), ["P1", "S1"]);
        }
    }
}
