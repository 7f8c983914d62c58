/*
 * Asks the service for one room's fee plans and turns each record into an unchecked pick-list row.
 */
#include "modules/module1/RoomPlanList.h"

#include "app/Ask.h"
#include "dto/rooms/RoomOperationRecords.h"
#include "modules/module1/PickListModels.h"
#include "services/Bba01Service.h"

#include <QJsonObject>

bool loadRoomPlans(QObject *owner, const QString &roomNo, PlanListModel *plans)
{
    const QJsonObject query{{QStringLiteral("roomNo"), roomNo}, {QStringLiteral("planType"), 1}};
    auto res = orv::ask(owner, [&] { return Bba01Service::getInstance()->getRoomPlanNew(query); });
    if (!res)
        return false;
    // Rows are collected apart and handed over once, after the failure return above, so a refusal
    // never touches `plans`.
    QList<plan_struct> rows;
    for (const RoomPlanDto *plan : res->data())
        rows << plan_struct{plan->code(), plan->name(), 0, 0.0, false};
    plans->upate(rows);
    return true;
}
