#pragma once

#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <functional>

// Writes the daily log on a thread of its own. Callers only append a line to a queue; the writer
// drains it in passes. A day's log is written in parts: "<log dir>/yyyy-MM-dd.log", and when a
// part passes the size cap, "yyyy-MM-dd.1.log", "yyyy-MM-dd.2.log", ... Only the newest parts of
// the day are kept (the oldest is deleted when a new one starts), so the newest lines, and every
// error among them, are always on disk. A part's name is fixed when it is opened: a running
// program keeps its part past midnight until the part passes the cap; the next part then belongs
// to the day it is opened on.
// The queue is bounded: past its cap the oldest lines go, and one line says how many, written with
// the first line that reaches the disk again. A write that finds the disk full deletes the oldest
// other log file and tries again, and when none is left starts a new part in place of the open one,
// so the newest lines reach a disk that stays full. When a write still fails the writer waits ever
// longer before trying again (a full disk, a read-only folder) until a pass writes all it has, and
// says why ("no space left"). A line is written whole or not at all.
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

    // Queues one line behind all pending ones and writes the whole queue to the file before
    // returning, whatever the pass timing: for the last words before a crash.
    void logAndFlush(const QString &line);

    QString logDir() const { return m_logDir; }

    // Bytes of text waiting in the queue (UTF-16), never much above Options::queueCap.
    qint64 queuedBytes() const;

    // Changes whenever any writer starts a new file or part, or drops queued lines: a line logged
    // under an earlier value may not be in the file being written now.
    static int fileGeneration();

protected:
    void run() override;

private:
    QDate today() const;
    void openFileLocked();
    void openNewestPartLocked(const QDate &day);
    bool openPartLocked(const QDate &day, int part);
    void startNextPartLocked();
    int newestPart(const QDate &day) const;
    void removeOldParts(const QDate &day, int newest) const;
    void writeQueueLocked(bool stopWhenHalted);
    bool writeLine(const QByteArray &bytes);
    bool writeBytes(const QByteArray &bytes);
    bool removeOldestOtherFile() const;
    bool restartPartLocked();
    void failedLocked(const QString &what);
    void warnLocked(const QString &what);
    void dropOverCapLocked();
    void pause(int ms);
    void stopWriter();
    static void stopInstanceAtExit();

    Options m_opts;
    std::atomic<bool> m_running{true};
    QString m_logDir;

    QMutex m_fileMutex;   // the file and its part; held while writing, never while sleeping
    QFile m_file;
    QDate m_day;   // of the open part
    int m_part = 0;
    qint64 m_fileSize = 0;
    int m_retryMs = 0;        // 0 while writing works; else the pause before the next try
    QElapsedTimer m_warned;   // since the last failure report
    bool m_outOfSpace = false;   // the last failed write found the disk full
    QString m_writeError;        // what the last failed write found

    mutable QMutex m_linesMutex;   // m_lines, m_queuedBytes, m_dropped
    QStringList m_lines;
    qint64 m_queuedBytes = 0;
    qint64 m_dropped = 0;   // lines dropped since the last one that says so

    QMutex m_sleepMutex;
    QWaitCondition m_wake;
};
