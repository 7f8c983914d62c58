// Runs the no-item service's TestCase files of qml/ with the clock screens' QML set-up.
#include "modules/module6/Module6Register.h"

#include "ClockQmlSetup.h"

#include <QtQuickTest>

void clocktest::registerScreen()
{
    Module6Register().init();
}

QUICK_TEST_MAIN_WITH_SETUP(orvane_module6_qml, clocktest::QmlSetup)
