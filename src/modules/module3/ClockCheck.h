#pragma once

// How the clock pages check an operation on a technician's clock that was sent without an answer
// (app/PendingOutcome.h): the technician is read again and the reply judged; a staff-status push
// probes again. Messages name the clock "技师<staffNo>".

#include "app/PendingOutcome.h"

#include <QJsonObject>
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

// 加钟 on him, from its memo {"item", "count", "before": the order ids of the lines read just before
// the send}: `count` lines of the item that were not among them. Built so at send time and, by the
// restorer of kAddCheck, after a restart.
inline const QString kAddCheck = QStringLiteral("clockAdd");
Outcome addCheck(const QString &staffNo, const QJsonObject &memo);

}   // namespace orv::clock
