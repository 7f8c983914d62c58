#include "common/LogHandler.h"

#include "common/LoggerThread.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
constexpr qint64 kLogKeepSeconds = 604800;
}

void logerOutput(QtMsgType type, const QMessageLogContext &context, const QString &msg)
{
    Q_UNUSED(context)
    if (type == QtFatalMsg)
        LoggerThread::instance()->logAndFlush(msg);
    else
        LoggerThread::instance()->log(msg);
}

void removeExpiredLogs(const QString &logDir, qint64 nowSecs)
{
    const QDir dir(logDir);
    if (!dir.exists())
        return;
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        if (!entry.isFile())
            continue;
        if (nowSecs - entry.lastModified().toSecsSinceEpoch() > kLogKeepSeconds)
            QFile::remove(entry.absoluteFilePath());
    }
}

void prepareLog()
{
    removeExpiredLogs(LoggerThread::logDirectory(), QDateTime::currentSecsSinceEpoch());
    qInstallMessageHandler(logerOutput);
}
