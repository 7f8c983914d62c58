#include "common/LoggerThread.h"

#include "common/LogHandler.h"
#include "common/Singleton.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QMutexLocker>
#include <QTextCodec>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {
QBasicMutex g_dirMutex;
QString *g_dirOverride = nullptr; // set only by tests, kept for the life of the process
std::atomic<quint64> g_wholeIds{0};
constexpr int kWarnEveryMs = 60000;
constexpr qint64 kMinKeptBytes = 256;   // of a line cut to fit the disk; less is not worth it
constexpr int kMaxNamedFiles = 8;       // in one line naming files deleted for space
constexpr int kMaxSpans = 64;           // files whose spans the writer keeps before it looks for gone ones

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

constexpr int kStampChars = 19;   // "yyyy-MM-dd hh:mm:ss"

// Whether a log line begins at `line` with its stamp ("yyyy-MM-dd hh:mm:ss", milliseconds after it).
bool isStamp(const char *line, qint64 available)
{
    static const char shape[] = "dddd-dd-dd dd:dd:dd";
    if (available < kStampChars)
        return false;
    for (int i = 0; i < kStampChars; ++i) {
        const bool digit = line[i] >= '0' && line[i] <= '9';
        if (shape[i] == 'd' ? !digit : line[i] != shape[i])
            return false;
    }
    return true;
}

// The earliest and the latest stamp of the lines of a log file's first `size` bytes (all of it for -1).
// Neither need stand at an end of the file: lines that waited in the queue behind a note the writer
// stamped as it wrote it stand among newer ones.
void stampsOf(const QString &path, qint64 size, QString *first, QString *last)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    // a part: a little over its cap at most
    const QByteArray text = size < 0 ? file.readAll() : file.read(size);
    const char *earliest = nullptr;
    const char *latest = nullptr;
    const char *data = text.constData();
    for (qint64 at = 0; at < text.size();) {
        const char *line = data + at;
        if (isStamp(line, text.size() - at)) {
            if (!earliest || std::memcmp(line, earliest, kStampChars) < 0)
                earliest = line;
            if (!latest || std::memcmp(line, latest, kStampChars) > 0)
                latest = line;
        }
        const int end = text.indexOf('\n', int(at));
        if (end < 0)
            break;
        at = end + 1;
    }
    if (earliest) {
        *first = QString::fromLatin1(earliest, kStampChars);
        *last = QString::fromLatin1(latest, kStampChars);
    }
}

// Widens [first, last] to take `stamp` in.
void widen(QString &first, QString &last, const QString &stamp)
{
    if (stamp.isEmpty())
        return;
    if (first.isEmpty() || stamp < first)
        first = stamp;
    if (last.isEmpty() || stamp > last)
        last = stamp;
}

// Where a line of `text` that begins at `from` has its own text: past its stamp and level
// ("yyyy-MM-dd hh:mm:ss.zzz warning "); `from` for a line without them.
int pastStampAndLevel(const QString &text, int from)
{
    constexpr int kStampWithMs = kStampChars + 4;
    if (text.size() - from <= kStampWithMs)
        return from;
    const QByteArray stamp = text.midRef(from, kStampChars).toLatin1();
    if (!isStamp(stamp.constData(), stamp.size()) || text.at(from + kStampWithMs) != QLatin1Char(' '))
        return from;
    const int level = text.indexOf(QLatin1Char(' '), from + kStampWithMs + 1);
    return level < 0 ? from : level + 1;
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
    Entry entry;
    entry.line = std::move(line);
    queue(std::move(entry));
}

quint64 LoggerThread::logWhole(QString line, QString brief)
{
    Entry entry;
    entry.line = std::move(line);
    entry.brief = std::move(brief);
    entry.id = ++g_wholeIds;
    const quint64 id = entry.id;
    queue(std::move(entry));
    return id;
}

