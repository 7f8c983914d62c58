#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <memory>

// What the Linux keyboard-wedge reader needs of the input system: the attached keyboards, notice
// of arrivals and removals, the key events of one keyboard, and an exclusive grab so that the
// reader's keystrokes reach nobody else. The real one uses evdev under /dev/input; tests use an
// in-memory fake fed with recorded events.
class EvdevSystem
{
public:
    struct Keyboard
    {
        QString node; // e.g. /dev/input/event5
        // Identifying text the reader matches its target id against, in the manner of a Windows
        // device path: "<node>#VID_1A2B&PID_3C4D#<name>" for USB keyboards, "<node>#<name>" for
        // built-in ones (no VID/PID, like a PS/2 keyboard's path on Windows).
        QString path;
    };
    // Key code (linux/input-event-codes.h) and value: 0 released, 1 pressed, 2 repeated.
    using KeySink = std::function<void(const QString &node, quint16 code, qint32 value)>;

    virtual ~EvdevSystem() = default;

    // Keyboard-class devices (they have Enter and digit keys), in node order.
    virtual QList<Keyboard> keyboards() = 0;
    // Calls `changed` whenever devices may have come or gone; false when that cannot be watched.
    virtual bool watch(std::function<void()> changed) = 0;
    // Starts delivering the node's key events to `sink`; false when it cannot be opened.
    virtual bool open(const QString &node, KeySink sink) = 0;
    virtual void close(const QString &node) = 0;
    virtual bool grab(const QString &node, bool on) = 0;

    // The evdev implementation over /dev/input and /sys/class/input.
    static std::unique_ptr<EvdevSystem> createDefault();
    // The same over other folders (tests build a small tree there).
    static std::unique_ptr<EvdevSystem> create(const QString &sysClassInput, const QString &devInput);
};
