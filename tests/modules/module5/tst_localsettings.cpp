// What the readers of the local settings make of the stored values: the controller's copies in
// GlobalConfig, the staff reader's kind, the keyboard-wedge reader's options, the speech set-up
// and the screens that read them when they open (board, consumption entry, the clock pages), on an
// empty store and on stored values; and a save on the settings screen read back by the next start.
#include "app/MainClass.h"
#include "common/LocalSettings.h"
#include "common/SettingKeys.h"
#include "devices/RawHidDevice.h"
#include "devices/StaffDevice.h"
#include "modules/module1/Module1Vm.h"
#include "modules/module2/Module2Vm.h"
#include "modules/module3/DownServerVm.h"
#include "modules/module3/UpServerVm.h"
#include "modules/module5/Module5Vm.h"
#include "modules/module6/EndServerVm.h"
#include "net/GlobalConfig.h"

#include "SettingsFixture.h"

#include <QtTest>

using Rows = QMap<QString, QString>;

namespace {

// No keyboards, nothing to watch: the wedge reader only reads its settings.
class NoKeyboards : public EvdevSystem
{
public:
    // With no keyboard listed, the reader's options can come from the store alone and not from a
    // device of the machine running the test.
    QList<Keyboard> keyboards() override { return {}; }
    // The callback is dropped, so no change of devices is reported later; true tells the caller
    // that the watch is in place.
    bool watch(std::function<void()>) override { return true; }
    bool open(const QString &, KeySink) override { return false; }
    void close(const QString &) override {}
    bool grab(const QString &, bool) override { return false; }
};

// The controller's copies as a fresh process has them before start-up reads the store.
void resetConfig(GlobalConfig *config)
{
    // GlobalConfig is a single object that outlives a data row, so without this reset a value read
    // in one row would pass for a value read in the next. For example, zyCount is put back to 2,
    // which is also what the empty store row expects to see.
    config->jsItemCount = config->consItemCount = config->roomItemCount = 0;
    config->jsAssignType = config->stopServerPrintCount = config->leaveRoomPrintCount = 0;
    config->isHandCardDevice = 0;
    config->setZyTtsText(QStringLiteral(""));
    config->setZyCount(2);
    config->setIsNoMethod(false);
    config->setIsZyNeedAuth(false);
    config->setJsTtsText(QStringLiteral(""));
    config->setJsCount(0);
    config->setIsCommonPlay(QStringLiteral(""));
}

// Everything the readers took from the store, by name.
QVariantMap observeStart()
{
    GlobalConfig *config = GlobalConfig::getInstance();
    // The reset has to come before MainClass is built, because building it copies the store into
    // GlobalConfig; the other way round the values just read would be wiped.
    resetConfig(config);
    MainClass controller;   // copies the local settings into GlobalConfig
    // The engine is moved into the controller, so this shared record is how the rate, locale and
    // voice it was given can still be read below.
    auto speech = std::make_shared<SpeechRecord>();
    controller.initTts(std::make_unique<RecordingSpeech>(speech));

    // The kind of reader follows staff_device_type: "1" gives RawHidDevice, and an empty store
    // gives SerialPort. The returned object is owned here and is observed by its class name.
    std::unique_ptr<StaffDevice> staff(StaffDevice::initDevice());
    // Built whatever kind initDevice() chose, so the block-input, key and hex options can be
    // checked in rows that leave the staff reader a SerialPort too.
    RawHidDevice wedge(std::make_unique<NoKeyboards>());
    wedge.startDevice();

    // The screens as they open after that start.
    config->workAreaList()->clear();
    // The screens are built after MainClass, so what they take from GlobalConfig belongs to this
    // start and not to the reset values.
    Module1Vm board;
    Module2Vm entry;
    UpServerVm startPage;
    DownServerVm runningPage;
    EndServerVm endPage;

    // These names must be spelled as in the "seen" maps of startReaders_data(). A name that is
    // looked up but missing here reads as an empty string.
    return {
        {"consColumns", entry.itemColumns()},
        {"smallImages", entry.isSmallImgMode()},
        {"roomColumns", board.itemColumns()},
        {"startColumns", startPage.itemColumns()},
        {"runningColumns", runningPage.itemColumns()},
        {"endColumns", endPage.itemColumns()},
        {"jsAssignType", config->jsAssignType},
        {"stopServerPrintCount", config->stopServerPrintCount},
        {"leaveRoomPrintCount", config->leaveRoomPrintCount},
        {"handCardDevice", config->isHandCardDevice},
        {"zyTtsText", config->zyTtsText()},
        {"zyCount", config->zyCount()},
        {"noMethod", config->isNoMethod()},
        {"zyNeedAuth", config->isZyNeedAuth()},
        {"v5Text", config->jsTtsText()},
        {"v5Count", config->jsCount()},
        {"commonPlay", orv::keys::isSet(config->isCommonPlay())},
        {"staffReader", QString::fromLatin1(staff->metaObject()->className())},
        {"blockInput", wedge.core().blockInput()},
        {"readerKey", wedge.core().configuredVidPid()},
        {"eightHex", wedge.core().decimalCard()},
        {"speechRate", speech->rate},
        {"speechLocale", speech->locale},
        {"speechVoice", speech->voice},
    };
}

} // namespace

