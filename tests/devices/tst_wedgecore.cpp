// The keyboard-wedge reader's platform-neutral core: decoding, commit rules, target choice,
// binding and the swallow bookkeeping, fed with synthetic Raw Input records.
#include "devices/WedgeCore.h"

#include <QtTest>

namespace {

using Key = WedgeCore::RawKey;

// The letters and digits a US keyboard types, as ToUnicode would with the given Shift state.
QString usText(quint32 vk, quint32, bool shift)
{
    // Virtual key codes of digits and letters equal their ASCII codes, so vk 0x39 casts straight
    // to '9'. Shift is ignored for digits.
    if (vk >= '0' && vk <= '9')
        return QString(QChar(char(vk)));
    // vk 0x46 gives 'F' with Shift and 'f' without it, which lets the case tests see whether the
    // core tracks Shift.
    if (vk >= 'A' && vk <= 'Z')
        return QString(QChar(shift ? char(vk) : char(vk - 'A' + 'a')));
    if (vk == 0x09)
        return QStringLiteral("\t");
    // Numpad, decimal-point and packet keys end here with no text, so the characters
    // altNumpadCodes expects from them must come from the core itself.
    return QString();
}

// Wires a core to a key translator, a card sink and a hand-set clock. Two of the callbacks capture
// `this`, so a Harness must stay where it was built: a copy would still write to the first one's
// cards and read its clock.
struct Harness
{
    qint64 now = 1000;
    QStringList cards;
    // Declared last because members are initialised in order: now and cards already exist when the
    // core receives callbacks that use them.
    WedgeCore core{&usText, [this](const QString &c) { cards << c; }, [this] { return now; }};

    // The record holds make code, flags and virtual key, in that order. The make code matters for
    // VkPacket, where it carries the character.
    void press(quint32 vk, quint16 make = 0) { core.handleKey(Key{make, 0, vk}); }
    void release(quint32 vk) { core.handleKey(Key{0, WedgeCore::KeyBreak, vk}); }
    void tap(quint32 vk) { press(vk); release(vk); }
    // Types text the way a reader does: Shift around upper-case letters, then Enter.
    void type(const QString &text, bool enter = true)
    {
        for (const QChar c : text) {
            // An 'F' becomes Shift down, 0x46 down and up, Shift up. Releasing Shift after every
            // letter keeps it from leaking into a following lower-case one.
            if (c.isUpper()) {
                press(WedgeCore::VkLShift);
                tap(c.unicode());
                release(WedgeCore::VkLShift);
            } else {
                // toUpper turns 'e' into its key code 0x45 and leaves digits alone; with Shift up,
                // usText gives 'e' back.
                tap(c.toUpper().unicode());
            }
        }
        if (enter)
            tap(WedgeCore::VkReturn);
    }
};

} // namespace

class TestWedgeCore : public QObject
{
    Q_OBJECT

private slots:
    void commitRules_data();
    void commitRules();
    void typedCards_data();
    void typedCards();
    void heldKeysAddNothing();
    void altNumpadCodes();
    void vidPidOf_data();
    void vidPidOf();
    void targetChoice_data();
    void targetChoice();
    void swallowTiming();
    void swallowNeedsBinding();
    void arrivalRemovalAndAutoBind();
};

// An empty expected card means the buffer is rejected.
void TestWedgeCore::commitRules_data()
{
    QTest::addColumn<QString>("buffer");
    QTest::addColumn<bool>("decimal");
    QTest::addColumn<QString>("card");

    QTest::newRow("eight hex") << "9F3E07C1" << false << "9F3E07C1";
    QTest::newRow("short padded, case kept") << "7e5a" << false << "00007e5a";
    // Ten characters come in, so the leading "A0" is cut.
    QTest::newRow("long keeps last 8") << "A09F3E07C1" << false << "9F3E07C1";
    QTest::newRow("empty") << "" << false << "";
    QTest::newRow("only CR LF") << "\r\n" << false << "";
    QTest::newRow("only 3 and 4") << QString(QChar(3)) + QChar(4) << false << "";
    // Control characters must go before the length rule. Of these 12 characters the last eight are
    // "E07C1" plus three controls, so cutting first would lose "9F3".
    QTest::newRow("control chars removed") << QString(QChar(3)) + "9F3E07C1\r\n" + QChar(4) << false
                                           << "9F3E07C1";
    // The decimal text is 2882400018, above the signed 32-bit range, so a signed 32-bit parse
    // would lose it.
    QTest::newRow("decimal ABCDEF12") << QString::number(0xABCDEF12u) << true << "ABCDEF12";
    // 0x1A2B is 6699 in decimal; the converted number is padded to eight digits like a short hex
    // card.
    QTest::newRow("decimal 1A2B") << QString::number(0x1A2B) << true << "00001A2B";
    // One past the 32-bit range gives nine hex digits, and all nine stay: the cut to the last
    // eight does not apply to converted numbers.
    QTest::newRow("decimal 2^32") << "4294967296" << true << "100000000";
    QTest::newRow("decimal with letters") << "12AB" << true << "";
}

