// Runs the self-service screen's TestCase files of qml/: the program's resources compiled in, the
// types registered as the program registers them, the fake cloud server behind a small kit.
#include "modules/module7/Module7Register.h"

#include "net/ServerSettings.h"

#include "AppQmlTypes.h"
#include "FakeCloudServer.h"
#include "QmlServerKit.h"
#include "ServiceTestKit.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

class Module7TestKit : public orvtest::QmlServerKit
{
    Q_OBJECT
public:
    explicit Module7TestKit(QObject *parent = nullptr)
        : QmlServerKit(parent)
    {
        QVERIFY(started());
    }
    // No routes, every call answered "0".
    Q_INVOKABLE void reset() { orvtest::resetServer(m_server); }
    // Requests that reached `path` of the test's own host (not the API): images a Text fetched.
    Q_INVOKABLE int fetches(const QString &path) const { return m_server.requestCount(path); }
    Q_INVOKABLE QString hostUrl() const { return m_server.baseUrl(); }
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
