#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>

// The platform-neutral heart of the keyboard-wedge staff-card reader: key decoding into card
// numbers, the choice and binding of the reader keyboard, and the bookkeeping of which of the
// reader's keystrokes must be withheld from the application. The Windows glue feeds it Raw Input
// records; the Linux glue feeds it evdev key events translated to the same virtual-key codes.
class WedgeCore
{
public:
    // Windows virtual-key codes the decoder knows by name.
    enum Key : quint32 {
        VkReturn = 13,
        VkShift = 16,
        VkMenu = 18,
        VkNumpad0 = 96,
        VkNumpad9 = 105,
        VkDecimal = 110,
        VkLShift = 160,
        VkRShift = 161,
        VkLMenu = 164,
        VkRMenu = 165,
        VkPacket = 231,
    };
    // Bits of RawKey::flags, as in a Raw Input keyboard record.
    enum Flag : quint16 { KeyBreak = 1, KeyE0 = 2 };

    // The part of one raw keyboard record the decoder uses.
    struct RawKey
    {
        quint16 makeCode = 0;
        quint16 flags = 0;
        quint32 vkey = 0;
    };

    // Monotonic milliseconds; tests inject their own.
    using Clock = std::function<qint64()>;
    // Text of a key for the given scan code and Shift state ("" when the key types nothing).
    using Translate = std::function<QString(quint32 vkey, quint32 scanCode, bool shift)>;
    // Receives each committed card number.
    using CardSink = std::function<void(const QString &card)>;

    WedgeCore(Translate translate, CardSink sink, Clock clock = Clock());

    // Settings read at start: trimmed VID/PID, block input, decimal card numbers.
    void configure(const QString &vidPid, bool blockInput, bool decimalCard);
    // Chooses the target: the configured VID/PID, else the first field of the first listed
    // keyboard ("VID/PID\tpath" entries). Swallowing only for a configured target.
    void chooseTarget(const QStringList &keyboards);
    // Starts the clock of the swallow deadlines (at registration).
    void startClock();

    QString targetId() const { return m_targetId; }
    QString configuredVidPid() const { return m_vidPid; }
    bool isBound() const { return m_bound; }
    bool isSwallowing() const { return m_swallowing; }
    bool blockInput() const { return m_blockInput; }
    bool decimalCard() const { return m_decimalCard; }

    // A device belongs to the reader when its path contains the target id, ignoring case.
    bool isTarget(const QString &devicePath) const;

    void handleKey(const RawKey &key);
    void emitChar(const QString &text);
    void commitCard();

    // Swallow bookkeeping.
    void swallowKey(quint32 vkey);
    bool trySwallowKeyMessage(quint32 vkey);
    bool trySwallowCharMessage();
    void prunePendingKeys();
    int pendingKeyCount() const { return m_pendingKeys.size(); }

    // Device arrival (true) or removal (false) with the device path.
    void handleDeviceChange(bool arrival, const QString &devicePath);
    void cleanUp();

    // The card number for a committed buffer, "" when the swipe is dropped.
    static QString normaliseCard(QString buffer, bool decimalCard);
    // "VID_xxxx&PID_yyyy[&MI_nn]" out of a device path; "" when it holds no "VID_".
    static QString vidPidOf(const QString &devicePath);

private:
    qint64 now() const;

    Translate m_translate;
    CardSink m_sink;
    Clock m_clock;
    QElapsedTimer m_elapsed;

    QString m_vidPid;
    QString m_targetId;
    QString m_cardBuffer;
    quint32 m_heldKey = 0;
    bool m_bound = false;
    bool m_swallowing = false;
    bool m_blockInput = true;
    bool m_decimalCard = false;
    bool m_shiftDown = false;
    bool m_altCode = false;
    QString m_altDigits;
    QList<QPair<quint32, qint64>> m_pendingKeys;
    qint64 m_charDeadline = 0;
};
