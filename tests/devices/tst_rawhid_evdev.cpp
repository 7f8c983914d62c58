// The keyboard-wedge reader on Linux: device choice, grabbing, hot-plug and decoding, driven
// through an in-memory input system fed with recorded key events.
#include "LocalStore.h"
#include "common/LocalSettings.h"
#include "common/MyMessage.h"
#include "devices/RawHidDevice.h"
#include "devices/StaffDevice.h"

#include <QtTest>

#include <linux/input-event-codes.h>

namespace {

// State shared by a test and the FakeEvdevSystem it hands to the reader. The reader takes
// ownership of that system, so the test keeps the state outside it to feed events and inspect the
// result. Declare it before the reader: the system holds a plain pointer to it.
struct FakeInput
{
    QList<EvdevSystem::Keyboard> keyboards;
    // Empty until the reader calls watch(), so plug() and unplug() test it before calling.
    std::function<void()> changed;
    QMap<QString, EvdevSystem::KeySink> open;
    // Has an entry exactly while the node is open: false after open(), then whatever grab() last
    // set.
    QMap<QString, bool> grabbed;
    QStringList unopenable;
    // What watch() answers; false plays an input folder that cannot be observed.
    bool watchable = true;

    // One key event as evdev reports it.
    void key(const QString &node, quint16 code, qint32 value)
    {
        // Events of a node that nobody has opened are lost. For an open one, value() returns a
        // copy of the sink, so the function stays alive even if it closes its own node during the
        // call.
        if (open.contains(node))
            open.value(node)(node, code, value);
    }
    void plug(const QString &node, const QString &path)
    {
        // The list changes before the callback runs, because the reader may list the keyboards
        // again from inside it.
        keyboards.append({node, path});
        if (changed)
            changed();
    }
    void unplug(const QString &node)
    {
        // The i-- on removal steps back, since the next entry moves into the freed place. The
        // `open` map is left alone: closing the vanished node is the reader's own task.
        for (int i = 0; i < keyboards.size(); ++i) {
            if (keyboards.at(i).node == node)
                keyboards.removeAt(i--);
        }
        if (changed)
            changed();
    }
};

class FakeEvdevSystem : public EvdevSystem
{
public:
    explicit FakeEvdevSystem(FakeInput *state) : m(state) {}
    QList<Keyboard> keyboards() override { return m->keyboards; }
    bool watch(std::function<void()> changed) override
    {
        // The callback is stored even when the answer is false.
        m->changed = std::move(changed);
        return m->watchable;
    }
    bool open(const QString &node, KeySink sink) override
    {
        if (m->unopenable.contains(node))
            return false;
        m->open.insert(node, sink);
        // A node starts out ungrabbed; grabbing is a separate step that the reader has to ask for.
        m->grabbed.insert(node, false);
        return true;
    }
    void close(const QString &node) override
    {
        m->open.remove(node);
        m->grabbed.remove(node);
    }
    bool grab(const QString &node, bool on) override
    {
        // Without this check, the assignment below would create an entry for a node that is not
        // open.
        if (!m->open.contains(node))
            return false;
        m->grabbed[node] = on;
        return true;
    }

private:
    FakeInput *m;
};

const QString ReaderNode = QStringLiteral("/dev/input/event7");
// A path is the node, then the VID/PID part if the device has one, then the name, joined by '#'.
// The built-in keyboard below has no VID/PID part.
const QString ReaderPath = QStringLiteral("/dev/input/event7#VID_1A2B&PID_3C4D#IC Reader");
const QString BuiltInNode = QStringLiteral("/dev/input/event2");
const QString BuiltInPath = QStringLiteral("/dev/input/event2#AT Translated Set 2 keyboard");
const QString UsbKeyboardNode = QStringLiteral("/dev/input/event4");
const QString UsbKeyboardPath = QStringLiteral("/dev/input/event4#VID_046D&PID_C31C#Logitech");

// Evdev codes of the characters a reader types.
quint16 codeOf(QChar c)
{
    // Linux numbers these keys along the physical rows, not by alphabet, so a code is the row's
    // first key plus the position in it. 'e' becomes 'E', at index 2 of the Q row, giving KEY_Q +
    // 2 = KEY_E; '0' is at index 9, giving KEY_1 + 9 = KEY_0.
    static const QString digits = QStringLiteral("1234567890");
    static const QString rowQ = QStringLiteral("QWERTYUIOP");
    static const QString rowA = QStringLiteral("ASDFGHJKL");
    static const QString rowZ = QStringLiteral("ZXCVBNM");
    const QChar u = c.toUpper();
    if (digits.contains(u))
        return KEY_1 + digits.indexOf(u);
    if (rowQ.contains(u))
        return KEY_Q + rowQ.indexOf(u);
    if (rowA.contains(u))
        return KEY_A + rowA.indexOf(u);
    // Reached for whatever the other rows lack, so callers must pass digits and plain letters: for
    // another character indexOf() gives -1 and the result is the code before KEY_Z.
    return KEY_Z + rowZ.indexOf(u);
}

// A swipe as a reader sends it: Shift around capitals, a repeat now and then, Enter.
void swipe(FakeInput &in, const QString &node, const QString &text)
{
    for (const QChar c : text) {
        // Digits are not upper case and go without Shift. Shift is how the case of a letter
        // reaches the decoder, which must give "7e5a" back in lower case.
        if (c.isUpper())
            in.key(node, KEY_LEFTSHIFT, 1);
        in.key(node, codeOf(c), 1);
        // Values 1, 2 and 0 are evdev's press, autorepeat and release. The expected cards hold
        // each character once, so the repeat must add nothing.
        in.key(node, codeOf(c), 2);
        in.key(node, codeOf(c), 0);
        if (c.isUpper())
            in.key(node, KEY_LEFTSHIFT, 0);
    }
    // Enter completes the number.
    in.key(node, KEY_ENTER, 1);
    in.key(node, KEY_ENTER, 0);
}

} // namespace

