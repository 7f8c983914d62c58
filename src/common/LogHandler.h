#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>

// The program's Qt message handler: every message, whatever its type, goes to the daily log with
// its card and staff numbers masked (orv::maskCardsInText), each of its lines stamped with the
// time and level (stampedLine). A fatal message is on disk, after everything logged before it,
// when this returns.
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
