// The operator login against the fake cloud server: the two request forms, the refusals that
// must leave the previous operator's state untouched, an accepted login without the function's
// right, the rights and work areas of a success.
#include "app/MainClass.h"
#include "dialogs/LoginVm.h"
#include "dto/system/QtParamsDto.h"
#include "net/GlobalConfig.h"
#include "net/ServerSettings.h"

#include "FakeCloudServer.h"
#include "ServiceTestKit.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using orvtest::FakeCloudServer;
using orvtest::FakeReply;

namespace {

// Feeds LoginVm scripted login replies and checks the request it sends, the signals it emits and
// the session it leaves in GlobalConfig. init first plants an old operator with recognisable
// values; a test then routes a reply, calls login or swipes a card, and compares a State snapshot
// with the old values or with those of the reply. GlobalConfig, the server and the terminal
// parameters are shared by all tests, so init and cleanup must run around each one. workAreas is
// the exception: it tests the merging of two area lists without a request.
const char kLoginPath[] = "/baa00/login";

// Builds a complete successful reply. Secret and token are derived from the staff number, "0002"
// giving "sec-0002" and "tok-0002", so a test can tell whose session is in force. The departments
// are always 02 and 03, of which only 02 is also among the terminal's areas.
QJsonObject loginReply(const QJsonArray &permissions, const QString &staffNo = "0001",
                       const QString &staffName = "张三")
{
    return QJsonObject{
        {"code", "0"},
        {"msg", "登录成功"},
        {"data",
         QJsonObject{{"secret", "sec-" + staffNo},
                     {"token", "tok-" + staffNo},
                     {"userInfo",
                      QJsonObject{{"staffNo", staffNo},
                                  {"staffName", staffName},
                                  {"kind", "A"},
                                  {"departments",
                                   QJsonArray{QJsonObject{{"code", "02"}, {"name", "二楼"}},
                                              QJsonObject{{"code", "03"}, {"name", "三楼"}}}}}},
                     {"permissions", permissions}}}};
}

// Returns a new object that the caller has to dispose of or hand on.
WorkAreaDto *area(const QString &code, const QString &name)
{
    auto *a = new WorkAreaDto;
    a->setCode(code);
    a->setName(name);
    return a;
}

// Flattens the areas to "code:name" strings, so that one QCOMPARE covers codes, names, order and
// duplicates.
QStringList rows(const QList<area_type_struct> &list)
{
    QStringList out;
    for (const area_type_struct &r : list)
        out << r.areaId + ":" + r.areaName;
    return out;
}

}   // namespace

class TestLoginVm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void requestForms_data();
    void requestForms();
    void refusalsChangeNothing_data();
    void refusalsChangeNothing();
    void acceptedWithoutRightReplacesTheState_data();
    void acceptedWithoutRightReplacesTheState();
    void successReplacesTheWholeState();
    void secondLoginKeepsOnlyItsRights();
    void workAreas_data();
    void workAreas();
    void busyLoginSendsNothing();
    void staffCardLogsIn();

private:
    // Holds plain copies of the session values, so a snapshot taken before a login is not altered
    // by it.
    struct State
    {
        QString token, secret, operCode, staffNo, staffName;
        QStringList areas;
        QStringList rights;
    };
    State state() const;

    QTemporaryDir m_dir;
    FakeCloudServer m_server;
    GlobalConfig *m_config = nullptr;
    // One object for the whole run: init attaches it to GlobalConfig and cleanup detaches it, so a
    // test may detach it earlier without affecting the next.
    QtParamsDto *m_params = nullptr;
};

TestLoginVm::State TestLoginVm::state() const
{
    State s;
    s.token = m_config->token();
    s.secret = m_config->secret();
    s.operCode = m_config->operCode();
    s.staffNo = m_config->userInfo()->staffNo();
    s.staffName = m_config->userInfo()->staffName();
    s.areas = rows(*m_config->workAreaList());
    s.rights = m_config->authMap().keys();
    return s;
}

void TestLoginVm::initTestCase()
{
    QVERIFY(m_dir.isValid());
    qputenv(ServerSettings::kPathVariable, QFile::encodeName(m_dir.filePath("server.ini")));
    QVERIFY(m_server.start());
    m_config = GlobalConfig::getInstance();
    MainClass::getInstance();
    m_params = new QtParamsDto;
    // These areas overlap the departments of loginReply only in 02, and the names differ, so the
    // expected result shows both the intersection and whose name is used.
    Array<WorkAreaDto *> local;
    local.append(area("01", "一楼大厅"));
    local.append(area("02", "二楼休息区"));
    m_params->setLocal_departments(local);
}

