// Runs the self-service screen's TestCase files of qml/: the program's resources compiled in, the
// types registered as the program registers them, the fake cloud server behind a small kit.
#include "modules/module7/Module7Register.h"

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

class Module7TestKit : public QObject
{
    Q_OBJECT
public:
    explicit Module7TestKit(QObject *parent = nullptr)
        : QObject(parent)
    {
        QVERIFY(m_server.start());
    }
    // No routes, every call answered "0".
    Q_INVOKABLE void reset() { orvtest::resetServer(m_server); }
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

private:
    orvtest::FakeCloudServer m_server;
};

class Module7TestSetup : public QObject
{
    Q_OBJECT

public slots:
    void applicationAvailable()
    {
        qputenv(ServerSettings::kPathVariable, QFile::encodeName(QDir::current().absoluteFilePath("server.ini")));
        orvtest::registerAppQmlTypes();
        Module7Register().init();
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        orvtest::prepareAppEngine(engine);
        static Module7TestKit kit;
        engine->rootContext()->setContextProperty(QStringLiteral("testKit"), &kit);
    }
};

QUICK_TEST_MAIN_WITH_SETUP(orvane_module7_qml, Module7TestSetup)

#include "tst_module7_qml.moc"
