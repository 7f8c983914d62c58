#pragma once

// How the clock pages check an operation on a technician's clock that was sent without an answer
// (app/pending/PendingOutcome.h): the technician is read again and the reply judged; a staff-status push
// probes again. Messages name the clock "技师<staffNo>".

#include "app/pending/PendingOutcome.h"

#include <QJsonObject>
#include <QString>

#include <functional>

class StaffDetailInfoDto;

namespace orv::clock {

// A read of technician `staffNo`: a reply whose staff record names him by his number. An empty
// record ("data": {}) or another technician's tells nothing about him.
bool readsStaff(const StaffDetailInfoDto *info, const QString &staffNo);

// A read of technician `staffNo` (getStaffInfo) and `judge` of it; a reply that is no read of him
// (readsStaff) is unread.
ReadProbe staffRead(const QString &staffNo, std::function<Seen(const StaffDetailInfoDto &info)> judge);
// The technician as getStaffInfo reads him, judged by `judge` (which may see his clock changed by
// something else, Seen::Elsewhere); a reply that is no read of him (readsStaff) is unread.
Outcome clockJudged(const QString &staffNo, std::function<Seen(const StaffDetailInfoDto &info)> judge);
// The same for an effect that is there or not.
Outcome clockCheck(const QString &staffNo, std::function<bool(const StaffDetailInfoDto &info)> effect);

// A change of his clock, from its memo {"effect": its name, "done", "receipt", and what the effect
// needs}, built so at send time and, by the restorer of kChangeCheck, after a restart:
//   "stopped": no clock runs; "started" {"item"}: a clock runs with a line of the item;
//   "changed" {"orderId", "item"}: that line is of the item now; "refunded" {"orderId"}: that line
//   is gone; "card" {"cardNo"}: his running clock is on the card; "type" {"type"}: of that type.
// A stop's memo may name the card its lines are booked on ("bookCard"). Each says what of him it
// changes (orv::Changes under orv::changes::staff: "serving", "line:<orderId>", "item:<item>",
// "card", "type"), so a change another call of this terminal may have made is never its effect.
inline const QString kChangeCheck = QStringLiteral("clockChange");
QJsonObject changeMemo(const char *effect, const QString &done, QJsonObject more = {});
Outcome changeCheck(const QString &staffNo, const QJsonObject &memo);

// A service without items (getStaffWorkInfo of the memo's "staffId") is in its "status" (1 running,
// 0 not); "done" and "receipt" as above. A work state naming neither that id nor `staffNo` is
// unread. Rebuilt by the restorer of kServiceCheck.
inline const QString kServiceCheck = QStringLiteral("serviceState");
QJsonObject serviceMemo(const QString &staffId, int serverStatus, const QString &done);
Outcome serviceCheck(const QString &staffNo, const QJsonObject &memo);

// A clock runs on him (work state "5" to "7").
bool serving(const StaffDetailInfoDto &info);

// 加钟 on him, from its memo {"item", "count", "before": the order ids of the lines read just before
// the send}: exactly `count` lines of the item that were not among them. Any other number of new
// lines of the item is another desk's doing (Seen::Elsewhere): they join the baseline, so that this
// add, landing later, is still seen. Built so at send time and, by the restorer of kAddCheck, after
// a restart.
inline const QString kAddCheck = QStringLiteral("clockAdd");
Outcome addCheck(const QString &staffNo, const QJsonObject &memo);

}   // namespace orv::clock
