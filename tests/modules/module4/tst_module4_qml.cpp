// Runs the bath-assistance screen's TestCase files of qml/: the program's resources compiled in,
// the types registered as the program registers them, the fake cloud server behind a small kit.
#include "modules/module4/Module4Register.h"

#include "net/GlobalConfig.h"
#include "net/ServerSettings.h"

#include "AppQmlTypes.h"
#include "FakeCloudServer.h"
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

class Module4TestKit : public orvtest::QmlServerKit
{
    Q_OBJECT
public:
    explicit Module4TestKit(QObject *parent = nullptr)
        : QmlServerKit(parent)
    {
        QVERIFY(started());
    }
    // No routes, every call answered "0"; station 3, operator 0001 and consumption entry offered.
    Q_INVOKABLE void reset(bool zyNeedAuth)
    {
        orvtest::resetServer(m_server);
        m4test::setTerminal();
        GlobalConfig::getInstance()->setIsZyNeedAuth(zyNeedAuth);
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

class Module4TestSetup : public QObject
{
    Q_OBJECT

public slots:
    void applicationAvailable()
    {
        qputenv(ServerSettings::kPathVariable, QFile::encodeName(QDir::current().absoluteFilePath("server.ini")));
        orvtest::registerAppQmlTypes();
        Module4Register().init();
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        orvtest::prepareAppEngine(engine);
        static Module4TestKit kit;
        engine->rootContext()->setContextProperty(QStringLiteral("testKit"), &kit);
    }
};

QUICK_TEST_MAIN_WITH_SETUP(orvane_module4_qml, Module4TestSetup)

#include "tst_module4_qml.moc"
