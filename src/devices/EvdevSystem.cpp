/*
 * Finds keyboards by reading sysfs text files and delivers their key events through libevdev,
 * driven by the Qt event loop. Listing opens no device node; open() ties a descriptor, a libevdev
 * handle and a socket notifier together in m_open, keyed by node path. The notifier then triggers
 * drain(), which reads pending events and passes the key events to the sink given to open().
 * grab() works only on an open node, and close() undoes both.
 */
#include "devices/EvdevSystem.h"

#include <QDir>
#include <QFile>
#include <QFileSystemWatcher>
#include <QHash>
#include <QSocketNotifier>
#include <QTimer>
#include <QtDebug>

#include <libevdev/libevdev.h>
#include <linux/input-event-codes.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// An unreadable file gives an empty string, which the callers take as no keyboard, an empty name
// or bus 0.
QString readSys(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll()).trimmed();
}

// capabilities/key lists the key bitmap as hexadecimal words, most significant first; Enter and
// the digit row live in the lowest word.
bool looksLikeKeyboard(const QString &keyCaps)
{
    const QStringList words = keyCaps.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return false;
    bool ok = false;
    const qulonglong low = words.last().toULongLong(&ok, 16);
    if (!ok)
        return false;
    // The three codes are 28, 2 and 11, all below 32, so the test holds whether the kernel prints
    // 32-bit or 64-bit words. A lowest word of 10000804 has exactly these bits and passes; 804
    // lacks Enter and fails.
    const auto has = [low](int code) { return (low >> code) & 1ULL; };
    return has(KEY_ENTER) && has(KEY_1) && has(KEY_0);
}

class LinuxEvdevSystem final : public EvdevSystem
{
public:
    LinuxEvdevSystem(const QString &sysClassInput, const QString &devInput)
        : m_sys(sysClassInput)
        , m_dev(devInput)
    {
    }

    ~LinuxEvdevSystem() override
    {
        // The keys are copied first because close() erases from m_open while the loop runs.
        const QStringList nodes = m_open.keys();
        for (const QString &node : nodes)
            close(node);
    }

    QList<Keyboard> keyboards() override
    {
        QList<Keyboard> result;
        QDir sys(m_sys);
        QStringList entries = sys.entryList({QStringLiteral("event*")}, QDir::Dirs | QDir::System);
        // Sorted by the number after "event", since sorting as text would put event10 before
        // event2.
        std::sort(entries.begin(), entries.end(), [](const QString &a, const QString &b) {
            return a.mid(5).toInt() < b.mid(5).toInt();
        });
        for (const QString &entry : entries) {
            const QString dev = sys.filePath(entry) + QStringLiteral("/device/");
            if (!looksLikeKeyboard(readSys(dev + QStringLiteral("capabilities/key"))))
                continue;
            Keyboard k;
            k.node = QDir(m_dev).filePath(entry);
            const QString name = readSys(dev + QStringLiteral("name"));
            const int bus = readSys(dev + QStringLiteral("id/bustype")).toInt(nullptr, 16);
            if (bus == 0x03) { // USB
                // The four-argument arg() fills all places in one pass, so a "%1" inside a device
                // name stays as it is.
                k.path = QStringLiteral("%1#VID_%2&PID_%3#%4")
                             .arg(k.node, readSys(dev + QStringLiteral("id/vendor")).toUpper(),
                                  readSys(dev + QStringLiteral("id/product")).toUpper(), name);
            } else {
                k.path = k.node + QLatin1Char('#') + name;
            }
            result.append(k);
        }
        return result;
    }

    bool watch(std::function<void()> changed) override
    {
        if (!QDir(m_dev).exists())
            return false;
        m_watcher.reset(new QFileSystemWatcher);
        if (!m_watcher->addPath(m_dev))
            return false;
        // Each change is reported twice, at once and again 500 ms later, so `changed` must cope
        // with a repeat that finds nothing new.
        QObject::connect(m_watcher.get(), &QFileSystemWatcher::directoryChanged, [changed] {
            changed();
            // udev sets the node's permissions a moment after it appears.
            QTimer::singleShot(500, changed);
        });
        return true;
    }