class TestRawHidEvdev : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(orvtest::prepareLocalSettings()); }
    void init();
    void configuredReaderIsGrabbed_data();
    void configuredReaderIsGrabbed();
    void firstListedKeyboardIsNeverGrabbed();
    void noTargetThenAutoBind();
    void removalAndReplug();
    void decimalCardsFromTheNumpad();
    void openFailuresShowToasts_data();
    void openFailuresShowToasts();
    void factoryFollowsTheSetting();
    void realInputSystem();
    void enumeratorOverAnotherSystem();
    void evdevSystemOverAFakeTree();

private:
    QStringList toasts(const QSignalSpy &spy) const
    {
        QStringList texts;
        for (const auto &args : spy)
            texts << args.at(0).toString();
        return texts;
    }
};

void TestRawHidEvdev::init()
{
    // Tests in this class write these settings and the table keeps them, so each test starts with
    // them emptied.
    for (const char *key : {"staff_device_vidpid", "staff_device_block_input", "staff_device_rfid8",
                            "staff_device_type"})
        orv::setSqlData(QString::fromLatin1(key), QStringLiteral(""));
}

void TestRawHidEvdev::configuredReaderIsGrabbed_data()
{
    QTest::addColumn<QString>("block");
    QTest::addColumn<bool>("grabbed");
    // An unset value and "1" both grab; "0" turns grabbing off while the reader is still bound and
    // read.
    QTest::newRow("block by default") << "" << true;
    QTest::newRow("block on") << "1" << true;
    QTest::newRow("block off") << "0" << false;
}

