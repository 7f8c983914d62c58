#include "modules/module1/Module1Register.h"

#include "modules/module1/LeaveRoomVm.h"
#include "modules/module1/Module1Vm.h"
#include "modules/module1/OpenMassVm.h"
#include "modules/module1/OpenOccupyVm.h"
#include "modules/module1/OpenRestVm.h"
#include "modules/module1/OpenRoomVm.h"
#include "modules/module1/RestTimePlanVm.h"
#include "modules/module1/RoomDetailVm.h"

#include <QtQml>

Module1Register::Module1Register(QObject *parent)
    : QObject(parent)
{
}

void Module1Register::init()
{
    qmlRegisterType<Module1Vm>("Module1Vm", 1, 0, "Module1Vm");
    qmlRegisterType<OpenRoomVm>("OpenRoomVm", 1, 0, "OpenRoomVm");
    qmlRegisterType<RoomDetailVm>("RoomDetailVm", 1, 0, "RoomDetailVm");
    qmlRegisterType<OpenMassVm>("OpenMassVm", 1, 0, "OpenMassVm");
    qmlRegisterType<OpenRestVm>("OpenRestVm", 1, 0, "OpenRestVm");
    qmlRegisterType<OpenOccupyVm>("OpenOccupyVm", 1, 0, "OpenOccupyVm");
    qmlRegisterType<LeaveRoomVm>("LeaveRoomVm", 1, 0, "LeaveRoomVm");
    qmlRegisterType<RestChgPlanVm>("RestChgPlanVm", 1, 0, "RestChgPlanVm");
    qmlRegisterType<RestAddTimeVm>("RestAddTimeVm", 1, 0, "RestAddTimeVm");
}
