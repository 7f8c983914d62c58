/*
 * Runs a program that a test starts, collects its output and makes sure it stops. Output piles up
 * in m_output through output(), which waitForOutput() checks while endedHow() lets it give up
 * early. The destructor goes through end(), so stopGently must not refer to objects already
 * destroyed by then.
 */
#include "ChildProcess.h"

#include "Waits.h"

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace orvtest {

ChildProcess::ChildProcess(QString name)
    : m_name(std::move(name))
{
    setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

ChildProcess::~ChildProcess()
{
    end();
}

void ChildProcess::setupChildProcess()
{
    // In the child, before exec: end with the test process whatever ends it.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() == 1)
        ::_exit(127);   // the test process is already gone
}

QByteArray ChildProcess::output()
{
    // Each read takes the bytes away from QProcess, so they are kept here; text split over two
    // reads is still found.
    m_output += readAllStandardOutput();
    return m_output;
}

bool ChildProcess::waitForOutput(const QByteArray &text, int limitMs)
{
    return waitFor(
        QStringLiteral("%1 to print \"%2\"").arg(m_name, QString::fromUtf8(text)),
        [&] { return outputContains(text); }, limitMs, [this] { return endedHow(); });
}

QString ChildProcess::endedHow() const
{
    if (state() != QProcess::NotRunning)
        return QString();
    // A program that failed to start has no exit status worth reading, so it is told apart first.
    if (error() == QProcess::FailedToStart)
        return QStringLiteral("%1 did not start: %2").arg(m_name, errorString());
    return exitStatus() == QProcess::CrashExit
        ? QStringLiteral("%1 ended by a signal").arg(m_name)
        : QStringLiteral("%1 ended with exit code %2").arg(m_name).arg(exitCode());
}

void ChildProcess::end(int graceMs)
{
    if (state() == QProcess::NotRunning)
        return;
    if (stopGently) {
        stopGently();
        if (waitForFinished(graceMs))
            return;
    }
    terminate();
    if (!waitForFinished(graceMs)) {
        kill();
        waitForFinished(5000);
    }
}

}   // namespace orvtest
