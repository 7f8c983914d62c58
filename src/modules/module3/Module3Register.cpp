/*
 * Makes the clock pages creatable from QML and lets the checks of unanswered clock operations be
 * rebuilt after a restart. init() has to run before any QML that imports these modules is loaded,
 * since an import of an unregistered module fails there.
 */
#include "modules/module3/Module3Register.h"

#include "app/pending/PendingOutcome.h"
#include "modules/module3/ClockCheck.h"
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
    // a check begun before a restart is rebuilt from its target and memo
    orv::PendingOutcome::addRestorer(orv::clock::kAddCheck, &orv::clock::addCheck);
    orv::PendingOutcome::addRestorer(orv::clock::kChangeCheck, &orv::clock::changeCheck);
    orv::PendingOutcome::addRestorer(orv::clock::kServiceCheck, &orv::clock::serviceCheck);
    Module3Vm::registerListTypes();
    qmlRegisterType<Module3Vm>("Module3Vm", 1, 0, "Module3Vm");
    qmlRegisterType<UpServerVm>("UpServerVm", 1, 0, "UpServerVm");
    qmlRegisterType<DownServerVm>("DownServerVm", 1, 0, "DownServerVm");
}
