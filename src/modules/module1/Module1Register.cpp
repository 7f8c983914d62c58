#include "modules/module1/Module1Register.h"

Module1Register::Module1Register(QObject *parent)
    : QObject(parent)
{
}

void Module1Register::init()
{
    // The screen's view models come with the screen.
}
