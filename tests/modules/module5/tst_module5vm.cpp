// The settings screen's view model on a private store per test, with scripted printers,
// keyboard devices, serial ports and a recording speech engine.
#include "common/LocalSettings.h"
#include "common/MyMessage.h"
#include "modules/module5/Module5Vm.h"
#include "modules/module5/StringModel.h"

#include "ServiceTestKit.h"
#include "SettingsFixture.h"

#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

using orvtest::keyboard;
using Rows = QMap<QString, QString>;

namespace {

const QString ReaderA = QStringLiteral("VID_1A2B&PID_3C4D");
const QString ReaderB = QStringLiteral("VID_046D&PID_C31C");
// Compared as a whole with the message shown, so it must match the screen's wording exactly.
const QString UsbRefusal = QStringLiteral("未检测到USB键盘口读卡器设备，请先插入设备再保存");

// Writes over the listed keys and leaves other rows alone, so a test can also call it half-way to
// change one setting. A failed check marks the test as failed but returns from this helper only.
void store(const Rows &rows)
{
    for (auto it = rows.cbegin(); it != rows.cend(); ++it)
        QVERIFY(orv::setSqlData(it.key(), it.value()));
}

// Takes the first argument of each recorded signal, in the order in which they were sent.
QStringList texts(const QSignalSpy &spy)
{
    QStringList out;
    for (const auto &args : spy)
        out << args.at(0).toString();
    return out;
}

} // namespace

// The view model loads its settings while it is built, so a test fills the store and scripts the
// platform before calling makeVm(). Building a second one stands for opening the screen again.
class TestModule5Vm : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void stringModel();

    void freshTerminal();
    void loading_data();
    void loading();
    void savingRules_data();
    void savingRules();
    void portsOutsideTheList_data();
    void portsOutsideTheList();
    void refusedUsbSaveWritesNothing();
    void storeFailureStopsTheSave_data();
    void storeFailureStopsTheSave();
    void freeTextRoundTrips();

    void firstScanOnlyRecords();
    void pluggedReaderShownAndSaved();
    void pulledReaderIsForgotten();
    void duplicateKeysOnce();
    void storedKeyAndNewReader();
    void ticksOnlyWhileChecked();

    void printers();
    void speechLists();
    void languageChange();
    void speechWithoutEngine();
    void systemPortsFollowTheFixedOnes();

private:
    // The sources point at m_platform itself, so later changes to its lists reach a view model
    // that is already open.
    std::unique_ptr<Module5Vm> makeVm() { return std::make_unique<Module5Vm>(m_platform.sources()); }

    std::unique_ptr<orvtest::PrivateStore> m_store;
    orvtest::ScriptedPlatform m_platform;
};

void TestModule5Vm::init()
{
    m_store = std::make_unique<orvtest::PrivateStore>();
    QVERIFY(m_store->ready());
    // Assigned in place, so the object keeps its address while the lists, the scan count and the
    // refusal key go back to their defaults and the speech record is a new one.
    m_platform = orvtest::ScriptedPlatform();
}

void TestModule5Vm::cleanup()
{
    // Returns to the previous folder before the next init() records the current one as the place
    // to go back to.
    m_store.reset();
}

void TestModule5Vm::stringModel()
{
    StringModel model;
    orvtest::checkModel(&model);
    QCOMPARE(model.roleNames(), (QHash<int, QByteArray>{{1, "name"}}));
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);

    // An update replaces the whole list with one model reset, even when the length stays the same,
    // because the texts may still differ.
    model.update({"", "COM1"});
    model.update({"x", "y"});   // same length: still one reset
    QCOMPARE(resets.count(), 2);
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.getAll(), (QList<QString>{"x", "y"}));
    QCOMPARE(orvtest::roleValue(model, 1, "name").toString(), QStringLiteral("y"));
    // A role other than 1, or a row past the end, must give an invalid value.
    QVERIFY(!model.data(model.index(0), 2).isValid());
    QVERIFY(!model.data(model.index(5), 1).isValid());
    // The model is flat: a row used as a parent has no children.
    QCOMPARE(model.rowCount(model.index(0)), 0);
}

