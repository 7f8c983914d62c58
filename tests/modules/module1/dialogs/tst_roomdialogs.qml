import QtQuick 2.15
import QtTest 1.15
import MyMessage 1.0
import "qrc:/qml/DlgManager.js" as Dlg
import "../../../dialogs/qml/DialogRunner.js" as Runner

// The open-room and room-detail dialogs against the fake cloud server, with a scripted
// showDialog and stand-in pages: which page each action loads and with what, the two
// confirmations and what they send, buttons only while the view model is free, and the page
// contract (a page with its own `vm` still reaches the dialog's room detail).
Item {
    id: root
    width: 1280
    height: 800

    property var dialogLog: []
    property var answers: ({})

    readonly property var detail: ({
        "roomNo": "102", "roomName": "足疗双人间", "status": "11", "statusVal": "按摩房",
        "screenName": "一楼", "groupId": "G01", "groupRoom": "102,103", "hours": 2, "openMins": 75,
        "surplus": 45, "startTime": "2026-12-14 15:00:00", "staffNo": "0001", "staffName": "林经理",
        "cardList": [{ "cardNo": "0003" }]
    })

    function reply(data) {
        return JSON.stringify({ "code": "0", "msg": "ok", "data": data });
    }

    function scripted(name, properties) {
        dialogLog.push({ "name": name, "properties": properties });
        if (!answers.hasOwnProperty(name)) {
            tc.fail("unexpected dialog " + name);
            return undefined;
        }
        return answers[name];
    }

    SignalSpy { id: toasts; target: MyMessage; signalName: "showMessageSignal" }

    TestCase {
        id: tc
        name: "RoomDialogs"
        when: windowShown

        function init() {
            roomKit.reset();
            dialogLog = [];
            answers = {};
            toasts.clear();
        }

        // The dialog of `name`, not yet shown, answering its own questions from the script.
        function make(name, roomId, status) {
            var d = JSON.parse(JSON.stringify(detail));
            d.status = status;
            d.roomNo = roomId;
            roomKit.route("GET", "/bba01/getRoomDetail", reply(d));
            var dlg = Runner.open(tc, root, Dlg.dlgMap, name,
                                  { "roomId": roomId, "pagesUrl": Qt.resolvedUrl("pages/") });
            dlg.showDialog = scripted;
            return dlg;
        }

        // Steps inside the dialog's own loop, after its detail has come.
        function run(dlg, steps) {
            var all = [function (d) { return d.roomVm.pMenuModel.count > 0; }].concat(steps);
            return Runner.run(tc, root, dlg, all);
        }

        // A button of the menu, placed: the grid lays its buttons out on the next frame.
        function button(dlg, code) {
            findChild(dlg.contentItem, "menuGrid").forceLayout();
            var b = findChild(dlg.contentItem, "menu_" + code);
            verify(b !== null, "button " + code);
            return b;
        }

        function test_openRoomDispatch_data() {
            return [
                { tag: "massage", code: "MASS_ROOM", page: "OpenMassPage" },
                { tag: "rest", code: "REST_ROOM", page: "OpenRestPage" },
                { tag: "occupancy", code: "OCCUPY_ROOM", page: "OpenOccupyPage" }
            ];
        }

        function test_openRoomDispatch(data) {
            var dlg = make("openRoomDlg", "101", "0");
            var res = run(dlg, [
                function (d) {
                    compare(findChild(d.contentItem, "roomNoField").value, "101");
                    compare(findChild(d.contentItem, "typeField").value, "足疗双人间");
                    compare(findChild(d.contentItem, "floorField").value, "一楼");
                    compare(d.roomVm.pMenuModel.count, 4);
                    mouseClick(button(d, data.code));
                    verify(d.page === null, "the page loads 15 ms after the touch");
                },
                function (d) { return d.page !== null && d.page.objectName === data.page; },
                function (d) {
                    compare(d.page.roomId, "101");
                    compare(d.page.roomNo, "101");
                    compare(findChild(d.contentItem, "menuGrid").current, data.code === "MASS_ROOM" ? 0
                            : data.code === "REST_ROOM" ? 1 : 2);
                    d.save();
                }
            ]);
            compare(res, undefined);
            compare(dialogLog.length, 0);
            compare(roomKit.requestCount("/bba01/getRoomDetail"), 1);
            compare(roomKit.lastData("/bba01/getRoomDetail").roomNo, "101");
        }

        function test_cleanRoom_data() {
            return [
                { tag: "declined", answer: false, sent: 0, closes: false },
                { tag: "confirmed", answer: true, sent: 1, closes: true },
                { tag: "refused", answer: true, sent: 1, closes: false, refusal: "房间101不是空闲房" }
            ];
        }

        function test_cleanRoom(data) {
            answers["msgConfirmDlg"] = data.answer;
            if (data.refusal !== undefined)
                roomKit.route("POST", "/bba01/chgCleanRoom", JSON.stringify({ "code": "1060", "msg": data.refusal }));
            var dlg = make("openRoomDlg", "101", "0");
            var closed = false;
            Runner.run(tc, root, dlg, [
                function (d) { return d.roomVm.pMenuModel.count === 4; },
                function (d) { mouseClick(button(d, "CLEAN_ROOM")); },
                function (d) { return dialogLog.length === 1; },
                function (d) {
                    compare(dialogLog[0].name, "msgConfirmDlg");
                    compare(JSON.stringify(dialogLog[0].properties),
                            JSON.stringify({ "titleText": "提示", "contentText": "确定要将当前房间【101】转成清扫房?" }));
                },
                function (d) {
                    // a refused call ends with its message, and the dialog stays
                    if (data.closes || (data.refusal !== undefined && toasts.count === 0))
                        return false;
                    compare(roomKit.requestCount("/bba01/chgCleanRoom"), data.sent);
                    verify(d.visible);
                    verify(d.roomVm.isEnabled);
                    d.visible = false;
                    return true;
                }
            ]);
            compare(roomKit.requestCount("/bba01/chgCleanRoom"), data.sent);
            if (data.sent > 0) {
                var sent = roomKit.lastData("/bba01/chgCleanRoom");
                compare(sent.roomNo, "101");
                compare(sent.isClean, 1);
            }
            // no toast on success; the refusal's message otherwise
            compare(toasts.count, data.refusal === undefined ? 0 : 1);
        }

        // The confirmation draws markup: the server's room number goes into it escaped.
        function test_cleanRoomNumberEscaped() {
            answers["msgConfirmDlg"] = false;
            var dlg = make("openRoomDlg", "<b>101</b>", "0");
            Runner.run(tc, root, dlg, [
                function (d) { return d.roomVm.pMenuModel.count === 4; },
                function (d) { mouseClick(button(d, "CLEAN_ROOM")); },
                function (d) { return dialogLog.length === 1; },
                function (d) { d.visible = false; }
            ]);
            compare(dialogLog[0].properties.contentText, "确定要将当前房间【&lt;b&gt;101&lt;/b&gt;】转成清扫房?");
        }

        function test_buttonsOnlyWhileFree() {
            var dlg = make("openRoomDlg", "101", "0");
            Runner.run(tc, root, dlg, [
                function (d) { return d.roomVm.pMenuModel.count === 4; },
                function (d) {
                    d.roomVm.isEnabled = false;
                    mouseClick(button(d, "MASS_ROOM"));
                },
                function (d) {
                    wait(60);   // proves that the disabled menu opens nothing
                    verify(d.page === null);
                    compare(findChild(d.contentItem, "menuGrid").current, -1);
                    d.roomVm.isEnabled = true;
                    mouseClick(button(d, "MASS_ROOM"));
                },
                function (d) { return d.page !== null; },
                function (d) { mouseClick(findChild(d.contentItem, "closeIcon")); }
            ]);
        }

        function test_detailDispatch_data() {
            return [
                { tag: "add cards", status: "11", code: "ADD_CARD", page: "RoomAddCardsPage" },
                { tag: "move massage", status: "11", code: "MASS_CHG_ROOM", page: "MassChgRoomPage" },
                { tag: "move rest", status: "12", code: "REST_CHG_ROOM", page: "RestChgRoomPage" },
                { tag: "to rest", status: "11", code: "MASS_CHG_REST", page: "MassChgRestPage" },
                { tag: "to massage", status: "12", code: "REST_CHG_MASS", page: "RestChgMassPage" },
                { tag: "add time", status: "12", code: "ADD_TIME", page: "RoomAddTimePage" },
                { tag: "plan", status: "12", code: "REST_CHG_PLAN", page: "RestChgPlanPage" },
                { tag: "leave", status: "11", code: "OUT_ROOM", page: "LeaveRoomPage" },
                { tag: "merge", status: "11", code: "UNION_ROOM", page: "MergeRoomPage" },
                { tag: "split", status: "11", code: "UNPACK_ROOM", page: "RoomCardSplitPage" }
            ];
        }

        function test_detailDispatch(data) {
            var dlg = make("roomDetailDlg", "102", data.status);
            Runner.run(tc, root, dlg, [
                function (d) { return d.roomVm.pMenuModel.count > 0; },
                function (d) { mouseClick(button(d, data.code)); },
                function (d) { return d.page !== null && d.page.objectName === data.page; },
                function (d) {
                    compare(d.page.roomId, "102");
                    compare(d.page.roomNo, "102");
                    d.save();
                }
            ]);
            compare(dialogLog.length, 0);
            compare(roomKit.requestCount("/bba01/getRoomDetail"), 1);
        }

        // The call page is dispatched although no menu of this system offers it.
        function test_callPageByCode() {
            var dlg = make("roomDetailDlg", "102", "11");
            Runner.run(tc, root, dlg, [
                function (d) { return d.roomVm.pMenuModel.count > 0; },
                function (d) { d.pick(0, "ROOM_CALLING"); },
                function (d) { return d.page !== null && d.page.objectName === "RoomCallPage"; },
                function (d) { d.save(); }
            ]);
        }

        function test_detailConfirmations_data() {
            return [
                { tag: "cancel declined", code: "CANCEL_ROOM", answer: false, sent: 0,
                  text: "确定要取消当前房间【102】?", call: "/bba01/cancelRoom" },
                { tag: "cancel confirmed", code: "CANCEL_ROOM", answer: true, sent: 1, closes: true,
                  text: "确定要取消当前房间【102】?", call: "/bba01/cancelRoom" },
                { tag: "cancel refused", code: "CANCEL_ROOM", answer: true, sent: 1, refusal: "房间内有技师上钟，不能撤销开房",
                  text: "确定要取消当前房间【102】?", call: "/bba01/cancelRoom" },
                { tag: "leave declined", code: "LEAVE_TEAM", answer: false, sent: 0,
                  text: "确定要离开团体", call: "/bba01/cancelGroup" },
                { tag: "leave confirmed", code: "LEAVE_TEAM", answer: true, sent: 1, closes: true,
                  text: "确定要离开团体", call: "/bba01/cancelGroup" }
            ];
        }

        function test_detailConfirmations(data) {
            answers["confirmDlg"] = data.answer;
            if (data.refusal !== undefined)
                roomKit.route("POST", data.call, JSON.stringify({ "code": "1072", "msg": data.refusal }));
            var dlg = make("roomDetailDlg", "102", "11");
            Runner.run(tc, root, dlg, [
                function (d) { return d.roomVm.pMenuModel.count > 0; },
                function (d) { mouseClick(button(d, data.code)); },
                function (d) { return dialogLog.length === 1; },
                function (d) {
                    compare(dialogLog[0].name, "confirmDlg");
                    compare(JSON.stringify(dialogLog[0].properties),
                            JSON.stringify({ "titleText": "提示", "contentText": data.text }));
                },
                function (d) {
                    if (data.closes || (data.refusal !== undefined && toasts.count === 0))
                        return false;
                    compare(roomKit.requestCount(data.call), data.sent);
                    verify(d.visible);
                    verify(d.roomVm.isEnabled);
                    d.visible = false;
                    return true;
                }
            ]);
            compare(roomKit.requestCount(data.call), data.sent);
            if (data.sent > 0) {
                compare(roomKit.lastData(data.call).roomNo, "102");
                if (data.code === "CANCEL_ROOM")
                    compare(roomKit.lastData(data.call).authType, 2);
                compare(toasts.count, 1);
                compare(toasts.signalArguments[0][0], data.closes ? "操作成功" : data.refusal);
            } else {
                compare(toasts.count, 0);
            }
        }

        function test_detailPanel() {
            var dlg = make("roomDetailDlg", "102", "12");
            Runner.run(tc, root, dlg, [
                function (d) { return d.roomVm.pMenuModel.count > 0; },
                function (d) {
                    compare(findChild(d.contentItem, "roomNoField").value, "102【按摩房】");
                    compare(findChild(d.contentItem, "usedField").value, "1时15分");
                    compare(findChild(d.contentItem, "leftField").value, "0时45分");
                    compare(findChild(d.contentItem, "overField").value, "");
                    compare(findChild(d.contentItem, "openerField").value, "0001-林经理");
                    mouseClick(findChild(d.contentItem, "closeIcon"));
                }
            ]);
        }

        // The contract: a page with its own `vm` gets the dialog's detail through the dialog; a
        // page without one reads the dialog's view model under that name; save() closes.
        function test_pageContract() {
            var dlg = make("roomDetailDlg", "102", "11");
            var received = null;
            Runner.run(tc, root, dlg, [
                function (d) { return d.roomVm.pMenuModel.count > 0; },
                function (d) { mouseClick(button(d, "OUT_ROOM")); },
                function (d) { return d.page !== null && d.page.objectName === "LeaveRoomPage"; },
                function (d) {
                    verify(d.page.ownVm, "the page sees its own vm");
                    verify(d.page.received !== null, "init got the dialog's detail");
                    compare(d.page.received.roomNo, "102");
                    compare(d.page.received.cardList.length, 1);
                    verify(d.page.received === d.roomVm.pRoomDetail);
                    d.pick(-1, "ADD_TIME");
                },
                function (d) { return d.page !== null && d.page.objectName === "RoomAddTimePage"; },
                function (d) {
                    verify(d.page.dialogDetail === d.roomVm.pRoomDetail);
                    mouseClick(button(d, "OUT_ROOM"));
                },
                function (d) { return d.page !== null && d.page.objectName === "LeaveRoomPage"; },
                function (d) { d.page.finish(); }
            ]);
        }

        function test_refusedDetailLeavesNoButtons() {
            var vacant = JSON.parse(JSON.stringify(detail));
            vacant.status = "0";
            roomKit.route("GET", "/bba01/getRoomDetail", reply(vacant));
            var dlg = Runner.open(tc, root, Dlg.dlgMap, "roomDetailDlg", { "roomId": "102" });
            Runner.run(tc, root, dlg, [
                function (d) { return toasts.count === 1; },
                function (d) {
                    compare(toasts.signalArguments[0][0], "包房状态发生变化,请刷新后再试");
                    compare(d.roomVm.pMenuModel.count, 0);
                    compare(findChild(d.contentItem, "roomNoField").value, "【】");
                    d.visible = false;
                }
            ]);
        }
    }
}
