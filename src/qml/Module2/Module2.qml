import QtQuick 2.15
import QtQuick.Controls 2.15
import GlobalConfig 1.0
import MyMessage 1.0
import Module2Vm 1.0
import "../Components"
import "../DlgManager.js" as Dlg
import "../../js/Func.js" as Func
import "../../js/Figures.js" as Figures
import "../../js/CardPrompt.js" as CardPrompt

// 消费录入: load a hand card's or a room's order, pick items into new lines, save and print.
ScreenPage {
    id: page
    objectName: "module2Page"
    vm: module2Vm
    busyText: module2Vm.busyText

    property string cardNo: ""
    property bool usedRoomMod: false
    property bool isSearch: true      // true while the search panel is closed
    property alias searchText: searchField.text
    // Opens a dialog by name and returns its result (tests put a scripted double here).
    property var showDialog: function (name, properties) {
        return Dlg.showDialog(name, properties);
    }
    // Leaves the screen after a save when the terminal says so (the main page's stack).
    property var closePage: function () {
        page.close();
    }
    // Leaving drops the lines entered and not saved, as 取消 does: asked first.
    leaveQuestion: function () {
        return unsavedQuestion(module2Vm.unsavedCount(), "离开");
    }

    function accepted(res) {
        return res !== undefined && res !== null && res.dlgResult === true;
    }

    function money(value) {
        return Figures.money(value);
    }

    // A card that did not load is asked for again (cancel ends the asking).
    function showCardDlg() {
        CardPrompt.ask(page, showDialog, { "strText": usedRoomMod ? "请输入房号" : "请输入手牌",
                                           "isReadOk": true, "readType": 1 },
                       function (uid, typed) { return module2Vm.getOrderInfo(uid, typed, ""); },
                       function () {
                           if (module2Vm.isShowRemark && module2Vm.remark !== "")
                               showDialog("confirmDlg", { "titleText": "备注", "contentText": module2Vm.remark });
                       });
    }

    function addRoom() {
        var res = showDialog("numKeyDlg", { "strText": "请输入房号" });
        if (!accepted(res))
            return;
        if (GlobalConfig.sysConfig1 && GlobalConfig.sysConfig1.is_new_his_mode === 1) {
            module2Vm.getOrderInfo("", "", res.inputText);
            return;
        }
        var cards = module2Vm.getRoomCards(res.inputText);
        if (cards.length === 0) {
            MyMessage.showError("当前房间无手牌");
            return;
        }
        module2Vm.getOrderInfo("", cards[0], "");
    }

    function resetSearch() {
        if (!isSearch)
            searchFor("");
    }

    // A touch on a tile: its record is read now, the work (which may wait in dialogs) runs a step
    // later, outside the touch's handler. A dialog opened inside the handler would leave the
    // touch's grab on the tile, and every later click would reach the tile again.
    function touchItem(index, tile) {
        var record = Object.assign({}, tile);
        Func.delay15(page, function () {
            // The grid may have changed in between: the tile is found again by its code.
            var at = module2Vm.itemList.indexOf(record.itemId);
            if (at < 0)
                return;
            page.tapItem(at, record);
        });
    }

    // A tap on a tile: a plain item already listed adds one to its first line, anything else
    // gets a line of its own through the dialogs its flags ask for.
    function tapItem(index, tile) {
        if (tile.isTemp !== "1" && tile.isJsxm !== "1" && tile.isMethod !== "1" && tile.isWeighed !== "1") {
            var line = module2Vm.getNewItemIndex(tile.itemId);
            if (line >= 0) {
                module2Vm.addNum(line, 1);
                resetSearch();
                return;
            }
        }
        addNew(index, tile);
    }

    // `index` is the tile's row now; the dialogs below may wait while the grid changes, so the
    // line is made from the record alone (with the desk-number flag, which has no role, read now).
    function addNew(index, tile) {
        var data = { "itemId": tile.itemId, "itemName": tile.itemName, "remark": "", "num": 1,
                     "isTemp": tile.isTemp, "price": tile.price, "status": 1,
                     "isJsxm": tile.isJsxm, "isWeighed": tile.isWeighed,
                     "isDeskNo": module2Vm.itemList.isDeskNo(index) };
        if (!module2Vm.checkDepart(index))
            return;
        var area;
        if (module2Vm.areaList.rowCount() > 1) {
            var chosen = showDialog("workAreaDlg", { "areaList": module2Vm.areaList });
            if (!accepted(chosen))
                return;
            area = { "areaId": chosen.areaId, "areaName": chosen.areaName };
        } else {
            area = module2Vm.areaList.getMap(0);
        }
        data.departNo = area.areaId;
        data.departName = area.areaName;
        var priceText = "¥" + money(tile.price);
        if (tile.isWeighed === "1") {
            var weighed = showDialog("sensorDlg", { "itemName": tile.itemName, "itemPrice": priceText });
            if (!accepted(weighed))
                return;
            data.num = weighed.num;
        }
        if (tile.isTemp === "1") {
            var priced = showDialog("definePriceDlg", { "itemName": tile.itemName, "itemPrice": priceText,
                                                        "itemNum": data.num });
            if (!accepted(priced))
                return;
            data.num = priced.num;
            data.price = priced.price;
            if (priced.remark !== "")
                data.remark = priced.remark;
        }
        if (tile.isMethod === "1" && !GlobalConfig.isNoMethod) {
            var taste = showDialog("tasteDlg", { "itemName": tile.itemName, "itemPrice": priceText,
                                                 "itemNum": data.num, "itemId": tile.itemId });
            if (!accepted(taste))
                return;
            data.num = taste.num;
            data.tagIds = taste.tagIds;
            if (taste.remark !== "")
                data.remark = taste.remark;
        }
        if (tile.isJsxm === "1") {
            var service = showDialog("setJsServiceDlg", { "itemName": tile.itemName, "itemPrice": priceText,
                                                          "itemNum": data.num });
            if (!accepted(service))
                return;
            data.overFlg = service.overFlg;
            data.serviceType = service.serviceType;
            data.staffNo = service.staffNo;
            data.pushNo = service.pushNo;
            data.isAdd = service.isAdd;
        } else {
            var user = GlobalConfig.userInfo;
            var kind = user ? user.kind : "";
            if (tile.workKind === "" || (kind !== "" && kind.indexOf(tile.workKind) >= 0)) {
                data.staffNo = user ? user.staffNo : "";
            } else {
                var staff = showDialog("staffQueryDlg", { "strText": "选择业绩人" });
                if (!accepted(staff))
                    return;
                data.staffNo = staff.staffNo;
            }
        }
        module2Vm.addNewItem(index, data);
        resetSearch();
    }

    function saveOrder() {
        if (!module2Vm.isEnabled)
            return;
        // the last save of this card or room is still checked: it says why nothing goes now
        if (module2Vm.saveWaits())
            return;
        var deskNo = "";
        if (module2Vm.isNeedDeskNo()) {
            var desk = showDialog("numKeyDlg", { "strText": "请输入桌号" });
            if (!accepted(desk))
                return;
            deskNo = desk.inputText;
        }
        // the screen's own overlay names the wait
        var saved = module2Vm.save(deskNo);
        if (!saved)
            return;
        cleared();
        itemGrid.currentIndex = -1;
        if (module2Vm.closeFlg)
            closePage();
        else
            showCardDlg();
    }

    function cancelOrder() {
        // lines entered and not saved are dropped: only when the operator says so
        if (!confirmDrop(unsavedQuestion(module2Vm.unsavedCount(), "取消")))
            return;
        module2Vm.cleanData();
        cleared();
    }

    // The screen was cleared (取消, or a save): the categories came back with the first one's
    // items and its chip marked. A search left open closes over them, or the next item picked
    // would end it and empty the grid under the following touch.
    function cleared() {
        typeBar.currentIndex = -1;
        endSearch();
    }

    // The panel closes and its text goes; what the grid shows is the caller's.
    function endSearch() {
        isSearch = true;
        searchField.text = "";
    }

    function openSearch() {
        isSearch = false;
        searchFor("");
    }

    // The grid shows the marked category's items again, never an empty grid under a marked chip.
    function closeSearch() {
        endSearch();
        var code = module2Vm.typeList.checkedId();
        if (code !== "")
            module2Vm.onSelectType(code);
        else
            module2Vm.queryPlu("");
    }

    // A chip touched while searching ends the search: the grid follows the chip.
    function selectType(code) {
        endSearch();
        module2Vm.onSelectType(code);
    }

    // The field reads `text` and the grid shows what it finds.
    function searchFor(text) {
        searchField.text = text;
        module2Vm.queryPlu(text);
    }

    function typeKey(letter) {
        searchFor(searchField.text + letter);
    }

    function backspaceKey() {
        searchFor(searchField.text.slice(0, -1));
    }

    // Typed on a keyboard into the field: capitals, as the keys give them, and the same search.
    function typedInField() {
        var at = searchField.cursorPosition;
        searchFor(searchField.text.toUpperCase());
        searchField.cursorPosition = at;
    }

    // -- line actions (each runs a step after the touch, from the row's own timer)
    function newLineAction(name, index, status) {
        if (name === "删除") {
            module2Vm.deleteNewItem(index);
            return false;
        }
        if (name === "赠送" || name === "取消赠送") {
            module2Vm.giveFree(index);
            return true;
        }
        if (name === "改数量")
            return changeLineNum(index);
        if (name === "备注")
            return remarkLine(index, status);
        return false;
    }

    function oldLineAction(name, index, orderId) {
        if (name === "退单")
            refundLine(index);
        else if (name === "重印")
            module2Vm.reprint(orderId);
        return true;
    }

    function askQuantity() {
        var res = showDialog("numDlg", { "strText": "请输入数量" });
        if (!accepted(res))
            return -1;
        var n = Number(res.num);
        return isNaN(n) ? -1 : n;
    }

    function changeLineNum(index) {
        var n = askQuantity();
        if (n > 0)
            module2Vm.changeNum(index, n);
        return n > 0;
    }

    function remarkLine(index, status) {
        if (status === 3)
            return false;
        var res = showDialog("remarkDlg", { "strText": "请输入备注" });
        if (!accepted(res))
            return false;
        module2Vm.setRemark(index, res.remark);
        return true;
    }

    function refundLine(index) {
        var left = module2Vm.checkRefundNum(index);
        if (left <= 0) {
            MyMessage.showError("当前已无可退数量");
            return;
        }
        var n = left;
        // A weight is always asked for: 1.00 kg may be refunded by half.
        if (left > 1 || module2Vm.isWeighedOrdered(index)) {
            var res = showDialog("numDlg", { "strText": "请输入退单数量" });
            if (!accepted(res))
                return;
            n = Number(res.num);
            if (isNaN(n) || n <= 0)
                return;
            if (n > left) {
                MyMessage.showError("超过最大可退数量，最多可退" + Figures.qty(left));
                return;
            }
        }
        module2Vm.refund(index, n, "");
    }

    Module2Vm {
        id: module2Vm
    }

    // The first load, then the card prompt: delayed steps, so that a tap before the prompt shows
    // reaches neither the screen beneath nor the prompt unseen.
    Component.onCompleted: Func.timerOnce(page, GlobalConfig.initDelyTime, function () {
        module2Vm.init(page.cardNo);
        // no card given, or the given one did not load: the card is asked for
        if (page.cardNo === "" || module2Vm.cardNo === "")
            Func.timerOnce(page, 300, page.showCardDlg);
    })

    // ---------------------------------------------------------------- left: order
    Rectangle {
        id: orderPane
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: Math.max(480, parent.width * 0.42)
        color: "#F5F6F8"

        Rectangle {
            id: orderHeader
            width: parent.width
            height: 56
            color: "white"

            Row {
                anchors.left: parent.left
                anchors.leftMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                spacing: 20
                PlainText {
                    objectName: "loadedText"
                    font.pixelSize: 20
                    font.bold: true
                    color: "#1170FE"
                    text: module2Vm.cardNo !== "" ? "手牌: " + module2Vm.cardNo
                                                  : (module2Vm.roomNo !== "" ? "房间: " + module2Vm.roomNo : "")
                }
                Text {
                    objectName: "totalText"
                    visible: module2Vm.cardNo !== "" || module2Vm.roomNo !== ""
                    font.pixelSize: 20
                    font.bold: true
                    color: Theme.priceColor
                    text: "合计: ¥" + page.money(module2Vm.totalAmount)
                }
            }
        }

        Flow {
            id: buttons
            anchors.top: orderHeader.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.margins: 8
            spacing: 8

            TextButton { objectName: "cardButton"; text: page.usedRoomMod ? "添加房间" : "添加手牌"; onClicked: Func.delay15(page, page.showCardDlg) }
            TextButton { objectName: "roomButton"; text: "添加房间"; onClicked: Func.delay15(page, page.addRoom) }
            TextButton {
                objectName: "singleSalesButton"
                visible: module2Vm.isSinglePerformance
                text: "个人业绩"
                onClicked: Func.delay15(page, function () { page.showDialog("sellSumDlg", {}); })
            }
            TextButton {
                objectName: "departSalesButton"
                visible: module2Vm.isDepartPerformance
                text: "部门业绩"
                onClicked: Func.delay15(page, function () { page.showDialog("departSellSumDlg", {}); })
            }
            TextButton {
                objectName: "saveButton"
                visible: module2Vm.cardNo !== "" || module2Vm.roomNo !== ""
                // while the last save of this card or room is checked a touch says why it waits
                enabled: module2Vm.isEnabled
                text: "保 存"
                buttonColor: Theme.confirmColor
                onClicked: Func.delay15(page, page.saveOrder)
            }
            TextButton {
                objectName: "cancelButton"
                text: "取 消"
                // enabled, it must not look like a disabled button
                buttonColor: Theme.dismissColor
                onClicked: Func.delay15(page, page.cancelOrder)
            }
        }

        LineListHeader {
            id: newHeader
            objectName: "newHeader"
            anchors.top: buttons.bottom
            anchors.topMargin: 8
            width: parent.width
            title: "新消费" + (module2Vm.newAmount > 0 ? "¥ " + page.money(module2Vm.newAmount) : "")
            // what the check of a save without an answer says about the loaded card or room
            watch: module2Vm.pending
        }

        ListView {
            id: newList
            objectName: "newList"
            anchors.top: newHeader.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            height: (parent.height - newHeader.y - newHeader.height) / 2 - oldHeader.height
            clip: true
            model: module2Vm.newItemList
            delegate: NewLineRow {
                width: newList.width
                screen: page
                unconfirmedText: module2Vm.heldMark
            }
            // the lines of a save still checked, below those being entered
            footer: CheckedLines {
                width: newList.width
                model: module2Vm.checkingList
                amount: module2Vm.checkingAmount
                booked: module2Vm.checkedBooked
                screen: page
            }
        }

        LineListHeader {
            id: oldHeader
            objectName: "oldHeader"
            anchors.top: newList.bottom
            width: parent.width
            title: "历史消费" + (module2Vm.oldAmount > 0 ? "¥ " + page.money(module2Vm.oldAmount) : "")
        }

        ListView {
            id: oldList
            objectName: "oldList"
            anchors.top: oldHeader.bottom
            anchors.bottom: parent.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            clip: true
            model: module2Vm.oldItemList
            delegate: OldLineRow {
                width: oldList.width
                screen: page
            }
        }
    }

    // ---------------------------------------------------------------- right: items
    Item {
        id: itemPane
        anchors.left: orderPane.right
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.margins: 8

        Item {
            id: typeRow
            width: parent.width
            height: 52

            ListView {
                id: typeBar
                objectName: "typeBar"
                anchors.left: parent.left
                anchors.right: searchButton.left
                anchors.rightMargin: 8
                height: parent.height
                orientation: ListView.Horizontal
                spacing: 8
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                currentIndex: -1
                model: module2Vm.typeList
                delegate: Rectangle {
                    objectName: "typeChip_" + model.typeId
                    height: 44
                    width: chipText.implicitWidth + 32
                    radius: 22
                    // while a search shows its hits no category is marked
                    readonly property bool marked: model.checked && page.isSearch
                    color: marked ? "#1170FE" : "white"
                    border.color: "#1170FE"
                    PlainText {
                        id: chipText
                        anchors.centerIn: parent
                        text: model.typeName
                        font.pixelSize: 18
                        color: parent.marked ? "white" : "#1170FE"
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: {
                            typeBar.currentIndex = index;
                            typeBar.positionViewAtIndex(index, ListView.Contain);
                            var code = model.typeId;
                            Func.delay15(page, function () { page.selectType(code); });
                        }
                    }
                }
            }

            // The chips keep their size; when they are wider than the row, the row scrolls and a
            // fade at its end says there is more.
            Rectangle {
                objectName: "typeBarMore"
                visible: typeBar.contentWidth > typeBar.width && !typeBar.atXEnd
                anchors.right: typeBar.right
                width: 28
                height: typeBar.height
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0.0; color: Qt.rgba(1, 1, 1, 0) }
                    GradientStop { position: 1.0; color: Qt.rgba(1, 1, 1, 0.88) }
                }
            }

            TextButton {
                id: searchButton
                objectName: "searchButton"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: "搜索"
                onClicked: page.openSearch()
            }
        }

        GridView {
            id: itemGrid
            objectName: "itemGrid"
            anchors.top: typeRow.bottom
            anchors.topMargin: 8
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: searchPanel.visible ? searchPanel.top : parent.bottom
            clip: true
            currentIndex: -1
            cellWidth: Math.max(100, width / module2Vm.itemColumns)
            // A tile without a picture is 0.36 of its width high, or as high as its name and price
            // need where that is more (a narrow grid).
            cellHeight: module2Vm.isSmallImgMode ? Math.max(cellWidth * 0.36, textNeed.height) : cellWidth * 0.85
            cacheBuffer: cellHeight * 2
            model: module2Vm.itemList
            delegate: ItemTile {
                width: itemGrid.cellWidth
                height: itemGrid.cellHeight
                smallImg: module2Vm.isSmallImgMode
                onTapped: page.touchItem(index, tile)
                onTextHeightChanged: textNeed.report(textHeight)
                Component.onCompleted: textNeed.report(textHeight)
            }

            CellNeed {
                id: textNeed
            }
        }

        EmptyHint {
            view: itemGrid
            text: page.isSearch ? "该分类暂无商品"
                                : (searchField.text.length < 2 ? "请输入商品名称或拼音" : "未找到相关商品")
        }

        Rectangle {
            id: searchPanel
            objectName: "searchPanel"
            visible: !page.isSearch
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: keys.y + keys.height + 8
            color: "white"
            border.color: "#DDDDDD"

            Row {
                id: searchRow
                anchors.top: parent.top
                anchors.left: parent.left
                anchors.margins: 8
                spacing: 8
                TextField {
                    id: searchField
                    objectName: "searchField"
                    width: 320
                    height: 44
                    font.pixelSize: 18
                    placeholderText: "输入商品名称或拼音..."
                    validator: RegularExpressionValidator { regularExpression: /[A-Za-z0-9]*/ }
                    onTextEdited: page.typedInField()
                }
                TextButton { objectName: "searchGo"; text: "搜索"; onClicked: module2Vm.queryPlu(searchField.text) }
            }

            // Ten keys a line where they fit; on a narrow pane the keys keep their size and take
            // more lines.
            Grid {
                id: keys
                readonly property int keyWidth: 56
                anchors.top: searchRow.bottom
                anchors.left: parent.left
                anchors.margins: 8
                width: parent.width - 16
                columns: Math.max(1, Math.min(10, Math.floor((width + spacing) / (keyWidth + spacing))))
                spacing: 6
                Repeater {
                    model: "ABCDEFGHIJKLMNOPQRSTUVWXYZ".split("")
                    delegate: TextButton {
                        objectName: "key_" + modelData
                        width: keys.keyWidth
                        implicitHeight: 44
                        text: modelData
                        onClicked: page.typeKey(modelData)
                    }
                }
                TextButton { objectName: "backspaceKey"; width: keys.keyWidth; text: "←"; onClicked: page.backspaceKey() }
                TextButton { objectName: "closeSearchKey"; width: keys.keyWidth; text: "关闭"; buttonColor: Theme.cancelColor; onClicked: page.closeSearch() }
            }
        }
    }
}
