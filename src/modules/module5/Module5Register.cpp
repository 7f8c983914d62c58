#include "modules/module5/Module5Register.h"

Module5Register::Module5Register(QObject *parent)
    : QObject(parent)
{
}

void Module5Register::init()
{
    // The screen's view models come with the screen.
}