void TestModule5Vm::freshTerminal()
{
    auto vm = makeVm();
    // The properties are read by name, as QML reads them, and compared as text. With speech off
    // both lists are empty; the language index is then -1, while the voice index stays 0.
    const QVariantMap shown{
        {"printIndex", 0}, {"printModeIndex", 0}, {"comIndex", 0}, {"handComIndex", 0}, {"sensorIndex", 0},
        {"handIndex", 0}, {"isUsbKbd", false}, {"usbKbdBlock", true}, {"usbKbdIndex", 0},
        {"usbKbdDeviceName", ""}, {"jsItemCount", 8}, {"consItemCount", 8}, {"roomItemCount", 8},
        {"stopServerCount", 0}, {"leaveRoomCount", 0}, {"jsAssIndex", 0}, {"zyCount", 2}, {"v5Count", 2},
        {"isUseTts", false}, {"langIndex", -1}, {"voiceIndex", 0}, {"langList", QStringList()},
        {"voiceList", QStringList()}, {"speed", 0}, {"zytts", "请%1号贵宾前往助浴区"},
        {"v5tts", "请[box]号贵宾前往助浴区, 位置[room], 项目[name]"}, {"isCommonPlay", false},
        {"zyPos", ""}, {"jsPos", ""}, {"isRfid8", false}, {"isVisRfid8", false}};
    for (auto it = shown.cbegin(); it != shown.cend(); ++it)
        QCOMPARE(qMakePair(it.key(), vm->property(it.key().toLatin1()).toString()),
                 qMakePair(it.key(), it.value().toString()));
    QCOMPARE(vm->pHandModel()->getAll(), (QList<QString>{"使用员工读卡器", "使用手牌读卡器"}));
    QCOMPARE(vm->pPrintModeModel()->getAll(), (QList<QString>{"TM48", "TM42"}));
    // The empty first entry means "no port" and puts COMn at index n. Ports beyond the fixed ones
    // therefore start at index 9.
    QCOMPARE(vm->comList(), (QStringList{"", "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8"}));
    QCOMPARE(m_platform.speech->created, 0);   // speech off: no engine

    // MyMessage is shared by the whole process, so the spy is created just before the save it
    // watches.
    QSignalSpy messages(MyMessage::getInstance(), &MyMessage::showMessageSignal);
    QVERIFY(vm->save());
    QCOMPARE(texts(messages), QStringList{"参数保存成功"});
    // This is the full set of keys a save writes, and an extra row would fail the comparison too.
    // Flags that are off are stored as an empty text, except staff_device_block_input, which uses
    // "1" and "0". tts_language and tts_voice are absent because the empty lists offer nothing to
    // choose.
    const Rows expected{
        {"print", ""}, {"print_mode", "0"}, {"staff_device_com", ""}, {"staff_device_type", "0"},
        {"staff_device_vidpid", ""}, {"staff_device_block_input", "1"}, {"staff_device_rfid8", ""},
        {"is_single_print", ""}, {"is_open_room_print", ""}, {"is_no_method", ""}, {"is_small_img_mode", ""},
        {"is_zy_need_auth", ""}, {"is_call_next_need_auth", ""}, {"is_call_more_need_auth", ""},
        {"tts_speed", "0"}, {"cons_item_count", "8"}, {"js_item_count", "8"}, {"room_item_count", "8"},
        {"stop_server_print_count", "0"}, {"leave_room_print_count", "0"}, {"is_use_tts", ""},
        {"js_assign_type", "0"}, {"hand_card_device", "0"}, {"hand_card_com", ""}, {"sensor_com", ""},
        {"zy_count", "2"}, {"is_rfid_8", ""}, {"zy_tts_text", "请%1号贵宾前往助浴区"},
        {"is_v5_up_move_need_auth", ""}, {"is_v5_down_move_need_auth", ""}, {"is_v5_pass_need_auth", ""},
        {"is_v5_del_need_auth", ""}, {"is_v5_call_need_auth", ""}, {"is_v5_call_next_need_auth", ""},
        {"v5_tts_text", "请[box]号贵宾前往助浴区, 位置[room], 项目[name]"}, {"v5_count", "2"},
        {"is_common_play", ""}, {"zy_pos", ""}, {"js_pos", ""}};
    QCOMPARE(orvtest::storedRows(), expected);

    // A second save must replace the rows and not add new ones. The map alone would hide a
    // repeated key, so repeats are collected separately.
    QStringList duplicates;
    QVERIFY(vm->save());
    QCOMPARE(orvtest::storedRows(&duplicates), expected);
    QCOMPARE(duplicates, QStringList());
}