void TestRawHidEvdev::configuredReaderIsGrabbed()
{
    QFETCH(QString, block);
    QFETCH(bool, grabbed);
    // Blanks and lower case are deliberate: the setting must still match VID_1A2B&PID_3C4D in the
    // path.
    orv::setSqlData(QStringLiteral("staff_device_vidpid"), QStringLiteral(" vid_1a2b&pid_3c4d "));
    orv::setSqlData(QStringLiteral("staff_device_block_input"), block);

    FakeInput in;
    // The configured reader is listed second, so it has to be found by its VID/PID and not by its
    // place.
    in.keyboards = {{BuiltInNode, BuiltInPath}, {ReaderNode, ReaderPath}};
    RawHidDevice reader(std::make_unique<FakeEvdevSystem>(&in));
    QSignalSpy cards(&reader, &StaffDevice::sendData);
    reader.startDevice();

    QVERIFY(reader.isBinded());
    QCOMPARE(in.open.keys(), QStringList{ReaderNode}); // the real keyboard is left alone
    QCOMPARE(in.grabbed.value(ReaderNode), grabbed);
    // The reader's own record has to agree with what the input system was told.
    QCOMPARE(reader.isGrabbed(ReaderNode), grabbed);

    swipe(in, ReaderNode, QStringLiteral("9F3E07C1"));
    swipe(in, ReaderNode, QStringLiteral("7e5a"));
    QCOMPARE(cards.count(), 2);
    QCOMPARE(cards.at(0).at(0).toString(), QStringLiteral("9F3E07C1"));
    // A short number is filled up to eight characters with leading zeros, and its letters keep
    // their case.
    QCOMPARE(cards.at(1).at(0).toString(), QStringLiteral("00007e5a"));

    // Starting again changes nothing.
    reader.startDevice();
    QCOMPARE(in.open.keys(), QStringList{ReaderNode});
}

void TestRawHidEvdev::firstListedKeyboardIsNeverGrabbed()
{
    // With no VID/PID configured, the target is a guess: the first listed keyboard that has one.
    // Block input is switched on to show that such a guess is still left ungrabbed.
    orv::setSqlData(QStringLiteral("staff_device_block_input"), QStringLiteral("1"));
    FakeInput in;
    in.keyboards = {{UsbKeyboardNode, UsbKeyboardPath}, {ReaderNode, ReaderPath}};
    RawHidDevice reader(std::make_unique<FakeEvdevSystem>(&in));
    QSignalSpy cards(&reader, &StaffDevice::sendData);
    reader.startDevice();

    QCOMPARE(reader.core().targetId(), QStringLiteral("VID_046D&PID_C31C"));
    QCOMPARE(in.open.keys(), QStringList{UsbKeyboardNode});
    QCOMPARE(in.grabbed.value(UsbKeyboardNode), false); // it may be the real keyboard
    // Ten characters are typed and the last eight are delivered: A09F3E07C1 gives 9F3E07C1.
    swipe(in, UsbKeyboardNode, QStringLiteral("A09F3E07C1"));
    QCOMPARE(cards.count(), 1);
    QCOMPARE(cards.at(0).at(0).toString(), QStringLiteral("9F3E07C1"));
}

void TestRawHidEvdev::noTargetThenAutoBind()
{
    FakeInput in;
    // The built-in keyboard has no VID/PID part, so it cannot be picked as a target; the start
    // ends with a message and nothing opened.
    in.keyboards = {{BuiltInNode, BuiltInPath}};
    QSignalSpy messages(MyMessage::getInstance(), &MyMessage::showMessageSignal);
    RawHidDevice reader(std::make_unique<FakeEvdevSystem>(&in));
    QSignalSpy cards(&reader, &StaffDevice::sendData);
    reader.startDevice();

    QVERIFY(!reader.isBinded());
    QCOMPARE(toasts(messages), QStringList{"未找到键盘口读卡器，请在系统设置中配置设备VID/PID"});
    QVERIFY(in.open.isEmpty());

    // The reader plugged in later becomes the target and, with block input on, is grabbed.
    in.plug(ReaderNode, ReaderPath);
    // plug() runs the reader's callback before it returns, so the binding can be checked without
    // waiting and without another startDevice().
    QVERIFY(reader.isBinded());
    QCOMPARE(in.open.keys(), QStringList{ReaderNode});
    // Unlike a keyboard guessed at start, one that arrives afterwards is grabbed under the default
    // setting.
    QCOMPARE(in.grabbed.value(ReaderNode), true);
    swipe(in, ReaderNode, QStringLiteral("0A1B2C3D"));
    QCOMPARE(cards.count(), 1);
    QCOMPARE(cards.at(0).at(0).toString(), QStringLiteral("0A1B2C3D"));
}

