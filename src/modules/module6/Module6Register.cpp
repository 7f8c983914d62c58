/*
 * Makes the three page models creatable from QML and ties the stored booking check to its kind;
 * all of it happens in init(), none in the constructor.
 */
#include "modules/module6/Module6Register.h"

#include "app/pending/PendingOutcome.h"
#include "modules/module6/EndServerVm.h"
#include "modules/module6/Module6Vm.h"
#include "modules/module6/StartServerVm.h"

#include <QtQml>

Module6Register::Module6Register(QObject *parent)
    : QObject(parent)
{
}

void Module6Register::init()
{
    // a check begun before a restart is rebuilt from its target and memo
    orv::PendingOutcome::addRestorer(EndServerVm::kBookingCheck, &EndServerVm::storedBookingCheck);
    // QML hands this pointer from one view model to another, as a property and as an init()
    // argument.
    qRegisterMetaType<StaffWorkInfoDto *>("StaffWorkInfoDto*");
    qmlRegisterType<Module6Vm>("Module6Vm", 1, 0, "Module6Vm");
    qmlRegisterType<EndServerVm>("EndServerVm", 1, 0, "EndServerVm");
    qmlRegisterType<StartServerVm>("StartServerVm", 1, 0, "StartServerVm");
}