void TestModule5Vm::loading_data()
{
    QTest::addColumn<Rows>("stored");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QVariant>("shown");

    QTest::newRow("staff port COM3") << Rows{{"staff_device_com", "COM3"}} << "comIndex" << QVariant(3);
    // COM9 is not among the fixed ports, which fill indexes 0 to 8, so it is added after them and
    // chosen at index 9.
    QTest::newRow("staff port not listed") << Rows{{"staff_device_com", "COM9"}} << "comIndex" << QVariant(9);
    QTest::newRow("hand port not listed") << Rows{{"hand_card_com", "COM12"}} << "handComIndex" << QVariant(9);
    QTest::newRow("scale port COM8") << Rows{{"sensor_com", "COM8"}} << "sensorIndex" << QVariant(8);
    // The limit for this count lies between 4 and 5: 4 is replaced by the default 8, and 5 is
    // kept.
    QTest::newRow("js columns 4") << Rows{{"js_item_count", "4"}} << "jsItemCount" << QVariant(8);
    QTest::newRow("js columns 5") << Rows{{"js_item_count", "5"}} << "jsItemCount" << QVariant(5);
    QTest::newRow("consumption columns 4") << Rows{{"cons_item_count", "4"}} << "consItemCount" << QVariant(8);
    QTest::newRow("consumption columns 5") << Rows{{"cons_item_count", "5"}} << "consItemCount" << QVariant(5);
    // The room board needs more columns than the other two screens: 7 already falls back to 8.
    QTest::newRow("room columns 7") << Rows{{"room_item_count", "7"}} << "roomItemCount" << QVariant(8);
    QTest::newRow("room columns 9") << Rows{{"room_item_count", "9"}} << "roomItemCount" << QVariant(9);
    QTest::newRow("small pictures 1") << Rows{{"is_small_img_mode", "1"}} << "isSmallImgMode" << QVariant(true);
    QTest::newRow("small pictures 0") << Rows{{"is_small_img_mode", "0"}} << "isSmallImgMode" << QVariant(false);
    QTest::newRow("small pictures absent") << Rows{} << "isSmallImgMode" << QVariant(false);
    QTest::newRow("common play empty") << Rows{{"is_common_play", ""}} << "isCommonPlay" << QVariant(false);
    QTest::newRow("common play 0") << Rows{{"is_common_play", "0"}} << "isCommonPlay" << QVariant(false);
    QTest::newRow("common play 1") << Rows{{"is_common_play", "1"}} << "isCommonPlay" << QVariant(true);
    // Turning speech off does not hide or reset the other announcement settings.
    QTest::newRow("speech off keeps the count") << Rows{{"is_use_tts", ""}, {"zy_count", "5"}} << "zyCount"
                                                << QVariant(5);
    QTest::newRow("speech off keeps the template")
        << Rows{{"is_use_tts", "0"}, {"zy_tts_text", "请%1号到前台"}} << "zytts" << QVariant("请%1号到前台");
    QTest::newRow("RuvaZ5 count absent") << Rows{} << "v5Count" << QVariant(2);
    // An absent count gives the default 2, but a text that is not a number gives 0.
    QTest::newRow("RuvaZ5 count not a number") << Rows{{"v5_count", "two"}} << "v5Count" << QVariant(0);
    QTest::newRow("RuvaZ5 template") << Rows{{"v5_tts_text", "[box]"}} << "v5tts" << QVariant("[box]");
    // An empty value means on for this flag; the other flags shown here read an empty value as
    // off.
    QTest::newRow("block input empty") << Rows{{"staff_device_block_input", ""}} << "usbKbdBlock"
                                       << QVariant(true);
    QTest::newRow("block input 0") << Rows{{"staff_device_block_input", "0"}} << "usbKbdBlock"
                                   << QVariant(false);
    QTest::newRow("USB reader") << Rows{{"staff_device_type", "1"}} << "isUsbKbd" << QVariant(true);
    QTest::newRow("print mode 1") << Rows{{"print_mode", "1"}} << "printModeIndex" << QVariant(1);
    // There are two print modes, at indexes 0 and 1, so a stored 2 falls back to the first.
    QTest::newRow("print mode 2") << Rows{{"print_mode", "2"}} << "printModeIndex" << QVariant(0);
    QTest::newRow("hand reader") << Rows{{"hand_card_device", "1"}} << "handIndex" << QVariant(1);
    // The same fallback as for the print mode: the reader list has two entries.
    QTest::newRow("hand reader 2") << Rows{{"hand_card_device", "2"}} << "handIndex" << QVariant(0);
    QTest::newRow("negative rate") << Rows{{"tts_speed", "-5"}} << "speed" << QVariant(-5);
    QTest::newRow("clock type") << Rows{{"js_assign_type", "3"}} << "jsAssIndex" << QVariant(3);
    QTest::newRow("copies") << Rows{{"stop_server_print_count", "2"}} << "stopServerCount" << QVariant(2);
    // The station is kept as text; as a number, "07" would lose its leading zero.
    QTest::newRow("station") << Rows{{"zy_pos", "07"}} << "zyPos" << QVariant("07");
    QTest::newRow("8 hex digits") << Rows{{"is_rfid_8", "1"}} << "isRfid8" << QVariant(true);
}

void TestModule5Vm::loading()
{
    QFETCH(Rows, stored);
    QFETCH(QString, property);
    QFETCH(QVariant, shown);
    // Has to run before makeVm(), which reads the rows once while building.
    store(stored);
    auto vm = makeVm();
    QCOMPARE(vm->property(property.toLatin1()), shown);
}

