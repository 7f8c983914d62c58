#include "modules/module4/Module4Register.h"

#include "modules/module4/Module4Vm.h"
#include "modules/module4/PassRecordVm.h"
#include "modules/module4/ServiceEvalVm.h"

#include <QtQml>

Module4Register::Module4Register(QObject *parent)
    : QObject(parent)
{
}

void Module4Register::init()
{
    // a check begun before a restart is rebuilt from its target and memo
    Module4Vm::registerRestorer();
    orv::registerAssessTypes();
    qmlRegisterType<Module4Vm>("Module4Vm", 1, 0, "Module4Vm");
    qmlRegisterType<ServiceEvalVm>("ServiceEvalVm", 1, 0, "ServiceEvalVm");
    qmlRegisterType<PassRecordVm>("PassRecordVm", 1, 0, "PassRecordVm");
}
