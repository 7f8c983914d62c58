// Runs the service clock's TestCase files of qml/ with the clock screens' QML set-up.
#include "modules/module3/Module3Register.h"

#include "ClockQmlSetup.h"

#include <QtQuickTest>

void clocktest::registerScreen()
{
    Module3Register().init();
}

QUICK_TEST_MAIN_WITH_SETUP(orvane_module3_qml, clocktest::QmlSetup)
