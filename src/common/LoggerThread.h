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

// Writes the daily log on a thread of its own. Callers only append a line to a queue; the writer
// drains it in passes. A day's log is written in parts: "<log dir>/yyyy-MM-dd.log", and when a
// part passes the size cap, "yyyy-MM-dd.1.log", "yyyy-MM-dd.2.log", ... Only the newest parts of
// the day are kept (the oldest is deleted when a new one starts), so the newest lines, and every
// error among them, are always on disk. A part's name is fixed when it is opened: a running
// program keeps its part past midnight until the part passes the cap; the next part then belongs
// to the day it is opened on.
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
        int reopenIntervalMs = 1000;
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
    bool writeLine(const QString &line);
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

    QMutex m_linesMutex;   // m_lines
    QStringList m_lines;

    QMutex m_sleepMutex;
    QWaitCondition m_wake;
};
