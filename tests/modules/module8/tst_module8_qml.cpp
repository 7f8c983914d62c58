// Runs the WeChat binding screen's TestCase files of qml/: the program's resources compiled in,
// the types registered as the program registers them, the fake cloud server answering the code.
#include "modules/module8/Module8Register.h"

#include "net/ServerSettings.h"

#include "AppQmlTypes.h"
#include "FakeCloudServer.h"
#include "ServiceTestKit.h"

#include <QDir>
#include <QFile>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

class Module8TestKit : public QObject
{
    Q_OBJECT
public:
    explicit Module8TestKit(QObject *parent = nullptr)
        : QObject(parent)
    {
        QVERIFY(m_server.start());
    }
    // The binding call answers `body`; nothing else is asked.
    Q_INVOKABLE void answerBinding(const QString &body)
    {
        orvtest::resetServer(m_server);
        m_server.routeApi("GET", "/baa01/getWxBindQrcode", orvtest::FakeReply::json(body.toUtf8()));
    }

    // Requests that reached `path` of the test's own host (not the API): images a Text fetched.
    Q_INVOKABLE int fetches(const QString &path) const { return m_server.requestCount(path); }
    Q_INVOKABLE QString hostUrl() const { return m_server.baseUrl(); }

private:
    orvtest::FakeCloudServer m_server;
};

class Module8TestSetup : public QObject
{
    Q_OBJECT

public slots:
    void applicationAvailable()
    {
        qputenv(ServerSettings::kPathVariable, QFile::encodeName(QDir::current().absoluteFilePath("server.ini")));
        orvtest::registerAppQmlTypes();
        Module8Register().init();
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        orvtest::prepareAppEngine(engine);
        static Module8TestKit kit;
        engine->rootContext()->setContextProperty(QStringLiteral("testKit"), &kit);
    }
};

QUICK_TEST_MAIN_WITH_SETUP(orvane_module8_qml, Module8TestSetup)

#include "tst_module8_qml.moc"
