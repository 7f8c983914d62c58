import QtQuick 2.15
import QtTest 1.15
import "qrc:/qml/DlgManager.js" as Dlg
import "../../../dialogs/qml/DialogRunner.js" as Runner

Item {
    id: root
    width: 1280
    height: 800

    TestCase {
        id: tc
        name: "ChgTpDlg"
        when: windowShown

        readonly property string tickets: JSON.stringify({ "code": "0", "msg": "ok", "data": [
            { "id": "TK01", "name": "标准门票", "isPackTicket": 0, "price": 98 },
            { "id": "TK02", "name": "套票", "isPackTicket": 1, "price": 198.005 } ] })

        function open() {
            testKit.reset([]);
            testKit.route("GET", "/baa01/getPkgTktsList", tickets);
            return Runner.open(tc, root, Dlg.dlgMap, "chgTpDlg", { "cardId": "C1", "cardType": "M", "orderId": "OL7" });
        }

        function test_change() {
            var dlg = open();
            var res = Runner.run(tc, root, dlg, [
                function (d) { return d.vm.pTpList.count === 2 ? undefined : false; },
                function (d) {
                    compare(JSON.parse(testKit.lastData("/baa01/getPkgTktsList")).cardType, "M");
                    // prices as money: two decimals, rounded on the decimal value
                    compare(findChild(findChild(d.contentItem, "ticket_0"), "ticketText").text, "标准门票[￥98.00]");
                    compare(findChild(findChild(d.contentItem, "ticket_1"), "ticketText").text, "套票[￥198.01]");
                    d.confirm();   // nothing chosen: stays open
                    verify(d.visible);
                    mouseClick(findChild(d.contentItem, "ticket_1"));
                },
                function (d) {
                    testKit.route("POST", "/baa01/editPkgCards", JSON.stringify({ "code": "9", "msg": "订单已结账" }));
                    d.confirm();   // refused: stays open for another try
                    verify(d.visible);
                    testKit.route("POST", "/baa01/editPkgCards", JSON.stringify({ "code": "0", "msg": "ok" }));
                    d.confirm();
                }
            ]);
            compare(res, true);
            var sent = JSON.parse(testKit.lastData("/baa01/editPkgCards"));
            compare(sent.pkgTktId, "TK02");
            compare(sent.type, 2);
            compare(testKit.count("/baa01/editPkgCards"), 2);
        }

        function test_close() {
            var dlg = open();
            var res = Runner.run(tc, root, dlg, [function (d) { mouseClick(findChild(d.contentItem, "closeControl")); }]);
            compare(res, false);
        }
    }
}
