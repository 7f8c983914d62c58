/*
 * Appends newline-ended lines to a control file while holding an exclusive lock.
 */
#include "StandinFeed.h"

#include <QFile>

#include <sys/file.h>

namespace orvtest {

void queueControlLine(const QString &dir, const QString &name, const QString &line)
{
    QFile f(dir + QLatin1Char('/') + name + QStringLiteral(".ctl"));
    if (!f.open(QIODevice::ReadWrite | QIODevice::Append))
        return;
    flock(f.handle(), LOCK_EX);
    f.write(line.toUtf8() + '\n');
    // Unflushed bytes would otherwise reach the file after the unlock.
    f.flush();
    flock(f.handle(), LOCK_UN);
}

}   // namespace orvtest
