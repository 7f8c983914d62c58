import QtQuick 2.15
import QtTest 1.15

Item {
    id: root
    width: 1280
    height: 800

    Component {
        id: pageComponent
        Loader {
            source: "qrc:/qml/Module7/Module7.qml"
        }
    }

    TestCase {
        id: tc
        name: "Module7Page"
        when: windowShown

        readonly property string summary: JSON.stringify({ "code": "0", "msg": "ok", "data": {
            "sumInfo": { "itemName": "自助早餐", "sumNum": 7, "sumAmount": 0 },
            "cardTypeSumInfo": [ { "cardTypeName": "男宾", "cardType": "M", "itemName": "自助早餐", "sumNum": 5 },
                                 { "cardTypeName": "女宾", "cardType": "F", "itemName": "自助早餐", "sumNum": 2 } ] } })
        readonly property string detail: JSON.stringify({ "code": "0", "msg": "ok", "data": [
            { "cardNo": "A0012", "itemName": "自助早餐", "createtime": "2026-12-14 09:00:00" } ] })
        readonly property string fresh: JSON.stringify({ "code": "0", "msg": "ok", "data":
            { "cardno": "A0012", "ticketNum": 1, "selfNum": 0, "id": "SF1" } })

        function openPage() {
            testKit.reset();
            testKit.route("GET", "/baa01/getTrmSelfOdrSum", summary);
            testKit.route("GET", "/baa01/getTrmSelfOdrDetail", detail);
            testKit.route("GET", "/baa01/getCardSelfOrder", fresh);
            testKit.route("POST", "/baa01/selfInput", JSON.stringify({ "code": "200", "msg": "ok" }));
            var loader = createTemporaryObject(pageComponent, root, { "width": 1280, "height": 760 });
            tryVerify(function () { return loader.status === Loader.Ready; });
            return loader.item;
        }

        function findNamed(item, name) {
            if (item.objectName === name)
                return item;
            for (var i = 0; i < item.children.length; ++i) {
                var found = findNamed(item.children[i], name);
                if (found)
                    return found;
            }
            return null;
        }

        function texts(item, out) {
            if (item.text !== undefined && typeof item.text === "string")
                out.push(item.text);
            for (var i = 0; i < item.children.length; ++i)
                texts(item.children[i], out);
            return out;
        }

        // The first load fills the count, the item's name, the card-type grid and the entries.
        function test_firstLoad() {
            var page = openPage();
            tryCompare(findNamed(page, "totalCount"), "text", "7", 5000);
            var shown = texts(page, []);
            verify(shown.indexOf("自助早餐") >= 0, shown);
            verify(shown.indexOf("男宾: 5") >= 0, shown);
            verify(shown.indexOf("女宾: 2") >= 0, shown);
            tryCompare(findNamed(page, "orderList"), "count", 1);
            verify(/^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}$/.test(findNamed(page, "clockText").text));
        }

        function test_inputButton_data() {
            return [
                { tag: "typed number", answer: { "dlgResult": true, "isRead": false, "inputText": "12" },
                  key: "cardno", value: "12", sent: 1 },
                { tag: "read card", answer: { "dlgResult": true, "isRead": true, "cardUid": "U9", "inputText": "" },
                  key: "cardUid", value: "U9", sent: 1 },
                { tag: "cancelled", answer: { "dlgResult": false }, sent: 0 }
            ];
        }

        // "输入手牌" opens the card pad after the tap delay; its answer decides the card's form.
        function test_inputButton(data) {
            var page = openPage();
            tryCompare(findNamed(page, "totalCount"), "text", "7", 5000);
            var asked = [];
            page.showDialog = function (name, properties) {
                asked.push([name, properties]);
                return data.answer;
            };
            mouseClick(findNamed(page, "inputButton"));
            tryCompare(asked, "length", 1);
            compare(asked[0][0], "numKeyDlg");
            compare(asked[0][1].strText, "请输入手牌号");
            compare(asked[0][1].isReadOk, true);
            compare(asked[0][1].readType, 1);
            compare(testKit.count("/baa01/getCardSelfOrder"), data.sent);
            if (data.sent > 0) {
                var sent = JSON.parse(testKit.lastData("/baa01/getCardSelfOrder"));
                compare(sent[data.key], data.value);
                compare(Object.keys(sent).indexOf(data.key === "cardno" ? "cardUid" : "cardno"), -1);
                compare(testKit.count("/baa01/selfInput"), 1);
            }
        }
    
        // Every text of the screen that the server wrote (item, card types, cards, times) is drawn
        // as written, never as markup.
        function test_serverTextsArePlain() {
            var markup = "<b>X</b><img src=\"" + testKit.hostUrl() + "/self.png\">";
            testKit.reset();
            testKit.route("GET", "/baa01/getTrmSelfOdrSum", JSON.stringify({ "code": "0", "msg": "ok", "data": {
                "sumInfo": { "itemName": markup, "sumNum": 1, "sumAmount": 0 },
                "cardTypeSumInfo": [{ "cardTypeName": markup, "cardType": "M", "itemName": markup, "sumNum": 1 }] } }));
            testKit.route("GET", "/baa01/getTrmSelfOdrDetail", JSON.stringify({ "code": "0", "msg": "ok", "data": [
                { "cardNo": markup, "itemName": markup, "createtime": markup }] }));
            var loader = createTemporaryObject(pageComponent, root, { "width": 1280, "height": 760 });
            tryVerify(function () { return loader.status === Loader.Ready; });
            var page = loader.item;
            var itemName = findNamed(page, "itemNameText");
            tryCompare(itemName, "text", markup);
            var card = null;
            tryVerify(function () { card = findNamed(page, "cardText"); return card !== null; });
            compare(card.text, markup);
            var shown = [itemName, card];
            var grid = findNamed(page, "cardTypeGrid");
            tryVerify(function () { return grid.children.length > 1; });
            for (var i = 0; i < grid.children.length; ++i) {
                if (grid.children[i].text !== undefined)
                    shown.push(grid.children[i]);
            }
            verify(shown.length >= 3);
            for (var j = 0; j < shown.length; ++j)
                compare(shown[j].textFormat, Text.PlainText, shown[j].text);
            wait(300);   // proves that the image is never fetched
            compare(testKit.fetches("/self.png"), 0);
        }
}
}
