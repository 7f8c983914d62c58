/*
 * Polls a condition while Qt events keep running, and gives up on a stop reason or a scaled time
 * limit. A failed wait builds one text from what was awaited, why it ended and the optional
 * diagnosis; it is printed and kept for lastWait().
 */
#include "Waits.h"

#include <QElapsedTimer>
#include <QtTest>

#include <cstdio>

namespace orvtest {

namespace {

QByteArray s_lastWait;
std::function<QString()> s_diagnose;

}   // namespace

int scaledLimit(int ms)
{
    bool ok = false;
    const double scale = qEnvironmentVariable("ORVANE_TEST_TIME_SCALE").toDouble(&ok);
    // An unset, unreadable or non-positive factor leaves the limit as it is; a factor of 2.5 turns
    // 60000 ms into 150000.
    return ok && scale > 0 ? int(ms * scale) : ms;
}

void setWaitDiagnosis(const std::function<QString()> &diagnose)
{
    s_diagnose = diagnose;
}

const char *lastWait()
{
    return s_lastWait.constData();
}

bool waitFor(const QString &what, const std::function<bool()> &done, int limitMs,
             const std::function<QString()> &stop, int pollMs)
{
    const int limit = scaledLimit(limitMs);
    std::fprintf(stderr, "scenario: waiting for %s (at most %d s)\n", qPrintable(what), limit / 1000);
    std::fflush(stderr);
    QElapsedTimer clock;
    clock.start();
    QString reason;
    for (;;) {
        // Checked before the stop reason and the clock, so a condition that already holds succeeds
        // even with a limit of 0.
        if (done())
            return true;
        if (stop)
            reason = stop();
        if (!reason.isEmpty())
            break;
        if (clock.elapsed() >= limit) {
            reason = QStringLiteral("no result after %1 s").arg(clock.elapsed() / 1000.0, 0, 'f', 1);
            break;
        }
        QTest::qWait(pollMs);   // events keep flowing meanwhile
    }
    if (done())   // the last events may have brought it
        return true;
    QString text = QStringLiteral("still waiting for %1: %2").arg(what, reason);
    if (s_diagnose) {
        const QString seen = s_diagnose();
        if (!seen.isEmpty())
            text += QStringLiteral("\n") + seen;
    }
    // Kept in a static buffer because lastWait() hands out a bare pointer into it.
    s_lastWait = text.toUtf8();
    std::fprintf(stderr, "scenario: %s\n", s_lastWait.constData());
    std::fflush(stderr);
    return false;
}

}   // namespace orvtest
