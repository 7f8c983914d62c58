/*
 * Makes the room screens usable from QML and lets their unfinished checks resume after a restart.
 * init() first gives PendingOutcome a rebuilding function for each of two kinds of check, then
 * registers the view model classes with QML. The constructor registers nothing, so neither part
 * works until init() has been called.
 */
#include "modules/module1/Module1Register.h"

#include "app/pending/PendingOutcome.h"
#include "modules/module1/LeaveRoomVm.h"
#include "modules/module1/MergeRoomVm.h"
#include "modules/module1/Module1Vm.h"
#include "modules/module1/OpenMassVm.h"
#include "modules/module1/OpenOccupyVm.h"
#include "modules/module1/OpenRestVm.h"
#include "modules/module1/OpenRoomVm.h"
#include "modules/module1/RestTimePlanVm.h"
#include "modules/module1/RoomAddCardsVm.h"
#include "modules/module1/RoomCallVm.h"
#include "modules/module1/RoomCardSplitVm.h"
#include "modules/module1/RoomDetailVm.h"
#include "modules/module1/RoomKindVms.h"
#include "modules/module1/RoomMoveVms.h"
#include "modules/module1/RoomPageVm.h"

#include <QtQml>

Module1Register::Module1Register(QObject *parent)
    : QObject(parent)
{
}

void Module1Register::init()
{
    // a check begun before a restart is rebuilt from its target and memo
    orv::PendingOutcome::addRestorer(
        RestAddTimeVm::kCheckKind,
        [](const QString &room, const QJsonObject &memo) { return RestAddTimeVm::addTimeCheck(room, memo); });
    // The pages pass their memos to this same storedRoomCheck() when they send a change, so a memo
    // written by roomMemo() must stay readable here after a restart.
    orv::PendingOutcome::addRestorer(roompage::kRoomCheck, &roompage::storedRoomCheck);
    // QML resolves a type when it loads a document that imports it, so these calls must come
    // before such a load. Each class has its own URI: a page using two of them needs two imports,
    // such as RoomCallVm 1.0 and LeaveRoomVm 1.0.
    qmlRegisterType<Module1Vm>("Module1Vm", 1, 0, "Module1Vm");
    qmlRegisterType<OpenRoomVm>("OpenRoomVm", 1, 0, "OpenRoomVm");
    qmlRegisterType<RoomDetailVm>("RoomDetailVm", 1, 0, "RoomDetailVm");
    qmlRegisterType<OpenMassVm>("OpenMassVm", 1, 0, "OpenMassVm");
    qmlRegisterType<OpenRestVm>("OpenRestVm", 1, 0, "OpenRestVm");
    qmlRegisterType<OpenOccupyVm>("OpenOccupyVm", 1, 0, "OpenOccupyVm");
    qmlRegisterType<RoomAddCardsVm>("RoomAddCardsVm", 1, 0, "RoomAddCardsVm");
    qmlRegisterType<RestChgRoomVm>("RestChgRoomVm", 1, 0, "RestChgRoomVm");
    qmlRegisterType<MassChgRoomVm>("MassChgRoomVm", 1, 0, "MassChgRoomVm");
    qmlRegisterType<MassChgRestVm>("MassChgRestVm", 1, 0, "MassChgRestVm");
    qmlRegisterType<RestChgMassVm>("RestChgMassVm", 1, 0, "RestChgMassVm");
    qmlRegisterType<LeaveRoomVm>("LeaveRoomVm", 1, 0, "LeaveRoomVm");
    qmlRegisterType<RestChgPlanVm>("RestChgPlanVm", 1, 0, "RestChgPlanVm");
    qmlRegisterType<RestAddTimeVm>("RestAddTimeVm", 1, 0, "RestAddTimeVm");
    qmlRegisterType<MergeRoomVm>("MergeRoomVm", 1, 0, "MergeRoomVm");
    qmlRegisterType<RoomCardSplitVm>("RoomCardSplitVm", 1, 0, "RoomCardSplitVm");
    qmlRegisterType<RoomCallVm>("RoomCallVm", 1, 0, "RoomCallVm");
}