void TestModule5Vm::savingRules_data()
{
    // "saved" lists the keys a row is about; savingRules() does not look at the others.
    QTest::addColumn<Rows>("stored");
    QTest::addColumn<QVariantMap>("edits");
    QTest::addColumn<Rows>("saved");

    // Without %1 the announcement has no place for the number, so the template is saved as empty.
    QTest::newRow("template without %1") << Rows{} << QVariantMap{{"zytts", "请到助浴区"}}
                                         << Rows{{"zy_tts_text", ""}};
    QTest::newRow("8 hex digits set") << Rows{} << QVariantMap{{"isRfid8", true}} << Rows{{"is_rfid_8", "1"}};
    QTest::newRow("8 hex digits clear") << Rows{{"is_rfid_8", "1"}} << QVariantMap{{"isRfid8", false}}
                                        << Rows{{"is_rfid_8", ""}};
    // A negative count is skipped by the save, which leaves the earlier 7 in the table. The speech
    // rate in the next row may be negative and is written.
    QTest::newRow("negative count not written") << Rows{{"zy_count", "7"}} << QVariantMap{{"zyCount", -1}}
                                                << Rows{{"zy_count", "7"}};
    QTest::newRow("negative rate") << Rows{} << QVariantMap{{"speed", -3}} << Rows{{"tts_speed", "-3"}};
    // A stored "0" loads as off, and off is written back as an empty text, so a save without edits
    // still changes this row.
    QTest::newRow("common play 0 rewritten clear") << Rows{{"is_common_play", "0"}} << QVariantMap{}
                                                   << Rows{{"is_common_play", ""}};
    QTest::newRow("speech off keeps announcements")
        << Rows{{"zy_count", "5"}, {"zy_tts_text", "请%1号到前台"}} << QVariantMap{}
        << Rows{{"zy_count", "5"}, {"zy_tts_text", "请%1号到前台"}};
    QTest::newRow("RuvaZ5 count absent") << Rows{} << QVariantMap{} << Rows{{"v5_count", "2"}};
    QTest::newRow("station cleared") << Rows{{"zy_pos", "3"}} << QVariantMap{{"zyPos", ""}}
                                     << Rows{{"zy_pos", ""}};
    // An index is turned back into what it stands for: port index 2 is stored as COM2. Clearing
    // the block flag stores "0", because an empty value would load as on.
    QTest::newRow("flags and counts") << Rows{}
                                      << QVariantMap{{"isSmallImgMode", true}, {"isV5DelNeedAuth", true},
                                                     {"consItemCount", 6}, {"handIndex", 1},
                                                     {"usbKbdBlock", false}, {"comIndex", 2}}
                                      << Rows{{"is_small_img_mode", "1"}, {"is_v5_del_need_auth", "1"},
                                              {"cons_item_count", "6"}, {"hand_card_device", "1"},
                                              {"staff_device_block_input", "0"}, {"staff_device_com", "COM2"}};
    // With the USB box clear, the save empties the reader's key, so an old key cannot come back
    // when the box is ticked later.
    QTest::newRow("USB reader off forgets the key")
        << Rows{{"staff_device_vidpid", ReaderA}} << QVariantMap{{"isUsbKbd", false}}
        << Rows{{"staff_device_vidpid", ""}, {"staff_device_type", "0"}};
    // No keyboard is plugged in here, yet the save is accepted, because the stored key already
    // names a reader. The key is written back without its outer spaces.
    QTest::newRow("USB reader keeps the trimmed key")
        << Rows{{"staff_device_vidpid", " " + ReaderA + " "}} << QVariantMap{{"isUsbKbd", true}}
        << Rows{{"staff_device_vidpid", ReaderA}, {"staff_device_type", "1"}};
}

void TestModule5Vm::savingRules()
{
    QFETCH(Rows, stored);
    QFETCH(QVariantMap, edits);
    QFETCH(Rows, saved);
    store(stored);
    auto vm = makeVm();
    // setProperty() returns false for a name the class does not declare, so a misspelled edit
    // fails here instead of having no effect.
    for (auto it = edits.cbegin(); it != edits.cend(); ++it)
        QVERIFY(vm->setProperty(it.key().toLatin1(), it.value()));
    QVERIFY(vm->save());
    const Rows rows = orvtest::storedRows();
    // The placeholder tells a missing row from one stored with an empty value.
    for (auto it = saved.cbegin(); it != saved.cend(); ++it)
        QCOMPARE(qMakePair(it.key(), rows.value(it.key(), "<absent>")), qMakePair(it.key(), it.value()));
}

void TestModule5Vm::portsOutsideTheList_data()
{
    QTest::addColumn<QStringList>("listedAtOpen");
    QTest::addColumn<QStringList>("listedAtSave");

    // In the first row the system lists no port at any time; in the second both adapters are there
    // when the page opens and gone when it saves.
    QTest::newRow("not listed when the page opens") << QStringList() << QStringList();
    QTest::newRow("gone before the save") << QStringList{"/dev/ttyUSB0", "/dev/ttyUSB1"} << QStringList();
}

