// The keyboard-wedge reader on Linux: evdev in place of Raw Input.
#include "devices/RawHidDevice.h"

#include "common/MyMessage.h"

#include <QTimer>
#include <QtDebug>

#include <linux/input-event-codes.h>

RawHidDevice::RawHidDevice(QObject *parent)
    : RawHidDevice(EvdevSystem::createDefault(), parent)
{
}

// The core never touches the input system: it gets translateKey() to turn keys into text and a
// callback that passes each finished card on as sendData.
RawHidDevice::RawHidDevice(std::unique_ptr<EvdevSystem> input, QObject *parent)
    : StaffDevice(parent)
    , m_core(&RawHidDevice::translateKey, [this](const QString &card) { emit sendData(card); })
    , m_input(std::move(input))
{
}

RawHidDevice::~RawHidDevice()
{
    cleanUp();
}

bool RawHidDevice::nativeEventFilter(const QByteArray &, void *, long *)
{
    return false; // never installed here: evdev delivers the reader's keys
}

QStringList RawHidDevice::enumKeyboardDevices()
{
    // The temporary input system lives until the inner call returns, and the entries are strings
    // of their own, so nothing refers to it afterwards.
    return enumKeyboardDevices(*EvdevSystem::createDefault());
}

QStringList RawHidDevice::enumKeyboardDevices(EvdevSystem &input)
{
    QStringList entries;
    const auto keyboards = input.keyboards();
    for (const auto &k : keyboards)
        entries.append(QStringLiteral("%1\t%2").arg(WedgeCore::vidPidOf(k.path), k.path));
    return entries;
}

// Builds the entries from m_known instead of asking the system again, so the target is chosen from
// the same list that syncDevices() later compares against.
QStringList RawHidDevice::keyboardEntries()
{
    QStringList entries;
    for (const auto &k : qAsConst(m_known))
        entries.append(QStringLiteral("%1\t%2").arg(WedgeCore::vidPidOf(k.path), k.path));
    return entries;
}

// Takes a snapshot of the keyboards, lets the core choose its target, then watches for changes and
// opens the target. Every early return leaves m_registered false, so a later call starts over;
// once it is true, further calls do nothing.
void RawHidDevice::startDevice()
{
    if (m_registered)
        return;
    if (!readSettings())
        return;
    m_known = m_input->keyboards();
    m_core.chooseTarget(keyboardEntries());

    // m_registered is still false here, so a change reported while watch() is running is ignored
    // by syncDevices().
    if (!m_input->watch([this] { syncDevices(true); })) {
        MyMessage::getInstance()->showError(QStringLiteral("注册原始输入失败，键盘口读卡器不可用"));
        return;
    }
    // Must be set before the syncDevices() call below, which returns at once without it.
    m_registered = true;
    m_core.startClock();
    if (m_core.isBound())
        qInfo().noquote() << "键盘口读卡器已启用, 目标设备:" << m_core.targetId();
    else
        MyMessage::getInstance()->showError(
            QStringLiteral("未找到键盘口读卡器，请在系统设置中配置设备VID/PID"));
    // m_known was filled a moment ago, so there is no change to report; this pass only opens and
    // grabs the target. With no target bound, the watch stays on and a reader plugged in later
    // still reaches the core.
    syncDevices(false);
}

