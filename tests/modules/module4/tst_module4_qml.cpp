// Runs the bath-assistance screen's TestCase files of qml/: the program's resources compiled in,
// the types registered as the program registers them, the fake cloud server behind a small kit.
#include "modules/module4/Module4Register.h"

#include "net/GlobalConfig.h"
#include "net/ServerSettings.h"

#include "AppQmlTypes.h"
#include "FakeCloudServer.h"
#include "Module4Fixture.h"
#include "ServiceTestKit.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTimer>
#include <QtQuickTest>

class Module4TestKit : public QObject
{
    Q_OBJECT
public:
    explicit Module4TestKit(QObject *parent = nullptr)
        : QObject(parent)
    {
        QVERIFY(m_server.start());
    }
    // No routes, every call answered "0"; station 3, operator 0001 and consumption entry offered.
    Q_INVOKABLE void reset(bool zyNeedAuth)
    {
        orvtest::resetServer(m_server);
        m4test::setTerminal();
        GlobalConfig::getInstance()->setIsZyNeedAuth(zyNeedAuth);
    }
    Q_INVOKABLE void route(const QString &method, const QString &callPath, const QString &body)
    {
        m_server.routeApi(method.toLatin1(), callPath, orvtest::FakeReply::json(body.toUtf8()));
    }
    Q_INVOKABLE QString lastData(const QString &callPath) const
    {
        const QJsonObject data = m_server.lastRequest(orvtest::FakeCloudServer::api(callPath)).jsonData();
        return QString::fromUtf8(QJsonDocument(data).toJson(QJsonDocument::Compact));
    }
    Q_INVOKABLE int count(const QString &callPath) const
    {
        return m_server.requestCount(orvtest::FakeCloudServer::api(callPath));
    }
    Q_INVOKABLE QString operCode() const { return GlobalConfig::getInstance()->operCode(); }
    // The consumption screen's end, as its view model reports it, after `ms`.
    Q_INVOKABLE void destructLater(const QString &code, int ms)
    {
        QTimer::singleShot(ms, this, [code] { MainClass::getInstance()->onDestruct(code); });
    }

private:
    orvtest::FakeCloudServer m_server;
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
