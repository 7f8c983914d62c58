import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQml 2.15
import Module5Vm 1.0
import MyMessage 1.0
import GlobalConfig 1.0
import "../Components"
import "../DlgManager.js" as Dlg
import "../../js/Func.js" as Func
import "../../js/Figures.js" as Figures

// The terminal settings: readers, printer, speech, grids, confirmations, announcements and station
// numbers, kept in the local settings. Nothing is written until "保  存".
ScreenPage {
    id: page
    objectName: "module5Page"

    // Opens a dialog by name and returns its result (tests put a scripted double here).
    property var showDialog: defaultShowDialog
    readonly property var defaultShowDialog: function (name, properties) {
        return Dlg.showDialog(name, properties);
    }

    readonly property color markerColor: "#14A084"
    readonly property color noteColor: "red"
    readonly property color fieldColor: "#EDEEEF"
    readonly property int cardWidth: 440
    readonly property int labelWidth: 130

    vm: Module5Vm {
        id: vm
    }

    // Asks for a number through "numDlg" and hands the entered text to `apply`; a cancelled
    // dialog changes nothing, nor does an empty entry where `allowEmpty` is not set (where it is,
    // the dialog itself takes an empty entry, which clears the value).
    function askNumber(prompt, allowEmpty, apply) {
        Func.delay15(page, function () {
            var properties = { "strText": prompt };
            if (allowEmpty)
                properties.allowEmpty = true;
            var res = page.showDialog("numDlg", properties);
            if (res === undefined || res === null || !res.dlgResult)
                return;
            var text = res.num === undefined || res.num === null ? "" : String(res.num);
            if (text.length === 0 && !allowEmpty)
                return;
            apply(text);
        });
    }

    readonly property real intMax: 2147483647

    // The entry as the int the setting holds; null when it is no number, and refused with a
    // message when it is a fraction (never cut to its whole part) or does not fit (an int would
    // wrap it to a negative number).
    function toInt(text) {
        var n = Figures.typedWhole(text, "该项设置只能为整数，请输入整数");
        if (n.refusal !== undefined) {
            MyMessage.showError(n.refusal);
            return null;
        }
        if (n.value === undefined)
            return null;
        if (n.value > intMax) {
            MyMessage.showError("数值超出范围，最大为" + intMax);
            return null;
        }
        return n.value;
    }

    // A speech rate above 100 stands for a negative one: 101 is -1, 150 is -50.
    function enterSpeed(text) {
        var n = toInt(text);
        if (n !== null)
            vm.speed = n > 100 ? 100 - n : n;
    }

    function enterCount(property, text) {
        var n = toInt(text);
        if (n !== null)
            vm[property] = n;
    }

    function enterColumns(property, least, text) {
        var n = toInt(text);
        if (n === null)
            return;
        if (n < least) {
            MyMessage.showError("列数不能<" + least);
            return;
        }
        vm[property] = n;
    }

    function save() {
        vm.zytts = zyttsArea.text;
        vm.v5tts = v5ttsArea.text;
        vm.save();
    }

    component Card: Rectangle {
        id: card
        property string title
        default property alias content: body.data

        width: page.cardWidth
        height: body.y + body.height + 16
        radius: 6
        color: "white"

        Rectangle {
            id: marker
            x: 14
            y: 14
            width: 4
            height: 20
            color: page.markerColor
        }

        Text {
            anchors.left: marker.right
            anchors.leftMargin: 8
            anchors.verticalCenter: marker.verticalCenter
            text: card.title
            color: Theme.textColor
            font.pixelSize: 18
            font.bold: true
        }

        Column {
            id: body
            x: 20
            y: 46
            width: card.width - 40
            spacing: 10
        }
    }

    component Labelled: Row {
        property string label
        spacing: 10
        height: 36

        Text {
            width: page.labelWidth
            height: parent.height
            verticalAlignment: Text.AlignVCenter
            text: parent.label
            color: Theme.textColor
            font.pixelSize: 15
        }
    }

    // A row of a settings list: printer, port and voice names come from the system, so they are
    // listed as plain text.
    Component {
        id: plainRow
        ItemDelegate {
            width: ListView.view ? ListView.view.width : implicitWidth
            highlighted: ListView.isCurrentItem
            contentItem: Text {
                text: model.name
                textFormat: Text.PlainText
                font.pixelSize: 15
                elide: Text.ElideRight
                verticalAlignment: Text.AlignVCenter
            }
        }
    }

    // A combo box over a StringModel ("name"), showing and setting one index property.
    component SettingCombo: ComboBox {
        id: combo
        property string prop

        width: page.cardWidth - 40 - page.labelWidth - 10
        height: 36
        textRole: "name"
        font.pixelSize: 15
        onActivated: vm[prop] = index
        delegate: plainRow

        Binding {
            target: combo
            property: "currentIndex"
            value: vm[combo.prop]
            restoreMode: Binding.RestoreNone
        }
        // A rebuilt list keeps the position the view model holds.
        onCountChanged: {
            if (prop !== "")
                currentIndex = vm[prop];
        }
    }

    // A check box that shows and flips one flag property.
    component SettingCheck: CheckBox {
        id: box
        property string prop

        font.pixelSize: 15
        onClicked: vm[prop] = !vm[prop]

        Binding {
            target: box
            property: "checked"
            value: vm[box.prop]
            restoreMode: Binding.RestoreNone
        }
    }

    // A grey box showing a value; a touch asks for a new one.
    component NumberField: Rectangle {
        id: field
        property alias text: value.text
        signal tapped()

        width: 160
        height: 36
        radius: 4
        color: page.fieldColor

        Text {
            id: value
            objectName: "value"
            textFormat: Text.PlainText
            anchors.fill: parent
            anchors.leftMargin: 10
            verticalAlignment: Text.AlignVCenter
            color: Theme.textColor
            font.pixelSize: 15
        }

        MouseArea {
            anchors.fill: parent
            onClicked: field.tapped()
        }
    }

    // A red note; shows texts the program wrote and the USB reader's device key, so it is plain.
    component Note: Text {
        width: page.cardWidth - 40
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: page.noteColor
        font.pixelSize: 14
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.panelColor
    }

    Flickable {
        id: scroller
        objectName: "scroller"
        anchors.fill: parent
        anchors.bottomMargin: 70
        contentWidth: width
        contentHeight: cards.height + 32
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        ScrollBar.vertical: ScrollBar {}

        Flow {
            id: cards
            x: 16
            y: 16
            width: scroller.width - 32
            spacing: 16

            Card {
                title: "打印机配置"
                Labelled {
                    label: "打印机名称"
                    SettingCombo { objectName: "printCombo"; model: vm.pPrintModel; prop: "printIndex" }
                }
                Labelled {
                    label: "打印机属性"
                    SettingCombo { objectName: "printModeCombo"; model: vm.pPrintModeModel; prop: "printModeIndex" }
                }
            }

            Card {
                title: "TTS配置"
                Labelled {
                    label: "语   言"
                    SettingCombo { objectName: "langCombo"; model: vm.pLangModel; prop: "langIndex" }
                }
                Labelled {
                    label: "语音库"
                    SettingCombo { objectName: "voiceCombo"; model: vm.pVoiceModel; prop: "voiceIndex" }
                }
                Labelled {
                    label: "语   速"
                    NumberField {
                        objectName: "speedField"
                        text: vm.speed
                        onTapped: page.askNumber("请输入语速[>100为负数 101表示-1]", false, page.enterSpeed)
                    }
                }
                SettingCheck { objectName: "useTtsCheck"; text: "启用TTS"; prop: "isUseTts" }
            }

            Card {
                title: "读卡器配置"
                Labelled {
                    label: "员工读卡器串口"
                    SettingCombo { objectName: "comCombo"; model: vm.pComModel; prop: "comIndex" }
                }
                SettingCheck { objectName: "usbKbdCheck"; text: "使用USB键盘口"; prop: "isUsbKbd" }
                SettingCheck {
                    objectName: "usbKbdRfid8Check"
                    visible: vm.isUsbKbd
                    text: "键盘口 8位16进制"
                    prop: "isUsbKbdRfid8"
                }
                Note {
                    objectName: "usbDeviceText"
                    visible: vm.isUsbKbd
                    text: "设备: %1".arg(vm.usbKbdDeviceName)
                }
                Labelled {
                    label: "手牌读卡器类型"
                    SettingCombo { objectName: "handCombo"; model: vm.pHandModel; prop: "handIndex" }
                }
                Labelled {
                    label: "手牌读卡器串口"
                    SettingCombo { objectName: "handComCombo"; model: vm.pComModel; prop: "handComIndex" }
                }
                SettingCheck { objectName: "rfid8Check"; visible: vm.isVisRfid8; text: "8位16进制"; prop: "isRfid8" }
            }

            Card {
                title: "打印参数"
                SettingCheck { objectName: "singlePrintCheck"; text: "录单分单打印"; prop: "isSinglePrint" }
                SettingCheck { objectName: "openRoomPrintCheck"; text: "开房打印入住单"; prop: "isOpenRoomPrint" }
                Labelled {
                    label: "停钟打印份数"
                    NumberField {
                        objectName: "stopServerCountField"
                        text: vm.stopServerCount
                        onTapped: page.askNumber("请输入数量", false, function (t) { page.enterCount("stopServerCount", t); })
                    }
                }
                Labelled {
                    label: "离房打印份数"
                    NumberField {
                        objectName: "leaveRoomCountField"
                        text: vm.leaveRoomCount
                        onTapped: page.askNumber("请输入数量", false, function (t) { page.enterCount("leaveRoomCount", t); })
                    }
                }
            }

            Card {
                title: "消费参数"
                SettingCheck { objectName: "noMethodCheck"; text: "不选择做法"; prop: "isNoMethod" }
                SettingCheck { objectName: "smallImgCheck"; text: "小图模式"; prop: "isSmallImgMode" }
                SettingCheck { objectName: "zyNeedAuthCheck"; text: "助浴功能需要授权"; prop: "isZyNeedAuth" }
                SettingCheck { objectName: "callNextNeedAuthCheck"; text: "叫下一位需要授权"; prop: "isCallNextNeedAuth" }
                SettingCheck { objectName: "callMoreNeedAuthCheck"; text: "叫多位需要授权"; prop: "isCallMoreNeedAuth" }
            }

            Card {
                title: "技师参数"
                Labelled {
                    label: "默认起钟类型"
                    SettingCombo {
                        objectName: "jsAssCombo"
                        prop: "jsAssIndex"
                        model: ListModel {
                            ListElement { name: "轮 钟"; code: "0" }
                            ListElement { name: "点 钟"; code: "1" }
                            ListElement { name: "选 钟"; code: "2" }
                            ListElement { name: "捡 钟"; code: "3" }
                        }
                    }
                }
            }

            Card {
                title: "显示列数"
                Labelled {
                    label: "消费录入列数"
                    NumberField {
                        objectName: "consItemCountField"
                        text: vm.consItemCount
                        onTapped: page.askNumber("请输入数量", false, function (t) { page.enterColumns("consItemCount", 5, t); })
                    }
                }
                Labelled {
                    label: "技师项目列数"
                    NumberField {
                        objectName: "jsItemCountField"
                        text: vm.jsItemCount
                        onTapped: page.askNumber("请输入数量", false, function (t) { page.enterColumns("jsItemCount", 5, t); })
                    }
                }
                Labelled {
                    label: "房态显示列数"
                    NumberField {
                        objectName: "roomItemCountField"
                        text: vm.roomItemCount
                        onTapped: page.askNumber("请输入数量", false, function (t) { page.enterColumns("roomItemCount", 8, t); })
                    }
                }
            }

            Card {
                title: "助浴TTS内容"
                TextArea {
                    id: zyttsArea
                    objectName: "zyttsArea"
                    width: page.cardWidth - 40
                    height: 80
                    wrapMode: TextEdit.Wrap
                    textFormat: TextEdit.PlainText
                    font.pixelSize: 15
                    text: vm.zytts
                    background: Rectangle { color: page.fieldColor; radius: 4 }
                }
                Note { text: "注: %1表示手牌号必须包含" }
                Labelled {
                    label: "播报次数"
                    NumberField {
                        objectName: "zyCountField"
                        text: vm.zyCount
                        onTapped: page.askNumber("请输入次数", false, function (t) { page.enterCount("zyCount", t); })
                    }
                }
            }

            Card {
                title: "电子秤配置"
                Labelled {
                    label: "电子秤串口"
                    SettingCombo { objectName: "sensorCombo"; model: vm.pComModel; prop: "sensorIndex" }
                }
            }

            Card {
                title: "技师叫号配置"
                Grid {
                    columns: 2
                    columnSpacing: 20
                    rowSpacing: 6
                    SettingCheck { objectName: "v5UpMoveCheck"; text: "上移需要授权"; prop: "isV5UpMoveNeedAuth" }
                    SettingCheck { objectName: "v5DownMoveCheck"; text: "下移需要授权"; prop: "isV5DownMoveNeedAuth" }
                    SettingCheck { objectName: "v5CallCheck"; text: "叫号需要授权"; prop: "isV5CallNeedAuth" }
                    SettingCheck { objectName: "v5PassCheck"; text: "过号需要授权"; prop: "isV5PassNeedAuth" }
                    SettingCheck { objectName: "v5DelCheck"; text: "删除需要授权"; prop: "isV5DelNeedAuth" }
                    SettingCheck { objectName: "v5CallNextCheck"; text: "叫下一位需要授权"; prop: "isV5CallNextNeedAuth" }
                }
                TextArea {
                    id: v5ttsArea
                    objectName: "v5ttsArea"
                    width: page.cardWidth - 40
                    height: 80
                    wrapMode: TextEdit.Wrap
                    textFormat: TextEdit.PlainText
                    font.pixelSize: 15
                    text: vm.v5tts
                    background: Rectangle { color: page.fieldColor; radius: 4 }
                }
                Note { text: "注: [box]表示手牌号, \n[room]表示位置, [name]表示项目名称" }
                Labelled {
                    label: "播报次数"
                    NumberField {
                        objectName: "v5CountField"
                        text: vm.v5Count
                        onTapped: page.askNumber("请输入次数", false, function (t) { page.enterCount("v5Count", t); })
                    }
                }
            }

            Card {
                title: "公用叫号播报配置"
                SettingCheck { objectName: "commonPlayCheck"; text: "启用"; prop: "isCommonPlay" }
                Note { text: "启用后不进入功能模块也可播报叫号内容" }
                Labelled {
                    label: "助浴工作站点号"
                    NumberField {
                        objectName: "zyPosField"
                        text: vm.zyPos
                        onTapped: page.askNumber("请输入站点号", true, function (t) { vm.zyPos = t; })
                    }
                }
                Labelled {
                    label: "技师工作站点号"
                    NumberField {
                        objectName: "jsPosField"
                        text: vm.jsPos
                        onTapped: page.askNumber("请输入站点号", true, function (t) { vm.jsPos = t; })
                    }
                }
            }
        }
    }

    TextButton {
        objectName: "saveButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        width: 160
        height: 44
        buttonColor: Theme.confirmColor
        text: "保  存"
        onClicked: page.save()
    }
}
