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
    m_queuedChars += line.size();
    m_lines.append(std::move(line));
    if (m_overCap.load(std::memory_order_relaxed))
        trimQueueLocked();
}

void LoggerThread::logAndFlush(const QString &line)
{
    QMutexLocker fileLock(&m_fileMutex);
    {
        QMutexLocker lock(&m_linesMutex);
        m_queuedChars += line.size();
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
            if (m_file.isOpen() && m_file.size() > m_opts.sizeCap) {
                m_file.close();
                setOverCap(true);
            }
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

void LoggerThread::openFileLocked()
{
    // The name is fixed here: an open file keeps its day past midnight.
    const QDate today = m_opts.today ? m_opts.today() : QDate::currentDate();
    m_file.setFileName(QStringLiteral("%1/%2.log").arg(m_logDir, today.toString(QStringLiteral("yyyy-MM-dd"))));
    // Unbuffered: every line is on disk once written, and a failed write is seen at that line.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        std::printf("#LogerThread# run() open log file fail! %s %s\n",
                    m_file.fileName().toLocal8Bit().constData(),
                    m_file.errorString().toUtf8().constData());
        std::fflush(stdout);
        return;
    }
    if (m_file.size() <= m_opts.sizeCap)
        setOverCap(false);
}

void LoggerThread::writeQueueLocked(bool stopWhenHalted)
{
    QStringList batch;
    qint64 dropped;
    {
        QMutexLocker lock(&m_linesMutex);
        batch.swap(m_lines);
        m_queuedChars = 0;
        dropped = std::exchange(m_dropped, 0);
    }

    bool ok = true;
    if (dropped > 0) {
        ok = writeLine(QStringLiteral("#LogerThread# %1 lines dropped while the log file was over its size cap")
                           .arg(dropped));
        if (ok)
            dropped = 0;
    }
    int written = 0;
    while (ok && written < batch.size() && (m_running || !stopWhenHalted)) {
        ok = writeLine(batch.at(written));
        if (ok)
            ++written;
    }

    if (written < batch.size() || dropped > 0) {
        // What was not written goes back to the head of the queue for the next pass.
        QMutexLocker lock(&m_linesMutex);
        m_dropped += dropped;
        batch.erase(batch.begin(), batch.begin() + written);
        for (const QString &l : qAsConst(batch))
            m_queuedChars += l.size();
        batch.append(m_lines);
        m_lines.swap(batch);
    }
}

bool LoggerThread::writeLine(const QString &line)
{
    QByteArray bytes = line.toLocal8Bit();
    bytes.append('\n');
    return m_file.write(bytes) == bytes.size();
}

void LoggerThread::setOverCap(bool over)
{
    if (m_overCap.exchange(over) == over || !over)
        return;
    QMutexLocker lock(&m_linesMutex);
    trimQueueLocked();
}

void LoggerThread::trimQueueLocked()
{
    while (m_lines.size() > m_opts.heldLinesCap
           || (m_queuedChars > m_opts.heldCharsCap && m_lines.size() > 1)) {
        m_queuedChars -= m_lines.first().size();
        m_lines.removeFirst();
        ++m_dropped;
    }
}

void LoggerThread::pause(int ms)
{
    QMutexLocker lock(&m_sleepMutex);
    if (m_running)
        m_wake.wait(&m_sleepMutex, static_cast<unsigned long>(ms));
}
