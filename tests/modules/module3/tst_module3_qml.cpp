// Runs the service clock's TestCase files of qml/: the program's resources compiled in, the
// singletons and types registered as the program registers them, the fake cloud server behind a
// small kit the QML tests script.
#include "modules/module3/Module3Register.h"
#include "net/GlobalConfig.h"
#include "net/ServerSettings.h"

#include "AppQmlTypes.h"
#include "FakeCloudServer.h"
#include "ServiceTestKit.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

class Module3TestKit : public QObject
{
    Q_OBJECT
public:
    explicit Module3TestKit(QObject *parent = nullptr)
        : QObject(parent)
    {
        QVERIFY(m_server.start());
    }
    // No routes, every call answered "0"; the operator holds `rights`.
    Q_INVOKABLE void reset(const QStringList &rights)
    {
        orvtest::resetServer(m_server);
        GlobalConfig *config = GlobalConfig::getInstance();
        config->replacePermissions(rights);
        config->jsItemCount = 0;
        config->jsAssignType = 0;
    }
    Q_INVOKABLE void route(const QString &method, const QString &callPath, const QString &body)
    {
        m_server.routeApi(method.toLatin1(), callPath, orvtest::FakeReply::json(body.toUtf8()));
    }
    Q_INVOKABLE QString lastData(const QString &callPath) const
    {
        QJsonObject data = m_server.lastRequest(orvtest::FakeCloudServer::api(callPath)).jsonData();
        for (const char *added : {"appid", "deviceNo", "operCode"})
            data.remove(added);
        return QString::fromUtf8(QJsonDocument(data).toJson(QJsonDocument::Compact));
    }
    Q_INVOKABLE void setJsItemCount(int columns) { GlobalConfig::getInstance()->jsItemCount = columns; }
    Q_INVOKABLE int count(const QString &callPath) const
    {
        return m_server.requestCount(orvtest::FakeCloudServer::api(callPath));
    }

private:
    orvtest::FakeCloudServer m_server;
};

class Module3TestSetup : public QObject
{
    Q_OBJECT

public slots:
    void applicationAvailable()
    {
        qputenv(ServerSettings::kPathVariable, QFile::encodeName(QDir::current().absoluteFilePath("server.ini")));
        orvtest::registerAppQmlTypes();
        Module3Register().init();
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        orvtest::prepareAppEngine(engine);
        static Module3TestKit kit;
        engine->rootContext()->setContextProperty(QStringLiteral("testKit"), &kit);
    }
};

QUICK_TEST_MAIN_WITH_SETUP(orvane_module3_qml, Module3TestSetup)

#include "tst_module3_qml.moc"
