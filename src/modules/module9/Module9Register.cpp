#include "modules/module9/Module9Register.h"

#include "modules/module9/AddQueueVm.h"
#include "modules/module9/Module9Vm.h"
#include "modules/module9/RoomSelectVm.h"

#include <QtQml>

Module9Register::Module9Register(QObject *parent)
    : QObject(parent)
{
}

void Module9Register::init()
{
    // a check begun before a restart is rebuilt from its target and memo
    Module9Vm::registerRestorer();
    qmlRegisterType<Module9Vm>("Module9Vm", 1, 0, "Module9Vm");
    qmlRegisterType<AddQueueVm>("AddQueueV5Vm", 1, 0, "AddQueueV5Vm");
    qmlRegisterType<RoomSelectVm>("RoomSelectVm", 1, 0, "RoomSelectVm");
}