    bool open(const QString &node, KeySink sink) override
    {
        // A node already open keeps its first sink; the one passed now is ignored.
        if (m_open.contains(node))
            return true;
        // Non-blocking mode lets drain() read until -EAGAIN; a blocking descriptor would hold up
        // the event loop once the queue is empty.
        const int fd = ::open(QFile::encodeName(node).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            qWarning().noquote() << "无法打开输入设备" << node << ":" << std::strerror(errno);
            return false;
        }
        libevdev *dev = nullptr;
        // No entry exists in m_open yet, so the descriptor has to be closed here on failure.
        if (libevdev_new_from_fd(fd, &dev) < 0) {
            ::close(fd);
            return false;
        }
        Open o;
        o.fd = fd;
        o.dev = dev;
        o.notifier = new QSocketNotifier(fd, QSocketNotifier::Read);
        QObject::connect(o.notifier, &QSocketNotifier::activated, [this, node, sink] {
            drain(node, sink);
        });
        m_open.insert(node, o);
        return true;
    }

    void close(const QString &node) override
    {
        auto it = m_open.find(node);
        if (it == m_open.end())
            return;
        // The entry is copied out and erased before teardown, so a lookup from here on finds the
        // node closed. The notifier goes first, as it must not watch a closed descriptor, and the
        // descriptor last, because ungrabbing needs it and libevdev_free() leaves it open.
        Open o = it.value();
        m_open.erase(it);
        delete o.notifier;
        if (o.grabbed)
            libevdev_grab(o.dev, LIBEVDEV_UNGRAB);
        libevdev_free(o.dev);
        ::close(o.fd);
    }

    bool grab(const QString &node, bool on) override
    {
        auto it = m_open.find(node);
        if (it == m_open.end())
            return false;
        if (it->grabbed == on)
            return true;
        // The recorded state changes only after libevdev succeeds, so a refused grab can be tried
        // again and close() ungrabs only what was really grabbed.
        if (libevdev_grab(it->dev, on ? LIBEVDEV_GRAB : LIBEVDEV_UNGRAB) < 0)
            return false;
        it->grabbed = on;
        return true;
    }

private:
    struct Open
    {
        int fd = -1;
        libevdev *dev = nullptr;
        QSocketNotifier *notifier = nullptr;
        bool grabbed = false;
    };

    void drain(const QString &node, const KeySink &sink)
    {
        auto it = m_open.find(node);
        if (it == m_open.end())
            return;
        libevdev *dev = it->dev;
        unsigned flag = LIBEVDEV_READ_FLAG_NORMAL;
        // When the kernel has dropped events, a normal read answers SYNC and the loop switches to
        // sync reads. Those also answer SYNC and are passed over without reaching the sink, until
        // -EAGAIN ends the catch-up and normal reading resumes. A further -EAGAIN, now in normal
        // mode, means the queue is empty and ends the call.
        for (;;) {
            input_event ev;
            const int rc = libevdev_next_event(dev, flag, &ev);
            if (rc == LIBEVDEV_READ_STATUS_SYNC) {
                flag = LIBEVDEV_READ_FLAG_SYNC;
            } else if (rc == LIBEVDEV_READ_STATUS_SUCCESS) {
                if (ev.type == EV_KEY)
                    sink(node, ev.code, ev.value);
            } else if (rc == -EAGAIN && flag == LIBEVDEV_READ_FLAG_SYNC) {
                flag = LIBEVDEV_READ_FLAG_NORMAL;
            } else {
                // After an error the notifier is only disabled; the entry and its descriptor stay
                // until close() is called for the node.
                if (rc != -EAGAIN) // gone: stop listening, the watcher reports the removal
                    it->notifier->setEnabled(false);
                return;
            }
            // The sink may have closed the node.
            it = m_open.find(node);
            if (it == m_open.end())
                return;
        }
    }

    const QString m_sys;
    const QString m_dev;
    QHash<QString, Open> m_open;
    std::unique_ptr<QFileSystemWatcher> m_watcher;
};

} // namespace

std::unique_ptr<EvdevSystem> EvdevSystem::createDefault()
{
    return create(QStringLiteral("/sys/class/input"), QStringLiteral("/dev/input"));
}

std::unique_ptr<EvdevSystem> EvdevSystem::create(const QString &sysClassInput, const QString &devInput)
{
    return std::make_unique<LinuxEvdevSystem>(sysClassInput, devInput);
}
