#pragma once

#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <deque>
#include <functional>

// Writes the daily log on a thread of its own. Callers only append a line to a queue; the writer
// drains it in passes. A day's log is written in parts: "<log dir>/yyyy-MM-dd.log", and when a
// part passes the size cap, "yyyy-MM-dd.1.log", "yyyy-MM-dd.2.log", ... Only the newest parts of
// the day are kept (the oldest is deleted when a new one starts), so the newest lines, and every
// error among them, are always on disk. A part's name is fixed when it is opened: a running
// program keeps its part past midnight until the part passes the cap; the next part then belongs
// to the day it is opened on.
// A line may stand for an earlier one ("reply unchanged", "same failure again": logRepeat): a part
// that does not hold that earlier line whole (it went with the part before, was dropped from the
// queue or cut for space) gets a copy of it first, so that no part points into another.
// The queue is bounded: past its cap the oldest lines but failures go, and one line says how many,
// written with the first line that reaches the disk again. A write that finds the disk full deletes
// the oldest other log file and tries again, and when none is left starts a new part in place of the
// open one (once that holds something, and at most every few seconds), keeping the newest lines that
// fit it and every failure, so the newest lines reach a disk that stays full. On a disk that short:
// - a failure (logWhole() with a short form) that does not fit is written in its short form (time,
//   level, call, code, the first part of its message), never left out: it waits for room instead;
// - a copy of a successful reply's whole line gives way first, and the line that stands for it with
//   it; a failure's copy gives way to its short form;
// - no file deleted for space takes the newest failure with it: the open part gets a copy first;
// - any other line larger than the room left is cut to half of it, never inside the time and level a
//   line of it begins with, or replaced by a line that gives its length, and the lines behind it go on.
// The first line written after files were deleted for space names them and the first and last time
// of the lines written into them, and apart, the time of the copies of earlier lines they held. When
// a write still fails the writer waits ever longer before trying again (a full disk, a read-only
// folder) until a pass writes all it has, and says why ("no space left"). What a short write left of
// a line is cut off again.
class LoggerThread : public QThread
{
    Q_OBJECT

public:
    struct Options
    {
        std::function<QDate()> today;        // local date; empty = the system clock
        qint64 sizeCap = 10485759;           // bytes of one part; a part over it takes no more lines
        int partsPerDay = 5;                 // newest parts of a day kept on disk
        int passIntervalMs = 500;
        int reopenIntervalMs = 1000;         // the first pause after a failed open or write
        int retryMaxMs = 60000;              // the pause doubles up to this while failures go on
        qint64 queueCap = 4 * 1024 * 1024;   // bytes of queued text (UTF-16); the oldest lines go past it
        // On a disk that stays full, the shortest time between two parts that take the place of the
        // open one.
        int spaceRestartMs = 5000;
        // A steady clock in milliseconds, for that spacing; empty = the system's. Tests move it by hand.
        std::function<qint64()> clock;
        // Writes the bytes of one line (after the drop line, when one is due) to the open part and
        // returns how many went, setting errno when none did (tests make the disk fill up); empty =
        // QFile::write.
        std::function<qint64(QFile &file, const QByteArray &bytes)> write;
        // Where a failure is reported, one message a minute at most; empty = standard error.
        std::function<void(const QString &message)> warn;
    };

    // The single writer of the process, made (and started) on first use.
    static LoggerThread *instance();

    // "log" under the program's directory, unless redirected with setLogDirectory().
    static QString logDirectory();
    // Redirects the log directory (tests). Affects writers built afterwards and the clean-up.
    static void setLogDirectory(const QString &dir);

    // The file name of part `part` (0 for the day's first) of `day`'s log.
    static QString partFileName(const QDate &day, int part);

    explicit LoggerThread(QObject *parent = nullptr);
    explicit LoggerThread(Options options, QObject *parent = nullptr);
    ~LoggerThread() override;

    // Queues one line; any thread; never touches the disk.
    void log(QString line);
    // Queues a line that later lines may stand for (logRepeat); returns its number (never 0, unique
    // in the process). A failure gives its short form, `brief` (its own time and level in front).
    quint64 logWhole(QString line, QString brief = QString());
    // Queues a short line that stands for the line numbered `whole`, `wholeText` and `wholeBrief`
    // being that line and its short form as logWhole() took them: a part that does not hold it gets
    // this copy of it, with its own stamp, first.
    void logRepeat(QString line, quint64 whole, QString wholeText, QString wholeBrief = QString());

    // Queues one line behind all pending ones and writes the whole queue to the file before
    // returning, whatever the pass timing: for the last words before a crash.
    void logAndFlush(const QString &line);
    // Writes the whole queue to the file before returning, whatever the pass timing.
    void flush();

