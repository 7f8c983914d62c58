/*
 * QML can create Module8Vm only after init() has run, so call it before loading screens that
 * import it.
 */
#include "modules/module8/Module8Register.h"

#include "modules/module8/Module8Vm.h"

#include <QtQml>

Module8Register::Module8Register(QObject *parent)
    : QObject(parent)
{
}

void Module8Register::init()
{
    qmlRegisterType<Module8Vm>("Module8Vm", 1, 0, "Module8Vm");
}