void TestRawHidEvdev::removalAndReplug()
{
    orv::setSqlData(QStringLiteral("staff_device_vidpid"), QStringLiteral("VID_1A2B&PID_3C4D"));
    FakeInput in;
    in.keyboards = {{BuiltInNode, BuiltInPath}, {ReaderNode, ReaderPath}};
    RawHidDevice reader(std::make_unique<FakeEvdevSystem>(&in));
    QSignalSpy cards(&reader, &StaffDevice::sendData);
    reader.startDevice();

    // Half a swipe, then the reader is pulled out.
    in.key(ReaderNode, KEY_1, 1);
    // unplug() does not touch in.open, so the empty map checked below shows that the reader closed
    // the node itself.
    in.unplug(ReaderNode);
    QVERIFY(!reader.isBinded());
    QVERIFY(in.open.isEmpty());

    // Plugged back in (another node number): bound and grabbed again, no setting changed.
    const QString node = QStringLiteral("/dev/input/event9");
    // event9 instead of event7: the device has to be recognised by its VID/PID, since the node
    // number changed.
    in.plug(node, QStringLiteral("/dev/input/event9#VID_1A2B&PID_3C4D#IC Reader"));
    QVERIFY(reader.isBinded());
    QCOMPARE(in.grabbed.value(node), true);
    in.key(node, KEY_1, 0); // the release of the key pressed before unplugging
    swipe(in, node, QStringLiteral("11223344"));
    QCOMPARE(cards.count(), 1);
    // Just the last eight digits are compared, so the test leaves open whether the 1 pressed
    // before the removal stays in front.
    QCOMPARE(cards.at(0).at(0).toString().right(8), QStringLiteral("11223344"));
}

void TestRawHidEvdev::decimalCardsFromTheNumpad()
{
    orv::setSqlData(QStringLiteral("staff_device_vidpid"), QStringLiteral("VID_1A2B&PID_3C4D"));
    // With this setting on, a decimal number is delivered as eight upper-case hex digits.
    orv::setSqlData(QStringLiteral("staff_device_rfid8"), QStringLiteral("1"));
    FakeInput in;
    in.keyboards = {{ReaderNode, ReaderPath}};
    RawHidDevice reader(std::make_unique<FakeEvdevSystem>(&in));
    QSignalSpy cards(&reader, &StaffDevice::sendData);
    reader.startDevice();

    // The numpad codes do not follow digit order, so a table is needed where codeOf() can add an
    // offset.
    static const quint16 pad[] = {KEY_KP0, KEY_KP1, KEY_KP2, KEY_KP3, KEY_KP4,
                                  KEY_KP5, KEY_KP6, KEY_KP7, KEY_KP8, KEY_KP9};
    // Types 2882400018, the decimal form of 0xABCDEF12. The value lies above the signed 32-bit
    // range, so a signed conversion on the way would spoil it.
    for (const QChar c : QString::number(0xABCDEF12u)) {
        in.key(ReaderNode, pad[c.digitValue()], 1);
        in.key(ReaderNode, pad[c.digitValue()], 0);
    }
    // The numpad's Enter has to complete the number just as the main one does.
    in.key(ReaderNode, KEY_KPENTER, 1);
    in.key(ReaderNode, KEY_KPENTER, 0);
    QCOMPARE(cards.count(), 1);
    QCOMPARE(cards.at(0).at(0).toString(), QStringLiteral("ABCDEF12"));
}

void TestRawHidEvdev::openFailuresShowToasts_data()
{
    QTest::addColumn<bool>("watchable");
    QTest::addColumn<bool>("openable");
    // One thing fails in each row, and both must end in the same message.
    QTest::newRow("input folder not watchable") << false << true;
    QTest::newRow("reader node not readable") << true << false;
}

