#include "common/LoggerThread.h"

#include "common/LogHandler.h"
#include "common/Singleton.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>
#include <QTextCodec>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {
QBasicMutex g_dirMutex;
QString *g_dirOverride = nullptr; // set only by tests, kept for the life of the process
std::atomic<int> g_generation{0};
constexpr int kWarnEveryMs = 60000;

bool isOutOfSpace(int error)
{
#ifdef EDQUOT
    if (error == EDQUOT)
        return true;
#endif
    return error == ENOSPC || error == EFBIG;
}

qint64 queuedSize(const QString &line)
{
    return qint64(line.size()) * qint64(sizeof(QChar));
}
} // namespace

int LoggerThread::fileGeneration()
{
    return g_generation.load();
}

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
    m_queuedBytes += queuedSize(line);
    m_lines.append(std::move(line));
    dropOverCapLocked();
}

qint64 LoggerThread::queuedBytes() const
{
    QMutexLocker lock(&m_linesMutex);
    return m_queuedBytes;
}

// Holds m_linesMutex. The newest line always stays.
void LoggerThread::dropOverCapLocked()
{
    if (m_queuedBytes <= m_opts.queueCap || m_lines.size() <= 1)
        return;
    while (m_queuedBytes > m_opts.queueCap && m_lines.size() > 1) {
        m_queuedBytes -= queuedSize(m_lines.first());
        m_lines.removeFirst();
        ++m_dropped;
    }
    ++g_generation;
}

void LoggerThread::logAndFlush(const QString &line)
{
    QMutexLocker fileLock(&m_fileMutex);
    log(line);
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
            if (!m_file.isOpen()) {
                QDir().mkpath(m_logDir);
                openFileLocked();
            }
            if (m_file.isOpen())
                writeQueueLocked(true);
            interval = m_retryMs > 0 ? m_retryMs : m_opts.passIntervalMs;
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
        failedLocked(QStringLiteral("cannot open %1: %2").arg(m_file.fileName(), m_file.errorString()));
        return false;
    }
    m_day = day;
    m_part = part;
    m_fileSize = m_file.size();
    ++g_generation;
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
    qint64 dropped;
    {
        QMutexLocker lock(&m_linesMutex);
        batch.swap(m_lines);
        dropped = m_dropped;
        m_dropped = 0;
        m_queuedBytes = 0;
    }

    int written = 0;
    while (written < batch.size() && (m_running || !stopWhenHalted)) {
        if (m_fileSize > m_opts.sizeCap) {
            startNextPartLocked();
            if (!m_file.isOpen())
                break;   // the next pass opens again
        }
        QByteArray bytes;
        if (dropped > 0) {
            // Said once, with the first line that reaches the disk again.
            bytes =
                stampedLine(QtWarningMsg,
                            QStringLiteral("log writer: %1 lines dropped while the log could not be written")
                                .arg(dropped))
                    .toLocal8Bit();
            bytes.append('\n');
        }
        bytes.append(batch.at(written).toLocal8Bit());
        bytes.append('\n');
        if (!writeLine(bytes))
            break;
        dropped = 0;
        ++written;
    }
    // The wait grows while the disk takes only part of what comes.
    if (written == batch.size())
        m_retryMs = 0;

    if (written < batch.size()) {
        // What was not written goes back to the head of the queue for the next pass.
        QMutexLocker lock(&m_linesMutex);
        QStringList rest = batch.mid(written);
        for (const QString &line : qAsConst(rest))
            m_queuedBytes += queuedSize(line);
        rest.append(m_lines);
        m_lines.swap(rest);
        m_dropped += dropped;
        dropOverCapLocked();
    }
}

