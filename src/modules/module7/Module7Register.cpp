#include "modules/module7/Module7Register.h"

Module7Register::Module7Register(QObject *parent)
    : QObject(parent)
{
}

void Module7Register::init()
{
    // The screen's view models come with the screen.
}
