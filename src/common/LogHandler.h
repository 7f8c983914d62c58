#pragma once

#include <QDateTime>
#include <QString>
#include <QVector>
#include <QtGlobal>

// The program's Qt message handler: every message, whatever its type, goes to the daily log with
// its card uids and known card and staff numbers masked (orv::maskCardsInText), each of its lines
// stamped with the time and level (stampedLine). A warning or critical message is a failure: the
// writer keeps it before other lines and writes its short form (its first part, one line) when the
// disk has no room for it. A fatal message is on disk, after everything logged before it, when this
// returns.
void logerOutput(QtMsgType type, const QMessageLogContext &context, const QString &msg);

// A message as the log writes it: "yyyy-MM-dd hh:mm:ss.zzz <level> <text>", the level being
// debug, info, warning, critical or fatal. A text of several lines ("\r\n", "\r" or "\n") is
// written as as many lines, each with the same stamp.
QString stampedLine(QtMsgType type, const QString &msg, const QDateTime &at = QDateTime::currentDateTime());

// The stamp logerOutput gave the last message of the calling thread (invalid before the first):
// a line that refers to an earlier one names it by this time.
QDateTime lastLogStamp();

// Start-up housekeeping, run once on a pool thread: removes log files older than seven days,
// then installs logerOutput.
void prepareLog();

// Removes every file (not directory, not hidden) directly in logDir whose last change lies more
// than 604800 seconds before nowSecs (seconds since the epoch).
void removeExpiredLogs(const QString &logDir, qint64 nowSecs);

class LoggerThread;

namespace orv {

// Tests: logerOutput hands its lines to `writer` instead of LoggerThread::instance(); null gives
// them to the instance again.
void setLogWriter(LoggerThread *writer);

// A message logged whole that later short lines stand for ("reply unchanged ... as logged at",
// "same failure again"): its number with the log writer, the line as the writer took it, the short
// form of a failure (empty for other lines), and its stamp. Empty when the message did not reach the
// program's log handler.
struct LoggedLine
{
    quint64 id = 0;
    QString text;
    QString brief;
    QDateTime stamp;
    bool failure = false;   // logged with logFailure()
};

// Logs `message` as one debug message (as qDebug().noquote() does) that later lines may stand for.
LoggedLine logWhole(const QString &message);
// The same for a failure, as a warning: `brief` (one line: the call, its code and the first part of
// its message) is what the log writes, with the same time and level, when the disk has no room for
// the whole. (Any other warning gets the first part of its text as its short form.)
LoggedLine logFailure(const QString &message, const QString &brief);
// Logs `message` as one message that stands for `whole`: a log file that does not hold that line (a
// new part, a line dropped from the queue or cut for space) gets a copy of it first, so that the
// short line never points into another file; where no copy fits, the short form of a failure stands
// in, and the repeat of any other line is left out. A warning when `whole` is a failure (it repeats
// it), else debug; or at the level given (the end of a streak of failures is a success: info).
void logRepeat(const QString &message, const LoggedLine &whole);
void logRepeat(const QString &message, const LoggedLine &whole, QtMsgType type);

// A failure that repeats is logged once: the first of a streak whole (the caller's own line, given
// to loggedWhole()), each repeat of the same failure as one short line that counts it, and the first
// success after repeats as one line that ends the streak; the caller logs these with logRepeat(...,
// whole()), so that every log file that holds one of them holds the failure whole too. A call that
// fails in a few ways in turn keeps a streak for each (the last kKinds seen). The streaks go on across
// log files and lines dropped from the queue.
// Not thread-safe: one owner, or a lock around it.
class FailureStreak
{
public:
    static constexpr int kKinds = 8;

    // `failure` happened (equal values mean the same failure). Empty: a new streak, the caller logs
    // the failure whole now. Otherwise the line to log instead:
    // "<subject> same failure again, N times since hh:mm:ss".
    QString failed(const QByteArray &failure, const QString &subject);
    // The whole line of the failure just seen, when it began its streak.
    void loggedWhole(const LoggedLine &line);
    // The whole line of the failure just seen.
    const LoggedLine &whole() const;

    // A line that ends a streak and the whole line it stands for.
    struct End
    {
        QString line;
        LoggedLine whole;
    };
    // A success: for each failure that came more than once, "<subject> succeeded again after the same
    // failure N times since hh:mm:ss", oldest streak first; the streaks end.
    QVector<End> succeeded(const QString &subject);

private:
    struct Kind
    {
        QByteArray failure;
        int times = 0;
        QDateTime since;
        LoggedLine whole;
        quint64 seen = 0;   // when it came last, in failures of this object
    };
    QVector<Kind> m_kinds;
    int m_current = -1;
    quint64 m_seen = 0;
};

}   // namespace orv
