#include "common/LogHandler.h"

#include "common/CardMask.h"
#include "common/LoggerThread.h"

#include <QAtomicPointer>
#include <QDateTime>
#include <QDebug>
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

// What the next message of the thread is to the writer: set by orv::logWhole and orv::logRepeat
// around their message, read by the handler.
struct NextLine
{
    bool whole = false;
    const orv::LoggedLine *repeats = nullptr;
    orv::LoggedLine *logged = nullptr;   // takes a whole line
};
thread_local NextLine t_next;

QAtomicPointer<LoggerThread> g_writer;

LoggerThread *writer()
{
    LoggerThread *set = g_writer.loadAcquire();
    return set ? set : LoggerThread::instance();
}

// Sets what the thread's next message is for the length of one message.
class NextLineScope
{
public:
    explicit NextLineScope(const NextLine &next)
        : m_outer(std::exchange(t_next, next))
    {
    }
    ~NextLineScope() { t_next = m_outer; }
    NextLineScope(const NextLineScope &) = delete;
    NextLineScope &operator=(const NextLineScope &) = delete;

private:
    NextLine m_outer;
};
}   // namespace

QDateTime lastLogStamp()
{
    return t_lastStamp;
}

void logerOutput(QtMsgType type, const QMessageLogContext &context, const QString &msg)
{
    Q_UNUSED(context)
    const NextLine next = std::exchange(t_next, NextLine());
    t_lastStamp = QDateTime::currentDateTime();
    QString line = stampedLine(type, orv::maskCardsInText(msg), t_lastStamp);
    LoggerThread *target = writer();
    if (type == QtFatalMsg) {
        target->logAndFlush(line);
    } else if (next.whole && next.logged) {
        *next.logged = orv::LoggedLine{0, line, t_lastStamp};
        next.logged->id = target->logWhole(std::move(line));
    } else if (next.repeats && next.repeats->id != 0) {
        target->logRepeat(std::move(line), next.repeats->id, next.repeats->text);
    } else {
        target->log(std::move(line));
    }
}

void orv::setLogWriter(LoggerThread *writer)
{
    g_writer.storeRelease(writer);
}

orv::LoggedLine orv::logWhole(const QString &message)
{
    LoggedLine logged;
    {
        const NextLineScope scope(NextLine{true, nullptr, &logged});
        qDebug().noquote() << message;
    }
    return logged;
}

void orv::logRepeat(const QString &message, const LoggedLine &whole)
{
    const NextLineScope scope(NextLine{false, &whole, nullptr});
    qDebug().noquote() << message;
}

QString orv::FailureStreak::failed(const QByteArray &failure, const QString &subject)
{
    if (m_times > 0 && failure == m_failure) {
        ++m_times;
        return QStringLiteral("%1 same failure again, %2 times since %3")
            .arg(subject, QString::number(m_times), m_since.toString(QStringLiteral("hh:mm:ss")));
    }
    m_failure = failure;
    m_times = 1;
    m_since = QDateTime::currentDateTime();
    m_whole = LoggedLine();
    return QString();
}

void orv::FailureStreak::loggedWhole(const LoggedLine &line)
{
    m_whole = line;
    if (line.stamp.isValid())
        m_since = line.stamp;
}

QString orv::FailureStreak::succeeded(const QString &subject, LoggedLine *whole)
{
    const int times = std::exchange(m_times, 0);
    m_failure.clear();
    LoggedLine line = std::exchange(m_whole, LoggedLine());
    if (times < 2)
        return QString();
    if (whole)
        *whole = std::move(line);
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
