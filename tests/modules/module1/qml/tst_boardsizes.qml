import QtQuick 2.15
import QtTest 1.15
import OrvTest 1.0

// The room board on the two common desk screens, less the main page's 45 px header: every state
// tab and chip can be brought into view and touched, nothing touchable lies outside the board or
// under a sibling, the tile texts stay readable, every line of a tile (its name, cards,
// technicians, group, times) is read whole and its state word lies on none of its lines. Also:
// what the server writes is drawn as its characters.
Item {
    id: root
    width: 1920
    height: 1035

    property var page: null

    readonly property var typeNames: ["足疗单人间", "足疗双人间", "足疗四人间", "休息单人间", "休息双人间", "豪华套房"]

    function reply(data) {
        return JSON.stringify({ "code": "0", "msg": "ok", "data": data });
    }

    // The local venue's layout: 40 rooms of six kinds over three floors; every third room open,
    // with three cards and two technicians, and in a group with two others.
    function rooms(remark) {
        var list = [];
        for (var i = 0; i < 40; ++i) {
            var code = String(101 + i);
            var open = i % 3 === 0;
            list.push({ "code": code, "name": typeNames[i % 6], "status": open ? "11" : "0",
                        "statusVal": open ? "" : "空闲", "isLock": "0", "screenName": "F" + (1 + i % 3),
                        "remark": i === 0 ? remark : i === 1 ? "预留贵宾" : "",
                        "cardList": open ? ["10000042"] : [],
                        "cardnos": open ? "0201,0202,0203" : "",
                        "staffList": open ? [{ "staffNo": "801" }, { "staffNo": "802" }] : [],
                        "groupRoom": open ? "101,104,107" : "", "openMins": open ? 75 : 0,
                        "surplus": open ? -75 : 0 });
        }
        return list;
    }

    TestCase {
        id: tc
        name: "BoardSizes"
        when: windowShown

        function open(w, h, remark) {
            boardKit.reset();
            boardKit.route("GET", "/bba01/getRoomList", reply(rooms(remark === undefined ? "" : remark)));
            boardKit.route("GET", "/bba01/getRoomScreenSum", reply([
                { "code": "F1", "name": "一楼", "allSum": 18, "usedSum": 6 },
                { "code": "F2", "name": "二楼", "allSum": 12, "usedSum": 4 },
                { "code": "F3", "name": "三楼", "allSum": 10, "usedSum": 3 }]));
            var types = [];
            for (var i = 0; i < typeNames.length; ++i)
                types.push({ "kind": "K" + i, "name": typeNames[i], "allSum": 7, "usedSum": 2 });
            boardKit.route("GET", "/bba01/getRoomTypeSum", reply(types));
            boardKit.route("GET", "/bba01/getOverTime", reply([{ "code": "101", "overtimes": 65 }]));
            var component = Qt.createComponent("qrc:/qml/Module1/Module1.qml");
            compare(component.status, Component.Ready, component.errorString());
            page = component.createObject(root, { "width": w, "height": h });
            page.showDialog = function () { return undefined; };
            tryCompare(findChild(page, "roomGrid"), "count", 40, 10000);
            tryCompare(findChild(page, "typeList"), "count", 6, 10000);
            tryCompare(findChild(page, "overTimeList"), "count", 1, 10000);
        }

        function cleanup() {
            if (page)
                page.destroy();
            page = null;
            wait(0);
        }

        function rect(item) {
            var p = item.mapToItem(page, 0, 0);
            return { "x": p.x, "y": p.y, "w": item.width, "h": item.height };
        }

        function inside(item, area) {
            var r = rect(item);
            var a = area === undefined ? { "x": 0, "y": 0, "w": page.width, "h": page.height } : rect(area);
            return r.x >= a.x - 0.5 && r.y >= a.y - 0.5 && r.x + r.w <= a.x + a.w + 0.5 && r.y + r.h <= a.y + a.h + 0.5;
        }

        function overlap(a, b) {
            var r = rect(a), s = rect(b);
            return r.x < s.x + s.w - 0.5 && s.x < r.x + r.w - 0.5 && r.y < s.y + s.h - 0.5 && s.y < r.y + r.h - 0.5;
        }

        // Every text item under `item` that shows something (icon glyphs aside).
        function texts(item, out) {
            if (out === undefined)
                out = [];
            if (item.visible && item.opacity > 0 && item.textFormat !== undefined && item.text !== undefined
                    && String(item.text).length > 1)
                out.push(item);
            for (var i = 0; i < item.children.length; ++i)
                texts(item.children[i], out);
            return out;
        }

        function test_screens_data() {
            return [{ "tag": "1024x768", "w": 1024, "h": 723 }, { "tag": "1920x1080", "w": 1920, "h": 1035 }];
        }

        function test_screens(data) {
            open(data.w, data.h);
            var tabs = findChild(page, "statusTabs");
            var more = findChild(page, "tabsMore");
            var header = [findChild(page, "roomSearchButton"), findChild(page, "cardSearchButton"),
                          findChild(page, "groupSwitch")];
            for (var b = 0; b < header.length; ++b) {
                verify(inside(header[b]), header[b].objectName + " on screen");
                verify(!overlap(header[b], tabs), header[b].objectName + " clear of the tabs");
                if (more.visible)
                    verify(!overlap(header[b], more), header[b].objectName + " clear of the tab arrow");
            }

            // The tabs: all in view, or an arrow on screen that brings the last one in.
            var last = tabs.itemAtIndex(6);
            if (!inside(last, tabs)) {
                verify(more.visible, "something shows the tabs go on");
                verify(inside(more));
                verify(!overlap(more, tabs));
                mouseClick(more);
                tryVerify(function () { return inside(tabs.itemAtIndex(6), tabs); }, 3000);
                verify(inside(tabs, undefined));
            } else {
                verify(!more.visible);
            }
            mouseClick(tabs.itemAtIndex(6));
            tryVerify(function () { return boardKit.lastData("/bba01/getRoomList").status === "12"; }, 5000);

            // The sixth room type: the list shows it scrolls and brings the row in, then it works.
            var types = findChild(page, "typeList");
            types.positionViewAtBeginning();
            var sixth = types.itemAtIndex(5);
            if (sixth === null || !inside(sixth, types)) {
                verify(types.contentHeight > types.height);
                var bar = findChild(types, "chipsBar");
                verify(bar !== null && bar.visible);
                tryVerify(function () { return bar.contentItem.opacity > 0.5; }, 3000, "the scroll bar shows");
                types.positionViewAtEnd();
                sixth = types.itemAtIndex(5);
            }
            verify(inside(sixth, types));
            mouseClick(sixth);
            tryVerify(function () {
                var sent = boardKit.lastData("/bba01/getRoomList");
                return sent.kindType !== undefined && sent.kindType[0] === "K5";
            }, 5000);

            // Tiles: every text at 12 px at least and whole, the room's name too.
            var grid = findChild(page, "roomGrid");
            grid.positionViewAtBeginning();
            grid.forceLayout();
            for (var t = 0; t < 6; ++t) {
                var tile = grid.itemAtIndex(t);
                verify(tile !== null);
                var shown = texts(tile);
                for (var k = 0; k < shown.length; ++k) {
                    verify(shown[k].font.pixelSize >= 12, "tile " + t + " text '" + shown[k].text + "' at "
                           + shown[k].font.pixelSize + " px");
                    compare(TextCheck.cut(shown[k]), "", "tile " + t + " text '" + shown[k].text + "'");
                }
                if (t % 3 === 0) {
                    var lines = shown.map(function (text) { return text.text.replace(/\u200b/g, ""); });
                    for (var want of ["客:0201,0202,0203", "技:801,802,", "团:101,104,107", "1:15", "超:>1:15"])
                        verify(lines.indexOf(want) >= 0, "tile " + t + " shows " + want + ": " + lines);
                }
                var head = findChild(tile, "roomNameText");
                var line = findChild(tile, "roomNameLine");
                var name = head.opacity > 0 ? head : line;
                compare(name.text, typeNames[t % 6]);
                compare(TextCheck.cut(name), "", "the name of tile " + t);
                // The state word whole on the tile and clear of its lines: on a small screen the
                // name comes down among them.
                var state = findChild(tile, "statusValText");
                if (state.visible) {
                    verify(inside(state, findChild(tile, "tileFace")), "tile " + t + ": its state on the tile");
                    for (var m = 0; m < shown.length; ++m) {
                        if (shown[m] !== state)
                            verify(!overlap(state, shown[m]),
                                   "tile " + t + ": '" + state.text + "' clear of '" + shown[m].text + "'");
                    }
                }
            }
        }

        // A remark or name written at the venue is drawn as its characters: every text of the
        // board is plain, and the markup is not applied.
        function test_serverTextsArePlain() {
            var remark = "<b>RM</b><img src=\"http://127.0.0.1:9/x.png\">";
            open(1280, 760, remark);
            var shown = [];
            for (var n of ["roomGrid", "floorList", "typeList", "overTimeList"])
                texts(findChild(page, n), shown);
            verify(shown.length > 40);
            for (var i = 0; i < shown.length; ++i)
                compare(shown[i].textFormat, Text.PlainText, "'" + shown[i].text + "'");
            var grid = findChild(page, "roomGrid");
            grid.positionViewAtBeginning();
            var first = texts(grid.itemAtIndex(0));
            var found = false;
            for (var j = 0; j < first.length; ++j)
                found = found || first[j].text === remark;
            verify(found, "the remark shown as written");
        }
    }
}