    QString logDir() const { return m_logDir; }

    // Bytes of text waiting in the queue (UTF-16), never much above Options::queueCap.
    qint64 queuedBytes() const;

protected:
    void run() override;

private:
    struct Entry
    {
        QString line;
        QString brief;            // a failure's short form; empty for other lines
        quint64 id = 0;           // logWhole()'s number; 0 for other lines
        quint64 repeats = 0;      // logRepeat()'s: the whole line it stands for
        QString whole;            // and that line's text
        QString wholeBrief;       // and its short form
        bool briefOnly = false;   // a failure kept in its short form only (the room left is short)
    };
    using Queue = std::deque<Entry>;
    // Written; Waits (nothing written, the pass ends); Moved (nothing written, a new part took the
    // place of a full one: what is due first in a part is due again); GaveWay (a copy that did not fit)
    enum class Put { Written, Waits, Moved, GaveWay };
    // The time of the lines this writer wrote into a file ("yyyy-MM-dd hh:mm:ss"), its own and the
    // copies of earlier ones apart, and how many bytes the file held when it opened it.
    struct PartSpan
    {
        QString first;
        QString last;
        QString copyFirst;
        QString copyLast;
        qint64 foundBytes = 0;
    };
    // The newest failure written, and the part that holds it.
    struct Failure
    {
        quint64 id = 0;
        QString line;
        QString brief;
        QString path;
    };

    void queue(Entry entry);
    void flushLocked();
    QDate today() const;
    qint64 clockMs() const;
    void openFileLocked();
    void openNewestPartLocked(const QDate &day);
    bool openPartLocked(const QDate &day, int part);
    void startNextPartLocked();
    int newestPart(const QDate &day) const;
    void removeOldParts(const QDate &day, int newest) const;
    void writeQueueLocked(bool stopWhenHalted);
    Put writeEntryLocked(const Entry &entry);
    Put putCopyLocked(quint64 id, const QString &whole, const QString &brief, bool mayMove);
    Put putLineLocked(const QString &text, const QString &brief, quint64 id, bool briefOnly, bool mayMove,
                      bool copy);
    bool writeWithNotesLocked(const QByteArray &bytes, bool copy);
    QString spanLocked(const QString &path) const;
    void forgetGoneSpansLocked();
    QByteArray notesLocked() const;
    QByteArray shortened(const QString &text, qint64 size, qint64 room) const;
    bool writeBytes(const QByteArray &bytes);
    bool removeOldestOtherFile();
    bool restartForSpaceLocked();
    void keepWhatFitsLocked(Queue &batch, std::size_t next);
    bool deleteForSpaceLocked(const QString &path);
    void failedLocked(const QString &what);
    void warnLocked(const QString &what);
    void dropOverCapLocked();
    void pause(int ms);
    void stopWriter();
    static void stopInstanceAtExit();

    Options m_opts;
    std::atomic<bool> m_running{true};
    QString m_logDir;
    QElapsedTimer m_steady;   // the clock when Options::clock is empty

    // The file, its part and what is due in it; held while writing, never while sleeping.
    QMutex m_fileMutex;
    QFile m_file;
    QDate m_day;   // of the open part
    int m_part = 0;
    qint64 m_fileSize = 0;
    QSet<quint64> m_wholeHere;   // logWhole() lines the open part holds whole (a copy too)
    QSet<quint64> m_briefHere;   // failures it holds in their short form only
    Failure m_newestFailure;
    bool m_carryFailure = false;      // its part was deleted for space: the open part gets a copy
    int m_retryMs = 0;                // 0 while writing works; else the pause before the next try
    QElapsedTimer m_warned;           // since the last failure report
    bool m_outOfSpace = false;        // the last failed write found the disk full
    qint64 m_room = 0;                // and this many bytes still fitted
    QString m_writeError;             // what the last failed write found
    qint64 m_spaceRestartAt = -1;     // clockMs() of the last part started for space
    qint64 m_roomAfterRestart = -1;   // bytes that part found free; -1 once the queue was fitted to it
    qint64 m_unsaidDrops = 0;         // lines dropped that no line has counted yet
    QStringList m_deletedForSpace;    // files deleted for space that no line has named yet
    QHash<QString, PartSpan> m_spans;   // of the files this writer wrote into, by path
    int m_deletedUnnamed = 0;         // beyond those named

    mutable QMutex m_linesMutex;   // m_lines, m_queuedBytes, m_dropped
    Queue m_lines;
    qint64 m_queuedBytes = 0;
    qint64 m_dropped = 0;   // lines dropped from the queue since the writer last took it

    QMutex m_sleepMutex;
    QWaitCondition m_wake;
};
