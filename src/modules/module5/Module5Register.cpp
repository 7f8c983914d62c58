/*
 * Makes Module5Vm creatable from QML; init() must run before QML importing it loads.
 */
#include "modules/module5/Module5Register.h"

#include "modules/module5/Module5Vm.h"

#include <QtQml>

Module5Register::Module5Register(QObject *parent)
    : QObject(parent)
{
}

void Module5Register::init()
{
    qmlRegisterType<Module5Vm>("Module5Vm", 1, 0, "Module5Vm");
}