// Brings the open nodes in line with what the core wants. With reportChanges it first tells the
// core which keyboards went and came; the second half then opens, closes, grabs or releases nodes.
// It can be repeated at will, since it acts only on differences.
void RawHidDevice::syncDevices(bool reportChanges)
{
    if (!m_registered)
        return;
    if (reportChanges) {
        const QList<EvdevSystem::Keyboard> now = m_input->keyboards();
        // Node and path must both match. If the same node name now leads to another path, that
        // counts as one keyboard removed and another added.
        const auto holds = [](const QList<EvdevSystem::Keyboard> &list, const EvdevSystem::Keyboard &k) {
            for (const auto &x : list) {
                if (x.node == k.node && x.path == k.path)
                    return true;
            }
            return false;
        };
        // Removals go before arrivals: a reader that returns under a new node keeps its path, and
        // in the other order the core would hear last that this path is gone.
        for (const auto &k : qAsConst(m_known)) {
            if (!holds(now, k)) {
                m_core.handleDeviceChange(false, k.path);
                // The loop further down walks only the new list and would miss a vanished node.
                // Its entry must go too, or a new keyboard given the same node name would pass for
                // already open.
                if (m_opened.contains(k.node)) {
                    m_input->close(k.node);
                    m_opened.remove(k.node);
                }
            }
        }
        for (const auto &k : now) {
            if (!holds(m_known, k))
                m_core.handleDeviceChange(true, k.path);
        }
        m_known = now;
    }

    for (const auto &k : qAsConst(m_known)) {
        // Asked anew on each pass, because the device changes reported above can alter the core's
        // target.
        const bool wanted = m_core.isTarget(k.path);
        const bool open = m_opened.contains(k.node);
        if (!wanted) {
            if (open) {
                m_input->close(k.node);
                m_opened.remove(k.node);
            }
            continue;
        }
        if (!open) {
            const QString node = k.node;
            if (!m_input->open(node, [this](const QString &n, quint16 code, qint32 value) {
                    onKey(n, code, value);
                })) {
                // Usually missing rights on /dev/input (the "input" group).
                if (!m_openFailureShown) {
                    // The message appears once in the life of this object, though opening is tried
                    // again on every later pass.
                    m_openFailureShown = true;
                    MyMessage::getInstance()->showError(
                        QStringLiteral("注册原始输入失败，键盘口读卡器不可用"));
                }
                continue;
            }
            // A fresh node starts as not grabbed, so the comparison below grabs it in this same
            // pass if swallowing is on.
            m_opened.insert(node, false);
        }
        const bool grab = m_core.isSwallowing();
        // Calls grab() only when the state differs: false stored and true wanted grabs, true
        // stored and false wanted releases. On failure the stored value stays as it was, so the
        // next pass tries again, and the node remains open.
        if (m_opened.value(k.node) != grab) {
            if (m_input->grab(k.node, grab))
                m_opened[k.node] = grab;
            else
                qWarning().noquote() << "键盘口读卡器无法独占设备" << k.node;
        }
    }
}

void RawHidDevice::onKey(const QString &node, quint16 code, qint32 value)
{
    if (!m_opened.contains(node) || !m_core.isBound())
        return;
    WedgeCore::RawKey key;
    key.vkey = virtualKeyOf(code);
    key.makeCode = code;
    // Evdev sends 0 for release, 1 for press and 2 for auto-repeat, so a repeat reaches the core
    // as another press.
    key.flags = value == 0 ? WedgeCore::KeyBreak : 0;
    m_core.handleKey(key);
}

// Clearing m_registered turns a later change callback into a no-op in syncDevices() and lets
// startDevice() run again.
void RawHidDevice::cleanUp()
{
    const QStringList nodes = m_opened.keys();
    for (const QString &node : nodes)
        m_input->close(node);
    m_opened.clear();
    m_registered = false;
    m_core.cleanUp();
}

// The scan code is ignored: the US table needs only the virtual key and Shift.
QString RawHidDevice::translateKey(quint32 vkey, quint32, bool shift)
{
    return usLayoutText(vkey, shift);
}

