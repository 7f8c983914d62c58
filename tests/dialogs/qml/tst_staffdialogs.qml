import QtQuick 2.15
import QtTest 1.15
import MyMessage 1.0
import "qrc:/qml/Components"
import "qrc:/qml/DlgManager.js" as Dlg
import "DialogRunner.js" as Runner

Item {
    id: root
    width: 1280
    height: 800

    SignalSpy { id: toasts; target: MyMessage; signalName: "showMessageSignal" }

    KeyPadPanel { id: pad; width: 640; height: 400 }

    TestCase {
        id: tc
        name: "StaffDialogs"
        when: windowShown

        function open(name, props) { return Runner.open(tc, root, Dlg.dlgMap, name, props); }
        function run(dlg, steps) { return Runner.run(tc, root, dlg, steps); }
        function lastToast() { return toasts.signalArguments[toasts.count - 1]; }
        function type(panel, keys) { keys.forEach(function (k) { panel.press(k); }); }

        function init() { toasts.clear(); }

        function test_keypad() {
            pad.text = "";
            pad.letters = false;
            pad.upper = true;
            pad.press("<");
            compare(pad.text, "");
            type(pad, ["1", "0", "A~Z"]);
            verify(pad.letters);
            verify(findChild(pad, "key_q") !== null);
            compare(findChild(pad, "key_1"), null);
            type(pad, ["b", "^", "c", "<", "d", "^", "z", "123", "9"]);
            verify(!pad.letters);
            compare(pad.text, "10BdZ9");
            mouseClick(findChild(pad, "key_<"));
            compare(pad.text, "10BdZ");
            // The field takes nothing but letters and digits.
            pad.field.insert(pad.field.length, "-");
            compare(pad.text, "10BdZ");
            mouseClick(findChild(pad, "clearControl"));
            compare(pad.text, "");
        }

        function test_loginTwoSteps() {
            var dlg = open("loginDlg", { "funcVal": "ROOMINFO_CTRL" });
            compare(dlg.vm.modCode, "ROOMINFO_CTRL");
            var res = run(dlg, [
                function (d) {
                    verify(!d.keypad.field.activeFocus);
                    compare(d.keypad.field.placeholderText, "请刷入或输入员工卡");
                    d.confirm();
                    compare(lastToast()[0], "用户名或密码不能为空");
                    compare(d.step, 0);
                    type(d.keypad, ["1", "0", "0", "1"]);
                    mouseClick(findChild(d.keypad, "confirmButton"));
                    compare(d.step, 1);
                    compare(d.userNo, "1001");
                    compare(d.keypad.text, "");
                    compare(d.keypad.field.placeholderText, "请输入密码");
                    compare(d.keypad.field.echoMode, TextInput.Password);
                    d.confirm();
                    compare(toasts.count, 2);
                    compare(d.step, 1);
                    d.keypad.cancelled();
                }
            ]);
            compare(res.dlgResult, false);
            compare(res.pwd, "");
        }

        function test_loginHandsOnTheEncipheredPassword() {
            testKit.route("POST", "/baa00/login", JSON.stringify({ "code": "0", "msg": "ok", "data": {
                "token": "t", "secret": "s", "permissions": ["9903"],
                "userInfo": { "staffNo": "0001", "staffName": "张三", "kind": "A", "departments": [] } } }));
            var res = run(open("loginDlg", { "funcVal": "ROOMINFO_CTRL" }), [
                function (d) {
                    type(d.keypad, ["1", "0", "0", "1"]);
                    d.confirm();
                    type(d.keypad, ["1", "2", "3", "4", "5", "6"]);
                    d.confirm();
                }
            ]);
            compare(res.dlgResult, true);
            compare(res.staffId, "0001");
            compare(res.staffNo, "0001");
            compare(res.userNo, "1001");
            compare(res.staffUid, "");
            // What the request sent, never what was typed.
            compare(res.pwd, "977648ddedbdb69f22cbf599559f7982");
            compare(JSON.parse(testKit.lastData("/baa00/login")).passwd, res.pwd);
        }

        function test_numKeyDlg() {
            var res = run(open("numKeyDlg", { "strText": "请输入房间号" }), [
                function (d) {
                    verify(d.keypad.field.activeFocus);
                    compare(d.keypad.field.placeholderText, "请输入房间号");
                    d.confirm();
                    compare(lastToast()[0], "输入内容不能为空");
                    verify(d.visible);
                    testKit.swipeStaff("AB12CD34");   // not reading: the swipe is not the dialog's
                    verify(d.visible);
                    type(d.keypad, ["8", "0", "8"]);
                    keyClick(Qt.Key_Return);
                }
            ]);
            compare(res.dlgResult, true);
            compare(res.inputText, "808");
            compare(res.isRead, false);

            // Hand cards wanted without a hand-card reader: the staff-card reader serves.
            testKit.setHandCardDevice(0);
            var dlg = open("numKeyDlg", { "isReadOk": true, "readType": 1 });
            compare(dlg.vm.stackKind(), 0);
            res = run(dlg, [function (d) { testKit.swipeStaff(""); }, function (d) { verify(d.visible); testKit.swipeStaff("0A1B2C3D"); }]);
            compare(res.dlgResult, true);
            compare(res.isRead, true);
            compare(res.cardUid, "0A1B2C3D");

            // With a hand-card reader, a staff card swiped at the hand-card pad is refused and the
            // pad waits for the hand card.
            testKit.setHandCardDevice(1);
            dlg = open("numKeyDlg", { "isReadOk": true, "readType": 1 });
            compare(dlg.vm.stackKind(), 1);
            res = run(dlg, [function (d) {
                testKit.swipeStaff("5A3C9E71");
                compare(lastToast()[0], "这是员工卡，请刷手牌");
                verify(d.visible);
                testKit.swipeHand("3A100029");
            }]);
            testKit.setHandCardDevice(0);
            compare(res.dlgResult, true);
            compare(res.isRead, true);
            compare(res.cardUid, "3A100029");
        }

        function test_inputOrReadDlg() {
            var field = null;
            var res = run(open("inputOrReadDlg", {}), [
                function (d) {
                    field = d.keypad.field;
                    type(d.keypad, ["7", "7"]);
                    d.confirm();
                    type(d.keypad, ["1", "2", "3"]);
                    compare(d.keypad.field.echoMode, TextInput.Password);
                    d.confirm();
                }
            ]);
            compare(res.dlgResult, true);
            compare(res.user, "77");
            compare(res.pwd, "123");
            compare(res.isRead, false);
            compare(field.text, "");   // nothing typed is left behind in the field

            res = run(open("inputOrReadDlg", {}), [function (d) { type(d.keypad, ["5"]); testKit.swipeStaff("DEADBEEF"); }]);
            compare(res.dlgResult, true);
            compare(res.isRead, true);
            compare(res.cardUid, "DEADBEEF");
        }

        function test_authDlgCancel() {
            var res = run(open("authDlg", {}), [
                function (d) {
                    verify(d.keypad.field.activeFocus);
                    verify(d.keypad.enabled);
                    d.cancel();
                }
            ]);
            compare(res.dlgResult, false);
            compare(res.staffId, "");
        }

        function test_updateDlgShowsVersionsAndCloses() {
            var res = run(open("updateDlg", {}), [
                function (d) {
                    compare(d.vm.oldVer, "0.2.08");
                    verify(d.vm.isBtnEnable);
                    // No newer version known: up to date, nothing offered.
                    compare(findChild(d.contentItem, "noticeLabel").text, "当前已是最新版本");
                    verify(!findChild(d.contentItem, "updateButton").visible);
                    mouseClick(findChild(d.contentItem, "laterButton"));
                }
            ]);
            compare(res, undefined);
        }
    }
}
