#include "StepWatch.h"

namespace orvtest {

void StepWatch::pending(QObject *step)
{
    if (!step || m_steps.contains(step))
        return;
    m_steps.insert(step);
    // A step whose owner goes is destroyed without running: it is over all the same.
    connect(step, &QObject::destroyed, this, [this, step] { ended(step); });
    emit pendingCountChanged();
}

void StepWatch::ended(QObject *step)
{
    if (m_steps.remove(step))
        emit pendingCountChanged();
}

}   // namespace orvtest
