/*
 * Moves a room in use to a vacant one. init loads the targets, selectRoom marks one and save sends
 * the move. A rest room hooks in through the virtual targetsLoaded, selectRoom, status and
 * addToMove to load the target's fee plans and add the chosen one. The base holds the loading and
 * the save, and the rest room relies on the order in which it calls these hooks.
 */
#include "modules/module1/RoomMoveVms.h"

#include "dto/rooms/RoomOperationRecords.h"
#include "dto/rooms/RoomDetailRecords.h"
#include "services/Bba01Service.h"

MassChgRoomVm::MassChgRoomVm(QObject *parent)
    : RoomPageVm(parent)
{
}

void MassChgRoomVm::init(const QString &roomId)
{
    m_roomId = roomId;   // kept quietly: the page already shows the room
    m_pending.setTarget(roomId);
    getRoomInfo(QString());
}

void MassChgRoomVm::getRoomInfo(const QString &roomNo)
{
    // The handler writes count by reference while load runs. A load that fails skips
    // targetsLoaded, so a rest room then keeps its plans.
    int count = 0;
    const bool loaded = load(&Bba01Service::getEmptyRoomList, {{QStringLiteral("roomNo"), roomNo}},
                             [&](GetEmptyRoomList &res) {
                                 QList<temp_struct> rows;
                                 for (const EmptyRoomDto *room : res.data())
                                     rows << temp_struct{room->code(), room->vals(), false, false};
                                 pEmptyRoomModel()->upate(rows);
                                 count = rows.size();
                             });
    if (loaded)
        targetsLoaded(count);
}

void MassChgRoomVm::targetsLoaded(int count)
{
    // A single target is chosen at once; the virtual call makes a rest room load that target's
    // plans too.
    if (count == 1)
        selectRoom(0);
}

void MassChgRoomVm::selectRoom(int index)
{
    pEmptyRoomModel()->onChecked(index);
}

// A move closes the dialog without a toast.
bool MassChgRoomVm::save()
{
    // Declared outside the lambdas because the checks set it and the outcome check reads it after
    // them.
    QString target;
    return submit(
        &Bba01Service::changeRoom,
        [&](QJsonObject &request) {
            target = roompage::checkedTempId(*pEmptyRoomModel());
            if (target.isEmpty())
                return QStringLiteral("请选择需要换入的房间");
            request = {{QStringLiteral("oldRoomNo"), roomId()},
                       {QStringLiteral("status"), status()},
                       {QStringLiteral("newRoomNo"), target},
                       {QStringLiteral("isClean"), isNeedClean() ? 1 : 0}};
            return addToMove(request);
        },
        // sent without an answer: the room moved into is in use now
        SaveRule().withoutToast().pending(m_pending, roomId(), [&] {
            // Room 301 moved to 305 is judged by reading 305; 301 goes in as the target, from
            // which storedRoomCheck sees where the move began.
            return roompage::storedRoomCheck(
                roomId(),
                roompage::roomMemo("inUse", target, target,
                                   QStringLiteral("房间%1已换到房间%2").arg(roomId(), target)));
        }));
}

RestChgRoomVm::RestChgRoomVm(QObject *parent)
    : MassChgRoomVm(parent)
{
}

void RestChgRoomVm::targetsLoaded(int count)
{
    // Cleared before the base call: with a single target that call loads its plans, which a later
    // clear would wipe.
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
    if (loadPlans(roomNo, pPlanListModel()) && pPlanListModel()->rowCount() == 1)
        pPlanListModel()->onChecked(0);
}

void RestChgRoomVm::checkPlan(int index)
{
    pPlanListModel()->onChecked(index);
}

QString RestChgRoomVm::addToMove(QJsonObject &request) const
{
    const QString plan = roompage::checkedPlan(*pPlanListModel()).planId;
    if (plan.isEmpty())
        return QStringLiteral("请选择新房间的计费方案");
    request.insert(QStringLiteral("planNo"), plan);
    return QString();
}