void TestLoginVm::init()
{
    orvtest::pointConfigAt(m_server);
    m_server.clearRoutes();
    m_server.clearRequests();
    // The operator signed in before this login.
    m_config->setToken("tok-old");
    m_config->setSecret("sec-old");
    m_config->setOperCode("0009");
    m_config->userInfo()->setStaffNo("0009");
    m_config->userInfo()->setStaffName("旧操作员");
    *m_config->workAreaList() = {{"09", "旧区域"}};
    // Neither right occurs in the replies whose resulting rights are compared as a whole, so
    // merging the rights instead of replacing them would be noticed.
    m_config->replacePermissions({"9902", "9999"});
    m_config->setQtParams(m_params);
}

void TestLoginVm::cleanup()
{
    m_config->setQtParams(nullptr);
    // No event loop runs between the tests, so objects waiting for deleteLater are destroyed here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestLoginVm::requestForms_data()
{
    QTest::addColumn<QString>("userNo");
    QTest::addColumn<QString>("pwd");
    QTest::addColumn<QString>("rfid");
    QTest::addColumn<QJsonObject>("sent");
    // Number and password are filled in as well, to show that a card number takes precedence and
    // keeps both out of the request.
    QTest::newRow("card only") << "1001"
                               << "123456"
                               << "1A2B3C4D" << QJsonObject{{"cardUid", "1A2B3C4D"}};
    // Known AES-256-ECB vector of "123456" under the default staff-password key.
    QTest::newRow("number and password")
        << "1001"
        << "123456"
        << "" << QJsonObject{{"user", "1001"}, {"passwd", "97313d72eafd56c5dffd5fb2dcc139aa"}};
}

void TestLoginVm::requestForms()
{
    QFETCH(QString, userNo);
    QFETCH(QString, pwd);
    QFETCH(QString, rfid);
    QFETCH(QJsonObject, sent);
    m_server.routeApi("POST", kLoginPath, FakeReply::json(loginReply({"9903"})));

    LoginVm vm;
    vm.setModCode("ROOMINFO_CTRL");
    QVERIFY(vm.login(userNo, pwd, rfid));
    const auto request = m_server.lastRequest(FakeCloudServer::api(kLoginPath));
    orvtest::checkWire(request, "POST", kLoginPath, sent);
    const QJsonObject data = request.jsonData();
    // Each key must be present exactly when the row expects it, so a card login that also sent the
    // number or password would fail here.
    for (const char *key : {"cardUid", "user", "passwd"})
        QCOMPARE(data.contains(key), sent.contains(key));
    // The card row has no passwd, so the right side is an empty string and sentPassword must be
    // empty too.
    QCOMPARE(vm.sentPassword(), sent.value("passwd").toString());
}

// Every row uses a function that the login would otherwise allow, so the refusal can only come
// from the reply.
void TestLoginVm::refusalsChangeNothing_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("modCode");
    QTest::addColumn<QString>("toast");   // "" for none

    QJsonObject noUser = loginReply({"9903"});
    // value() returns a copy, so the shortened object has to be inserted again to take effect.
    QJsonObject data = noUser.value("data").toObject();
    data.remove("userInfo");
    noUser.insert("data", data);

    QTest::newRow("code not 0") << QByteArray(R"({"code":"5001","msg":"密码错误"})") << "ROOMINFO_CTRL"
                                << "密码错误";
    QTest::newRow("no data") << QByteArray(R"({"code":"0","msg":"ok"})") << "ROOMINFO_CTRL"
                             << "";
    QTest::newRow("no userInfo") << QJsonDocument(noUser).toJson(QJsonDocument::Compact) << "ROOMINFO_CTRL"
                                 << "查询用户信息出错";
}

// The first two rows fail because the function is not known. SYS_CTRL is known, but the reply
// grants only "9903", which is not the right it asks for.
void TestLoginVm::acceptedWithoutRightReplacesTheState_data()
{
    QTest::addColumn<QString>("modCode");
    QTest::addColumn<QString>("toast");
    QTest::newRow("unknown function") << "SELF_ORDER"
                                      << "不支持此功能模块";
    QTest::newRow("no function") << ""
                                 << "不支持此功能模块";
    QTest::newRow("right missing") << "SYS_CTRL"
                                   << "无权使用本功能模块";
}

