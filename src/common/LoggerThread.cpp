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
std::atomic<quint64> g_wholeIds{0};
constexpr int kWarnEveryMs = 60000;
constexpr qint64 kMinKeptBytes = 256;   // of a line cut to fit the disk; less is not worth it
constexpr int kMaxNamedFiles = 8;       // in one line naming files deleted for space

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

QByteArray noteLine(const QString &text)
{
    QByteArray bytes = stampedLine(QtWarningMsg, text).toLocal8Bit();
    bytes.append('\n');
    return bytes;
}

// The stamp a log line begins with ("yyyy-MM-dd hh:mm:ss", without its milliseconds); empty for none.
QString stampOf(const QByteArray &line)
{
    const QString stamp = QString::fromLatin1(line.left(19));
    return QDateTime::fromString(stamp, QStringLiteral("yyyy-MM-dd hh:mm:ss")).isValid() ? stamp : QString();
}

// The time the lines of a log file span: the stamps of its first line and of its last, as far as
// they have one.
QString spanOf(const QString &path)
{
    QFile file(path);
    QString first;
    QString last;
    if (file.open(QIODevice::ReadOnly)) {
        first = stampOf(file.read(19));
        const qint64 tail = 16 * 1024;
        if (file.size() > tail)
            file.seek(file.size() - tail);
        const QList<QByteArray> lines = file.read(tail).split('\n');
        for (int i = lines.size() - 1; i >= 0 && last.isEmpty(); --i)
            last = stampOf(lines.at(i));
    }
    if (last.isEmpty())
        last = QFileInfo(path).lastModified().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    return first.isEmpty() ? QStringLiteral("lines up to %1").arg(last)
                           : QStringLiteral("lines of %1 to %2").arg(first, last);
}
}   // namespace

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
    m_steady.start();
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
    queue(Entry{std::move(line), 0, 0, QString()});
}

quint64 LoggerThread::logWhole(QString line)
{
    const quint64 id = ++g_wholeIds;
    queue(Entry{std::move(line), id, 0, QString()});
    return id;
}

void LoggerThread::logRepeat(QString line, quint64 whole, QString wholeText)
{
    queue(Entry{std::move(line), 0, whole, std::move(wholeText)});
}

