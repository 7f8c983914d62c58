#pragma once

// A program a scenario starts (the venue, orvane_pad, a reader stand-in). It dies with the test
// process, also when the test is killed from outside (a ctest time limit), and is always ended
// when this object goes: asked first (stopGently, then SIGTERM), killed when it does not end.

#include <QByteArray>
#include <QProcess>
#include <QString>

#include <functional>

namespace orvtest {

class ChildProcess : public QProcess
{
public:
    explicit ChildProcess(QString name);
    ~ChildProcess() override;

    // The standard output so far (standard error goes to the test's own).
    QByteArray output();
    bool outputContains(const QByteArray &text) { return output().contains(text); }
    // Waits (orvtest::waitFor) until the output holds `text`; fails at once when the program ends.
    bool waitForOutput(const QByteArray &text, int limitMs = 60000);

    // Empty while running; otherwise how it ended, for failure messages.
    QString endedHow() const;

    // Called first by end(): a polite request to quit (a control call); then SIGTERM, then SIGKILL.
    std::function<void()> stopGently;
    // Ends the program as above and waits for it; safe to call more than once.
    void end(int graceMs = 10000);

    const QString &name() const { return m_name; }

protected:
    void setupChildProcess() override;

private:
    QString m_name;
    QByteArray m_output;
};

}   // namespace orvtest
