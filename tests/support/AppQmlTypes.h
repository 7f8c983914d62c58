#pragma once

// What main gives every page and dialog, for the tests that load the program's pages and dialogs
// from its resources (header only: for tests linking orvane_app): the settings table, the four
// singletons, the dialog loop type, the icon font, the dialogs' and the consumption screen's types
// (other screens' pages push it), and the input probe the dialog runner asks. A test registers its
// own screen's types besides.
//
//   orvtest::registerAppQmlTypes();        // once, before the first engine (applicationAvailable)
//   orvtest::prepareAppEngine(&engine);    // each engine: what main.qml's context gives pages

#include "app/MainClass.h"
#include "common/DlgManager.h"
#include "common/MyMessage.h"
#include "common/QmlEventLoop.h"
#include "common/Sqlite.h"
#include "common/fontawesome/QtFontAwesomePlugin.h"
#include "dialogs/DialogsRegister.h"
#include "modules/module2/Module2Register.h"
#include "net/GlobalConfig.h"

#include "InputProbe.h"

#include <QFontDatabase>
#include <QQmlContext>
#include <QQmlEngine>

namespace orvtest {

// Each engine (a QML test file has its own) gets the one process-wide instance.
template<class T>
void shareSingleton(const char *name, T *instance)
{
    QQmlEngine::setObjectOwnership(instance, QQmlEngine::CppOwnership);
    static T *shared = instance;
    qmlRegisterSingletonType<T>(name, 1, 0, name, [](QQmlEngine *, QJSEngine *) -> QObject * { return shared; });
}

inline void registerAppQmlTypes()
{
    Sqlite store;
    if (store.open()) {
        store.createTable();
        store.close();
    }
    shareSingleton("MyMessage", MyMessage::getInstance());
    shareSingleton("MainClass", MainClass::getInstance());
    shareSingleton("GlobalConfig", GlobalConfig::getInstance());
    shareSingleton("DlgManager", DlgManager::getInstance());
    qmlRegisterType<QmlEventLoop>("QmlEventLoop", 1, 0, "QmlEventLoop");
    registerQtFontAwesome();
    DialogsRegister::getInstance()->init();
    Module2Register().init();
    registerInputProbe();
}

inline void prepareAppEngine(QQmlEngine *engine)
{
    engine->rootContext()->setContextProperty(QStringLiteral("iconfont"),
                                              QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
}

} // namespace orvtest
