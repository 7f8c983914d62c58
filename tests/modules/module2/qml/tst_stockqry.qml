import QtQuick 2.15
import QtTest 1.15

Item {
    id: root
    width: 1280
    height: 800

    Component {
        id: pageComponent
        Loader {
            anchors.fill: parent
            source: "qrc:/qml/Module2/StockQry.qml"
        }
    }

    TestCase {
        id: tc
        name: "StockQry"
        when: windowShown

        readonly property string stocks: JSON.stringify({ "code": "0", "msg": "ok", "data": [
            { "departNo": "D1", "departName": "前台", "list": [
                { "code": "a", "name": "矿泉水", "num": -0.5, "amount": "1", "unit": "瓶" },
                { "code": "b", "name": "可乐", "num": 0, "amount": "0", "unit": "罐" },
                { "code": "c", "name": "果盘", "num": 10, "amount": "0", "unit": "" },
                { "code": "d", "name": "毛巾", "num": 10.01, "amount": "0", "unit": "条" } ] },
            { "departNo": "D3", "departName": "餐厅", "list": [
                { "code": "e", "name": "面", "num": 3, "amount": "0", "unit": "碗" } ] } ] })

        function openPage() {
            testKit.reset(["D1:前台", "D2:水吧", "D3:餐厅"]);
            var loader = createTemporaryObject(pageComponent, root);
            tryVerify(function () { return loader.status === Loader.Ready; }, 5000);
            tryVerify(function () { return findChild(loader.item, "departTile_2") !== null; }, 5000);
            return loader.item;
        }

        function test_statusTable_data() {
            return [
                { tag: "below 0", num: -0.5, kind: "negative", text: "负库存" },
                { tag: "0", num: 0, kind: "zero", text: "库存为 0" },
                { tag: "up to 10", num: 10, kind: "low", text: "偏低" },
                { tag: "above 10", num: 10.01, kind: "normal", text: "" }
            ];
        }

        function test_statusTable(data) {
            var page = openPage();
            var status = page.statusOf(data.num);
            compare(status.kind, data.kind);
            compare(status.text, data.text);
        }

        function test_emptyStates() {
            var page = openPage();
            compare(findChild(page, "departCount").text, "可操作 3 个");
            compare(findChild(page, "emptyLine").text, "请在右侧选择部门");
            compare(findChild(page, "statusCount").text, "共 0 项");
            verify(findChild(page, "hiddenTip").visible);
            verify(!findChild(page, "queryButton").enabled);
            verify(!findChild(page, "printButton").enabled);

            mouseClick(findChild(page, "departTile_1"));
            compare(page.vm.selectedCount, 1);
            compare(findChild(page, "emptyLine").text, "点「查询」查看库存余量");
            verify(findChild(page, "queryButton").enabled);

            mouseClick(findChild(page, "zeroSwitch"));
            verify(!page.vm.hideZero);
            verify(!findChild(page, "hiddenTip").visible);
        }

        function test_queryAndShow() {
            var page = openPage();
            testKit.route("GET", "/bca01/getDepartStocks", stocks);
            mouseClick(findChild(page, "departTile_2"));
            mouseClick(findChild(page, "departTile_0"));
            mouseClick(findChild(page, "queryButton"));
            compare(JSON.parse(testKit.lastData("/bca01/getDepartStocks")).departs, ["D1", "D3"]);
            verify(!findChild(page, "emptyState").visible);
            compare(findChild(page, "resultCount").text, "2 个部门 · 5 项");
            compare(findChild(page, "statusCount").text, "共 2 个部门 · 5 项");
            var list = findChild(page, "stockList");
            compare(list.count, 7);
            tryVerify(function () { return findChild(list, "departHead_0") !== null; });
            verify(findChild(findChild(list, "departHead_0"), "warnText").visible);
            verify(findChild(page, "printButton").enabled);

            // A second query replaces the rows the list shows.
            mouseClick(findChild(page, "queryButton"));
            compare(testKit.count("/bca01/getDepartStocks"), 2);
            compare(list.count, 7);
            tryVerify(function () { return findChild(list, "departHead_5") !== null; });
            verify(!findChild(findChild(list, "departHead_5"), "warnText").visible);
        }
    }
}
