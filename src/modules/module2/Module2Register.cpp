/*
 * Makes the view models of this screen group creatable from QML and registers how a stored save
 * check is rebuilt after a restart.
 */
#include "modules/module2/Module2Register.h"

#include "app/pending/PendingOutcome.h"
#include "modules/module2/ChgTpVm.h"
#include "modules/module2/Module2Vm.h"
#include "modules/module2/SellSumVm.h"
#include "modules/module2/SensorVm.h"
#include "modules/module2/StockQryVm.h"

#include <QtQml>

Module2Register::Module2Register(QObject *parent)
    : QObject(parent)
{
}

// Has to run before any QML importing these types is loaded, or the import fails.
void Module2Register::init()
{
    // a save checked before a restart is checked again after it
    orv::PendingOutcome::addRestorer(orv::kSaveCheck, &orv::saveOrderCheck);
    qmlRegisterType<Module2Vm>("Module2Vm", 1, 0, "Module2Vm");
    qmlRegisterType<StockQryVm>("StockQryVm", 1, 0, "StockQryVm");
    qmlRegisterType<SellSumVm>("SellSumVm", 1, 0, "SellSumVm");
    qmlRegisterType<ChgTpVm>("ChgTpVm", 1, 0, "ChgTpVm");
    qmlRegisterType<SensorVm>("SensorVm", 1, 0, "SensorVm");
}
