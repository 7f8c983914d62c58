#include "common/LogHandler.h"

#include "common/CardMask.h"
#include "common/LoggerThread.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <utility>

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
    const QString stamp = at.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz ")) + level + QLatin1Char(' ');
    // Each line of a message gets the stamp: a reader (or grep) sees the time of every line.
    static const QRegularExpression breaks(QStringLiteral("\\r\\n|\\r|\\n"));
    if (!msg.contains(QLatin1Char('\n')) && !msg.contains(QLatin1Char('\r')))
        return stamp + msg;
    return stamp + msg.split(breaks).join(QLatin1Char('\n') + stamp);
}

namespace {
thread_local QDateTime t_lastStamp;
}

QDateTime lastLogStamp()
{
    return t_lastStamp;
}

void logerOutput(QtMsgType type, const QMessageLogContext &context, const QString &msg)
{
    Q_UNUSED(context)
    t_lastStamp = QDateTime::currentDateTime();
    const QString line = stampedLine(type, orv::maskCardsInText(msg), t_lastStamp);
    if (type == QtFatalMsg)
        LoggerThread::instance()->logAndFlush(line);
    else
        LoggerThread::instance()->log(line);
}

QString orv::FailureStreak::failed(const QByteArray &failure, const QString &subject)
{
    const int generation = LoggerThread::fileGeneration();
    if (m_times > 0 && failure == m_failure && generation == m_generation) {
        ++m_times;
        return QStringLiteral("%1 same failure again, %2 times since %3")
            .arg(subject, QString::number(m_times), m_since.toString(QStringLiteral("hh:mm:ss")));
    }
    m_failure = failure;
    m_times = 1;
    m_since = QDateTime::currentDateTime();
    m_generation = generation;
    return QString();
}

QString orv::FailureStreak::succeeded(const QString &subject)
{
    const int times = std::exchange(m_times, 0);
    m_failure.clear();
    if (times < 2)
        return QString();
    return QStringLiteral("%1 succeeded again after the same failure %2 times since %3")
        .arg(subject, QString::number(times), m_since.toString(QStringLiteral("hh:mm:ss")));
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
