#include "app/InstanceGuard.h"

#include <QDir>
#include <QStandardPaths>

#ifdef Q_OS_WIN
#include <QSharedMemory>
#else
#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

struct InstanceGuard::Impl
{
#ifdef Q_OS_WIN
    QSharedMemory memory{QStringLiteral("Orvane_Pad")};
#else
    // The file's lock is the kernel's: it goes with the process, also when the process is
    // killed, so a later start takes it without asking whether the holder still lives. The file
    // itself stays (removing it could let two starts lock two different files).
    int fd = -1;
    ~Impl()
    {
        if (fd >= 0)
            ::close(fd);
    }
#endif
};

InstanceGuard::InstanceGuard()
    : d(std::make_unique<Impl>())
{
}

InstanceGuard::~InstanceGuard() = default;

QString InstanceGuard::lockFilePath()
{
#ifdef Q_OS_WIN
    return QString();
#else
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return QDir(dir).filePath(QStringLiteral("Orvane_Pad.lock"));
#endif
}

bool InstanceGuard::acquire()
{
#ifdef Q_OS_WIN
    return d->memory.create(1, QSharedMemory::ReadWrite);
#else
    if (d->fd >= 0)
        return true;
    const int fd = ::open(QFile::encodeName(lockFilePath()).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    d->fd = fd;
    return true;
#endif
}
