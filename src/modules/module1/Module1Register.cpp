#include "modules/module1/Module1Register.h"

#include "modules/module1/Module1Vm.h"

#include <QtQml>

Module1Register::Module1Register(QObject *parent)
    : QObject(parent)
{
}

void Module1Register::init()
{
    qmlRegisterType<Module1Vm>("Module1Vm", 1, 0, "Module1Vm");
}
