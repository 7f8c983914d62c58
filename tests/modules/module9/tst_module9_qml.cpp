// Runs the RuvaZ5 screen's TestCase files of qml/: the program's resources compiled in, the types
// registered as the program registers them, the fake cloud server behind a small kit.
#include "modules/module4/Module4Register.h"
#include "modules/module9/Module9Register.h"

#include "app/MainClass.h"
#include "common/Sqlite.h"
#include "net/GlobalConfig.h"
#include "net/ServerSettings.h"

#include "AppQmlTypes.h"
#include "FakeCloudServer.h"
#include "ItemWalk.h"
#include "QmlServerKit.h"
#include "Module4Fixture.h"
#include "ServiceTestKit.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTimer>
#include <QtQuickTest>

class Module9TestKit : public orvtest::QmlServerKit
{
    Q_OBJECT
public:
    explicit Module9TestKit(QObject *parent = nullptr)
        : QmlServerKit(parent)
    {
        QVERIFY(started());
        Sqlite store;
        QVERIFY(store.open() && store.createTable());
        store.close();
    }
    // No routes, every call answered "0"; station 3, operator 0001, consumption entry offered;
    // the bath queue's staff-check setting and the local settings the screen reads when it opens.
    Q_INVOKABLE void reset(bool zyNeedAuth, const QVariantMap &settings = {})
    {
        orvtest::resetServer(m_server);
        m4test::setTerminal({"CALL_V5_QUEUE", "CONSUME_CTRL"});
        GlobalConfig::getInstance()->setIsZyNeedAuth(zyNeedAuth);
        for (const char *key : {"is_v5_up_move_need_auth", "is_v5_down_move_need_auth", "is_v5_pass_need_auth",
                                "is_v5_del_need_auth", "is_v5_call_need_auth", "is_v5_call_next_need_auth"})
            MainClass::getInstance()->setSqlData(QLatin1String(key),
                                                 settings.value(QLatin1String(key), QStringLiteral("")).toString());
    }
    // Requests that reached `path` of the test's own host (not the API): images a Text fetched.
    Q_INVOKABLE int fetches(const QString &path) const { return m_server.requestCount(path); }
    Q_INVOKABLE QString hostUrl() const { return m_server.baseUrl(); }
    // The consumption screen's end, as its view model reports it, after `ms`.
    Q_INVOKABLE void destructLater(const QString &code, int ms)
    {
        QTimer::singleShot(ms, this, [code] { MainClass::getInstance()->onDestruct(code); });
    }
};

class Module9TestSetup : public QObject
{
    Q_OBJECT

public slots:
    void applicationAvailable()
    {
        qputenv(ServerSettings::kPathVariable, QFile::encodeName(QDir::current().absoluteFilePath("server.ini")));
        orvtest::registerAppQmlTypes();
        Module4Register().init();
        Module9Register().init();
        orvtest::registerTextCheck();
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        orvtest::prepareAppEngine(engine);
        static Module9TestKit kit;
        engine->rootContext()->setContextProperty(QStringLiteral("testKit"), &kit);
    }
};

QUICK_TEST_MAIN_WITH_SETUP(orvane_module9_qml, Module9TestSetup)

#include "tst_module9_qml.moc"
