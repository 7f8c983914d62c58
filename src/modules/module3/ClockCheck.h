#pragma once

// How the clock pages check an operation on a technician's clock that was sent without an answer
// (app/PendingOutcome.h): the technician is read again and the reply judged; a staff-status push
// probes again. Messages name the clock "技师<staffNo>".

#include "app/PendingOutcome.h"

#include <QString>

#include <functional>

class StaffDetailInfoDto;

namespace orv::clock {

// The technician as getStaffInfo reads him; `effect` sees only replies with a staff record.
Outcome clockCheck(const QString &staffNo, std::function<bool(const StaffDetailInfoDto &info)> effect);

// A service without items (getStaffWorkInfo of staff id `staffId`) is in `serverStatus` (1 running,
// 0 not).
Outcome serviceCheck(const QString &staffId, const QString &staffNo, int serverStatus);

// A clock runs on him (work state "5" to "7").
bool serving(const StaffDetailInfoDto &info);

}   // namespace orv::clock
