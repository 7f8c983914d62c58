import QtQuick 2.15
import GlobalConfig 1.0
import EndServerVm 1.0
import "../../Components"
import "../../Module3"
import "../../../js/Func.js" as Func
import "../../../js/Figures.js" as Figures

// End page of a service without items: end directly, or end and book the items served on the
// guest's hand card (area, category or initials search, card, position and pusher).
ClockPage {
    id: endPage
    objectName: "endServerPage"

    property alias endVm: endVm
    property bool searchOpen: false
    property alias searchText: searchField.text
    readonly property color chosenBorderColor: "#FF8C00"
    closeScreen: function () {
        module6Screen.close();
    }

    EndServerVm { id: endVm }

    // An end or a booking sent without an answer and seen done at the server ends the page.
    Connections {
        target: endVm
        function onCloseSignal() { endPage.closeScreen(); }
    }

    Component.onCompleted: endVm.init(vm.pStaffWorkInfo)

    function money(value) {
        return Figures.money(value);
    }

    // Closing shows the marked category's items again, never an empty grid under a marked chip.
    function toggleSearch() {
        searchOpen = !searchOpen;
        searchField.text = "";
        var code = endVm.typeList.checkedId();
        if (searchOpen || code === "") {
            endVm.queryPlu("");
        } else {
            endVm.getItemListApi(code, "", "");
        }
        if (!searchOpen)
            chips.currentIndex = -1;
    }

    // A chip touched while searching ends the search: the grid follows the chip.
    function selectType(code) {
        if (searchOpen) {
            searchOpen = false;
            searchField.text = "";
            chips.currentIndex = -1;
        }
        endVm.getItemListApi(code, "", "");
    }

    function typeLetter(letter) {
        searchField.text = searchField.text + letter;
        endVm.queryPlu(searchField.text);
    }

    function backspace() {
        if (searchField.text === "")
            return;
        searchField.text = searchField.text.slice(0, -1);
        endVm.queryPlu(searchField.text);
    }

    // A weighed item's weight, typed on the number dialog (the view model judges it); null when
    // the dialog was cancelled.
    function askWeight() {
        var res = showDialog("numDlg", { "strText": "请输入重量" });
        return accepted(res) ? Number(res.num) : null;
    }

    // A plain item already listed counts one more; a weighed item gets a line of its own with
    // its typed weight, as on consumption entry.
    function tapItem(index, tile) {
        var weighed = tile.isWeighed === "1";
        var at = weighed ? -1 : endVm.getNewItemIndex(tile.itemId);
        if (at >= 0) {
            endVm.addNum(at, 1);
        } else {
            var data = { "itemId": tile.itemId, "itemName": tile.itemName, "price": tile.price, "remark": "",
                         "num": 1, "sellFlg": tile.sellFlg, "status": 1, "serverType": tile.serverType,
                         "isWeighed": tile.isWeighed };
            if (weighed) {
                data.num = askWeight();
                if (data.num === null)
                    return;
            }
            if (data.sellFlg === 2) {
                var priced = showDialog("definePriceDlg", { "itemName": tile.itemName,
                                                            "itemPrice": "¥" + money(tile.price), "itemNum": data.num });
                if (!accepted(priced))
                    return;
                data.num = priced.num;
                data.price = priced.price;
                if (priced.remark !== undefined && priced.remark !== "")
                    data.remark = priced.remark;
            }
            endVm.addNewItem(index, data);
        }
        if (searchOpen) {
            searchField.text = "";
            endVm.queryPlu("");
        }
    }

    function askCard() {
        askHandCard(endVm.getOrderInfo);
    }

    function askRoom() {
        var res = showDialog("numKeyDlg", { "strText": "请输入位置", "isReadOk": false });
        endVm.roomNo = accepted(res) ? res.inputText : "";
    }

    function askPusher() {
        var res = showDialog("staffQueryDlg", { "strText": "请输入推钟人" });
        if (accepted(res))
            endVm.pushNo = res.staffNo;
    }

    function end(kind) {
        if (endVm.stopServer(kind))
            closeScreen();
    }

    Row {
        id: topBar
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.margins: 10
        height: 40
        spacing: 40
        PlainText { text: "工号:  " + endVm.staffNo + "-" + endVm.staffName; font.pixelSize: Theme.buttonPixelSize; color: Theme.textColor }
        PlainText { text: "上钟时间:  " + endVm.startTime; font.pixelSize: Theme.buttonPixelSize; color: Theme.textColor }
        PlainText { objectName: "timeSpan"; text: "上钟时长:  " + endVm.timeSpan; font.pixelSize: Theme.buttonPixelSize; color: Theme.textColor }
    }

    Item {
        id: left
        anchors.top: topBar.bottom
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.right: right.left
        anchors.margins: 10

        Row {
            id: titleRow
            width: parent.width
            height: 50
            spacing: 8
            PlainText {
                objectName: "areaTitle"
                height: parent.height
                verticalAlignment: Text.AlignVCenter
                text: "[" + endVm.areaName + "]"
                color: Theme.priceColor
                font.pixelSize: Theme.buttonPixelSize
                MouseArea { anchors.fill: parent; onClicked: endVm.areaId = "" }
            }
            ChipBar {
                id: chips
                objectName: "typeStrip"
                width: parent.width - 200
                height: parent.height
                model: endVm.typeList
                // The chosen category carries an orange border; a tap loads the category it shows.
                delegate: Rectangle {
                    id: chip
                    required property int index
                    required property string typeName
                    required property string typeId
                    required property bool checked
                    objectName: "chip_" + index
                    width: chips.chipWidth
                    height: chips.chipHeight
                    radius: 4
                    color: Theme.unchosenColor
                    // while a search shows its hits no category is marked
                    readonly property bool marked: checked && !endPage.searchOpen
                    border.color: marked ? endPage.chosenBorderColor : "transparent"
                    border.width: marked ? 3 : 0
                    PlainText {
                        anchors.fill: parent
                        anchors.margins: 4
                        text: chip.typeName
                        color: "white"
                        font.bold: true
                        font.pixelSize: chips.chipPixelSize
                        elide: Text.ElideRight
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: endPage.selectType(chip.typeId)
                    }
                }
            }
            TextButton {
                objectName: "searchButton"
                width: 80
                text: "搜索"
                onClicked: endPage.toggleSearch()
            }
        }

        Rectangle {
            id: searchPanel
            objectName: "searchPanel"
            visible: endPage.searchOpen
            anchors.top: parent.top
            width: parent.width
            height: 130
            z: 2
            color: Theme.panelColor
            Row {
                id: searchRow
                spacing: 6
                TextInput {
                    id: searchField
                    objectName: "searchField"
                    width: 160
                    height: 40
                    validator: RegularExpressionValidator { regularExpression: /[A-Za-z0-9]*/ }
                    font.pixelSize: Theme.buttonPixelSize
                    Text { visible: parent.text === ""; text: "简拼搜索"; color: Theme.placeholderColor }
                }
                TextButton { objectName: "backspaceKey"; width: 60; text: "⌫"; onClicked: endPage.backspace() }
                TextButton { objectName: "closeSearch"; width: 60; text: "关闭"; onClicked: endPage.toggleSearch() }
            }
            Flow {
                anchors.top: searchRow.bottom
                width: parent.width
                spacing: 4
                Repeater {
                    model: 26
                    TextButton {
                        required property int index
                        width: 40
                        height: 36
                        text: String.fromCharCode(65 + index)
                        onClicked: endPage.typeLetter(text)
                    }
                }
            }
        }

        GridView {
            id: itemGrid
            objectName: "itemGrid"
            anchors.top: titleRow.bottom
            anchors.bottom: parent.bottom
            width: parent.width
            clip: true
            model: endVm.itemList
            cellWidth: Math.max(100, width / endVm.itemColumns)
            // 0.45 of the width, or as high as a tile's name and price need where that is more
            cellHeight: Math.max(cellWidth * 0.45, textNeed.height)
            delegate: Rectangle {
                id: tile
                required property int index
                required property string itemId
                required property string itemName
                required property real price
                required property string unit
                required property string isWeighed
                property var sellFlg
                property var serverType
                width: itemGrid.cellWidth - 4
                height: itemGrid.cellHeight - 4
                radius: 4
                color: Theme.countTileColor
                Column {
                    id: tileText
                    anchors.centerIn: parent
                    PlainText { text: tile.itemName; color: Theme.textColor; font.pixelSize: Theme.buttonPixelSize }
                    PlainText { text: tile.unit + "  ¥" + endPage.money(tile.price); color: Theme.priceColor }
                    onHeightChanged: textNeed.report(height + 8)
                    Component.onCompleted: textNeed.report(height + 8)
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: {
                        // The tile as touched: the grid may refresh in place before the step runs.
                        var touched = { "itemId": tile.itemId, "itemName": tile.itemName, "price": tile.price,
                                        "sellFlg": tile.sellFlg, "serverType": tile.serverType,
                                        "isWeighed": tile.isWeighed };
                        var row = tile.index;
                        Func.timerOnce(endPage, GlobalConfig.dlgDeplyTime, function () { endPage.tapItem(row, touched); });
                    }
                }
            }

            CellNeed {
                id: textNeed
            }
        }

        EmptyHint {
            view: itemGrid
            text: !endPage.searchOpen ? (endVm.areaId === "" ? "" : "该分类暂无商品")
                                      : (searchField.text === "" ? "请输入简拼" : "未找到相关商品")
        }

        Rectangle {
            objectName: "areaVeil"
            anchors.fill: parent
            visible: endVm.areaId === ""
            z: 3
            color: Theme.unchosenColor
            MouseArea { anchors.fill: parent }
            GridView {
                objectName: "areaGrid"
                anchors.centerIn: parent
                width: Math.min(650, parent.width)
                height: parent.height
                cellWidth: 210
                cellHeight: 80
                model: endVm.areaList
                delegate: Rectangle {
                    id: areaTile
                    required property string areaId
                    required property string areaName
                    width: 200
                    height: 70
                    radius: 4
                    color: Theme.buttonColor
                    PlainText {
                        anchors.fill: parent
                        anchors.margins: 4
                        text: areaTile.areaName
                        color: "white"
                        font.bold: true
                        font.pixelSize: Theme.buttonPixelSize
                        elide: Text.ElideRight
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: endVm.selectArea(areaTile.areaId, areaTile.areaName)
                    }
                }
            }
        }
    }

    Column {
        id: right
        anchors.top: topBar.bottom
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 10
        width: 360
        spacing: 8

        Repeater {
            model: [
                { "label": "手牌号: ", "name": "cardField", "hint": "请输入手牌号" },
                { "label": "位置号: ", "name": "roomField", "hint": "请输入位置" },
                { "label": "推钟人: ", "name": "pushField", "hint": "请输入推钟人" }
            ]
            Row {
                required property var modelData
                required property int index
                spacing: 6
                height: 44
                Text { width: 70; height: 44; verticalAlignment: Text.AlignVCenter; text: modelData.label; color: Theme.textColor }
                Rectangle {
                    objectName: modelData.name
                    width: 270
                    height: 44
                    radius: 4
                    color: Theme.inputBoxColor
                    property string value: index === 0 ? endVm.cardNo : (index === 1 ? endVm.roomNo : endVm.pushNo)
                    PlainText {
                        anchors.fill: parent
                        anchors.leftMargin: 8
                        verticalAlignment: Text.AlignVCenter
                        text: parent.value !== "" ? parent.value : modelData.hint
                        color: parent.value !== "" ? Theme.textColor : Theme.placeholderColor
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: Func.delay15(endPage, index === 0 ? endPage.askCard
                                                            : (index === 1 ? endPage.askRoom : endPage.askPusher))
                    }
                }
            }
        }

        ListView {
            id: lines
            objectName: "newLines"
            width: parent.width
            height: 280
            clip: true
            model: endVm.newItemList
            Text {
                anchors.centerIn: parent
                visible: lines.count === 0 && endVm.checkingList.count === 0
                text: "已选项目"
                color: Theme.placeholderColor
                font.pixelSize: Theme.placeholderPixelSize
            }
            delegate: EndLineRow {
                width: lines.width
                page: endPage
                unconfirmedText: endVm.heldMark
            }
            // the lines of a booking still checked, below those being chosen; laid out by hand (no
            // positioner), so the strip and the lines never share a place while they come and go
            footer: Item {
                id: checkedLines
                objectName: "checkedLines"
                readonly property real rowHeight: 56   // a marked line's (EndLineRow.markedHeight)
                width: lines.width
                height: checkingStrip.height + checkedRows.count * rowHeight
                Rectangle {
                    id: checkingStrip
                    visible: checkedRows.count > 0
                    width: parent.width
                    height: visible ? checkingSum.height + 12 : 0
                    color: Theme.inputBoxColor
                    Text {
                        id: checkingSum
                        objectName: "checkingSum"
                        x: 8
                        y: 6
                        width: parent.width - 16
                        wrapMode: Text.Wrap
                        text: "正在核对 ¥" + endPage.money(endVm.checkingAmount)
                        font.pixelSize: 14
                        font.bold: true
                        color: Theme.warnColor
                    }
                }
                Repeater {
                    id: checkedRows
                    model: endVm.checkingList
                    delegate: EndLineRow {
                        y: checkingStrip.height + index * checkedLines.rowHeight
                        width: lines.width
                        page: endPage
                        checking: true
                    }
                }
            }
        }

        // What the checks of an end or a booking sent without an answer say.
        PendingNotes {
            width: parent.width
            watches: [endVm.ending, endVm.booking]
        }
        Row {
            spacing: 20
            readonly property bool checking: endVm.ending.checking || endVm.booking.checking
            TextButton {
                objectName: "directEnd"
                width: 160
                text: "直接下钟"
                enabled: !parent.checking
                opacity: endVm.isEnabled ? 1 : 0.6
                onClicked: endPage.end(1)
            }
            TextButton {
                objectName: "bookEnd"
                width: 160
                text: "下钟并录单"
                enabled: !parent.checking
                opacity: endVm.isEnabled ? 1 : 0.6
                onClicked: endPage.end(2)
            }
        }
    }
}