void TestWedgeCore::commitRules()
{
    QFETCH(QString, buffer);
    QFETCH(bool, decimal);
    QFETCH(QString, card);
    QCOMPARE(WedgeCore::normaliseCard(buffer, decimal), card);
}

// The same commit rules, reached through key events instead of a ready buffer.
void TestWedgeCore::typedCards_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("decimal");
    QTest::addColumn<QStringList>("cards");

    QTest::newRow("upper case") << "9F3E07C1" << false << QStringList{"9F3E07C1"};
    QTest::newRow("lower case") << "7e5a" << false << QStringList{"00007e5a"};
    // Enter on an empty buffer reports nothing, rather than an empty card or eight zeros.
    QTest::newRow("enter alone") << "" << false << QStringList{};
    QTest::newRow("decimal mode") << QString::number(0x1A2B) << true << QStringList{"00001A2B"};
    // The whole swipe is rejected; keeping just the digits would have reported 12 as "0000000C".
    QTest::newRow("decimal mode, letters dropped") << "12ab" << true << QStringList{};
}

void TestWedgeCore::typedCards()
{
    QFETCH(QString, typed);
    QFETCH(bool, decimal);
    QFETCH(QStringList, cards);
    Harness h;
    h.core.configure(QString(), true, decimal);
    h.type(typed);
    QCOMPARE(h.cards, cards);
    // The buffer is empty again: the next swipe stands alone.
    h.type(QStringLiteral("11223344"));
    // In decimal mode the expected card is "00AB4130", as 11223344 is 0xAB4130. Anything left over
    // from the first swipe would alter it, also after a rejected one.
    QCOMPARE(h.cards.last(), WedgeCore::normaliseCard(QStringLiteral("11223344"), decimal));
}

void TestWedgeCore::heldKeysAddNothing()
{
    Harness h;
    // '1' held down: its repeats and an overlapping '2' add nothing.
    h.press('1');
    // A second press without a release between is what keyboard auto-repeat looks like.
    h.press('1');
    h.press('2');
    // Releasing '2' must not end the hold of '1'; if it did, the Enter below would commit
    // "00000001".
    h.release('2');
    // Enter while '1' is still down is ignored too.
    h.press(WedgeCore::VkReturn);
    h.release(WedgeCore::VkReturn);
    QVERIFY(h.cards.isEmpty());
    h.release('1');
    h.tap('3');
    h.tap(WedgeCore::VkReturn);
    // The first press of '1' counted once, and the ignored Enter neither committed nor cleared the
    // buffer, so '3' joins it.
    QCOMPARE(h.cards, QStringList{"00000013"});
}

void TestWedgeCore::altNumpadCodes()
{
    Harness h;
    h.press(WedgeCore::VkLMenu);
    // With Alt down, numpad digits collect a decimal character code: 6 then 5 make 65, which
    // releasing Alt turns into 'A'.
    h.tap(WedgeCore::VkNumpad0 + 6);
    h.tap(WedgeCore::VkNumpad0 + 5);
    h.release(WedgeCore::VkLMenu);
    // Without Alt numpad digits are digits; VK_PACKET carries its character; decimal point.
    h.tap(WedgeCore::VkNumpad0 + 7);
    h.press(WedgeCore::VkPacket, 'B');
    h.release(WedgeCore::VkPacket);
    h.tap(WedgeCore::VkDecimal);
    h.tap(0x09); // Tab types nothing printable
    h.tap(WedgeCore::VkReturn);
    // "A7B." is padded with four zeros. The '.' stays, so outside decimal mode the core does not
    // insist on hex digits.
    QCOMPARE(h.cards, QStringList{"0000A7B."});
}

