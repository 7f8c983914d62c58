#include "modules/module8/Module8Register.h"

Module8Register::Module8Register(QObject *parent)
    : QObject(parent)
{
}

void Module8Register::init()
{
    // The screen's view models come with the screen.
}
