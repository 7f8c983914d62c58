/*
 * Turns a reader's key events into card numbers and tracks which key messages to withhold.
 * handleKey() gathers characters in m_cardBuffer until Return, when commitCard() normalises them
 * and calls the sink; it does not itself ask isTarget(). Separately, swallowKey() records
 * keystrokes with deadlines, which the two trySwallow methods consult. configure() must come
 * before chooseTarget(), which reads the stored settings, and nothing is swallowed unless a target
 * is bound.
 */
#include "devices/WedgeCore.h"

#include "devices/CardMask.h"

#include <QDebug>
#include <QStringList>

namespace {
constexpr qint64 KeySwallowMs = 1000;
constexpr qint64 CharSwallowMs = 500;
} // namespace

WedgeCore::WedgeCore(Translate translate, CardSink sink, Clock clock)
    : m_translate(std::move(translate))
    , m_sink(std::move(sink))
    , m_clock(std::move(clock))
{
}

void WedgeCore::configure(const QString &vidPid, bool blockInput, bool decimalCard)
{
    m_vidPid = vidPid.trimmed();
    m_blockInput = blockInput;
    m_decimalCard = decimalCard;
}

void WedgeCore::chooseTarget(const QStringList &keyboards)
{
    m_targetId = m_vidPid;
    if (m_targetId.isEmpty() && !keyboards.isEmpty())
        m_targetId = keyboards.first().section(QLatin1Char('\t'), 0, 0);
    // An empty keyboard list without a configured id leaves the reader unbound until a device
    // arrives.
    m_bound = !m_targetId.isEmpty();
    // The first listed keyboard may well be the real one: never withhold its keys.
    m_swallowing = m_vidPid.isEmpty() ? false : m_blockInput;
}

void WedgeCore::startClock()
{
    m_elapsed.start();
}

qint64 WedgeCore::now() const
{
    if (m_clock)
        return m_clock();
    return m_elapsed.isValid() ? m_elapsed.elapsed() : 0;
}

bool WedgeCore::isTarget(const QString &devicePath) const
{
    // Every string contains the empty string, so an empty id must be ruled out first.
    return !m_targetId.isEmpty() && devicePath.contains(m_targetId, Qt::CaseInsensitive);
}

void WedgeCore::handleKey(const RawKey &key)
{
    const bool released = key.flags & KeyBreak;
    const quint32 vk = key.vkey;

    // Handled ahead of the held-key check, so Shift neither occupies m_heldKey nor gets lost while
    // another key is down.
    if (vk == VkShift || vk == VkLShift || vk == VkRShift) {
        m_shiftDown = !released;
        return;
    }
    if (vk == VkMenu || vk == VkLMenu || vk == VkRMenu) {
        // Releasing Alt ends an Alt code: keypad digits 6 and 5 give 65, emitted as "A". With no
        // digits, or a value above 65535, toUShort() fails and nothing is emitted.
        if (released) {
            bool ok = false;
            const ushort code = m_altCode ? m_altDigits.toUShort(&ok) : 0;
            if (ok)
                emitChar(QString(QChar(code)));
            m_altCode = false;
        } else {
            m_altCode = true;
        }
        m_altDigits.clear();
        return;
    }
    if (released) {
        // Only the release of the held key frees the slot; releasing an ignored, overlapping key
        // changes nothing.
        if (vk == m_heldKey)
            m_heldKey = 0;
        return;
    }
    // Repeats and presses overlapping a held reader key add nothing.
    if (m_heldKey != 0)
        return;
    m_heldKey = vk;

    if (vk == VkReturn) {
        // Freed at once, so the next key counts even if it arrives before Return is released. A
        // repeated Return finds an empty buffer and commits nothing.
        m_heldKey = 0;
        commitCard();
    } else if (vk == VkPacket) {
        // For VkPacket the character itself travels in makeCode.
        if (key.makeCode != 0)
            emitChar(QString(QChar(key.makeCode)));
    } else if (vk >= VkNumpad0 && vk <= VkNumpad9) {
        const QChar digit(static_cast<ushort>('0' + (vk - VkNumpad0)));
        if (m_altCode)
            m_altDigits.append(digit);
        else
            emitChar(QString(digit));
    } else if (vk == VkDecimal) {
        emitChar(QStringLiteral("."));
    } else if (m_translate) {
        quint32 scan = key.makeCode;
        // Marks extended keys for the translation: scan code 0x1C becomes 0xE01C.
        if (key.flags & KeyE0)
            scan |= 0xE000;
        const QString text = m_translate(vk, scan, m_shiftDown);
        if (!text.isEmpty() && text.at(0).isPrint())
            emitChar(text);
    }
}

