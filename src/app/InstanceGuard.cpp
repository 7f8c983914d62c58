#include "app/InstanceGuard.h"

#include <QDir>
#include <QStandardPaths>

#ifdef Q_OS_WIN
#include <QSharedMemory>
#else
#include <QLockFile>
#endif

struct InstanceGuard::Impl
{
#ifdef Q_OS_WIN
    QSharedMemory memory{QStringLiteral("Orvane_Pad")};
#else
    std::unique_ptr<QLockFile> lock;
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
    if (d->lock && d->lock->isLocked())
        return true;
    d->lock = std::make_unique<QLockFile>(lockFilePath());
    // A lock is stale only when its process is gone, however old it is.
    d->lock->setStaleLockTime(0);
    return d->lock->tryLock(0);
#endif
}
