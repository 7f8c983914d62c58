#include "common/LoggerThread.h"

#include "common/Singleton.h"

#include <QCoreApplication>
#include <QDir>
#include <QMutexLocker>
#include <QTextCodec>

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {
QBasicMutex g_dirMutex;
QString *g_dirOverride = nullptr; // set only by tests, kept for the life of the process
} // namespace

LoggerThread *LoggerThread::instance()
{
    return orv::Singleton<LoggerThread>::instance([] {
        // Exit hooks and static destructors run in reverse order of registration: the locale
        // codec the writer encodes with must exist before the hook, so it is destroyed after it.
        QTextCodec::codecForLocale();
        auto *writer = new LoggerThread();
        std::atexit(&LoggerThread::stopInstanceAtExit);
        return writer;
    });
}

void LoggerThread::stopInstanceAtExit()
{
    // Stop the thread before static destruction pulls Qt's text codecs from under it. The object
    // stays, so a late message still finds a writer (it is queued and no longer written).
    instance()->stopWriter();
}

QString LoggerThread::logDirectory()
{
    {
        QMutexLocker lock(&g_dirMutex);
        if (g_dirOverride)
            return *g_dirOverride;
    }
    const QString base = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                                      : QDir::currentPath();
    return QStringLiteral("%1/log").arg(base);
}

void LoggerThread::setLogDirectory(const QString &dir)
{
    QMutexLocker lock(&g_dirMutex);
    if (!g_dirOverride)
        g_dirOverride = new QString;
    *g_dirOverride = dir;
}

LoggerThread::LoggerThread(QObject *parent)
    : LoggerThread(Options(), parent)
{
}

LoggerThread::LoggerThread(Options options, QObject *parent)
    : QThread(parent)
    , m_opts(std::move(options))
    , m_logDir(logDirectory())
{
    start();
}

LoggerThread::~LoggerThread()
{
    stopWriter();
}

void LoggerThread::stopWriter()
{
    m_running = false;
    {
        QMutexLocker lock(&m_sleepMutex);
        m_wake.wakeAll();
    }
    wait();
}

void LoggerThread::log(QString line)
{
    QMutexLocker lock(&m_linesMutex);
    m_lines.append(std::move(line));
}

void LoggerThread::logAndFlush(const QString &line)
{
    QMutexLocker fileLock(&m_fileMutex);
    {
        QMutexLocker lock(&m_linesMutex);
        m_lines.append(line);
    }
    if (!m_file.isOpen()) {
        QDir().mkpath(m_logDir);
        openFileLocked();
    }
    if (m_file.isOpen())
        writeQueueLocked(false);
}

void LoggerThread::run()
{
    std::printf("#LogerThread# run() %s\n", m_logDir.toUtf8().constData());
    std::fflush(stdout);

    QDir().mkpath(m_logDir);

    while (m_running) {
        int interval;
        {
            QMutexLocker lock(&m_fileMutex);
            if (m_file.isOpen()) {
                writeQueueLocked(true);
                interval = m_opts.passIntervalMs;
            } else {
                openFileLocked();
                interval = m_opts.reopenIntervalMs;
            }
        }
        pause(interval);
    }

    QMutexLocker lock(&m_fileMutex);
    m_file.close();
}

QDate LoggerThread::today() const
{
    return m_opts.today ? m_opts.today() : QDate::currentDate();
}

QString LoggerThread::partFileName(const QDate &day, int part)
{
    const QString date = day.toString(QStringLiteral("yyyy-MM-dd"));
    return part == 0 ? QStringLiteral("%1.log").arg(date) : QStringLiteral("%1.%2.log").arg(date).arg(part);
}

void LoggerThread::openFileLocked()
{
    openNewestPartLocked(today());
}

// The day's newest part goes on (a restart the same day appends to it); a full one is followed by
// the next.
void LoggerThread::openNewestPartLocked(const QDate &day)
{
    const int part = newestPart(day);
    if (openPartLocked(day, part) && m_fileSize > m_opts.sizeCap)
        openPartLocked(day, part + 1);
}

bool LoggerThread::openPartLocked(const QDate &day, int part)
{
    m_file.close();
    m_file.setFileName(m_logDir + QLatin1Char('/') + partFileName(day, part));
    // Unbuffered: every line is on disk once written, and a failed write is seen at that line.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        std::printf("#LogerThread# run() open log file fail! %s %s\n",
                    m_file.fileName().toLocal8Bit().constData(),
                    m_file.errorString().toUtf8().constData());
        std::fflush(stdout);
        return false;
    }
    m_day = day;
    m_part = part;
    m_fileSize = m_file.size();
    removeOldParts(day, part);
    return true;
}

// The open part is full: the next part of the same day, or the newest of a new day.
void LoggerThread::startNextPartLocked()
{
    const QDate day = today();
    if (day == m_day)
        openPartLocked(day, m_part + 1);
    else
        openNewestPartLocked(day);
}

// The highest part number of the day on disk; 0 when there is none.
int LoggerThread::newestPart(const QDate &day) const
{
    const QString prefix = day.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('.');
    const QStringList names = QDir(m_logDir).entryList({prefix + QStringLiteral("*log")}, QDir::Files);
    int newest = 0;
    for (const QString &name : names) {
        bool ok = false;
        const int part = name.midRef(prefix.size(), qMax(0, name.size() - prefix.size() - 4)).toInt(&ok);
        if (ok && part > newest && name == partFileName(day, part))
            newest = part;
    }
    return newest;
}

void LoggerThread::removeOldParts(const QDate &day, int newest) const
{
    for (int part = newest - qMax(1, m_opts.partsPerDay); part >= 0; --part) {
        const QString path = m_logDir + QLatin1Char('/') + partFileName(day, part);
        if (!QFile::exists(path))
            break;   // older parts went when this one did
        QFile::remove(path);
    }
}

void LoggerThread::writeQueueLocked(bool stopWhenHalted)
{
    QStringList batch;
    {
        QMutexLocker lock(&m_linesMutex);
        batch.swap(m_lines);
    }

    int written = 0;
    while (written < batch.size() && (m_running || !stopWhenHalted)) {
        if (m_fileSize > m_opts.sizeCap) {
            startNextPartLocked();
            if (!m_file.isOpen())
                break;   // the next pass opens again
        }
        if (!writeLine(batch.at(written)))
            break;
        ++written;
    }

    if (written < batch.size()) {
        // What was not written goes back to the head of the queue for the next pass.
        QMutexLocker lock(&m_linesMutex);
        batch.erase(batch.begin(), batch.begin() + written);
        batch.append(m_lines);
        m_lines.swap(batch);
    }
}

bool LoggerThread::writeLine(const QString &line)
{
    QByteArray bytes = line.toLocal8Bit();
    bytes.append('\n');
    if (m_file.write(bytes) != bytes.size())
        return false;
    m_fileSize += bytes.size();
    return true;
}

void LoggerThread::pause(int ms)
{
    QMutexLocker lock(&m_sleepMutex);
    if (m_running)
        m_wake.wait(&m_sleepMutex, static_cast<unsigned long>(ms));
}
