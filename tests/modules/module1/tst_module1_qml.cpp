// Runs the room board's QML TestCase files (qml/): the program's resources and the board's types
// registered as the program registers them (one test file, so one engine), the fake cloud server
// scripted from QML through `boardKit`, a short reload tick, and `touchSteps` telling when a
// touch's delayed step has run.
#include "BoardHost.h"
#include "FakeCloudServer.h"
#include "HeldAnswer.h"
#include "ItemWalk.h"
#include "ServiceTestKit.h"
#include "StepWatch.h"

#include <QFontDatabase>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

#include <memory>

class BoardKit : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Every call is answered "0" unless routed; requests are forgotten.
    Q_INVOKABLE void reset()
    {
        if (!m_server) {
            m_server = std::make_unique<orvtest::FakeCloudServer>();
            QVERIFY(m_server->start());
        }
        releaseRooms();
        m_server->setHandler({});
        orvtest::resetServer(*m_server);
    }
    // The standing reply of one call ("GET", "/bba01/getRoomList", JSON text), `delayMs` late.
    Q_INVOKABLE void route(const QString &method, const QString &callPath, const QString &body, int delayMs = 0)
    {
        m_server->routeApi(method.toLatin1(), callPath, orvtest::FakeReply::json(body.toUtf8()).delayed(delayMs));
    }
    Q_INVOKABLE int requestCount(const QString &callPath) const
    {
        return m_server->requestCount(orvtest::FakeCloudServer::api(callPath));
    }
    // The "data" of the last request to the call.
    Q_INVOKABLE QVariantMap lastData(const QString &callPath) const
    {
        return m_server->lastRequest(orvtest::FakeCloudServer::api(callPath)).jsonData().toVariantMap();
    }
    Q_INVOKABLE void push(const QString &topic) { emit MainClass::getInstance()->mqttSignal(topic, QString()); }
    // The room list answered `body` only once releaseRooms() is called: the reload's wait made by
    // the test, not by a delay.
    Q_INVOKABLE void holdRooms(const QString &body)
    {
        auto held = std::make_shared<orvtest::HeldAnswer>();
        m_heldRooms = held;
        const QString rooms = orvtest::FakeCloudServer::api("/bba01/getRoomList");
        const QByteArray reply = body.toUtf8();
        m_server->setHandler(
            [held, rooms, reply](const orvtest::RecordedRequest &request) -> std::optional<orvtest::FakeReply> {
                if (request.path != rooms)
                    return std::nullopt;
                held->wait();
                return orvtest::FakeReply::json(reply);
            },
            [held] { held->release(); });
    }
    Q_INVOKABLE void releaseRooms()
    {
        if (m_heldRooms)
            m_heldRooms->release();
        m_heldRooms.reset();
    }

private:
    std::unique_ptr<orvtest::FakeCloudServer> m_server;
    std::shared_ptr<orvtest::HeldAnswer> m_heldRooms;
};

class BoardTestSetup : public QObject
{
    Q_OBJECT

public slots:
    void applicationAvailable()
    {
        boardfx::registerBoardTypes();
        orvtest::registerTextCheck();
        Module1Vm::setTickInterval(60);
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->rootContext()->setContextProperty(
            QStringLiteral("iconfont"), QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
        static BoardKit kit;
        engine->rootContext()->setContextProperty(QStringLiteral("boardKit"), &kit);
        // the touches' delayed steps, told when they have run (nothing is held)
        static orvtest::StepWatch steps;
        engine->rootContext()->setContextProperty(QStringLiteral("touchSteps"), &steps);
    }
};

QUICK_TEST_MAIN_WITH_SETUP(orvane_module1_qml, BoardTestSetup)

#include "tst_module1_qml.moc"