// Qt Test runs init() and cleanup() around each data row as well as around each plain test
// function, so a row starts on an empty table and sees nothing stored by the row before it.
class TestLocalSettings : public QObject
{
    Q_OBJECT

private slots:
    void init();
    // Dropping the store goes back to the previous working directory. This must happen before
    // init() builds the next one: otherwise the new store would be entered first, and the old
    // one's destructor would then move the process out of it again.
    void cleanup() { m_store.reset(); }
    void startReaders_data();
    void startReaders();
    void savedSettingsReachTheNextStart();

private:
    // While this is set, the process's working directory is the private folder, so code that opens
    // the store by its relative name lands there.
    std::unique_ptr<orvtest::PrivateStore> m_store;
};

void TestLocalSettings::init()
{
    m_store = std::make_unique<orvtest::PrivateStore>();
    // When a check fails in init(), Qt Test skips the test function, so no reader runs against a
    // table that was not created.
    QVERIFY(m_store->ready());
}

void TestLocalSettings::startReaders_data()
{
    // The column names must match the variable names given to QFETCH in startReaders().
    QTest::addColumn<Rows>("stored");
    QTest::addColumn<QVariantMap>("seen");

    // The baseline for the rows below. They name just the values they are about, as startReaders()
    // compares the entries listed in "seen" and ignores the rest.
    QTest::newRow("empty store")
        << Rows{}
        << QVariantMap{{"consColumns", 8}, {"roomColumns", 8}, {"startColumns", 8}, {"runningColumns", 8},
                       {"endColumns", 8}, {"smallImages", false}, {"jsAssignType", 0}, {"stopServerPrintCount", 0},
                       {"leaveRoomPrintCount", 0}, {"handCardDevice", 0}, {"zyTtsText", ""}, {"zyCount", 2},
                       {"noMethod", false}, {"zyNeedAuth", false}, {"v5Count", 0}, {"commonPlay", false},
                       {"staffReader", "SerialPort"}, {"blockInput", true}, {"readerKey", ""}, {"eightHex", false},
                       {"speechRate", 0.0}, {"speechLocale", ""}, {"speechVoice", ""}};
    QTest::newRow("flags exactly 1")
        << Rows{{"is_no_method", "1"}, {"is_zy_need_auth", "1"}, {"is_common_play", "1"}, {"staff_device_rfid8", "1"}}
        << QVariantMap{{"noMethod", true}, {"zyNeedAuth", true}, {"commonPlay", true}, {"eightHex", true}};
    // These flags are on for the exact text "1"; "true" and "yes" count as off, the same as "0".
    QTest::newRow("flags other than 1")
        << Rows{{"is_no_method", "true"}, {"is_zy_need_auth", "0"}, {"is_common_play", "0"},
                {"staff_device_rfid8", "yes"}}
        << QVariantMap{{"noMethod", false}, {"zyNeedAuth", false}, {"commonPlay", false}, {"eightHex", false}};
    // This flag works the other way round from those above: absent or empty means on, and "0"
    // turns it off.
    QTest::newRow("block input empty is on") << Rows{{"staff_device_block_input", ""}}
                                             << QVariantMap{{"blockInput", true}};
    QTest::newRow("block input 0 is off") << Rows{{"staff_device_block_input", "0"}}
                                          << QVariantMap{{"blockInput", false}};
    QTest::newRow("RuvaZ5 count") << Rows{{"v5_count", "3"}, {"v5_tts_text", "[box]"}}
                                  << QVariantMap{{"v5Count", 3}, {"v5Text", "[box]"}};
    // The three clock pages share js_item_count but not its lower limit: 5 is taken by the start
    // page, while the other two stay at 8.
    QTest::newRow("columns as the screen saves them")
        << Rows{{"cons_item_count", "6"}, {"room_item_count", "10"}, {"js_item_count", "5"}}
        << QVariantMap{{"consColumns", 6}, {"roomColumns", 10}, {"startColumns", 5}, {"runningColumns", 8},
                       {"endColumns", 8}};
    // A count of 9 is high enough for all three clock pages.
    QTest::newRow("technician columns 9") << Rows{{"js_item_count", "9"}}
                                          << QVariantMap{{"startColumns", 9}, {"runningColumns", 9}, {"endColumns", 9}};
    // A count at or below a screen's limit is replaced by 8, not raised to the limit: 4 gives 8,
    // whereas the row with 6, 10 and 5 shows values that are taken as they are.
    QTest::newRow("columns at the floor")
        << Rows{{"cons_item_count", "4"}, {"room_item_count", "7"}, {"js_item_count", "4"}}
        << QVariantMap{{"consColumns", 8}, {"roomColumns", 8}, {"startColumns", 8}, {"runningColumns", 8},
                       {"endColumns", 8}};
    QTest::newRow("small pictures") << Rows{{"is_small_img_mode", "1"}} << QVariantMap{{"smallImages", true}};
    QTest::newRow("small pictures other than 1") << Rows{{"is_small_img_mode", "true"}}
                                                 << QVariantMap{{"smallImages", false}};
    // -1 is ignored and leaves the 0 set by resetConfig(), while 2 is taken.
    QTest::newRow("copies count from 1")
        << Rows{{"stop_server_print_count", "-1"}, {"leave_room_print_count", "2"}}
        << QVariantMap{{"stopServerPrintCount", 0}, {"leaveRoomPrintCount", 2}};
    QTest::newRow("negative clock type ignored") << Rows{{"js_assign_type", "-1"}}
                                                 << QVariantMap{{"jsAssignType", 0}};
    QTest::newRow("clock type") << Rows{{"js_assign_type", "3"}} << QVariantMap{{"jsAssignType", 3}};
    // The spaces around the stored key are trimmed, so a padded value still gives the plain key.
    QTest::newRow("wedge reader and its key")
        << Rows{{"staff_device_type", "1"}, {"staff_device_vidpid", " VID_1A2B&PID_3C4D "}}
        << QVariantMap{{"staffReader", "RawHidDevice"}, {"readerKey", "VID_1A2B&PID_3C4D"}};
    QTest::newRow("hand-card reader") << Rows{{"hand_card_device", "1"}, {"hand_card_com", "COM2"}}
                                      << QVariantMap{{"handCardDevice", 1}};
    // 0 is a valid count here and replaces the starting 2; it is not treated as unset.
    QTest::newRow("announcements") << Rows{{"zy_tts_text", "请%1号"}, {"zy_count", "0"}}
                                    << QVariantMap{{"zyTtsText", "请%1号"}, {"zyCount", 0}};
    // The language is stored as its display label, and the reader has to find the locale behind
    // it: the label for Chinese (China) ends up as zh_CN in the engine's record.
    QTest::newRow("speech")
        << Rows{{"tts_speed", "-5"}, {"tts_language", orvtest::localeLabel(QLocale(QLocale::Chinese, QLocale::China))},
                {"tts_voice", "female"}}
        << QVariantMap{{"speechRate", -5.0}, {"speechLocale", "zh_CN"}, {"speechVoice", "female"}};
}

