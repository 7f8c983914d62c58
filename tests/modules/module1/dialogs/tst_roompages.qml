import QtQuick 2.15
import QtTest 1.15
import MyMessage 1.0

// The room operation pages in a stand-in dialog (`dlg`: a scripted showDialog answering the
// number keypad, and save() that records the close) against the fake cloud server: taps reach
// the right invokable with the right row, the hours controls, and the confirm button closes the
// dialog only when save() returns true.
Item {
    id: root
    width: 960
    height: 600

    Item {
        id: dlg
        anchors.fill: parent

        property var dialogLog: []
        property var answers: []
        property int closed: 0
        property var detail: null

        function showDialog(name, properties) {
            dialogLog.push({ "name": name, "properties": properties });
            return answers.length > 0 ? answers.shift() : undefined;
        }
        function save() { ++closed; }
        function roomDetail() { return detail; }

        Loader {
            id: pageArea
            anchors.fill: parent
        }
    }

    SignalSpy { id: toasts; target: MyMessage; signalName: "showMessageSignal" }

    TestCase {
        id: tc
        name: "RoomPages"
        when: windowShown

        function reply(data) {
            return JSON.stringify({ "code": "0", "msg": "ok", "data": data });
        }

        function init() {
            roomKit.reset();
            dlg.dialogLog = [];
            dlg.answers = [];
            dlg.closed = 0;
            dlg.detail = null;
            toasts.clear();
        }

        function cleanup() {
            pageArea.source = "";
        }

        function load(file, props) {
            pageArea.setSource("qrc:/qml/Module1/pages/" + file, props);
            tryVerify(function () { return pageArea.status === Loader.Ready; }, 5000);
            return pageArea.item;
        }

        function tap(page, name) {
            var item = findChild(page, name);
            verify(item !== null, name);
            mouseClick(item);
        }

        function typeCard(page, number) {
            roomKit.route("GET", "/baa01/getHardCardInfo", reply({ "cardNo": number, "status": "1" }));
            dlg.answers = [{ "dlgResult": true, "inputText": number }];
            var before = page.vm.pCardListModel.count;
            tap(page, "cardEntryButton");
            tryCompare(page.vm.pCardListModel, "count", before + 1, 5000);
        }

        function test_openMass() {
            var page = load("OpenMassPage.qml", { "roomId": "101", "roomNo": "101" });
            // the keypad cancelled, then empty: nothing entered
            dlg.answers = [undefined, { "dlgResult": false, "inputText": "0003" }];
            tap(page, "cardEntryButton");
            tap(page, "cardEntryButton");
            tryCompare(dlg.dialogLog, "length", 2, 5000);
            wait(50);
            compare(roomKit.requestCount("/baa01/getHardCardInfo"), 0);
            compare(dlg.dialogLog[0].name, "numKeyDlg");
            compare(dlg.dialogLog[0].properties.strText, "请输入手牌号");
            typeCard(page, "0003");
            typeCard(page, "0004");
            typeCard(page, "0005");
            // the delete glyph of the second tile
            var grid = findChild(page, "cardGrid");
            grid.forceLayout();
            var tile = findChild(grid, "card_0004");
            verify(tile !== null);
            mouseClick(findChild(tile, "deleteCard"));
            compare(page.vm.pCardListModel.count, 2);
            // hours: minus stops at 1, plus has no limit
            page.vm.hours = 1;
            tap(page, "minusTile");
            compare(page.vm.hours, 1);
            tap(page, "plusTile");
            tap(page, "plusTile");
            compare(page.vm.hours, 3);
            tap(page, "minusTile");
            compare(page.vm.hours, 2);
            // refused: the dialog stays
            roomKit.route("POST", "/bba01/openMassRoom", JSON.stringify({ "code": "1060", "msg": "房间101不是空闲房" }));
            tap(page, "confirmButton");
            compare(dlg.closed, 0);
            roomKit.route("POST", "/bba01/openMassRoom", reply(null));
            tap(page, "confirmButton");
            compare(dlg.closed, 1);
            var sent = roomKit.lastData("/bba01/openMassRoom");
            compare(sent.roomNo, "101");
            compare(sent.hours, 2);
            compare(sent.cards, ["0003", "0005"]);
        }
    }
}
