#pragma once

#include <QObject>
#include <QSet>

namespace orvtest {

// Stands where the program puts its hold on taps (the root-context property "touchSteps") in the
// QML tests of a page: it holds nothing, and tells when the delayed steps that touches made
// (Func.timerOnce) have run or gone with their owner, so a test waits for that instead of a time.
//
//   engine->rootContext()->setContextProperty("touchSteps", &watch);   // qmlEngineAvailable
//   Waits.stepsRun(testCase, touchSteps);                               // in the test, after a touch
class StepWatch : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int pendingCount READ pendingCount NOTIFY pendingCountChanged)

public:
    using QObject::QObject;

    Q_INVOKABLE void pending(QObject *step);
    Q_INVOKABLE void running(QObject *) {}
    Q_INVOKABLE void ended(QObject *step);

    // Steps made and not yet run.
    int pendingCount() const { return m_steps.size(); }

signals:
    void pendingCountChanged();

private:
    QSet<QObject *> m_steps;
};

}   // namespace orvtest