void TestLoginVm::acceptedWithoutRightReplacesTheState()
{
    // The server logged the staff member in and issued a new session: the dialog refuses, but
    // the terminal signs with the new secret from now on.
    QFETCH(QString, modCode);
    QFETCH(QString, toast);
    m_server.routeApi("POST", kLoginPath, FakeReply::json(loginReply({"9903"})));
    orvtest::ScriptedToasts toasts;
    toasts.expect(toast, "error");
    LoginVm vm;
    vm.setModCode(modCode);
    QSignalSpy success(&vm, &LoginVm::loginSuccessSignal);
    QSignalSpy error(&vm, &LoginVm::loginErrorSignal);

    QVERIFY(!vm.login("1001", "123456", ""));
    // A refusal is reported by exactly one error signal, and the dialog is enabled again for the
    // next attempt.
    QCOMPARE(error.count(), 1);
    QCOMPARE(success.count(), 0);
    QVERIFY(vm.isEnabled());
    QVERIFY(toasts.done());
    const State s = state();
    QCOMPARE(s.token, QString("tok-0001"));
    QCOMPARE(s.secret, QString("sec-0001"));
    QCOMPARE(s.operCode, QString("0001"));
    QCOMPARE(s.staffName, QString("张三"));
    // The operator has 02 and 03, the terminal 01 and 02: only 02 remains, under the terminal's
    // name and not the reply's "二楼".
    QCOMPARE(s.areas, QStringList{"02:二楼休息区"});
    QCOMPARE(s.rights, QStringList{"9903"});
}

void TestLoginVm::refusalsChangeNothing()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, modCode);
    QFETCH(QString, toast);
    m_server.routeApi("POST", kLoginPath, FakeReply::json(reply));

    // Taken before the view model exists, so the comparison covers everything it does.
    const State before = state();
    orvtest::ScriptedToasts toasts;
    if (!toast.isEmpty())
        toasts.expect(toast, "error");
    LoginVm vm;
    vm.setModCode(modCode);
    QSignalSpy success(&vm, &LoginVm::loginSuccessSignal);
    QSignalSpy error(&vm, &LoginVm::loginErrorSignal);
    // The two spies catch what the snapshots can't: a state that was overwritten during the login
    // and then put back.
    QSignalSpy userChanged(m_config, &GlobalConfig::userInfoChanged);
    QSignalSpy tokenChanged(m_config, &GlobalConfig::tokenChanged);

    QVERIFY(!vm.login("1001", "123456", ""));
    QCOMPARE(error.count(), 1);
    QCOMPARE(success.count(), 0);
    QVERIFY(vm.isEnabled());
    QVERIFY(toasts.done());
    QCOMPARE(userChanged.count(), 0);
    QCOMPARE(tokenChanged.count(), 0);

    const State after = state();
    QCOMPARE(after.token, before.token);
    QCOMPARE(after.secret, before.secret);
    QCOMPARE(after.operCode, before.operCode);
    QCOMPARE(after.staffNo, before.staffNo);
    QCOMPARE(after.staffName, before.staffName);
    QCOMPARE(after.areas, before.areas);
    QCOMPARE(after.rights, before.rights);
}

void TestLoginVm::successReplacesTheWholeState()
{
    m_server.routeApi("POST", kLoginPath, FakeReply::json(loginReply({"9903", "9907"})));
    LoginVm vm;
    vm.setModCode("ROOMINFO_CTRL");
    QSignalSpy success(&vm, &LoginVm::loginSuccessSignal);
    QSignalSpy userChanged(m_config, &GlobalConfig::userInfoChanged);

    QVERIFY(vm.login("1001", "123456", ""));
    QCOMPARE(success.count(), 1);
    // The last argument is the card number, empty for a login with number and password;
    // staffCardLogsIn checks the filled case.
    QCOMPARE(success.first(), (QVariantList{"0001", "0001", "张三", ""}));
    QCOMPARE(userChanged.count(), 1);
    const State s = state();
    QCOMPARE(s.token, QString("tok-0001"));
    QCOMPARE(s.secret, QString("sec-0001"));
    QCOMPARE(s.operCode, QString("0001"));
    QCOMPARE(s.staffName, QString("张三"));
    // The user record keeps both departments of the reply; only the work area list is narrowed to
    // those the terminal shares.
    QCOMPARE(m_config->userInfo()->departments().size(), 2);
    QCOMPARE(s.areas, QStringList{"02:二楼休息区"});
    QCOMPARE(s.rights, (QStringList{"9903", "9907"}));
    QVERIFY(vm.isEnabled());
}