void LoggerThread::queue(Entry entry)
{
    QMutexLocker lock(&m_linesMutex);
    m_queuedBytes += queuedSize(entry.line);
    m_lines.push_back(std::move(entry));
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
    while (m_queuedBytes > m_opts.queueCap && m_lines.size() > 1) {
        m_queuedBytes -= queuedSize(m_lines.front().line);
        m_lines.pop_front();
        ++m_dropped;
    }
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

qint64 LoggerThread::clockMs() const
{
    return m_opts.clock ? m_opts.clock() : m_steady.elapsed();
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
    m_wholeHere.clear();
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
    Queue batch;
    {
        QMutexLocker lock(&m_linesMutex);
        batch.swap(m_lines);
        m_unsaidDrops += std::exchange(m_dropped, 0);
        m_queuedBytes = 0;
    }

    std::size_t next = 0;
    while (next < batch.size() && m_file.isOpen() && (m_running || !stopWhenHalted)) {
        if (m_fileSize > m_opts.sizeCap) {
            startNextPartLocked();
            if (!m_file.isOpen())
                break;   // the next pass opens again
        }
        const Entry &entry = batch[next];
        Put put = Put::Moved;
        for (int round = 0; put == Put::Moved; ++round) {
            // A line that stands for one this part does not hold: that one first (again when a new
            // part took the place of a full one meanwhile; twice at most).
            put = entry.repeats != 0 && !m_wholeHere.contains(entry.repeats)
                ? putLocked(entry.whole, entry.repeats, 0)
                : Put::Written;
            if (put == Put::Written)
                put = putLocked(entry.line, entry.id, round < 2 ? entry.repeats : 0);
        }
        if (put == Put::Waits) {
            m_roomAfterRestart = -1;
            break;
        }
        ++next;
        if (m_roomAfterRestart >= 0)
            keepWhatFitsLocked(batch, next);
    }
    // The wait grows while the disk takes only part of what comes.
    if (next == batch.size())
        m_retryMs = 0;

    if (next < batch.size()) {
        // What was not written goes back to the head of the queue for the next pass.
        QMutexLocker lock(&m_linesMutex);
        batch.erase(batch.begin(), batch.begin() + std::ptrdiff_t(next));
        for (const Entry &entry : batch)
            m_queuedBytes += queuedSize(entry.line);
        for (Entry &entry : m_lines)
            batch.push_back(std::move(entry));
        m_lines.swap(batch);
        dropOverCapLocked();
    }
}

// One line, after the lines that are due first (the count of lines dropped, the files deleted for
// space). On a disk without room for it, what fits of it goes, or a line that gives its length: it
// never holds up the lines behind it while the disk takes anything at all. Waits when nothing was
// written (it waits for the next pass); Moved, with nothing written, when a new part took the place
// of a full one and does not hold the line numbered `repeats` that this one stands for.
LoggerThread::Put LoggerThread::putLocked(const QString &text, quint64 id, quint64 repeats)
{
    QByteArray bytes = text.toLocal8Bit();
    bytes.append('\n');
    const qint64 size = bytes.size();
    while (m_file.isOpen()) {
        const QByteArray notes = notesLocked();
        if (writeBytes(notes.isEmpty() ? bytes : notes + bytes)) {
            m_unsaidDrops = 0;
            m_deletedForSpace.clear();
            m_deletedUnnamed = 0;
            if (id != 0)
                m_wholeHere.insert(id);
            return Put::Written;
        }
        if (!m_outOfSpace)
            break;
        // Room made by the oldest other log file may take the line; with none left, a new part in
        // place of the open one, so that the newest lines are on disk while it stays full.
        if (removeOldestOtherFile())
            continue;
        if (restartForSpaceLocked()) {
            if (repeats != 0 && !m_wholeHere.contains(repeats))
                return Put::Moved;
            continue;
        }
        const QByteArray shorter = shortened(text, size, m_room - notes.size());
        if (shorter.isEmpty() || shorter.size() >= bytes.size())
            break;
        bytes = shorter;
    }
    failedLocked(QStringLiteral("cannot write %1: %2").arg(m_file.fileName(), m_writeError));
    return Put::Waits;
}

// The lines due before the next one: which files were deleted for space (the first line of a part
// that took the place of a full one), and how many lines were dropped.
QByteArray LoggerThread::notesLocked() const
{
    QByteArray notes;
    if (!m_deletedForSpace.isEmpty()) {
        QString names = m_deletedForSpace.join(QStringLiteral(", "));
        if (m_deletedUnnamed > 0)
            names += QStringLiteral(" and %1 more").arg(m_deletedUnnamed);
        notes += noteLine(QStringLiteral("log writer: deleted for space: %1").arg(names));
    }
    if (m_unsaidDrops > 0)
        notes += noteLine(QStringLiteral("log writer: %1 lines dropped while the log could not be written")
                              .arg(m_unsaidDrops));
    return notes;
}

// A line of `size` bytes for a disk that takes `room` more: its beginning, in half the room so that
// lines behind it find some, else a line that gives its length; empty when not even that fits.
QByteArray LoggerThread::shortened(const QString &text, qint64 size, qint64 room) const
{
    QByteArray marker = QStringLiteral("...(line of %1 bytes, cut: no space left)").arg(size).toLocal8Bit();
    marker.append('\n');
    const qint64 keep = room / 2 - marker.size();
    if (keep >= kMinKeptBytes) {
        int chars = int(qMin<qint64>(text.size(), keep));
        QByteArray head = text.left(chars).toLocal8Bit();
        while (head.size() > keep && chars > 0) {
            chars = int(qMin<qint64>(chars - 1, qint64(chars) * keep / head.size()));
            head = text.left(chars).toLocal8Bit();
        }
        return head + marker;
    }
    const QByteArray note =
        noteLine(QStringLiteral("log writer: a line of %1 bytes left out: no space left").arg(size));
    return note.size() <= room ? note : QByteArray();
}

// What a short write left of the line is cut off again.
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
    m_room = qMax<qint64>(0, done);
    if (m_outOfSpace)
        m_writeError = QStringLiteral("no space left");
    else
        m_writeError = error != 0 ? qt_error_string(error) : m_file.errorString();
    return false;
}