void WedgeCore::emitChar(const QString &text)
{
    m_cardBuffer.append(text);
}

void WedgeCore::commitCard()
{
    const QString buffer = m_cardBuffer;
    // Emptied before the checks, so a rejected swipe leaves nothing in front of the next one.
    m_cardBuffer.clear();
    const QString card = normaliseCard(buffer, m_decimalCard);
    if (card.isEmpty())
        return;
    qDebug().noquote() << "键盘口读卡器:" << orv::maskCardNo(card);
    if (m_sink)
        m_sink(card);
}

QString WedgeCore::normaliseCard(QString text, bool decimalCard)
{
    text.remove(QStringLiteral("\r\n"));
    text.remove(QChar(3));
    text.remove(QChar(4));
    if (text.isEmpty())
        return QString();
    if (decimalCard) {
        bool ok = false;
        // "255" becomes "000000FF". Text that is not a number, or exceeds 64 bits, drops the
        // swipe. Padding never shortens: 4294967296 gives the nine digits "100000000".
        const qulonglong number = text.toULongLong(&ok, 10);
        if (!ok)
            return QString();
        return QString::number(number, 16).toUpper().rightJustified(8, QLatin1Char('0'));
    }
    // Pads or cuts on the left: "1234" becomes "00001234", "1234567890" becomes "34567890".
    return (QStringLiteral("00000000") + text).right(8);
}

void WedgeCore::swallowKey(quint32 vkey)
{
    const qint64 t = now();
    // One entry per keystroke, duplicates included. At t = 100 the key may be withheld until 1100,
    // characters until 600.
    m_pendingKeys.append(qMakePair(vkey, t + KeySwallowMs));
    m_charDeadline = t + CharSwallowMs;
}

void WedgeCore::prunePendingKeys()
{
    const qint64 t = now();
    // Runs backwards so that a removal does not shift entries still to be visited.
    for (int i = m_pendingKeys.size() - 1; i >= 0; --i) {
        if (m_pendingKeys.at(i).second < t)
            m_pendingKeys.removeAt(i);
    }
}

bool WedgeCore::trySwallowKeyMessage(quint32 vkey)
{
    if (!m_swallowing || !m_bound)
        return false;
    prunePendingKeys();
    for (int i = 0; i < m_pendingKeys.size(); ++i) {
        if (m_pendingKeys.at(i).first == vkey) {
            // Each entry pays for one message only. The character deadline is renewed because the
            // character message follows its key message.
            m_pendingKeys.removeAt(i);
            m_charDeadline = now() + CharSwallowMs;
            return true;
        }
    }
    return false;
}

bool WedgeCore::trySwallowCharMessage()
{
    if (!m_swallowing || !m_bound)
        return false;
    // Purely a time window: a character carries no key code to match against m_pendingKeys, and
    // withholding one does not use the window up.
    return now() <= m_charDeadline;
}

void WedgeCore::handleDeviceChange(bool arrival, const QString &devicePath)
{
    if (arrival) {
        qInfo().noquote() << "键盘设备插入:" << devicePath;
        // A configured id is never replaced; otherwise the newly arrived keyboard takes over as
        // target.
        if (m_vidPid.isEmpty()) {
            const QString v = vidPidOf(devicePath);
            if (!v.isEmpty() && v != m_targetId) {
                m_targetId = v;
                m_swallowing = m_blockInput;
                qInfo().noquote() << "自动绑定新插入的键盘设备:" << m_targetId;
            }
        }
        m_bound = !m_targetId.isEmpty();
        return;
    }
    qInfo().noquote() << "键盘设备拔出:" << devicePath;
    if (isTarget(devicePath)) {
        // m_targetId is kept, so plugging the same reader in again binds it once more.
        m_bound = false;
        m_pendingKeys.clear();
        m_charDeadline = 0;
        qInfo().noquote() << "目标读卡器已拔出";
    }
}

void WedgeCore::cleanUp()
{
    m_bound = false;
    m_pendingKeys.clear();
    m_charDeadline = 0;
}

QString WedgeCore::vidPidOf(const QString &devicePath)
{
    const int at = devicePath.indexOf(QLatin1String("VID_"), 0, Qt::CaseInsensitive);
    if (at < 0)
        return QString();
    // "HID#VID_1234&PID_5678#7" yields "VID_1234&PID_5678"; without a closing "#" the rest of the
    // path is taken.
    const int end = devicePath.indexOf(QLatin1Char('#'), at);
    return end < 0 ? devicePath.mid(at) : devicePath.mid(at, end - at);
}