bool LoggerThread::writeLine(const QByteArray &bytes)
{
    for (;;) {
        if (writeBytes(bytes))
            return true;
        if (!m_outOfSpace)
            break;
        // Room made by the oldest other log file may take the line; with none left, a new part in
        // place of the open one, so that the newest lines are on disk while it stays full.
        if (removeOldestOtherFile())
            continue;
        const QString full = m_file.fileName();
        if (!restartPartLocked())
            break;
        warnLocked(QStringLiteral("no space left on writing %1: deleted it, writing on in %2")
                       .arg(full, m_file.fileName()));
    }
    failedLocked(QStringLiteral("cannot write %1: %2").arg(m_file.fileName(), m_writeError));
    return false;
}

// The whole line or nothing: what a short write left is cut off again.
bool LoggerThread::writeBytes(const QByteArray &bytes)
{
    errno = 0;
    const qint64 done = m_opts.write ? m_opts.write(m_file, bytes) : m_file.write(bytes);
    const int error = errno;
    if (done == bytes.size()) {
        m_fileSize += bytes.size();
        return true;
    }
    if (done > 0 && !m_file.resize(m_fileSize))
        m_fileSize = m_file.size();
    // A short write means the disk is full; QFile names no error for it.
    m_outOfSpace = done >= 0 || isOutOfSpace(error);
    if (m_outOfSpace)
        m_writeError = QStringLiteral("no space left");
    else
        m_writeError = error != 0 ? qt_error_string(error) : m_file.errorString();
    return false;
}

// The disk is full and the open part is the only log file left: it goes, and the next part takes
// the lines. False when that frees nothing (the part is empty) or the next part cannot be opened.
bool LoggerThread::restartPartLocked()
{
    if (m_fileSize <= 0)
        return false;
    const QString full = m_file.fileName();
    m_file.close();
    QFile::remove(full);
    startNextPartLocked();
    return m_file.isOpen();
}

// The day's oldest part but the open one, else the oldest log file of another day.
bool LoggerThread::removeOldestOtherFile() const
{
    const QString open = QFileInfo(m_file.fileName()).fileName();
    const QString dayPrefix = m_day.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('.');
    QString oldestOfDay;
    int oldestPart = -1;
    QString oldestOther;
    const QStringList names = QDir(m_logDir).entryList({QStringLiteral("*.log")}, QDir::Files, QDir::Name);
    for (const QString &name : names) {
        if (name == open)
            continue;
        if (name.startsWith(dayPrefix)) {
            const QStringRef number = name.midRef(dayPrefix.size(), name.size() - dayPrefix.size() - 4);
            const int part = number.isEmpty() ? 0 : number.toInt();
            if (oldestPart < 0 || part < oldestPart) {
                oldestPart = part;
                oldestOfDay = name;
            }
        } else if (oldestOther.isEmpty() && name < dayPrefix) {
            oldestOther = name;   // names sort by date
        }
    }
    const QString victim = oldestOfDay.isEmpty() ? oldestOther : oldestOfDay;
    return !victim.isEmpty() && QFile::remove(m_logDir + QLatin1Char('/') + victim);
}

// Waits longer after each failure in a row and says so once a minute at most.
void LoggerThread::failedLocked(const QString &what)
{
    m_retryMs = m_retryMs > 0 ? qMin(m_retryMs * 2, m_opts.retryMaxMs) : qMax(1, m_opts.reopenIntervalMs);
    warnLocked(
        QStringLiteral("%1; retrying, queued lines kept up to %2 bytes").arg(what).arg(m_opts.queueCap));
}

// On standard error (or Options::warn), once a minute at most.
void LoggerThread::warnLocked(const QString &what)
{
    if (m_warned.isValid() && m_warned.elapsed() < kWarnEveryMs)
        return;
    m_warned.start();
    const QString message = QStringLiteral("log writer: %1").arg(what);
    if (m_opts.warn) {
        m_opts.warn(message);
    } else {
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
        std::fflush(stderr);
    }
}

void LoggerThread::pause(int ms)
{
    QMutexLocker lock(&m_sleepMutex);
    if (m_running)
        m_wake.wait(&m_sleepMutex, static_cast<unsigned long>(ms));
}
