/*
 * Exposes Module7Vm to QML and registers its entryCheck as the restorer for checks of kind
 * kCheckKind.
 */
#include "modules/module7/Module7Register.h"

#include "modules/module7/Module7Vm.h"

#include <QtQml>

Module7Register::Module7Register(QObject *parent)
    : QObject(parent)
{
}

void Module7Register::init()
{
    orv::PendingOutcome::addRestorer(Module7Vm::kCheckKind, &Module7Vm::entryCheck);
    qmlRegisterType<Module7Vm>("Module7Vm", 1, 0, "Module7Vm");
}
