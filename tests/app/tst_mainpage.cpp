// Runs the main page's QML tests with what main gives the QML: the singletons, the item types
// and the icon font; `testMenu` builds a function menu from a list of codes.
#include "app/MainClass.h"
#include "RecordingSpeech.h"
#include "common/DlgManager.h"
#include "common/MyMessage.h"
#include "common/QmlEventLoop.h"
#include "common/Sqlite.h"
#include "common/fontawesome/QtFontAwesomePlugin.h"
#include "modules/module2/Module2Register.h"
#include "net/GlobalConfig.h"

#include "ProgramQmlTypes.h"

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

    // A menu of one tile whose caption is `name`.
    Q_INVOKABLE void setMenuNamed(const QString &code, const QString &name)
    {
        Array<ModAuthDto *> list;
        auto *module = new ModAuthDto();
        module->setFuncVal(code);
        module->setAuthName(name);
        list.append(module);
        GlobalConfig::getInstance()->setFuncMenu(new FuncMenuModel(list));
        qDeleteAll(list);
    }

    // The logged-in operator the header names (null: nobody).
    Q_INVOKABLE void setOperator(const QString &name, const QString &staffNo)
    {
        GlobalConfig *config = GlobalConfig::getInstance();
        UserDto *old = config->userInfo();
        UserDto *user = nullptr;
        if (!name.isEmpty()) {
            user = new UserDto(config);
            user->setStaffName(name);
            user->setStaffNo(staffNo);
        }
        config->setUserInfo(user);
        if (old && old->parent() == config)
            old->deleteLater();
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
        orvtest::registerProgramQmlTypes();
        // An engine that stays busy: queued speech waits until the menu empties the queue.
        auto speech = std::make_shared<SpeechRecord>();
        speech->ready = false;
        MainClass::getInstance()->initTts(std::make_unique<RecordingSpeech>(speech));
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
