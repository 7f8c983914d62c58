#pragma once

// The QML types and singletons the consumption screen needs, registered as the program registers
// them, for the tests that load "qml/Module2/Module2.qml" from the program's resources.

#include "app/MainClass.h"
#include "common/DlgManager.h"
#include "common/MyMessage.h"
#include "common/QmlEventLoop.h"
#include "dialogs/DialogsRegister.h"
#include "modules/module2/Module2Register.h"
#include "net/GlobalConfig.h"

#include <QFontDatabase>
#include <QQmlContext>
#include <QQmlEngine>

namespace m2test {

template<class T>
void shareSingleton(const char *name, T *instance)
{
    QQmlEngine::setObjectOwnership(instance, QQmlEngine::CppOwnership);
    static T *shared = instance;
    qmlRegisterSingletonType<T>(name, 1, 0, name, [](QQmlEngine *, QJSEngine *) -> QObject * { return shared; });
}

inline void registerTypes()
{
    shareSingleton("MyMessage", MyMessage::getInstance());
    shareSingleton("MainClass", MainClass::getInstance());
    shareSingleton("GlobalConfig", GlobalConfig::getInstance());
    shareSingleton("DlgManager", DlgManager::getInstance());
    qmlRegisterType<QmlEventLoop>("QmlEventLoop", 1, 0, "QmlEventLoop");
    DialogsRegister::getInstance()->init();
    Module2Register().init();
}

// What main.qml's context gives every page.
inline void prepareEngine(QQmlEngine *engine)
{
    engine->rootContext()->setContextProperty(QStringLiteral("iconfont"),
                                              QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
}

} // namespace m2test