void TestLoginVm::secondLoginKeepsOnlyItsRights()
{
    // Queued replies are handed out in order, so the first login is answered as "0001" and the
    // second as "0002".
    m_server.enqueue("POST", FakeCloudServer::api(kLoginPath), FakeReply::json(loginReply({"9902", "9903"})));
    m_server.enqueue("POST", FakeCloudServer::api(kLoginPath),
                     FakeReply::json(loginReply({"9920"}, "0002", "李四")));
    LoginVm first;
    first.setModCode("ROOMINFO_CTRL");
    QVERIFY(first.login("0001", "1", ""));
    QVERIFY(m_config->isHaveAuth("9903"));

    LoginVm second;
    second.setModCode("SYS_CTRL");
    QVERIFY(second.login("0002", "2", ""));
    // Both rights came with the first login and would still be there if the second had only added
    // its own.
    QVERIFY(!m_config->isHaveAuth("9903"));
    QVERIFY(!m_config->isHaveAuth("9902"));
    QVERIFY(m_config->isHaveAuth("9920"));
    QCOMPARE(m_config->operCode(), QString("0002"));
    // The second login was signed with the first operator's secret.
    QVERIFY(!m_server.lastRequest(FakeCloudServer::api(kLoginPath)).formValue("sign").isEmpty());
}

// The columns hold area codes only. The test names the operator's areas "U" plus the code and the
// terminal's "T" plus the code, so the expected names show which list each row was taken from.
void TestLoginVm::workAreas_data()
{
    QTest::addColumn<QStringList>("user");
    QTest::addColumn<QStringList>("terminal");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("both empty") << QStringList() << QStringList() << QStringList();
    QTest::newRow("operator none: the terminal's")
        << QStringList() << QStringList{"01", "02"} << QStringList{"01:T01", "02:T02"};
    QTest::newRow("terminal none: the operator's")
        << QStringList{"03", "02"} << QStringList() << QStringList{"03:U03", "02:U02"};
    QTest::newRow("both: shared codes, terminal's names")
        << QStringList{"02", "03"} << QStringList{"01", "02"} << QStringList{"02:T02"};
    // The result follows the operator's order and takes every terminal entry with a matching code:
    // 02 comes first and matches twice, then 01 matches once.
    QTest::newRow("operator order, terminal duplicates")
        << QStringList{"02", "01"} << QStringList{"01", "02", "02"}
        << QStringList{"02:T02", "02:T02", "01:T01"};
}

void TestLoginVm::workAreas()
{
    QFETCH(QStringList, user);
    QFETCH(QStringList, terminal);
    QFETCH(QStringList, expected);
    QList<WorkAreaDto *> u, t;
    for (const QString &c : user)
        u << area(c, "U" + c);
    for (const QString &c : terminal)
        t << area(c, "T" + c);
    // The expected order counts, since the lists are compared as they are, without sorting.
    QCOMPARE(rows(LoginVm::workAreas(u, t)), expected);
    qDeleteAll(u);
    qDeleteAll(t);
}

void TestLoginVm::busyLoginSendsNothing()
{
    LoginVm vm;
    // A disabled view model stands for one whose login is still under way.
    vm.setIsEnabled(false);
    QSignalSpy error(&vm, &LoginVm::loginErrorSignal);
    QVERIFY(!vm.login("1001", "1", ""));
    // The extra attempt is dropped silently: login returns false, but no error signal tells the
    // dialog that something failed.
    QCOMPARE(error.count(), 0);
    QCOMPARE(m_server.requestCount(), 0);
}

void TestLoginVm::staffCardLogsIn()
{
    // The reply still lists departments 02 and 03, yet the work areas must end up empty. This
    // differs from a terminal that has parameters but no areas, where the operator's own are used.
    m_config->setQtParams(nullptr);   // no terminal parameters: no work areas
    m_server.routeApi("POST", kLoginPath, FakeReply::json(loginReply({"9903"})));
    LoginVm vm;
    vm.setModCode("ROOMINFO_CTRL");
    // Must come before the swipe; the test makes no login call itself, so the card has to reach
    // this view model through MainClass.
    vm.init(true);
    QSignalSpy success(&vm, &LoginVm::loginSuccessSignal);
    MainClass::getInstance()->readStaffCard("0A0B0C0D");
    QCOMPARE(success.count(), 1);
    // The number of the swiped card is passed on as the fourth argument, and the check below finds
    // the same number in the request.
    QCOMPARE(success.first().at(3).toString(), QString("0A0B0C0D"));
    QCOMPARE(m_server.lastRequest().jsonData().value("cardUid").toString(), QString("0A0B0C0D"));
    QVERIFY(m_config->workAreaList()->isEmpty());
}

QTEST_MAIN(TestLoginVm)
#include "tst_loginvm.moc"