void TestWedgeCore::vidPidOf_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("vidPid");
    // The id runs from "VID_" to the next '#', or to the end of the path if none follows.
    QTest::newRow("hid") << R"(\\?\HID#VID_1A2B&PID_3C4D#7&1234&0&0000#{884b96c3})" << "VID_1A2B&PID_3C4D";
    // The interface part lies before the '#', so it belongs to the id and tells two interfaces of
    // one device apart.
    QTest::newRow("multi interface") << R"(\\?\HID#VID_1A2B&PID_3C4D&MI_01#8&abc)"
                                     << "VID_1A2B&PID_3C4D&MI_01";
    QTest::newRow("lower case, to the end") << "usb#vid_0c2e&pid_0b61" << "vid_0c2e&pid_0b61";
    // A path without a VID gives an empty id, which targetChoice treats as no target.
    QTest::newRow("built-in keyboard") << R"(\\?\ACPI#PNP0303#4&1d401fb5&0#{884b96c3})" << "";
    QTest::newRow("evdev form") << "/dev/input/event5#VID_1A2B&PID_3C4D#Reader" << "VID_1A2B&PID_3C4D";
}

void TestWedgeCore::vidPidOf()
{
    QFETCH(QString, path);
    QFETCH(QString, vidPid);
    QCOMPARE(WedgeCore::vidPidOf(path), vidPid);
}

void TestWedgeCore::targetChoice_data()
{
    QTest::addColumn<QString>("configured");
    QTest::addColumn<bool>("block");
    QTest::addColumn<QStringList>("keyboards");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("swallowing");

    // A list entry is the id, a tab, then the device path.
    const QStringList list{"VID_AAAA&PID_0001\tpath-a", "VID_BBBB&PID_0002\tpath-b"};
    // The configured id is trimmed, and it is bound although the list does not contain it.
    QTest::newRow("configured, blocking") << " VID_1A2B&PID_3C4D " << true << list << "VID_1A2B&PID_3C4D" << true;
    QTest::newRow("configured, not blocking") << "VID_1A2B&PID_3C4D" << false << list << "VID_1A2B&PID_3C4D"
                                              << false;
    QTest::newRow("first listed, never swallowed") << "" << true << list << "VID_AAAA&PID_0001" << false;
    // The search stops at the first entry: the second keyboard has a usable id but is not tried.
    QTest::newRow("first listed has no VID") << "" << true << QStringList{"\tpath-acpi", list.at(1)} << ""
                                             << false;
    QTest::newRow("no keyboard") << "" << true << QStringList{} << "" << false;
}

void TestWedgeCore::targetChoice()
{
    QFETCH(QString, configured);
    QFETCH(bool, block);
    QFETCH(QStringList, keyboards);
    QFETCH(QString, target);
    QFETCH(bool, swallowing);
    Harness h;
    h.core.configure(configured, block, false);
    h.core.chooseTarget(keyboards);
    QCOMPARE(h.core.targetId(), target);
    QCOMPARE(h.core.isBound(), !target.isEmpty());
    QCOMPARE(h.core.isSwallowing(), swallowing);
    // This must hold with an empty target too, where a plain substring search would match every
    // path.
    QVERIFY(!h.core.isTarget(QStringLiteral("somewhere else")));
    // The path carries the id in lower case, so matching has to ignore case.
    if (!target.isEmpty())
        QVERIFY(h.core.isTarget(QStringLiteral("\\\\?\\HID#") + target.toLower() + "#x"));
}

void TestWedgeCore::swallowTiming()
{
    Harness h;
    h.core.configure(QStringLiteral("VID_1A2B&PID_3C4D"), true, false);
    h.core.chooseTarget({});
    h.core.startClock();

    h.core.swallowKey('A'); // at 1000: key until 2000, characters until 1500
    // Two entries for one key are kept apart, and each matching key message uses up one of them.
    h.core.swallowKey('A'); // press and release each recorded
    QCOMPARE(h.core.pendingKeyCount(), 2);
    QVERIFY(!h.core.trySwallowKeyMessage('B'));
    QVERIFY(h.core.trySwallowKeyMessage('A'));
    QCOMPARE(h.core.pendingKeyCount(), 1);

    // A real keystroke's character within 500 ms of a reader key is withheld as well.
    h.now = 1500;
    // The deadline itself still counts: 1500 is withheld, 1501 passes.
    QVERIFY(h.core.trySwallowCharMessage());
    h.now = 1501;
    QVERIFY(!h.core.trySwallowCharMessage());

    // Matching a key message moves the character deadline.
    h.now = 1900;
    // The second 'A' entry is live until 2000. Matching it at 1900 sets the character deadline to
    // 1900 + 500 = 2400.
    QVERIFY(h.core.trySwallowKeyMessage('A'));
    h.now = 2400;
    QVERIFY(h.core.trySwallowCharMessage());

    // Pending keys live 1000 ms at most.
    h.core.swallowKey('C'); // until 3400
    h.now = 3401;
    QVERIFY(!h.core.trySwallowKeyMessage('C'));
    // The expired entry is dropped, not merely skipped, so stale keys do not pile up.
    QCOMPARE(h.core.pendingKeyCount(), 0);
}

