// Runs the main page's QML tests with what main gives the QML: the singletons, the item types
// and the icon font; `testMenu` builds a function menu from a list of codes.
#include "app/MainClass.h"
#include "RecordingSpeech.h"
#include "common/DlgManager.h"
#include "common/Fps.h"
#include "common/MyMessage.h"
#include "common/QmlEventLoop.h"
#include "common/Sqlite.h"
#include "common/fontawesome/QtFontAwesomePlugin.h"
#include "modules/module2/Module2Register.h"
#include "net/GlobalConfig.h"

#include <QFontDatabase>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

class TestMenu : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Codes become rows named after themselves.
    Q_INVOKABLE void setMenu(const QStringList &codes)
    {
        Array<ModAuthDto *> list;
        for (const QString &code : codes) {
            auto *module = new ModAuthDto();
            module->setFuncVal(code);
            module->setAuthName(code);
            list.append(module);
        }
        GlobalConfig::getInstance()->setFuncMenu(new FuncMenuModel(list));
        qDeleteAll(list);
    }

    Q_INVOKABLE bool keepAliveRunning() const { return MainClass::getInstance()->isKeepAliveRunning(); }
    Q_INVOKABLE int queuedSpeech() const { return MainClass::getInstance()->queuedSpeech(); }
    Q_INVOKABLE void queueSpeech(const QString &text) { MainClass::getInstance()->ttsAddData(text, 1); }
};

class MainPageSetup : public QObject
{
    Q_OBJECT

public slots:
    void applicationAvailable()
    {
        Sqlite store;
        if (store.open()) {
            store.createTable();
            store.close();
        }
        qmlRegisterSingletonInstance("MyMessage", 1, 0, "MyMessage", MyMessage::getInstance());
        qmlRegisterSingletonInstance("MainClass", 1, 0, "MainClass", MainClass::getInstance());
        // An engine that stays busy: queued speech waits until the menu empties the queue.
        auto speech = std::make_shared<SpeechRecord>();
        speech->ready = false;
        MainClass::getInstance()->initTts(std::make_unique<RecordingSpeech>(speech));
        qmlRegisterSingletonInstance("GlobalConfig", 1, 0, "GlobalConfig", GlobalConfig::getInstance());
        qmlRegisterSingletonInstance("DlgManager", 1, 0, "DlgManager", DlgManager::getInstance());
        qmlRegisterType<QmlEventLoop>("QmlEventLoop", 1, 0, "QmlEventLoop");
        qmlRegisterType<Fps>("Fps", 1, 0, "Fps");
        Module2Register().init();   // the consumption screen
        registerQtFontAwesome();
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->rootContext()->setContextProperty(
            QStringLiteral("iconfont"), QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
        engine->rootContext()->setContextProperty(QStringLiteral("testMenu"), new TestMenu(engine));
    }
};

QUICK_TEST_MAIN_WITH_SETUP(orvane_mainpage, MainPageSetup)

#include "tst_mainpage.moc"
