// The operator login against the local venue: the venue's own staff, cards, passwords and
// rights decide, and every request the terminal sends passes the venue's protocol checks.
#include "dialogs/LoginVm.h"
#include "dto/system/UserDto.h"
#include "net/GlobalConfig.h"

#include "LocalVenue.h"
#include "VenueTerminal.h"
#include "Waits.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

using orvtest::LocalVenue;
using orvtest::VenueTerminal;

// Logs operators into a venue server run by the test and compares what the terminal holds with
// what the venue recorded. initTestCase starts the venue and connects one VenueTerminal to it, and
// both serve all the tests. The login tests then read GlobalConfig on one side and the venue's
// session list on the other. Nothing resets the session between tests, so each one starts with a
// login of its own.
class TestLoginVenue : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void logins_data();
    void logins();
    void refusedPasswordChangesNothing();

private:
    // Finds the venue's session by this terminal's device number and returns the staff number in
    // it. Without a session the result is empty, which matches none of the operators compared
    // here.
    QString sessionStaff() const
    {
        const QJsonArray sessions = m_venue.state().value(QStringLiteral("sessions")).toArray();
        const QString device = m_venue.terminal().value(QStringLiteral("deviceNo")).toString();
        for (const QJsonValue &s : sessions) {
            if (s.toObject().value(QStringLiteral("deviceNo")).toString() == device)
                return s.toObject().value(QStringLiteral("staffNo")).toString();
        }
        return QString();
    }

    LocalVenue m_venue;
    // Declared after m_venue, so it is destroyed before the venue it was built on.
    std::unique_ptr<VenueTerminal> m_terminal;
};

void TestLoginVenue::initTestCase()
{
    // The venue has to be running before a terminal is built on it and connected.
    QVERIFY2(m_venue.start(), orvtest::lastWait());
    m_terminal = std::make_unique<VenueTerminal>(m_venue);
    QVERIFY2(m_terminal->connect(), qPrintable(m_terminal->failure()));
    QVERIFY(!GlobalConfig::getInstance()->storeName().isEmpty());
}

void TestLoginVenue::logins_data()
{
    QTest::addColumn<QString>("staffNo");
    QTest::addColumn<bool>("byCard");
    QTest::addColumn<QString>("function");
    QTest::newRow("manager's card, room board") << "0001" << true << "ROOMINFO_CTRL";
    QTest::newRow("operator's password, room board") << "0002" << false << "ROOMINFO_CTRL";
    QTest::newRow("operator's card, consumption") << "0003" << true << "CONSUME_CTRL";
}

void TestLoginVenue::logins()
{
    QFETCH(QString, staffNo);
    QFETCH(bool, byCard);
    QFETCH(QString, function);
    // Both helpers take only the staff number; the card or password that goes with it is not part
    // of the test data.
    const bool ok = byCard ? m_terminal->loginByCard(staffNo, function)
                           : m_terminal->loginWithPassword(staffNo, function);
    QVERIFY2(ok, qPrintable(m_terminal->failure()));

    // the terminal holds the venue's session for this operator, with the venue's rights
    GlobalConfig *config = GlobalConfig::getInstance();
    QCOMPARE(config->operCode(), staffNo);
    QCOMPARE(config->userInfo()->staffNo(), staffNo);
    QCOMPARE(sessionStaff(), staffNo);
    // authRoleMap gives the right that the function asks for, so the check follows the function of
    // each row instead of a fixed right number.
    QVERIFY(config->isHaveAuth(config->authRoleMap().value(function)));
    QVERIFY2(m_venue.rejections().isEmpty(), qPrintable(m_venue.summary()));
}

void TestLoginVenue::refusedPasswordChangesNothing()
{
    QVERIFY2(m_terminal->loginByCard(QStringLiteral("0001"), QStringLiteral("ROOMINFO_CTRL")),
             qPrintable(m_terminal->failure()));
    GlobalConfig *config = GlobalConfig::getInstance();
    // Compared after the refusal: a login that replaced the session would have changed the token
    // even if the operator number had been put back.
    const QString token = config->token();

    // LoginVm is used directly because the terminal's password helper offers no way to pass a
    // wrong password.
    LoginVm vm;
    vm.setModCode(QStringLiteral("ROOMINFO_CTRL"));
    QVERIFY(!vm.login(QStringLiteral("0002"), QStringLiteral("not-the-password"), QString()));
    QCOMPARE(config->operCode(), QStringLiteral("0001"));
    QCOMPARE(config->token(), token);
    // The venue's side must be unchanged too: its session for this device still belongs to "0001".
    QCOMPARE(sessionStaff(), QStringLiteral("0001"));
    // and the terminal still signs its calls for the venue
    QVERIFY2(m_terminal->loginByCard(QStringLiteral("0002"), QStringLiteral("ROOMINFO_CTRL")),
             qPrintable(m_terminal->failure()));
}

QTEST_MAIN(TestLoginVenue)
#include "tst_loginvenue.moc"
