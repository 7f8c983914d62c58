#include "modules/module1/Module1Register.h"

#include "modules/module1/MergeRoomVm.h"
#include "modules/module1/Module1Vm.h"
#include "modules/module1/OpenMassVm.h"
#include "modules/module1/OpenRoomVm.h"
#include "modules/module1/RoomAddCardsVm.h"
#include "modules/module1/RoomCallVm.h"
#include "modules/module1/RoomCardSplitVm.h"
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
    qmlRegisterType<RoomAddCardsVm>("RoomAddCardsVm", 1, 0, "RoomAddCardsVm");
    qmlRegisterType<MergeRoomVm>("MergeRoomVm", 1, 0, "MergeRoomVm");
    qmlRegisterType<RoomCardSplitVm>("RoomCardSplitVm", 1, 0, "RoomCardSplitVm");
    qmlRegisterType<RoomCallVm>("RoomCallVm", 1, 0, "RoomCallVm");
}
