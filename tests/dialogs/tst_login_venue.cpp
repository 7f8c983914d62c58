// The operator login against the local venue, which checks every signature: a login the server
// accepted but the dialog refused for a missing right still changes the session, so the next
// login must be signed with the new secret.
#include "app/MainClass.h"
#include "dialogs/LoginVm.h"
#include "net/GlobalConfig.h"
#include "net/ServerSettings.h"

#include "ServiceTestKit.h"
#include "VenueServer.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

class TestLoginVenue : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void refusedForRightThenAnotherLogin();

private:
    bool login(const QString &modCode, const QString &card);

    QTemporaryDir m_dir;
    std::unique_ptr<venue::VenueServer> m_venue;
    GlobalConfig *m_config = nullptr;
};

void TestLoginVenue::initTestCase()
{
    QVERIFY(m_dir.isValid());
    qputenv(ServerSettings::kPathVariable, QFile::encodeName(m_dir.filePath("server.ini")));
    m_venue = std::make_unique<venue::VenueServer>();
    QString error;
    QVERIFY2(m_venue->loadSeed(QStringLiteral(ORVANE_SOURCE_DIR "/tools/venue/venue.json"), &error),
             qPrintable(error));
    QVERIFY2(m_venue->start(0, -1, &error), qPrintable(error));

    m_config = GlobalConfig::getInstance();
    MainClass::getInstance();
    QVERIFY(m_config->initLibcurl());
    m_config->setApiUrl(QStringLiteral("http://127.0.0.1:%1/api").arg(m_venue->apiPort()));
    m_config->setAppid(QStringLiteral("ORVDEMO0001"));
    m_config->setDeviceNo(QStringLiteral("PAD01"));
    m_config->setDeviceSecret(QStringLiteral("c41e8a7d2b9f4e06a5d3c8b17f2e9a40"));
}

void TestLoginVenue::cleanupTestCase()
{
    m_venue.reset();
}

bool TestLoginVenue::login(const QString &modCode, const QString &card)
{
    LoginVm vm;
    vm.setModCode(modCode);
    const bool ok = vm.login(QString(), QString(), card);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return ok;
}

void TestLoginVenue::refusedForRightThenAnotherLogin()
{
    orvtest::ScriptedToasts toasts;
    toasts.expect(QStringLiteral("无权使用本功能模块"), QStringLiteral("error"));

    // Operator 0002 on the room board, then technician 801 (room board right missing), then 0002.
    QVERIFY(login(QStringLiteral("ROOMINFO_CTRL"), QStringLiteral("5A3C9E72")));
    QVERIFY(!login(QStringLiteral("ROOMINFO_CTRL"), QStringLiteral("7B100321")));
    QCOMPARE(m_config->operCode(), QStringLiteral("801"));
    QVERIFY(!m_config->isHaveAuth(QStringLiteral("9903")));
    QVERIFY(login(QStringLiteral("ROOMINFO_CTRL"), QStringLiteral("5A3C9E72")));
    QCOMPARE(m_config->operCode(), QStringLiteral("0002"));
    QVERIFY(toasts.done());
}

QTEST_MAIN(TestLoginVenue)
#include "tst_login_venue.moc"
