#include "modules/module2/Module2Register.h"

#include "modules/module2/Module2Vm.h"
#include "modules/module2/SensorVm.h"

#include <QtQml>

Module2Register::Module2Register(QObject *parent)
    : QObject(parent)
{
}

void Module2Register::init()
{
    qmlRegisterType<Module2Vm>("Module2Vm", 1, 0, "Module2Vm");
    qmlRegisterType<SensorVm>("SensorVm", 1, 0, "SensorVm");
}