void TestRawHidEvdev::openFailuresShowToasts()
{
    QFETCH(bool, watchable);
    QFETCH(bool, openable);
    orv::setSqlData(QStringLiteral("staff_device_vidpid"), QStringLiteral("VID_1A2B&PID_3C4D"));
    FakeInput in;
    in.keyboards = {{ReaderNode, ReaderPath}};
    in.watchable = watchable;
    if (!openable)
        in.unopenable << ReaderNode;
    QSignalSpy messages(MyMessage::getInstance(), &MyMessage::showMessageSignal);
    RawHidDevice reader(std::make_unique<FakeEvdevSystem>(&in));
    reader.startDevice();
    // Exactly one message, even though the reader was listed and its VID/PID matched.
    QCOMPARE(toasts(messages), QStringList{"注册原始输入失败，键盘口读卡器不可用"});
    // In the first row the node itself could be opened, yet nothing may stay open when the folder
    // cannot be watched.
    QVERIFY(in.open.isEmpty());
}

void TestRawHidEvdev::factoryFollowsTheSetting()
{
    // The blanks around the 1 must not matter.
    orv::setSqlData(QStringLiteral("staff_device_type"), QStringLiteral(" 1 "));
    std::unique_ptr<StaffDevice> wedge(StaffDevice::initDevice());
    QVERIFY(qobject_cast<RawHidDevice *>(wedge.get()));
    QVERIFY(!wedge->parent());
    // Any of these, including an unset value, selects the serial reader. Each one is deleted at
    // the end of its turn, before the next is created.
    for (const char *type : {"0", "2", ""}) {
        orv::setSqlData(QStringLiteral("staff_device_type"), QString::fromLatin1(type));
        std::unique_ptr<StaffDevice> serial(StaffDevice::initDevice());
        QVERIFY(!qobject_cast<RawHidDevice *>(serial.get()));
        QCOMPARE(serial->metaObject()->className(), "SerialPort");
    }
}

void TestRawHidEvdev::realInputSystem()
{
    // Whatever this machine has: each entry is "VID/PID<tab>path" with the VID/PID taken from the path.
    const QStringList entries = RawHidDevice::enumKeyboardDevices();
    for (const QString &e : entries) {
        // Exactly one TAB, or the split below would not separate the VID/PID from the path
        // reliably.
        QCOMPARE(e.count(QLatin1Char('\t')), 1);
        QCOMPARE(e.section(QLatin1Char('\t'), 0, 0), WedgeCore::vidPidOf(e.section(QLatin1Char('\t'), 1)));
    }
    // QSKIP leaves the function here, so a machine with input devices still runs the checks above
    // and skips just the rest.
    if (QDir(QStringLiteral("/dev/input")).exists())
        QSKIP("this machine has input devices; the missing-input case needs a machine without");
    orv::setSqlData(QStringLiteral("staff_device_vidpid"), QStringLiteral("VID_1A2B&PID_3C4D"));
    QSignalSpy messages(MyMessage::getInstance(), &MyMessage::showMessageSignal);
    // Built without a fake system, so this reader looks at the machine's real input folder.
    RawHidDevice reader;
    reader.startDevice();
    QCOMPARE(toasts(messages), QStringList{"注册原始输入失败，键盘口读卡器不可用"});
}

void TestRawHidEvdev::enumeratorOverAnotherSystem()
{
    // The settings screen's key form: the path's VID/PID part (empty for a built-in keyboard), a TAB, the path.
    FakeInput in;
    in.keyboards = {{BuiltInNode, BuiltInPath}, {ReaderNode, ReaderPath}};
    FakeEvdevSystem input(&in);
    QCOMPARE(RawHidDevice::enumKeyboardDevices(input),
             QStringList({"\t" + BuiltInPath, "VID_1A2B&PID_3C4D\t" + ReaderPath}));
}

