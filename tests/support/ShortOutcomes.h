#pragma once

// What the view-model tests of calls without an answer share: every call gives up after a short
// time limit and an unknown outcome is checked on a short schedule. The tests' cleanup sets both
// back (libcurl::setLimits(libcurl::Limits()), orv::PendingKnobs::setSchedule({})).

#include "app/pending/PendingOutcome.h"
#include "app/pending/PendingKnobs.h"
#include "net/Libcurl.h"

#include <QVector>

namespace orvtest {

inline void shortenOutcomes(int limitMs = 300, const QVector<int> &schedule = {0, 300, 600, 5000})
{
    libcurl::Limits limits;
    limits.totalTimeoutMs = limitMs;
    libcurl::setLimits(limits);
    orv::PendingKnobs::setSchedule(schedule);
}

}   // namespace orvtest
