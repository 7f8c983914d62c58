#pragma once

#include <QString>
#include <QtGlobal>

// The program's Qt message handler: every message, whatever its type, becomes one bare line of
// the daily log. A fatal message is on disk, after everything logged before it, when this returns.
void logerOutput(QtMsgType type, const QMessageLogContext &context, const QString &msg);

// Start-up housekeeping, run once on a pool thread: removes log files older than seven days,
// then installs logerOutput.
void prepareLog();

// Removes every file (not directory, not hidden) directly in logDir whose last change lies more
// than 604800 seconds before nowSecs (seconds since the epoch).
void removeExpiredLogs(const QString &logDir, qint64 nowSecs);
