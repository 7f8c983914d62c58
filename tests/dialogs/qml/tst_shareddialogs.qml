import QtQuick 2.15
import QtTest 1.15
import MyMessage 1.0
import "qrc:/qml/DlgManager.js" as Dlg
import "DialogRunner.js" as Runner
import "qrc:/js/Markup.js" as Markup

Item {
    id: root
    width: 1280
    height: 800

    SignalSpy { id: toasts; target: MyMessage; signalName: "showMessageSignal" }

    ListModel {
        id: areas
        ListElement { areaId: "01"; areaName: "一楼大厅" }
        ListElement { areaId: "02"; areaName: "二楼休息区" }
    }

    TestCase {
        id: tc
        name: "SharedDialogs"
        when: windowShown

        function open(name, props) { return Runner.open(tc, root, Dlg.dlgMap, name, props); }
        function run(dlg, steps) { return Runner.run(tc, root, dlg, steps); }
        function lastToast() { return toasts.signalArguments[toasts.count - 1]; }

        function init() { toasts.clear(); }

        function test_numDlgKeys() {
            var dlg = open("numDlg", {});
            var res = run(dlg, [
                function (d) {
                    compare(d.strText, "请输入数量");
                    d.press("."); d.press("<");
                    compare(d.text, "");
                    d.confirm();
                    compare(toasts.count, 1);
                    compare(lastToast()[0], "不能为空");
                    verify(d.visible);
                },
                function (d) {
                    ["1", ".", "5", ".", "0"].forEach(function (k) { d.press(k); });
                    compare(d.text, "1.50");
                    mouseClick(findChild(d.contentItem, "key_0"));
                    compare(d.text, "1.500");
                    d.press("<");
                    mouseClick(findChild(d.contentItem, "confirmButton"));
                }
            ]);
            compare(res.dlgResult, true);
            compare(res.num, "1.50");

            dlg = open("numDlg", { "strText": "请输入语速" });
            res = run(dlg, [function (d) { d.press("7"); d.cancel(); }]);
            compare(res.dlgResult, false);
        }

        function test_numDlgEnter_data() {
            return [
                { tag: "Return", key: Qt.Key_Return },
                { tag: "keypad Enter", key: Qt.Key_Enter }
            ];
        }

        // Typed on the keyboard as a person does once the pad is up: Enter confirms as "确 定"
        // does, and refuses an empty field the same way.
        function test_numDlgEnter(data) {
            var dlg = open("numDlg", {});
            var res = run(dlg, [
                function (d) { return d.active; },
                function (d) {
                    keyClick(data.key);
                    compare(toasts.count, 1);
                    compare(lastToast()[0], "不能为空");
                    verify(d.visible);
                    keyClick(Qt.Key_1);
                    keyClick(Qt.Key_2);
                    compare(d.text, "12");
                    keyClick(data.key);
                }
            ]);
            compare(res.dlgResult, true);
            compare(res.num, "12");
        }

        function test_confirmDlg() {
            var res = run(open("confirmDlg", { "contentText": "确认清扫完成？", "titleText": "提示" }),
                          [function (d) { d.answer(true); }]);
            compare(typeof res, "boolean");
            compare(res, true);

            res = run(open("confirmDlg", { "contentText": "x" }), [function (d) { d.answer(false); }]);
            compare(res, false);

            // Auto close: nobody touches it (the delay is shortened, 5 s by default).
            var dlg = open("confirmDlg", { "contentText": "叫号完成", "isAutoClose": true, "autoCloseMs": 50 });
            var defaults = open("confirmDlg", {});
            compare(defaults.autoCloseMs, 5000);
            defaults.destroy();
            res = run(dlg, []);
            compare(res, false);
        }

        function test_msgConfirmDlgIsBoolean() {
            var res = run(open("msgConfirmDlg", { "titleText": "提示", "contentText": "<b>离店</b>?" }),
                          [function (d) { d.answer(true); }]);
            compare(res, true);
            res = run(open("msgConfirmDlg", {}), [function (d) { d.answer(false); }]);
            compare(res, false);
        }

        // The one dialog that draws markup keeps only the program's own tags (bold, a coloured
        // font, a line break); any other tag, however spelt, is dropped and nothing is fetched.
        function test_msgConfirmDlgKeepsOnlyItsOwnTags_data() {
            return [
                { tag: "img", path: "/plain.png", markup: "<img src=\"%1\">" },
                { tag: "a blank before img", path: "/blank.png", markup: "< img src=\"%1\">" },
                { tag: "upper case", path: "/upper.png", markup: "<IMG SRC=\"%1\">" },
                { tag: "a line break before img", path: "/split.png", markup: "<\nimg src=\"%1\">" },
                { tag: "a line break inside", path: "/inside.png", markup: "<img\nsrc=\"%1\"\n>" }
            ];
        }

        function test_msgConfirmDlgKeepsOnlyItsOwnTags(data) {
            var host = testKit.hostUrl();
            var sentinel = "/after" + data.path;
            var content = "手牌【A1】" + data.markup.replace("%1", host + data.path)
                        + "门票数量[ <font color='red'><b>2</b></font> ]</br>已录入数";
            var picture = null;
            var label = null;
            var shown = "";
            var res = run(open("msgConfirmDlg", { "titleText": "提示", "contentText": content }), [
                function (d) {
                    label = findChild(d.contentItem, "contentLabel");
                    return d.visible && label.contentWidth > 0;
                },
                // A picture asked for after the dialog was drawn: once it has come, a fetch the
                // dialog started would have reached the server before it.
                function (d) {
                    picture = Qt.createQmlObject("import QtQuick 2.15; Image {}", root);
                    picture.source = host + sentinel;
                },
                function (d) { return picture.status === Image.Error || picture.status === Image.Ready; },
                function (d) {
                    shown = label.text;
                    mouseClick(findChild(d.contentItem, "cancelButton"));
                }
            ]);
            picture.destroy();
            compare(res, false);
            compare(testKit.fetches(sentinel), 1);
            compare(testKit.fetches(data.path), 0);
            compare(shown, "手牌【A1】门票数量[ <font color=\"red\"><b>2</b></font> ]<br>已录入数");
        }

        // A value put into the markup is escaped: it shows as its characters.
        function test_markupEscaped() {
            compare(Markup.escaped("<b>\"101\"</b> & <img src=x>"),
                    "&lt;b&gt;&quot;101&quot;&lt;/b&gt; &amp; &lt;img src=x&gt;");
            compare(Markup.ownTagsOnly(Markup.escaped("<img src=x>")), "&lt;img src=x&gt;");
            compare(Markup.ownTagsOnly("a < b"), "a &lt; b");
            compare(Markup.ownTagsOnly("<B>x</B ><BR/><font size=9 color=#F00>y</FONT><script>z</script>"),
                    "<b>x</b><br><font color=\"#F00\">y</font>z");
        }

        function test_workAreaDlg() {
            var res = run(open("workAreaDlg", { "areaList": areas }), [function (d) { d.dismiss(); }]);
            compare(res.dlgResult, false);
            compare(res.areaId, "");
            compare(res.areaName, "");

            res = run(open("workAreaDlg", { "areaList": areas }), [
                function (d) { mouseClick(findChild(d.contentItem, "areaTile_1")); }
            ]);
            compare(res.dlgResult, true);
            compare(res.areaId, "02");
            compare(res.areaName, "二楼休息区");
        }

        function test_remarkDlg() {
            var res = run(open("remarkDlg", { "strText": "请输入备注" }), [function (d) { d.finish(true); }]);
            compare(res.dlgResult, true);
            compare(res.remark, "");
            res = run(open("remarkDlg", {}), [function (d) { d.remark = "少冰"; d.finish(false); }]);
            compare(res.dlgResult, false);
        }

        function test_dateWheelsMonthLengths_data() {
            return [
                { tag: "2024 February", year: 2024, month: 2, days: 29 },
                { tag: "2023 February", year: 2023, month: 2, days: 28 },
                { tag: "2100 February", year: 2100, month: 2, days: 28 },
                { tag: "2000 February", year: 2000, month: 2, days: 29 },
                { tag: "April", year: 2023, month: 4, days: 30 },
                { tag: "December", year: 2023, month: 12, days: 31 }
            ];
        }

        function test_dateWheelsMonthLengths(data) {
            var dlg = open("dateTimeDlg", { "defaultTime": "2023-01-15 08:00:00" });
            dlg.prepare();
            dlg.yearWheel.current = data.year;
            dlg.monthWheel.current = data.month;
            compare(dlg.dayWheel.max, data.days);
            compare(dlg.daysInMonth(data.year, data.month), data.days);
            compare(dlg.dayWheel.current, 15);
            dlg.destroy();
        }

        function test_dateWheelsKeepOrClampDay() {
            var res = run(open("dateTimeDlg", { "text": "开始时间", "defaultTime": "2023-01-31 23:59:58" }), [
                function (d) {
                    compare(d.dayWheel.current, 31);
                    d.monthWheel.current = 2;
                    compare(d.dayWheel.current, 28);
                    d.monthWheel.current = 4;
                    compare(d.dayWheel.current, 28);
                    d.finish(true);
                }
            ]);
            compare(res.dlgResult, true);
            compare(Qt.formatDateTime(res.date, "yyyy-MM-dd hh:mm:ss"), "2023-04-28 23:59:58");

            res = run(open("dateTimeDlg", { "defaultTime": "2024-02-29 10:20:30", "type": "Date" }), [
                function (d) {
                    verify(!d.hourWheel.visible && !d.minuteWheel.visible && !d.secondWheel.visible);
                    verify(d.yearWheel.visible);
                    d.finish(false);
                }
            ]);
            compare(res.dlgResult, false);
            compare(Qt.formatDateTime(res.date, "yyyy-MM-dd hh:mm:ss"), "2024-02-29 10:20:30");
        }

        function test_definePriceDlg() {
            var res = run(open("definePriceDlg", { "itemName": "果盘", "itemPrice": "¥28.00", "itemNum": 1 }), [
                function (d) {
                    mouseClick(findChild(d.contentItem, "minusTile"));
                    d.finish(true);
                }
            ]);
            compare(res.dlgResult, true);
            compare(res.num, 1);
            compare(res.price, 0);
            compare(res.remark, "");

            var asked = [];
            var dlg = open("definePriceDlg", { "itemNum": 0.35 });
            dlg.showDialog = function (name, props) {
                asked.push(name);
                return { "dlgResult": true, "num": "12.50" };
            };
            res = run(dlg, [
                function (d) { mouseClick(findChild(d.contentItem, "plusTile")); d.askPrice(); },
                function (d) { return d.priceText === "12.50"; },   // numDlg answers 15 ms later
                function (d) { d.remark = "现称"; d.finish(true); }
            ]);
            compare(asked, ["numDlg"]);
            compare(res.num, 1.35);
            compare(res.price, 12.5);
            compare(res.remark, "现称");
        }

        function test_setJsServiceDlgChecks() {
            testKit.setPushNeeded(true);
            var asked = [];
            var dlg = open("setJsServiceDlg", { "itemName": "足疗", "itemNum": 2 });
            dlg.showDialog = function (name, props) {
                asked.push(name + ":" + props.strText);
                return { "dlgResult": true, "staffNo": props.strText === "请输入技师工号" ? "T08" : "T02" };
            };
            // Each check runs 15 ms after "确  定"; a step returning false waits for it.
            var shownBefore = 0;
            function confirmAnd(d) { shownBefore = toasts.count; d.confirm(); }
            function toastShown() { return toasts.count > shownBefore; }
            var res = run(dlg, [
                function (d) { confirmAnd(d); },
                toastShown,
                function (d) { compare(lastToast()[0], "请选择工作状态"); compare(lastToast()[1], "error");
                               mouseClick(findChild(d.contentItem, "status_加班")); confirmAnd(d); },
                toastShown,
                function (d) { compare(lastToast()[0], "请选择上钟类型");
                               mouseClick(findChild(d.contentItem, "type_捡钟")); confirmAnd(d); },
                toastShown,
                function (d) { compare(lastToast()[0], "请选择技师工号");
                               d.askStaff("请输入技师工号", function (no) { d.staffNo = no; }); },
                function (d) { return d.staffNo === "T08"; },
                function (d) { confirmAnd(d); },
                toastShown,
                function (d) { compare(lastToast()[0], "请选择派钟人");
                               d.askStaff("请输入推钟人", function (no) { d.pushNo = no; }); },
                function (d) { return d.pushNo === "T02"; },
                function (d) { mouseClick(findChild(d.contentItem, "addTile")); d.confirm(); }
            ]);
            testKit.setPushNeeded(false);
            compare(asked, ["staffQueryDlg:请输入技师工号", "staffQueryDlg:请输入推钟人"]);
            compare(res.dlgResult, true);
            compare(res.overFlg, 1);
            compare(res.serviceType, 3);
            compare(res.staffNo, "T08");
            compare(res.pushNo, "T02");
            compare(res.isAdd, true);
            compare(res.num, 2);
        }

        function test_setJsServiceDlgTypesAndBack() {
            var res = run(open("setJsServiceDlg", {}), [
                function (d) { mouseClick(findChild(d.contentItem, "type_选钟")); compare(d.serverType, 2);
                               mouseClick(findChild(d.contentItem, "countLabel")); d.back(); }
            ]);
            compare(res.dlgResult, false);
            compare(res.serviceType, 2);
            compare(res.num, 1);
        }
    }
}
