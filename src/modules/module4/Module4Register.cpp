#include "modules/module4/Module4Register.h"

Module4Register::Module4Register(QObject *parent)
    : QObject(parent)
{
}

void Module4Register::init()
{
    // The screen's view models come with the screen.
}
