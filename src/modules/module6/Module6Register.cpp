#include "modules/module6/Module6Register.h"

Module6Register::Module6Register(QObject *parent)
    : QObject(parent)
{
}

void Module6Register::init()
{
    // The screen's view models come with the screen.
}
