#pragma once

#include "devices/StaffDevice.h"
#include "devices/WedgeCore.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QHash>
#include <QStringList>

#include <memory>

#ifndef Q_OS_WIN
#include "devices/EvdevSystem.h"
#endif

// The USB keyboard-wedge staff-card reader: a keyboard that types the card number and Enter.
// Its keystrokes are told apart from the real keyboard's by the device they come from (Raw Input
// on Windows, evdev on Linux), collected into card numbers by WedgeCore and, when input blocking
// is on, withheld from the focused field (swallowed on Windows, grabbed on Linux).
class RawHidDevice : public StaffDevice, public QAbstractNativeEventFilter
{
    Q_OBJECT

public:
    explicit RawHidDevice(QObject *parent = nullptr);
#ifndef Q_OS_WIN
    // With another input system (tests).
    explicit RawHidDevice(std::unique_ptr<EvdevSystem> input, QObject *parent = nullptr);
#endif
    ~RawHidDevice() override;

    bool isBinded() const;
    const WedgeCore &core() const { return m_core; }

    // One "VID/PID\tdevice path" entry per attached keyboard, in the system's order.
    static QStringList enumKeyboardDevices();
#ifndef Q_OS_WIN
    // The same over another input system (tests).
    static QStringList enumKeyboardDevices(EvdevSystem &input);
#endif

public slots:
    void startDevice() override;

public:
    bool nativeEventFilter(const QByteArray &eventType, void *message, long *result) override;

private:
    // Reads the settings into the core; false when the store does not open.
    bool readSettings();
    void cleanUp();
    static QString translateKey(quint32 vkey, quint32 scanCode, bool shift);

    WedgeCore m_core;
    bool m_registered = false;

#ifdef Q_OS_WIN
    void handleRawInput(void *rawInputHandle);
    void handleDeviceChange(unsigned long long changeType, void *deviceHandle);
    bool trySwallowKeyMsg(void *message);
    void *m_window = nullptr;
#else
public:
    // Evdev key code -> the virtual-key code the decoder understands (0xFF: no meaning).
    static quint32 virtualKeyOf(quint16 evdevCode);
    // US-layout text of a virtual key, in place of ToUnicode.
    static QString usLayoutText(quint32 vkey, bool shift);
    // Whether the node is open and grabbed (tests).
    bool isOpen(const QString &node) const { return m_opened.contains(node); }
    bool isGrabbed(const QString &node) const { return m_opened.value(node, false); }

private:
    QStringList keyboardEntries();
    void syncDevices(bool reportChanges);
    void onKey(const QString &node, quint16 code, qint32 value);

    std::unique_ptr<EvdevSystem> m_input;
    QList<EvdevSystem::Keyboard> m_known;
    QHash<QString, bool> m_opened; // node -> grabbed
    bool m_openFailureShown = false;
#endif
};