// The disk is full and the open part is the only log file left: it goes, and the next part takes
// the lines, keeping the newest that fit. Only when the part holds something (an empty one frees
// nothing), and at most once per Options::spaceRestartMs, so that a disk that stays full sees a few
// parts a minute, each with lines in it.
bool LoggerThread::restartForSpaceLocked()
{
    if (m_fileSize <= 0)
        return false;
    const qint64 now = clockMs();
    if (m_spaceRestartAt >= 0 && now - m_spaceRestartAt < qMax(1, m_opts.spaceRestartMs))
        return false;
    const QString full = m_file.fileName();
    const qint64 freed = m_fileSize;
    m_file.close();
    deleteForSpaceLocked(full);
    startNextPartLocked();
    if (!m_file.isOpen())
        return false;
    m_spaceRestartAt = now;
    m_roomAfterRestart = freed + m_room;
    warnLocked(QStringLiteral("no space left on writing %1: deleted it, writing on in %2")
                   .arg(full, m_file.fileName()));
    return true;
}

// After a part took the place of a full one: of the lines still to write (the batch from `next` on
// and what came meanwhile), the newest that fit the room it found go, the older ones are dropped
// and counted; the newest always stays (cut if need be).
void LoggerThread::keepWhatFitsLocked(Queue &batch, std::size_t next)
{
    qint64 room = std::exchange(m_roomAfterRestart, -1) - m_fileSize;
    {
        QMutexLocker lock(&m_linesMutex);
        for (Entry &entry : m_lines)
            batch.push_back(std::move(entry));
        m_lines.clear();
        m_unsaidDrops += std::exchange(m_dropped, 0);
        m_queuedBytes = 0;
    }
    // A guess of the bytes (a line's characters, some of them wider in the local code page); a
    // whole line copied ahead of its first repeat takes half the room at most.
    QSet<quint64> copied;
    std::size_t keepFrom = batch.size();
    while (keepFrom > next) {
        const Entry &entry = batch[keepFrom - 1];
        qint64 need = entry.line.size() * 3 / 2 + 1;
        if (entry.repeats != 0 && !m_wholeHere.contains(entry.repeats) && !copied.contains(entry.repeats)) {
            need += qMin<qint64>(entry.whole.size() * 3 / 2, room / 2);
            copied.insert(entry.repeats);
        }
        if (need > room && keepFrom < batch.size())
            break;
        room -= need;
        --keepFrom;
    }
    if (keepFrom == next)
        return;
    m_unsaidDrops += qint64(keepFrom - next);
    batch.erase(batch.begin() + std::ptrdiff_t(next), batch.begin() + std::ptrdiff_t(keepFrom));
}

// Deletes a log file for space; the next line written names it, with the time its lines span.
bool LoggerThread::deleteForSpaceLocked(const QString &path)
{
    const QString named = QStringLiteral("%1 (%2)").arg(QFileInfo(path).fileName(), spanOf(path));
    if (!QFile::remove(path))
        return false;
    if (m_deletedForSpace.size() >= kMaxNamedFiles)
        ++m_deletedUnnamed;
    else
        m_deletedForSpace.append(named);
    return true;
}

// The day's oldest part but the open one, else the oldest log file of another day.
bool LoggerThread::removeOldestOtherFile()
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
    if (victim.isEmpty())
        return false;
    return deleteForSpaceLocked(m_logDir + QLatin1Char('/') + victim);
}

// Waits longer after each failure in a row and says so once a minute at most.
void LoggerThread::failedLocked(const QString &what)
{
    m_retryMs = m_retryMs > 0 ? qMin(m_retryMs * 2, m_opts.retryMaxMs) : qMax(1, m_opts.reopenIntervalMs);
    if (m_outOfSpace && m_fileSize > 0 && m_spaceRestartAt >= 0) {
        // no longer than until a new part may take the place of the full one
        const qint64 until = m_opts.spaceRestartMs - (clockMs() - m_spaceRestartAt);
        m_retryMs = int(qBound<qint64>(1, until, m_retryMs));
    }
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