void TestRawHidEvdev::evdevSystemOverAFakeTree()
{
    QTemporaryDir root;
    const QString sys = root.filePath("sys");
    const QString dev = root.filePath("dev");
    // Builds the folder of one event device, laid out like Linux's /sys/class/input. A QVERIFY in
    // this lambda, or in the one inside it, records a failure but returns from that lambda alone,
    // so the test itself runs on.
    const auto device = [&](const QString &event, const QString &name, const QString &bus,
                            const QString &vendor, const QString &product, const QString &keys) {
        const QString d = sys + "/" + event + "/device";
        QVERIFY(QDir().mkpath(d + "/id"));
        QVERIFY(QDir().mkpath(d + "/capabilities"));
        const auto put = [](const QString &file, const QString &text) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Each file ends with a line break, as sysfs attributes do; the names and ids expected
            // below are free of it.
            f.write(text.toUtf8() + "\n");
        };
        put(d + "/name", name);
        put(d + "/id/bustype", bus);
        put(d + "/id/vendor", vendor);
        put(d + "/id/product", product);
        put(d + "/capabilities/key", keys);
    };
    // Enter (bit 28) and the digit row (bits 2 to 11) in the lowest word make a keyboard.
    device("event10", "IC Reader", "0003", "1a2b", "3c4d", "1000000000007 ff9f207ac14057ff febeffdfffefffff fffffffffffffffe");
    // This device has vendor and product ids too, but sits on bus 0011, and its expected path has
    // no VID/PID part. The one on bus 0003 gets it.
    device("event2", "AT Translated Set 2 keyboard", "0011", "0001", "0001", "402000000 3803078f800d001 feffffdfffefffff fffffffffffffffe");
    // The words are hex, 64 bits each, lowest last. The lowest word is 0, so there is no Enter and
    // no digit row. The set bits start at 4 * 64 + 16 = 272, which is BTN_LEFT.
    device("event3", "USB Optical Mouse", "0003", "046d", "c077", "1f0000 0 0 0 0");
    // A single bit, 64 + 52 = 116, which is KEY_POWER; with an empty lowest word this is no
    // keyboard either.
    device("event4", "Power Button", "0019", "0000", "0001", "10000000000000 0");
    // The folder is still empty when the keyboards are listed, so the list comes from the sys tree
    // and the nodes need not exist yet.
    QVERIFY(QDir().mkpath(dev));

    auto input = EvdevSystem::create(sys, dev);
    const QList<EvdevSystem::Keyboard> keyboards = input->keyboards();
    QCOMPARE(keyboards.size(), 2);
    // Sorted by number: event2 comes before event10, although event10 was created first and would
    // also come first as text.
    QCOMPARE(keyboards.at(0).node, dev + "/event2");
    QCOMPARE(keyboards.at(0).path, dev + "/event2#AT Translated Set 2 keyboard");
    QCOMPARE(keyboards.at(1).node, dev + "/event10");
    // The ids were written as 1a2b and 3c4d and must come out in upper case.
    QCOMPARE(keyboards.at(1).path, dev + "/event10#VID_1A2B&PID_3C4D#IC Reader");
    QCOMPARE(WedgeCore::vidPidOf(keyboards.at(1).path), QStringLiteral("VID_1A2B&PID_3C4D"));

    // Arrivals and removals are noticed in the device folder.
    int changes = 0;
    QVERIFY(input->watch([&changes] { ++changes; }));
    QFile node(dev + "/event10");
    QVERIFY(node.open(QIODevice::WriteOnly));
    node.close();
    // The notice arrives through the event loop, hence the wait. One new file may cause several
    // notices, so at least one is enough.
    QTRY_VERIFY(changes > 0);

    // A node that is not an input device, or is missing, does not open.
    QVERIFY(!input->open(dev + "/event10", [](const QString &, quint16, qint32) {}));
    QVERIFY(!input->open(dev + "/event11", [](const QString &, quint16, qint32) {}));
    // Grabbing needs a node that was opened successfully before.
    QVERIFY(!input->grab(dev + "/event10", true));
    // A folder that does not exist cannot be watched; FakeInput::watchable set to false plays this
    // answer.
    QVERIFY(!EvdevSystem::create(sys, root.filePath("nothing"))->watch([] {}));
}

QTEST_MAIN(TestRawHidEvdev)
#include "tst_rawhid_evdev.moc"
