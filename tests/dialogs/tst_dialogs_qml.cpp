// Runs the dialog TestCase files of qml/: the program's resources compiled in, the singletons
// and types registered as the program registers them, and a small kit for what QML cannot do
// itself (swipe a card, read the login state).
#include "app/MainClass.h"
#include "common/DlgManager.h"
#include "common/MyMessage.h"
#include "common/QmlEventLoop.h"
#include "devices/HandCardDevice.h"
#include "dialogs/DialogsRegister.h"
#include "modules/module4/Module4Register.h"
#include "modules/module9/Module9Register.h"
#include "net/GlobalConfig.h"
#include "net/ServerSettings.h"

#include "AppQmlTypes.h"
#include "FakeCloudServer.h"
#include "ServiceTestKit.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QJsonDocument>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

class DialogTestKit : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    // Scripts the fake cloud server's reply to one call ("GET", "/bca01/getTagList", JSON text);
    // the server starts with the first route and the terminal is pointed at it.
    Q_INVOKABLE void route(const QString &method, const QString &callPath, const QString &body)
    {
        server()->routeApi(method.toLatin1(), callPath, orvtest::FakeReply::json(body.toUtf8()));
    }
    // The server's own address, for pictures a dialog must not fetch, and how often a path of it
    // was asked for.
    Q_INVOKABLE QString hostUrl() { return server()->baseUrl(); }
    Q_INVOKABLE int fetches(const QString &path) { return server()->requestCount(path); }
    Q_INVOKABLE QString lastData(const QString &callPath) const
    {
        const QJsonObject data = m_server->lastRequest(orvtest::FakeCloudServer::api(callPath)).jsonData();
        return QString::fromUtf8(QJsonDocument(data).toJson(QJsonDocument::Compact));
    }
    Q_INVOKABLE void swipeStaff(const QString &number) { MainClass::getInstance()->readStaffCard(number); }
    Q_INVOKABLE void swipeHand(const QString &number) { MainClass::getInstance()->readHandCard(number); }
    // 1: a hand-card reader is configured (one that reads nothing by itself: swipeHand hands cards over)
    Q_INVOKABLE void setHandCardDevice(int value)
    {
        GlobalConfig::getInstance()->isHandCardDevice = value;
        if (value == 1 && !MainClass::getInstance()->hasHandDevice())
            MainClass::getInstance()->useHandDevice(new HandCardDevice);
    }
    Q_INVOKABLE void setPushNeeded(bool needed)
    {
        GlobalConfig *config = GlobalConfig::getInstance();
        if (!config->jspzConfig())
            config->setJspzConfig(new JspzConfigDto);
        config->jspzConfig()->setIs_pz_need_input_pzr(needed ? 1 : 0);
    }

private:
    orvtest::FakeCloudServer *server()
    {
        if (!m_server) {
            m_server.reset(new orvtest::FakeCloudServer);
            if (m_server->start())
                orvtest::pointConfigAt(*m_server);
            else
                qWarning("the fake cloud server did not start");
        }
        return m_server.get();
    }

    std::unique_ptr<orvtest::FakeCloudServer> m_server;
};

class DialogTestSetup : public QObject
{
    Q_OBJECT

public slots:
    void applicationAvailable()
    {
        // Server settings of this run only (the test runs in a private working folder).
        qputenv(ServerSettings::kPathVariable,
                QFile::encodeName(QDir::current().absoluteFilePath("server.ini")));
        // Each test file gets an engine of its own; they all share the process-wide instances.
        orvtest::registerAppQmlTypes();
        Module4Register().init();   // the pass log and rating dialogs
        Module9Register().init();   // the room choice and add-to-queue dialogs
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        orvtest::prepareAppEngine(engine);
        static DialogTestKit kit;   // one fake server for every test file
        engine->rootContext()->setContextProperty(QStringLiteral("testKit"), &kit);
    }
};

QUICK_TEST_MAIN_WITH_SETUP(orvane_dialogs_qml, DialogTestSetup)

#include "tst_dialogs_qml.moc"
