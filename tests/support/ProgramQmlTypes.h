#pragma once

// What main registers for the program's own window: registerAppQmlTypes() plus every screen
// group and the frame counter, once per process (header only: for targets linking orvane_screens).

#include "AppQmlTypes.h"
#include "common/Fps.h"
#include "modules/module1/Module1Register.h"
#include "modules/module3/Module3Register.h"
#include "modules/module4/Module4Register.h"
#include "modules/module5/Module5Register.h"
#include "modules/module6/Module6Register.h"
#include "modules/module7/Module7Register.h"
#include "modules/module8/Module8Register.h"
#include "modules/module9/Module9Register.h"

namespace orvtest {

inline void registerProgramQmlTypes()
{
    static const bool registered = [] {
        registerAppQmlTypes();
        Module1Register().init();
        Module3Register().init();
        Module4Register().init();
        Module5Register().init();
        Module6Register().init();
        Module7Register().init();
        Module8Register().init();
        Module9Register().init();
        qmlRegisterType<Fps>("Fps", 1, 0, "Fps");
        return true;
    }();
    Q_UNUSED(registered)
}

} // namespace orvtest
