#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>

// The program's Qt message handler: every message, whatever its type, goes to the daily log with
// its card uids and known card and staff numbers masked (orv::maskCardsInText), each of its lines
// stamped with the time and level (stampedLine). A fatal message is on disk, after everything
// logged before it, when this returns.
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

namespace orv {

// A failure that repeats is logged once: the first of a streak whole (the caller's own line), each
// repeat of the same failure as one short line that counts it, and the first success after repeats
// as one line that ends the streak. A streak whose whole line went into an earlier log file (a new
// part, lines dropped) starts again, so that the file being written holds the failure once.
// Not thread-safe: one owner, or a lock around it.
class FailureStreak
{
public:
    // `failure` happened (equal values mean the same failure). Empty: a new streak, the caller logs
    // the failure whole now. Otherwise the line to log instead:
    // "<subject> same failure again, N times since hh:mm:ss".
    QString failed(const QByteArray &failure, const QString &subject);
    // A success: "<subject> succeeded again after the same failure N times since hh:mm:ss" when the
    // streak had repeats, else empty.
    QString succeeded(const QString &subject);

private:
    QByteArray m_failure;
    int m_times = 0;
    QDateTime m_since;
    int m_generation = -1;
};

}   // namespace orv
