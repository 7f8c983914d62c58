#include "modules/module9/Module9Register.h"

Module9Register::Module9Register(QObject *parent)
    : QObject(parent)
{
}

void Module9Register::init()
{
    // The screen's view models come with the screen.
}
