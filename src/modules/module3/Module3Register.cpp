#include "modules/module3/Module3Register.h"

#include "modules/module3/DownServerVm.h"
#include "modules/module3/Module3Vm.h"
#include "modules/module3/UpServerVm.h"

#include <QtQml>

Module3Register::Module3Register(QObject *parent)
    : QObject(parent)
{
}

void Module3Register::init()
{
    Module3Vm::registerListTypes();
    qmlRegisterType<Module3Vm>("Module3Vm", 1, 0, "Module3Vm");
    qmlRegisterType<UpServerVm>("UpServerVm", 1, 0, "UpServerVm");
    qmlRegisterType<DownServerVm>("DownServerVm", 1, 0, "DownServerVm");
}