// Each run of evdev codes follows a physical keyboard row, so the offset from its first key
// indexes a string in that order. KEY_3 is two past KEY_1 and gives row1[2], '3'. Digits and
// capital letters are their own virtual-key codes.
quint32 RawHidDevice::virtualKeyOf(quint16 code)
{
    static const char row1[] = "1234567890"; // KEY_1 .. KEY_0
    if (code >= KEY_1 && code <= KEY_0)
        return static_cast<quint32>(row1[code - KEY_1]);
    static const char rowQ[] = "QWERTYUIOP"; // KEY_Q .. KEY_P
    if (code >= KEY_Q && code <= KEY_P)
        return static_cast<quint32>(rowQ[code - KEY_Q]);
    static const char rowA[] = "ASDFGHJKL"; // KEY_A .. KEY_L
    if (code >= KEY_A && code <= KEY_L)
        return static_cast<quint32>(rowA[code - KEY_A]);
    static const char rowZ[] = "ZXCVBNM"; // KEY_Z .. KEY_M
    if (code >= KEY_Z && code <= KEY_M)
        return static_cast<quint32>(rowZ[code - KEY_Z]);
    switch (code) {
    case KEY_ENTER:
    case KEY_KPENTER: return WedgeCore::VkReturn;
    case KEY_LEFTSHIFT: return WedgeCore::VkLShift;
    case KEY_RIGHTSHIFT: return WedgeCore::VkRShift;
    case KEY_LEFTALT: return WedgeCore::VkLMenu;
    case KEY_RIGHTALT: return WedgeCore::VkRMenu;
    // The evdev keypad codes do not run in numeric order, so each digit has its own case instead
    // of an offset.
    case KEY_KP0: return WedgeCore::VkNumpad0;
    case KEY_KP1: return WedgeCore::VkNumpad0 + 1;
    case KEY_KP2: return WedgeCore::VkNumpad0 + 2;
    case KEY_KP3: return WedgeCore::VkNumpad0 + 3;
    case KEY_KP4: return WedgeCore::VkNumpad0 + 4;
    case KEY_KP5: return WedgeCore::VkNumpad0 + 5;
    case KEY_KP6: return WedgeCore::VkNumpad0 + 6;
    case KEY_KP7: return WedgeCore::VkNumpad0 + 7;
    case KEY_KP8: return WedgeCore::VkNumpad0 + 8;
    case KEY_KP9: return WedgeCore::VkNumpad0 + 9;
    case KEY_KPDOT: return WedgeCore::VkDecimal;
    case KEY_KPASTERISK: return 0x6A;
    case KEY_KPPLUS: return 0x6B;
    case KEY_KPMINUS: return 0x6D;
    case KEY_KPSLASH: return 0x6F;
    case KEY_TAB: return 0x09;
    case KEY_SPACE: return 0x20;
    // From here on the codes must agree with the table in usLayoutText(): KEY_SEMICOLON becomes
    // 0xBA, which that table turns into ';' or, with Shift, ':'.
    case KEY_SEMICOLON: return 0xBA;
    case KEY_EQUAL: return 0xBB;
    case KEY_COMMA: return 0xBC;
    case KEY_MINUS: return 0xBD;
    case KEY_DOT: return 0xBE;
    case KEY_SLASH: return 0xBF;
    case KEY_GRAVE: return 0xC0;
    case KEY_LEFTBRACE: return 0xDB;
    case KEY_BACKSLASH: return 0xDC;
    case KEY_RIGHTBRACE: return 0xDD;
    case KEY_APOSTROPHE: return 0xDE;
    default: return 0xFF;
    }
}

QString RawHidDevice::usLayoutText(quint32 vkey, bool shift)
{
    if (vkey >= '0' && vkey <= '9') {
        // Indexed by the digit itself, so it starts with the character above 0: '2' with Shift
        // gives shifted[2], '@'.
        static const char shifted[] = ")!@#$%^&*(";
        return QString(QChar(shift ? shifted[vkey - '0'] : char(vkey)));
    }
    if (vkey >= 'A' && vkey <= 'Z')
        return QString(QChar(shift ? char(vkey) : char(vkey - 'A' + 'a')));
    struct Pair { quint32 vk; char plain; char shifted; };
    static const Pair table[] = {
        {0x09, '\t', '\t'}, {0x20, ' ', ' '},   {0x6A, '*', '*'},  {0x6B, '+', '+'},
        {0x6D, '-', '-'},   {0x6F, '/', '/'},   {0xBA, ';', ':'},  {0xBB, '=', '+'},
        {0xBC, ',', '<'},   {0xBD, '-', '_'},   {0xBE, '.', '>'},  {0xBF, '/', '?'},
        {0xC0, '`', '~'},   {0xDB, '[', '{'},   {0xDC, '\\', '|'}, {0xDD, ']', '}'},
        {0xDE, '\'', '"'},
    };
    for (const Pair &p : table) {
        if (p.vk == vkey)
            return QString(QChar(shift ? p.shifted : p.plain));
    }
    // A code outside both ranges and the table, such as the 0xFF of an unknown key, has no text.
    return QString();
}
