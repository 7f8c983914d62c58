#include "modules/module2/Module2Register.h"

Module2Register::Module2Register(QObject *parent)
    : QObject(parent)
{
}

void Module2Register::init()
{
    // The screen's view models come with the screen.
}
