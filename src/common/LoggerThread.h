#pragma once

#include <QDate>
#include <QFile>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <functional>

// Writes the daily log file "<log dir>/yyyy-MM-dd.log" on a thread of its own. Callers only
// append a line to a queue; the writer drains it in passes. The file name is fixed when the file
// is (re)opened, so a running program keeps its start day's file until that file passes the
// size cap; an over-cap file receives nothing more until the date changes.
class LoggerThread : public QThread
{
    Q_OBJECT

public:
    struct Options
    {
        std::function<QDate()> today;        // local date; empty = the system clock
        qint64 sizeCap = 10485759;           // bytes; a larger file takes no more lines
        int passIntervalMs = 500;
        int reopenIntervalMs = 1000;
        // While the file is over its cap the queue keeps only the newest lines within these
        // bounds; the number dropped is written once writing resumes.
        int heldLinesCap = 5000;
        qint64 heldCharsCap = 8 * 1024 * 1024;
    };

    // The single writer of the process, made (and started) on first use.
    static LoggerThread *instance();

    // "log" under the program's directory, unless redirected with setLogDirectory().
    static QString logDirectory();
    // Redirects the log directory (tests). Affects writers built afterwards and the clean-up.
    static void setLogDirectory(const QString &dir);

    explicit LoggerThread(QObject *parent = nullptr);
    explicit LoggerThread(Options options, QObject *parent = nullptr);
    ~LoggerThread() override;

    // Queues one line; any thread; never touches the disk.
    void log(QString line);

    // Queues one line behind all pending ones and writes the whole queue to the file before
    // returning, whatever the pass timing or size cap: for the last words before a crash.
    void logAndFlush(const QString &line);

    // True while the file of the day is over its cap and lines are held back.
    bool isHoldingBack() const { return m_overCap.load(); }

    QString logDir() const { return m_logDir; }

protected:
    void run() override;

private:
    void openFileLocked();
    void writeQueueLocked(bool stopWhenHalted);
    bool writeLine(const QString &line);
    void setOverCap(bool over);
    void trimQueueLocked();
    void pause(int ms);
    void stopWriter();
    static void stopInstanceAtExit();

    Options m_opts;
    std::atomic<bool> m_running{true};
    std::atomic<bool> m_overCap{false};
    QString m_logDir;

    QMutex m_fileMutex; // the file; held while writing, never while sleeping
    QFile m_file;

    QMutex m_linesMutex; // m_lines, m_queuedChars, m_dropped
    QStringList m_lines;
    qint64 m_queuedChars = 0;
    qint64 m_dropped = 0;

    QMutex m_sleepMutex;
    QWaitCondition m_wake;
};