// A port the system does not list (an adapter unplugged or renamed for a moment) is kept by a save
// that changes something else, for each of the three readers, and shows as the chosen entry.
void TestModule5Vm::portsOutsideTheList()
{
    QFETCH(QStringList, listedAtOpen);
    QFETCH(QStringList, listedAtSave);
    // Each reader gets a port outside the fixed COM1 to COM8, so all three rely on an added entry.
    store({{"staff_device_com", "/dev/ttyUSB0"}, {"hand_card_com", "COM12"}, {"sensor_com", "/dev/ttyUSB1"}});
    m_platform.ports = listedAtOpen;
    auto vm = makeVm();
    // The check goes through the list and not a fixed index, since the position depends on what
    // was listed at opening.
    QCOMPARE(vm->comList().value(vm->comIndex()), QString("/dev/ttyUSB0"));
    QCOMPARE(vm->pComModel()->getAll().value(vm->comIndex()), QString("/dev/ttyUSB0"));
    QCOMPARE(vm->comList().value(vm->handComIndex()), QString("COM12"));
    QCOMPARE(vm->comList().value(vm->sensorIndex()), QString("/dev/ttyUSB1"));
    // The sources are read at each call, so a save that looked the ports up again would now find
    // none of them.
    m_platform.ports = listedAtSave;
    // An unrelated edit: the save has something to change while the ports were left untouched.
    vm->setIsNoMethod(true);
    QVERIFY(vm->save());
    Rows rows = orvtest::storedRows();
    QCOMPARE(rows.value("staff_device_com"), QString("/dev/ttyUSB0"));
    QCOMPARE(rows.value("hand_card_com"), QString("COM12"));
    QCOMPARE(rows.value("sensor_com"), QString("/dev/ttyUSB1"));

    // Another choice of the operator replaces it.
    vm->setComIndex(vm->comList().indexOf("COM2"));
    // Index 0 is the empty entry, so the scale's port is cleared on purpose and must not be
    // restored as a missing one.
    vm->setSensorIndex(0);
    QVERIFY(vm->save());
    rows = orvtest::storedRows();
    QCOMPARE(rows.value("staff_device_com"), QString("COM2"));
    QCOMPARE(rows.value("sensor_com"), QString(""));
}

void TestModule5Vm::refusedUsbSaveWritesNothing()
{
    // The stored values differ from the edits below, so any write by the refused save would show.
    store({{"print", "old"}, {"staff_device_type", "0"}, {"zy_pos", "3"}});
    m_platform.printers = QStringList{"receipts"};
    auto vm = makeVm();
    vm->setPrintIndex(1);
    vm->setIsUsbKbd(true);
    vm->setZyPos("9");
    // Taken after the edits and just before the save, so a difference can come from save() alone.
    const Rows before = orvtest::storedRows();

    QSignalSpy messages(MyMessage::getInstance(), &MyMessage::showMessageSignal);
    // The USB box is ticked, but there is neither a plugged reader nor a stored key. The refusal
    // has to come before the first write: "print" staying "old" shows that even the printer's
    // settings were not touched.
    QVERIFY(!vm->save());
    QCOMPARE(texts(messages), QStringList{UsbRefusal});
    QCOMPARE(orvtest::storedRows(), before);
}

void TestModule5Vm::storeFailureStopsTheSave_data()
{
    QTest::addColumn<bool>("unopenable");
    QTest::addColumn<QString>("refuseFrom");
    QTest::addColumn<QString>("message");

    // The store's file is a folder: nothing opens, nothing is read or written.
    QTest::newRow("store cannot be opened") << true << QString() << "保存打印机参数失败";
    // "print" belongs to the first group a save writes, so its refusal is reported as a printer
    // failure. Refusing from staff_device_com lets the printer group through and fails in the
    // reader group.
    QTest::newRow("printer keys refused") << false << "print" << "保存打印机参数失败";
    QTest::newRow("reader keys refused") << false << "staff_device_com" << "保存读卡器参数失败";
}

void TestModule5Vm::storeFailureStopsTheSave()
{
    QFETCH(bool, unopenable);
    QFETCH(QString, refuseFrom);
    QFETCH(QString, message);
    m_platform.refuseFrom = refuseFrom;
    auto vm = makeVm();
    // is_no_method serves as a probe: it is written after both groups, so its absence shows that
    // the save went no further.
    vm->setIsNoMethod(true);
    // Done after the view model has loaded from a good file, so it is the save that fails. The
    // names are relative and lie in the private folder.
    if (unopenable) {
        QVERIFY(QFile::remove("orvane_pad.db"));
        QVERIFY(QDir().mkdir("orvane_pad.db"));
    }
    QSignalSpy messages(MyMessage::getInstance(), &MyMessage::showMessageSignal);
    QVERIFY(!vm->save());
    // Checks that the expected message is among those shown, as others may accompany it.
    QVERIFY2(texts(messages).contains(message), qPrintable(texts(messages).join(" | ")));
    QVERIFY(!texts(messages).contains("参数保存成功"));
    // Skipped for a store that cannot be opened: storedRows() returns an empty map then, and the
    // check would prove nothing.
    if (!unopenable)
        QVERIFY(!orvtest::storedRows().contains("is_no_method"));   // the save stopped there
}

