#include "modules/module1/RoomMoveVms.h"

#include "app/Ask.h"
#include "app/BusyScope.h"
#include "common/MyMessage.h"
#include "dto/rooms/RoomOperationRecords.h"
#include "modules/module1/RoomPlanList.h"
#include "services/Bba01Service.h"

#include <QJsonObject>

MassChgRoomVm::MassChgRoomVm(QObject *parent)
    : QObject(parent)
{
}

void MassChgRoomVm::init(const QString &roomId)
{
    m_roomId = roomId;   // kept quietly: the page already shows the room
    getRoomInfo(QString());
}

void MassChgRoomVm::getRoomInfo(const QString &roomNo)
{
    const QJsonObject query{{QStringLiteral("roomNo"), roomNo}};
    auto res = orv::ask(this, [&] { return Bba01Service::getInstance()->getEmptyRoomList(query); });
    if (!res)
        return;
    QList<temp_struct> rows;
    for (const EmptyRoomDto *room : res->data())
        rows << temp_struct{room->code(), room->vals(), false, false};
    pEmptyRoomModel()->upate(rows);
    targetsLoaded(rows.size());
}

void MassChgRoomVm::targetsLoaded(int count)
{
    if (count == 1)
        selectRoom(0);
}

void MassChgRoomVm::selectRoom(int index)
{
    pEmptyRoomModel()->onChecked(index);
}

QString MassChgRoomVm::chosenTarget() const
{
    for (const temp_struct &row : pEmptyRoomModel()->getAll()) {
        if (row.isChecked)
            return row.tempId;
    }
    return QString();
}

bool MassChgRoomVm::addToMove(QJsonObject &) const
{
    return true;
}

bool MassChgRoomVm::save()
{
    orv::BusyScope busy(this, &MassChgRoomVm::isEnabled, &MassChgRoomVm::setIsEnabled);
    if (!busy)
        return false;
    const QString target = chosenTarget();
    if (target.isEmpty()) {
        MyMessage::getInstance()->ShowError(QStringLiteral("请选择需要换入的房间"));
        return false;
    }
    QJsonObject request{{QStringLiteral("oldRoomNo"), roomId()},
                        {QStringLiteral("status"), status()},
                        {QStringLiteral("newRoomNo"), target},
                        {QStringLiteral("isClean"), isNeedClean() ? 1 : 0}};
    if (!addToMove(request))
        return false;
    auto res = orv::ask(this, [&] { return Bba01Service::getInstance()->changeRoom(request); });
    return bool(res);
}

RestChgRoomVm::RestChgRoomVm(QObject *parent)
    : MassChgRoomVm(parent)
{
}

void RestChgRoomVm::targetsLoaded(int count)
{
    pPlanListModel()->clear();
    MassChgRoomVm::targetsLoaded(count);
}

void RestChgRoomVm::selectRoom(int index)
{
    pEmptyRoomModel()->onChecked(index);
    const QString target = pEmptyRoomModel()->getIndexId(index);
    if (target.isEmpty())
        return;
    pPlanListModel()->clear();
    getRoomPlan(target);
}

void RestChgRoomVm::getRoomPlan(const QString &roomNo)
{
    if (loadRoomPlans(this, roomNo, pPlanListModel()) && pPlanListModel()->rowCount() == 1)
        pPlanListModel()->onChecked(0);
}

void RestChgRoomVm::checkPlan(int index)
{
    pPlanListModel()->onChecked(index);
}

bool RestChgRoomVm::addToMove(QJsonObject &request) const
{
    for (const plan_struct &plan : pPlanListModel()->getAll()) {
        if (plan.isChecked) {
            request.insert(QStringLiteral("planNo"), plan.planId);
            return true;
        }
    }
    MyMessage::getInstance()->ShowError(QStringLiteral("请选择新房间的计费方案"));
    return false;
}