void LoggerThread::logRepeat(QString line, quint64 whole, QString wholeText, QString wholeBrief)
{
    Entry entry;
    entry.line = std::move(line);
    entry.repeats = whole;
    entry.whole = std::move(wholeText);
    entry.wholeBrief = std::move(wholeBrief);
    queue(std::move(entry));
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

// Holds m_linesMutex. The oldest line that is no failure goes first; the newest line always stays.
void LoggerThread::dropOverCapLocked()
{
    while (m_queuedBytes > m_opts.queueCap && m_lines.size() > 1) {
        auto victim = std::find_if(m_lines.begin(), m_lines.end() - 1,
                                   [](const Entry &entry) { return entry.brief.isEmpty(); });
        if (victim == m_lines.end() - 1)
            victim = m_lines.begin();
        m_queuedBytes -= queuedSize(victim->line);
        m_lines.erase(victim);
        ++m_dropped;
    }
}

void LoggerThread::logAndFlush(const QString &line)
{
    QMutexLocker fileLock(&m_fileMutex);
    log(line);
    flushLocked();
}

void LoggerThread::flush()
{
    QMutexLocker fileLock(&m_fileMutex);
    flushLocked();
}

void LoggerThread::flushLocked()
{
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
    if (!m_spans.contains(m_file.fileName())) {
        if (m_spans.size() >= kMaxSpans)
            forgetGoneSpansLocked();
        m_spans[m_file.fileName()].foundBytes = m_fileSize;
    }
    m_wholeHere.clear();
    m_briefHere.clear();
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
        if (writeEntryLocked(batch[next]) == Put::Waits) {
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

// One line of the queue, after what is due first in the open part: the newest failure when the part
// that held it was deleted for space, and the whole line this one stands for when the part lacks it.
// A new part that takes the place of a full one meanwhile has them due again (twice at most).
LoggerThread::Put LoggerThread::writeEntryLocked(const Entry &entry)
{
    for (int round = 0;; ++round) {
        const bool mayMove = round < 2;
        Put put = Put::Written;
        if (m_carryFailure) {
            const Failure carried = m_newestFailure;
            put = putLineLocked(carried.line, carried.brief, carried.id, false, mayMove, true);
            if (put == Put::Written)
                m_carryFailure = false;
        }
        if (put == Put::Written && entry.repeats != 0)
            put = putCopyLocked(entry.repeats, entry.whole, entry.wholeBrief, mayMove);
        if (put == Put::GaveWay) {
            ++m_unsaidDrops;   // it would point at a line the part does not hold
            return Put::Written;
        }
        if (put == Put::Written)
            put = putLineLocked(entry.line, entry.brief, entry.id, entry.briefOnly, mayMove, false);
        if (put != Put::Moved)
            return put;
    }
}

// The whole line numbered `id` ahead of a line that stands for it, unless the open part holds it
// (a failure's short form will do). A copy of a successful reply's line that does not fit gives way
// (it takes no room from other lines, no part is deleted for it); a failure's gives way to its short
// form, which does not.
LoggerThread::Put LoggerThread::putCopyLocked(quint64 id, const QString &whole, const QString &brief,
                                              bool mayMove)
{
    if (m_wholeHere.contains(id) || (!brief.isEmpty() && m_briefHere.contains(id)))
        return Put::Written;
    QByteArray bytes = whole.toLocal8Bit();
    bytes.append('\n');
    if (writeWithNotesLocked(bytes, true)) {
        m_wholeHere.insert(id);
        if (!brief.isEmpty())
            m_newestFailure = Failure{id, whole, brief, m_file.fileName()};
        return Put::Written;
    }
    if (!m_outOfSpace) {
        failedLocked(QStringLiteral("cannot write %1: %2").arg(m_file.fileName(), m_writeError));
        return Put::Waits;
    }
    if (brief.isEmpty())
        return Put::GaveWay;
    return putLineLocked(whole, brief, id, true, mayMove, true);
}

// One line (a failure whole or in its short form). On a disk without room for it, the oldest other
// log file goes, then the open part (at most every few seconds; Moved when `mayMove`); then a failure
// is written in its short form or waits, and any other line is written in part, or as a line that
// gives its length: it never holds up the lines behind it while the disk takes anything at all.
// Waits when nothing was written (it waits for the next pass).
LoggerThread::Put LoggerThread::putLineLocked(const QString &text, const QString &brief, quint64 id,
                                              bool briefOnly, bool mayMove, bool copy)
{
    const bool failure = !brief.isEmpty();
    QByteArray bytes = text.toLocal8Bit();
    bytes.append('\n');
    const qint64 size = bytes.size();
    const auto shortForm = [&] {
        QByteArray shorter = brief.toLocal8Bit();
        shorter += QStringLiteral("...(a record of %1 bytes, written short: no space left)\n")
                       .arg(size)
                       .toLocal8Bit();
        return shorter;
    };
    bool isBrief = failure && briefOnly;
    bool cut = false;
    if (isBrief)
        bytes = shortForm();
    while (m_file.isOpen()) {
        if (writeWithNotesLocked(bytes, copy)) {
            if (id != 0 && isBrief)
                m_briefHere.insert(id);
            else if (id != 0 && !cut)
                m_wholeHere.insert(id);
            if (failure)
                m_newestFailure = Failure{id, text, brief, m_file.fileName()};
            return Put::Written;
        }
        if (!m_outOfSpace)
            break;
        // Room made by the oldest other log file may take the line; with none left, a new part in
        // place of the open one, so that the newest lines are on disk while it stays full.
        if (removeOldestOtherFile())
            continue;
        if (restartForSpaceLocked()) {
            if (mayMove)
                return Put::Moved;
            continue;
        }
        if (failure) {
            if (isBrief)
                break;   // never left out: it waits for the room the next new part makes
            isBrief = true;
            bytes = shortForm();
            continue;
        }
        const QByteArray shorter = shortened(text, size, m_room - notesLocked().size());
        if (shorter.isEmpty() || shorter.size() >= bytes.size())
            break;
        bytes = shorter;
        cut = true;
    }
    failedLocked(QStringLiteral("cannot write %1: %2").arg(m_file.fileName(), m_writeError));
    return Put::Waits;
}

// The lines due first (notesLocked()), then `bytes` (a copy of an earlier line when `copy`); what was
// due is said once written, and the times of the lines are added to the part's span.
bool LoggerThread::writeWithNotesLocked(const QByteArray &bytes, bool copy)
{
    const QByteArray notes = notesLocked();
    if (!writeBytes(notes.isEmpty() ? bytes : notes + bytes))
        return false;
    PartSpan &span = m_spans[m_file.fileName()];
    const auto stampOf = [](const QByteArray &line) {
        return isStamp(line.constData(), line.size()) ? QString::fromLatin1(line.constData(), kStampChars)
                                                      : QString();
    };
    widen(span.first, span.last, stampOf(notes));
    if (copy)
        widen(span.copyFirst, span.copyLast, stampOf(bytes));
    else
        widen(span.first, span.last, stampOf(bytes));
    m_unsaidDrops = 0;
    m_deletedForSpace.clear();
    m_deletedUnnamed = 0;
    return true;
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
// lines behind it find some, else a line that gives its length; empty when not even that fits. The
// cut falls at the end of a line of the text rather than inside the time and level the next one
// begins with, so every line kept says when and how it was logged, a request record its call too.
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
        const int lineStart = chars > 0 ? text.lastIndexOf(QLatin1Char('\n'), chars - 1) + 1 : 0;
        if (lineStart > 0 && chars < pastStampAndLevel(text, lineStart))
            chars = lineStart - 1;
        if (chars > 0 && text.at(chars - 1).isHighSurrogate())
            --chars;
        return text.left(chars).toLocal8Bit() + marker;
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
// and what came meanwhile), the newest that fit the room it found go, and every older failure in its
// short form; the other older ones are dropped and counted. The newest always stays (cut if need be).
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
    const auto guess = [](const QString &text) { return qint64(text.size()) * 3 / 2 + 1; };
    QSet<quint64> copied;
    std::size_t keepFrom = batch.size();
    std::size_t failures = 0;   // older ones, kept short
    for (std::size_t i = batch.size(); i > next; --i) {
        Entry &entry = batch[i - 1];
        if (keepFrom == i) {
            qint64 need = guess(entry.line);
            if (entry.repeats != 0 && !m_wholeHere.contains(entry.repeats) && !copied.contains(entry.repeats))
                need += qMin(guess(entry.whole), room / 2);
            if (need <= room || i == batch.size()) {
                if (entry.repeats != 0)
                    copied.insert(entry.repeats);
                room -= need;
                keepFrom = i - 1;
                continue;
            }
        }
        if (!entry.brief.isEmpty()) {
            entry.briefOnly = true;
            ++failures;
        }
    }
    if (keepFrom - next == failures)
        return;
    Queue kept;
    for (std::size_t i = 0; i < batch.size(); ++i) {
        if (i < next || i >= keepFrom || batch[i].briefOnly)
            kept.push_back(std::move(batch[i]));
    }
    m_unsaidDrops += qint64(batch.size() - kept.size());
    batch.swap(kept);
}

// Deletes a log file for space; the next line written names it, with the time its lines span.
bool LoggerThread::deleteForSpaceLocked(const QString &path)
{
    const QString named = QStringLiteral("%1 (%2)").arg(QFileInfo(path).fileName(), spanLocked(path));
    if (!QFile::remove(path))
        return false;
    m_spans.remove(path);
    if (m_newestFailure.id != 0 && path == m_newestFailure.path)
        m_carryFailure = true;   // the open part gets a copy of it
    if (m_deletedForSpace.size() >= kMaxNamedFiles)
        ++m_deletedUnnamed;
    else
        m_deletedForSpace.append(named);
    return true;
}

// The time a log file's lines span: the first and last time of the lines written into it (those it
// held when this writer opened it too), and apart from them, the time of copies of earlier lines
// (which a part holds ahead of a line that stands for them).
QString LoggerThread::spanLocked(const QString &path) const
{
    const auto tracked = m_spans.constFind(path);
    const PartSpan span = tracked == m_spans.cend() ? PartSpan() : tracked.value();
    QString first = span.first;
    QString last = span.last;
    if (tracked == m_spans.cend() || span.foundBytes > 0) {
        QString before;
        QString beforeLast;
        stampsOf(path, tracked == m_spans.cend() ? -1 : span.foundBytes, &before, &beforeLast);
        widen(first, last, before);
        widen(first, last, beforeLast);
    }
    QString said;
    if (!first.isEmpty())
        said = QStringLiteral("lines of %1 to %2").arg(first, last);
    if (!span.copyFirst.isEmpty()) {
        const QString copies = span.copyFirst == span.copyLast
            ? QStringLiteral("a copy of a line of %1").arg(span.copyFirst)
            : QStringLiteral("copies of lines of %1 to %2").arg(span.copyFirst, span.copyLast);
        said = said.isEmpty() ? copies : QStringLiteral("%1; %2").arg(said, copies);
    }
    if (said.isEmpty())
        said = QStringLiteral("lines up to %1")
                   .arg(QFileInfo(path).lastModified().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    return said;
}

// The spans of files no longer there (deleted as the oldest of the day, or by the clean-up) go.
void LoggerThread::forgetGoneSpansLocked()
{
    for (auto it = m_spans.begin(); it != m_spans.end();) {
        if (QFile::exists(it.key()))
            ++it;
        else
            it = m_spans.erase(it);
    }
}

// The day's oldest part but the open one, else the oldest log file of another day; one that holds
// the newest failure only when no other is left.
bool LoggerThread::removeOldestOtherFile()
{
    const QString open = QFileInfo(m_file.fileName()).fileName();
    const QString dayPrefix = m_day.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('.');
    const QString withFailure = m_newestFailure.id != 0 ? QFileInfo(m_newestFailure.path).fileName()
                                                        : QString();
    QMap<int, QString> dayParts;   // by part number
    QStringList others;            // older days, oldest first (names sort by date)
    const QStringList names = QDir(m_logDir).entryList({QStringLiteral("*.log")}, QDir::Files, QDir::Name);
    for (const QString &name : names) {
        if (name == open)
            continue;
        if (name.startsWith(dayPrefix)) {
            const QStringRef number = name.midRef(dayPrefix.size(), name.size() - dayPrefix.size() - 4);
            dayParts.insert(number.isEmpty() ? 0 : number.toInt(), name);
        } else if (name < dayPrefix) {
            others.append(name);
        }
    }
    QStringList order = dayParts.values();
    order += others;
    if (order.isEmpty())
        return false;
    QString victim = order.first();
    if (victim == withFailure && order.size() > 1)
        victim = order.at(1);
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