void TestWedgeCore::swallowNeedsBinding()
{
    Harness h;
    // Target from the list: nothing is ever swallowed.
    h.core.configure(QString(), true, false);
    h.core.chooseTarget({"VID_AAAA&PID_0001\tpath-a"});
    h.core.swallowKey('A');
    QVERIFY(!h.core.trySwallowKeyMessage('A'));
    QVERIFY(!h.core.trySwallowCharMessage());

    // Configured but unplugged: nothing is swallowed until it returns.
    Harness g;
    g.core.configure(QStringLiteral("VID_1A2B&PID_3C4D"), true, false);
    g.core.chooseTarget({});
    // The path contains the configured id, so this removal unbinds the core.
    g.core.handleDeviceChange(false, QStringLiteral("HID#VID_1A2B&PID_3C4D#1"));
    QVERIFY(!g.core.isBound());
    QCOMPARE(g.core.pendingKeyCount(), 0);
    g.core.swallowKey('A');
    QVERIFY(!g.core.trySwallowKeyMessage('A'));
    g.core.handleDeviceChange(true, QStringLiteral("HID#VID_1A2B&PID_3C4D#1"));
    QVERIFY(g.core.isBound());
    g.core.swallowKey('A');
    QVERIFY(g.core.trySwallowKeyMessage('A'));
}

void TestWedgeCore::arrivalRemovalAndAutoBind()
{
    Harness h;
    h.core.configure(QString(), true, false);
    // An entry starting with a tab has an empty id.
    h.core.chooseTarget({"\tACPI#PNP0303"}); // built-in keyboard only: no target
    QVERIFY(!h.core.isBound());

    // A keyboard without VID/PID arriving binds nothing.
    h.core.handleDeviceChange(true, QStringLiteral("ACPI#PNP0304"));
    QVERIFY(!h.core.isBound());

    // A USB keyboard arriving becomes the reader, swallowed because block input is on.
    h.core.handleDeviceChange(true, QStringLiteral("HID#VID_0C2E&PID_0B61#9"));
    // Unlike a target picked from the list at start, one bound on arrival is swallowed.
    QCOMPARE(h.core.targetId(), QStringLiteral("VID_0C2E&PID_0B61"));
    QVERIFY(h.core.isBound());
    QVERIFY(h.core.isSwallowing());

    // Removal of another device changes nothing; removal of the reader unbinds and keeps the id.
    h.core.handleDeviceChange(false, QStringLiteral("ACPI#PNP0304"));
    QVERIFY(h.core.isBound());
    h.core.handleDeviceChange(false, QStringLiteral("HID#VID_0C2E&PID_0B61#9"));
    QVERIFY(!h.core.isBound());
    // The kept id is what lets the same reader bind again when it returns.
    QCOMPARE(h.core.targetId(), QStringLiteral("VID_0C2E&PID_0B61"));
    h.core.handleDeviceChange(true, QStringLiteral("HID#VID_0C2E&PID_0B61#9"));
    QVERIFY(h.core.isBound());

    // With a configured VID/PID, arrivals never rebind.
    Harness c;
    c.core.configure(QStringLiteral("VID_1A2B&PID_3C4D"), false, false);
    c.core.chooseTarget({});
    c.core.handleDeviceChange(true, QStringLiteral("HID#VID_0C2E&PID_0B61#9"));
    QCOMPARE(c.core.targetId(), QStringLiteral("VID_1A2B&PID_3C4D"));
    // The configured reader is bound, but block input is off here.
    QVERIFY(!c.core.isSwallowing());
}

// Runs without a GUI application, since the core needs no window.
QTEST_GUILESS_MAIN(TestWedgeCore)
#include "tst_wedgecore.moc"
