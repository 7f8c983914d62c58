// The pending piece's knobs for tests, and the values they set.

#include "app/pending/PendingKnobs.h"

#include "app/pending/PendingCheck.h"
#include "app/pending/PendingShared.h"
#include "common/LocalSettings.h"

#include <utility>

namespace orv {

namespace {

QVector<int> s_schedule;   // empty: the default
int s_slowPace = 0;        // 0: the default
std::function<qint64()> s_wallClock;   // empty: the system clock

// A check that has not seen its effect reads again this often while the program runs.
constexpr int kSlowPaceMs = 60 * 1000;

}   // namespace

QVector<int> pendingpiece::schedule()
{
    return PendingKnobs::schedule();
}

int pendingpiece::slowPace()
{
    return PendingKnobs::slowPace();
}

const std::function<qint64()> &pendingpiece::wallClock()
{
    return s_wallClock;
}

QVector<int> PendingKnobs::defaultSchedule()
{
    return {0, 3000, 10000, 30000, 60000, 120000};
}

void PendingKnobs::setSchedule(QVector<int> msAfterTimeout)
{
    s_schedule = std::move(msAfterTimeout);
}

QVector<int> PendingKnobs::schedule()
{
    return s_schedule.isEmpty() ? defaultSchedule() : s_schedule;
}

void PendingKnobs::setSlowPace(int ms)
{
    s_slowPace = ms;
}

int PendingKnobs::slowPace()
{
    return s_slowPace > 0 ? s_slowPace : kSlowPaceMs;
}

void PendingKnobs::setClock(std::function<qint64()> msSinceEpoch)
{
    s_wallClock = std::move(msSinceEpoch);
}

void PendingKnobs::clearAll()
{
    const QList<PendingOutcome *> checks = pendingpiece::checks().values();
    for (PendingOutcome *check : checks)
        check->remove();
    dropStoredChecks();
    pendingpiece::forgetLooseCalls();
}

void PendingKnobs::forgetAll()
{
    const QList<PendingOutcome *> checks = pendingpiece::checks().values();
    for (PendingOutcome *check : checks)
        check->remove(false);
    pendingpiece::forgetLooseCalls();
}

}   // namespace orv