void TestLocalSettings::startReaders()
{
    // The Rows alias is needed because QFETCH is a macro: the comma in QMap<QString, QString>
    // would split its arguments.
    QFETCH(Rows, stored);
    QFETCH(QVariantMap, seen);
    // The table is filled before observeStart(), as the readers take their values while they are
    // being built and started.
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        QVERIFY(orv::setSqlData(it.key(), it.value()));
    const QVariantMap observed = observeStart();
    // Values are compared as text, so the expected 0.0 and an observed 0 agree. The name is paired
    // with the value so that a failure message tells which setting differs.
    for (auto it = seen.cbegin(); it != seen.cend(); ++it)
        QCOMPARE(qMakePair(it.key(), observed.value(it.key()).toString()), qMakePair(it.key(), it.value().toString()));
}

void TestLocalSettings::savedSettingsReachTheNextStart()
{
    // Declared outside the block because the sources capture its address, so it must outlive the
    // view model.
    orvtest::ScriptedPlatform platform;
    {
        // The view model is gone before the next start is observed, so the saved rows are what
        // carries the choices over.
        Module5Vm vm(platform.sources());
        // 6, 7 and 9 differ from each other and from the default 8, so a save that mixed up two of
        // the keys, or skipped one, would show below.
        vm.setConsItemCount(6);
        vm.setJsItemCount(7);
        vm.setRoomItemCount(9);
        vm.setIsSmallImgMode(true);
        vm.setZyCount(4);
        vm.setIsCommonPlay(true);
        vm.setZyPos(QStringLiteral("2"));
        QVERIFY(vm.save());
    }
    const QVariantMap observed = observeStart();
    QCOMPARE(observed.value("consColumns").toInt(), 6);
    QCOMPARE(observed.value("roomColumns").toInt(), 9);
    QCOMPARE(observed.value("startColumns").toInt(), 7);
    QCOMPARE(observed.value("runningColumns").toInt(), 7);
    // 7 is enough for the start and running pages but not for the end page, which falls back to 8.
    QCOMPARE(observed.value("endColumns").toInt(), 8);
    QCOMPARE(observed.value("smallImages").toBool(), true);
    QCOMPARE(observed.value("zyCount").toInt(), 4);
    QCOMPARE(observed.value("commonPlay").toBool(), true);
    // With an empty store the same reader sees 0; here the save has written the 2 that the screen
    // was showing.
    QCOMPARE(observed.value("v5Count").toInt(), 2);   // the screen's shown default, now stored
    // The save stores the reader type as "0" because the USB box was left clear.
    QCOMPARE(observed.value("staffReader").toString(), QString("SerialPort"));
}

QTEST_MAIN(TestLocalSettings)

#include "tst_localsettings.moc"