void TestModule5Vm::freeTextRoundTrips()
{
    store({{"is_use_tts", "1"}});
    // Quotes, semicolons and SQL comment marks must be stored as plain text. The %1 has to stay
    // in, as a template without it would be saved as empty.
    const QString zy = QStringLiteral("请'%1'号\"贵宾\"; DROP TABLE sys_config; -- 前往助浴区");
    const QString v5 = QStringLiteral("[box]'); DELETE FROM sys_config; --");
    const QString pos = QStringLiteral("1' OR '1'='1");
    auto vm = makeVm();
    vm->setZytts(zy);
    vm->setV5tts(v5);
    vm->setJsPos(pos);
    QVERIFY(vm->save());

    // A second view model reads the texts back from the store, so the fields of the first cannot
    // hide a loss.
    auto again = makeVm();
    QCOMPARE(again->zytts(), zy);
    QCOMPARE(again->v5tts(), v5);
    QCOMPARE(again->jsPos(), pos);
    QCOMPARE(orvtest::storedRows().value("print_mode"), QString("0"));   // the table is still there
}

void TestModule5Vm::firstScanOnlyRecords()
{
    // The first entry has no key, as a built-in keyboard has none; the second is a reader that is
    // already plugged in when the page opens.
    m_platform.keyboards = QStringList{keyboard("", 2), keyboard(ReaderA, 5)};
    store({{"staff_device_type", "1"}});
    auto vm = makeVm();
    QCOMPARE(vm->usbKbdKeys(), (QStringList{"", ReaderA}));   // no key: the built-in keyboard is left out
    // Index 0 is the entry for automatic detection and its key is empty, so listed readers start
    // at index 1.
    QCOMPARE(vm->pUsbKbdModel()->getAll(), (QList<QString>{"自动识别(新插入的设备)", ReaderA}));
    QCOMPARE(vm->usbKbdDeviceName(), QString());   // present from the start: not new
    QCOMPARE(vm->usbKbdIndex(), 0);
    // Refused: automatic detection is chosen, nothing was plugged in since the page opened, and
    // the store holds no key.
    QVERIFY(!vm->save());
}

void TestModule5Vm::pluggedReaderShownAndSaved()
{
    // Built while no keyboard is present, so the first scan records none and ReaderA counts as new
    // when it appears.
    auto vm = makeVm();
    QSignalSpy named(vm.get(), &Module5Vm::usbKbdDeviceNameChanged);
    vm->setIsUsbKbd(true);
    m_platform.keyboards = QStringList{keyboard(ReaderA, 5)};
    // Scans directly instead of waiting for the timer.
    vm->refreshUsbKbdDevices();
    QCOMPARE(vm->usbKbdDeviceName(), ReaderA);
    QCOMPARE(named.count(), 1);
    // The choice stays on automatic detection; the name shown and the key saved come from the
    // newly found device, not from the index.
    QCOMPARE(vm->usbKbdIndex(), 0);

    QVERIFY(vm->save());
    QCOMPARE(orv::getSqlData("staff_device_vidpid"), ReaderA);
    QCOMPARE(orv::getSqlData("staff_device_type"), QString("1"));
}

void TestModule5Vm::pulledReaderIsForgotten()
{
    auto vm = makeVm();
    vm->setIsUsbKbd(true);
    m_platform.keyboards = QStringList{keyboard(ReaderA, 5)};
    vm->refreshUsbKbdDevices();
    // The reader is pulled out before any save, so its key must not survive in the screen or be
    // stored.
    m_platform.keyboards.clear();
    vm->refreshUsbKbdDevices();
    QCOMPARE(vm->usbKbdDeviceName(), QString());
    QCOMPARE(vm->usbKbdKeys(), QStringList{""});
    QVERIFY(!vm->save());
    // Plugged in again later, it counts as new once more.
    m_platform.keyboards = QStringList{keyboard(ReaderA, 6)};
    // The event node is now 6 instead of 5; the reader is known by its key, so the new node does
    // not matter.
    vm->refreshUsbKbdDevices();
    QCOMPARE(vm->usbKbdDeviceName(), ReaderA);
}

void TestModule5Vm::duplicateKeysOnce()
{
    const QString lower = QStringLiteral("vid_1a2b&pid_3c4d");
    // ReaderA appears on two event nodes, as one device can, and is listed once. The lower-case
    // key is a separate entry, because keys are compared with their case.
    m_platform.keyboards = QStringList{keyboard(ReaderA, 5), keyboard(ReaderA, 6), keyboard(lower, 7)};
    store({{"staff_device_vidpid", lower}});
    auto vm = makeVm();
    QCOMPARE(vm->usbKbdKeys(), (QStringList{"", ReaderA, lower}));
    // The stored key matches its exact spelling at index 2, after the automatic entry and ReaderA.
    QCOMPARE(vm->usbKbdIndex(), 2);
    QCOMPARE(vm->usbKbdDeviceName(), lower);
}

void TestModule5Vm::storedKeyAndNewReader()
{
    m_platform.keyboards = QStringList{keyboard(ReaderA, 5)};
    // The key is stored, so the reader is shown by name although it was present from the start and
    // is not new.
    store({{"staff_device_type", "1"}, {"staff_device_vidpid", ReaderA}});
    auto vm = makeVm();
    QCOMPARE(vm->usbKbdDeviceName(), ReaderA);
    QCOMPARE(vm->usbKbdIndex(), 1);

    m_platform.keyboards = QStringList{keyboard(ReaderA, 5), keyboard(ReaderB, 8)};
    vm->refreshUsbKbdDevices();
    // Shown as it will be saved: the newly plugged reader.
    QCOMPARE(vm->usbKbdDeviceName(), ReaderB);
    // The index still points at ReaderA, but a reader plugged in while the page is open takes
    // precedence, both in the name shown and in the key saved.
    QCOMPARE(vm->usbKbdIndex(), 1);
    QVERIFY(vm->save());
    QCOMPARE(orv::getSqlData("staff_device_vidpid"), ReaderB);
}

