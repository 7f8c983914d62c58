#pragma once

#include "app/MainClass.h"
#include "common/DlgManager.h"
#include "common/MyMessage.h"
#include "common/QmlEventLoop.h"
#include "common/Sqlite.h"
#include "common/fontawesome/QtFontAwesomePlugin.h"
#include "net/GlobalConfig.h"

#include <QtQml>

namespace orvtest {

// What main gives every page and dialog, for a QML test's applicationAvailable(): the settings
// table, the four singletons, the dialog loop type and the icon font.
inline void registerProgramQml()
{
    Sqlite store;
    if (store.open()) {
        store.createTable();
        store.close();
    }
    qmlRegisterSingletonInstance("MyMessage", 1, 0, "MyMessage", MyMessage::getInstance());
    qmlRegisterSingletonInstance("MainClass", 1, 0, "MainClass", MainClass::getInstance());
    qmlRegisterSingletonInstance("GlobalConfig", 1, 0, "GlobalConfig", GlobalConfig::getInstance());
    qmlRegisterSingletonInstance("DlgManager", 1, 0, "DlgManager", DlgManager::getInstance());
    qmlRegisterType<QmlEventLoop>("QmlEventLoop", 1, 0, "QmlEventLoop");
    registerQtFontAwesome();
}

} // namespace orvtest
