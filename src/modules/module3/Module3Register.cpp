#include "modules/module3/Module3Register.h"

Module3Register::Module3Register(QObject *parent)
    : QObject(parent)
{
}

void Module3Register::init()
{
    // The screen's view models come with the screen.
}