void TestModule5Vm::ticksOnlyWhileChecked()
{
    auto vm = makeVm();
    QCOMPARE(m_platform.scans, 1);   // the construction's scan
    QSignalSpy ticks(vm->scanTimer(), &QTimer::timeout);
    QVERIFY(vm->scanTimer()->isActive());
    QCOMPARE(vm->scanTimer()->interval(), 1500);
    // Shortened from 1500 ms so that the ticks below come quickly; a running QTimer takes the new
    // interval at once.
    vm->scanTimer()->setInterval(10);

    m_platform.keyboards = QStringList{keyboard(ReaderA, 5)};   // plugged in while the box is clear
    // Waits for three real ticks instead of a fixed time, so the unchanged scan count proves that
    // a tick does not scan while the box is clear. The 20 seconds are just an upper limit.
    QTRY_VERIFY_WITH_TIMEOUT(ticks.count() >= 3, 20000);
    QCOMPARE(m_platform.scans, 1);
    QCOMPARE(vm->usbKbdDeviceName(), QString());

    // The scan at construction saw no keyboard, so ReaderA still counts as new when scanning
    // starts.
    vm->setIsUsbKbd(true);
    QTRY_COMPARE_WITH_TIMEOUT(vm->usbKbdDeviceName(), ReaderA, 20000);
}

void TestModule5Vm::printers()
{
    m_platform.printers = QStringList{"前台打印机", "/tmp/receipts.prn"};
    store({{"print", "/tmp/receipts.prn"}});
    auto vm = makeVm();
    // An empty entry comes first, so the printers start at index 1 and the second one is at 2.
    QCOMPARE(vm->pPrintModel()->getAll(), (QList<QString>{"", "前台打印机", "/tmp/receipts.prn"}));
    QCOMPARE(vm->printIndex(), 2);
    vm->setPrintIndex(1);
    QVERIFY(vm->save());
    QCOMPARE(orv::getSqlData("print"), QString("前台打印机"));

    store({{"print", "gone"}});
    auto other = makeVm();
    // A stored printer that is not listed gives -1, and the save then clears it. This differs from
    // the ports, where a missing entry is added to the list and kept.
    QCOMPARE(other->printIndex(), -1);
    QVERIFY(other->save());
    QCOMPARE(orv::getSqlData("print"), QString(""));

    m_platform.printers.clear();
    auto none = makeVm();
    QCOMPARE(none->pPrintModel()->getAll(), QList<QString>{""});
    // The save above left an empty printer name, which matches the empty entry at index 0.
    QCOMPARE(none->printIndex(), 0);
}

void TestModule5Vm::speechLists()
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    m_platform.speech->locales = {english, chinese};
    // The empty key holds the voices for an engine whose locale has not been set, which the second
    // half of this test relies on.
    m_platform.speech->voices = {{"", {"default"}}, {english.name(), {"Amy", "Bob"}},
                                 {chinese.name(), {"晓晓", "云扬", "晓伊"}}};
    store({{"is_use_tts", "1"}, {"tts_language", orvtest::localeLabel(chinese)}, {"tts_voice", "云扬"}, {"tts_speed", "3"}});
    auto vm = makeVm();
    // One view model creates one engine, and uses it for both the languages and the voices.
    QCOMPARE(m_platform.speech->created, 1);
    QCOMPARE(vm->langList(), (QStringList{orvtest::localeLabel(english), orvtest::localeLabel(chinese)}));
    // Fixes the label's text itself. The other checks use localeLabel() on both sides, and stored
    // settings depend on this exact form.
    QCOMPARE(orvtest::localeLabel(english), QStringLiteral("American English (United States)"));
    QCOMPARE(vm->pLangModel()->getAll(), (QList<QString>{orvtest::localeLabel(english), orvtest::localeLabel(chinese)}));
    QCOMPARE(vm->langIndex(), 1);
    // The stored language is passed to the engine before the voices are listed; otherwise the list
    // would hold "default" instead of the Chinese voices.
    QCOMPARE(m_platform.speech->locale, chinese.name());
    QCOMPARE(vm->voiceList(), (QStringList{"晓晓", "云扬", "晓伊"}));
    QCOMPARE(vm->voiceIndex(), 1);
    QCOMPARE(vm->speed(), 3);
    QVERIFY(vm->save());
    QCOMPARE(orv::getSqlData("tts_language"), orvtest::localeLabel(chinese));
    QCOMPARE(orv::getSqlData("tts_voice"), QString("云扬"));

    // A stored language the engine lacks: no choice, the default locale's voices.
    store({{"tts_language", "Klingon (Qo'noS)"}, {"tts_voice", ""}});
    // The record is shared by both engines, so the locale left by the first one is cleared before
    // the second starts.
    m_platform.speech->locale.clear();
    auto other = makeVm();
    QCOMPARE(other->langIndex(), -1);
    QCOMPARE(other->voiceList(), QStringList{"default"});
    QCOMPARE(other->voiceIndex(), 0);
    // Changed behind the open screen: if the save wrote a language, this text would be lost.
    store({{"tts_language", "kept"}});
    QVERIFY(other->save());
    QCOMPARE(orv::getSqlData("tts_language"), QString("kept"));   // outside the list: not written
    QCOMPARE(orv::getSqlData("tts_voice"), QString("default"));
}

