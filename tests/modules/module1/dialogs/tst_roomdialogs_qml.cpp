// Runs the room dialogs' QML TestCase files (this folder): the program's resources and the room
// board's types registered as the program registers them, the fake cloud server and the
// operator's rights scripted from QML through `roomKit`.
#include "../BoardHost.h"
#include "FakeCloudServer.h"
#include "ServiceTestKit.h"
#include "modules/module1/RoomCallVm.h"

#include <QFontDatabase>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

#include <memory>

class RoomKit : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Every call is answered "0" unless routed; requests are forgotten; every room right.
    Q_INVOKABLE void reset()
    {
        if (!m_server) {
            m_server = std::make_unique<orvtest::FakeCloudServer>();
            QVERIFY(m_server->start());
        }
        orvtest::resetServer(*m_server);
        setRights({});
    }
    Q_INVOKABLE void route(const QString &method, const QString &callPath, const QString &body)
    {
        m_server->routeApi(method.toLatin1(), callPath, orvtest::FakeReply::json(body.toUtf8()));
    }
    Q_INVOKABLE int requestCount(const QString &callPath) const
    {
        return m_server->requestCount(orvtest::FakeCloudServer::api(callPath));
    }
    Q_INVOKABLE QVariantMap lastData(const QString &callPath) const
    {
        return m_server->lastRequest(orvtest::FakeCloudServer::api(callPath)).jsonData().toVariantMap();
    }
    // The operator's permission codes; none given: every room right.
    Q_INVOKABLE void setRights(const QStringList &codes)
    {
        QStringList rights = codes;
        if (rights.isEmpty()) {
            for (int code = 990300; code <= 990314; ++code)
                rights << QString::number(code);
        }
        GlobalConfig::getInstance()->replacePermissions(rights);
    }

    // The call page's list: nothing in the program fills it yet. Kind i is called "C<i+1>".
    Q_INVOKABLE void fillCalls(QObject *vm, const QStringList &names)
    {
        auto *calls = qobject_cast<RoomCallVm *>(vm);
        QVERIFY(calls);
        QList<call_struct> rows;
        for (int i = 0; i < names.size(); ++i)
            rows << call_struct{QStringLiteral("C%1").arg(i + 1), names.at(i), 0};
        calls->pRoomCallModel()->upate(rows);
    }

private:
    std::unique_ptr<orvtest::FakeCloudServer> m_server;
};

class RoomDialogsSetup : public QObject
{
    Q_OBJECT

public slots:
    void applicationAvailable()
    {
        boardfx::registerBoardTypes();
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->rootContext()->setContextProperty(
            QStringLiteral("iconfont"), QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
        static RoomKit kit;
        engine->rootContext()->setContextProperty(QStringLiteral("roomKit"), &kit);
    }
};

QUICK_TEST_MAIN_WITH_SETUP(orvane_roomdialogs_qml, RoomDialogsSetup)

#include "tst_roomdialogs_qml.moc"
