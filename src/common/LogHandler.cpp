#include "common/LogHandler.h"

#include "common/LoggerThread.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
constexpr qint64 kLogKeepSeconds = 604800;
}

QString stampedLine(QtMsgType type, const QString &msg, const QDateTime &at)
{
    QLatin1String level("debug");
    switch (type) {
    case QtDebugMsg:
        break;
    case QtInfoMsg:
        level = QLatin1String("info");
        break;
    case QtWarningMsg:
        level = QLatin1String("warning");
        break;
    case QtCriticalMsg:
        level = QLatin1String("critical");
        break;
    case QtFatalMsg:
        level = QLatin1String("fatal");
        break;
    }
    return at.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz ")) + level + QLatin1Char(' ') + msg;
}

void logerOutput(QtMsgType type, const QMessageLogContext &context, const QString &msg)
{
    Q_UNUSED(context)
    if (type == QtFatalMsg)
        LoggerThread::instance()->logAndFlush(stampedLine(type, msg));
    else
        LoggerThread::instance()->log(stampedLine(type, msg));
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