void TestModule5Vm::languageChange()
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    m_platform.speech->locales = {english, chinese};
    // Three voices against two, so index 2 ("Cy") is valid for English and falls outside the
    // Chinese list.
    m_platform.speech->voices = {{english.name(), {"Amy", "Bob", "Cy"}}, {chinese.name(), {"晓晓", "云扬"}}};
    store({{"is_use_tts", "1"}, {"tts_language", orvtest::localeLabel(english)}, {"tts_voice", "Cy"}});
    auto vm = makeVm();
    QCOMPARE(vm->voiceIndex(), 2);
    QSignalSpy voices(vm.get(), &Module5Vm::voiceListChanged);
    QSignalSpy resets(vm->pVoiceModel(), &QAbstractItemModel::modelReset);

    vm->setLangIndex(1);
    // One change of language rebuilds the voice list once, with one signal and one model reset.
    QCOMPARE(voices.count(), 1);
    QCOMPARE(resets.count(), 1);
    QCOMPARE(vm->voiceList(), (QStringList{"晓晓", "云扬"}));
    QCOMPARE(vm->pVoiceModel()->getAll(), (QList<QString>{"晓晓", "云扬"}));
    QCOMPARE(vm->voiceIndex(), 2);   // kept: outside the new list, so no voice is written
    // A voice must be picked from the new list before the save can store one; index 1 is now 云扬,
    // not Bob.
    vm->setVoiceIndex(1);
    QVERIFY(vm->save());
    QCOMPARE(orv::getSqlData("tts_language"), orvtest::localeLabel(chinese));
    QCOMPARE(orv::getSqlData("tts_voice"), QString("云扬"));

    vm->setLangIndex(1);   // no change: nothing rebuilt
    vm->setLangIndex(7);   // outside: stored, nothing rebuilt
    // The index is kept even though no language has it, and the voice list stays that of the last
    // valid choice.
    QCOMPARE(vm->langIndex(), 7);
    QCOMPARE(voices.count(), 1);
}

void TestModule5Vm::speechWithoutEngine()
{
    m_platform.noEngine = true;
    // Texts that match no list, so the checks after the save show whether the stored speech
    // choices were left alone.
    store({{"is_use_tts", "1"}, {"tts_language", "x"}, {"tts_voice", "y"}});
    auto vm = makeVm();
    QVERIFY(vm->isUseTts());
    QCOMPARE(vm->langList(), QStringList());
    QCOMPARE(vm->langIndex(), -1);
    vm->setLangIndex(0);   // no engine: only the index moves
    QVERIFY(vm->save());
    // Index 0 has no entry in an empty list, so the save writes neither language nor voice, and
    // the stored ones remain for a start that does find an engine.
    QCOMPARE(orv::getSqlData("tts_language"), QString("x"));
    QCOMPARE(orv::getSqlData("tts_voice"), QString("y"));
    // A missing engine does not switch speech off; the operator's choice stays stored.
    QCOMPARE(orv::getSqlData("is_use_tts"), QString("1"));
}

void TestModule5Vm::systemPortsFollowTheFixedOnes()
{
    // COM3 is reported by the system but is already one of the fixed entries, so it must not
    // appear twice.
    m_platform.ports = QStringList{"/dev/ttyUSB0", "COM3", "/dev/ttyS1"};
    store({{"staff_device_com", "/dev/ttyUSB0"}, {"sensor_com", "/dev/ttyS1"}});
    auto vm = makeVm();
    // Skips the empty entry and COM1 to COM8. The added ports keep the system's order, which puts
    // ttyUSB0 at index 9 and ttyS1 at 10.
    QCOMPARE(vm->comList().mid(9), (QStringList{"/dev/ttyUSB0", "/dev/ttyS1"}));
    QCOMPARE(vm->comIndex(), 9);
    QCOMPARE(vm->sensorIndex(), 10);
    vm->setHandComIndex(10);
    QVERIFY(vm->save());
    QCOMPARE(orv::getSqlData("hand_card_com"), QString("/dev/ttyS1"));
    QCOMPARE(orv::getSqlData("staff_device_com"), QString("/dev/ttyUSB0"));
}

// The test class is declared in this source file, so its moc output has to be included here for
// the class to link.
QTEST_MAIN(TestModule5Vm)

#include "tst_module5vm.moc"
