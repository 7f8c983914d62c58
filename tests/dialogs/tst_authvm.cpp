// Supervisor authorisation end to end against the fake cloud server: a call refused with
// "1021", the supervisor verified by the authorisation view model inside the request road's
// wait (as the root window runs the dialog), the repeated call, and a cancel.
#include "app/MainClass.h"
#include "common/DlgManager.h"
#include "dialogs/AuthVm.h"
#include "net/ApiCall.h"
#include "net/GlobalConfig.h"
#include "net/ServerSettings.h"

#include "FakeCloudServer.h"
#include "ServiceTestKit.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using orvtest::FakeCloudServer;
using orvtest::FakeReply;

namespace {

// Sends a room-saving call that the fake server refuses and checks how the authorisation step
// completes or abandons it. While orv::call waits, authSignal runs the slot installed by onAuth,
// which builds an AuthVm and hands it to the test's script; its success signal passes the
// supervisor's identity to DlgManager, and the call goes out again. The tests share one server and
// the process-wide GlobalConfig, so init restores both before each of them. The last two tests use
// an AuthVm on its own, without a refused call.
const char kVerifyPath[] = "/bea01/verifyStaff";
const char kSavePath[] = "/bba01/saveRoom";

// The reply has one staff number, but success carries an id and a number, so both are expected to
// be "S01". The right "9920" belongs to the supervisor and must not end up in the operator's
// rights.
const QByteArray kVerified =
    R"({"code":"0","msg":"ok","data":{"staffNo":"S01","staffName":"王经理","permissions":["9920"]}})";
const QByteArray kNeedAuth = R"({"code":"1021","msg":"需要主管授权"})";

}   // namespace

class TestAuthVm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void authorisedCallIsRepeated_data();
    void authorisedCallIsRepeated();
    void wrongPasswordThenCancel();
    void missingDataKeepsDialogOpen();
    void registersForStaffCards();

private:
    // Stands in for the root window: runs `dialog` with a new AuthVm on every authSignal and
    // answers DlgManager when the view model reports success, as AuthDlg.qml does.
    void onAuth(std::function<void(AuthVm &)> dialog);

    QTemporaryDir m_dir;
    FakeCloudServer m_server;
    GlobalConfig *m_config = nullptr;
    // Kept so that the previous script can be removed before another is installed; otherwise two
    // view models would answer one authSignal.
    QMetaObject::Connection m_auth;
};

void TestAuthVm::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Set before the singletons below are first fetched, so that settings read on their creation
    // come from the temporary folder.
    qputenv(ServerSettings::kPathVariable, QFile::encodeName(m_dir.filePath("server.ini")));
    QVERIFY(m_server.start());
    m_config = GlobalConfig::getInstance();
    MainClass::getInstance();
}

void TestAuthVm::init()
{
    orvtest::pointConfigAt(m_server);
    m_server.clearRoutes();
    m_server.clearRequests();
    QObject::disconnect(m_auth);
    // The operator's token, number and right all differ from the supervisor's, so any value that
    // leaks from the authorisation into the session shows up in the comparisons.
    m_config->setToken("tok-op");
    m_config->setSecret("sec-op");
    m_config->setOperCode("0001");
    m_config->userInfo()->setStaffNo("0001");
    m_config->replacePermissions({"9903"});
}

// The slot keeps its own copy of `dialog`, but not of what it captures by reference: such
// variables must live until init or the next onAuth disconnects it.
void TestAuthVm::onAuth(std::function<void(AuthVm &)> dialog)
{
    QObject::disconnect(m_auth);
    m_auth = connect(DlgManager::getInstance(), &DlgManager::authSignal, this, [dialog] {
        AuthVm vm;
        // The answer is delivered while `dialog` is still running, before the view model goes out
        // of scope and before the waiting call resumes.
        connect(&vm, &AuthVm::success, &vm, [](const QString &id, const QString &no, const QString &name) {
            DlgManager::getInstance()->authResult(id, no, name);
        });
        dialog(vm);
    });
}

void TestAuthVm::authorisedCallIsRepeated_data()
{
    QTest::addColumn<QString>("rfid");
    QTest::addColumn<QJsonObject>("sent");
    QTest::newRow("number and password")
        << "" << QJsonObject{{"user", "S01"}, {"passwd", "97313d72eafd56c5dffd5fb2dcc139aa"}};
    // login gets the number and password in this row too; with a card number present, only cardUid
    // is expected.
    QTest::newRow("staff card") << "5E6F7A8B" << QJsonObject{{"cardUid", "5E6F7A8B"}};
}

void TestAuthVm::authorisedCallIsRepeated()
{
    QFETCH(QString, rfid);
    QFETCH(QJsonObject, sent);
    // The queued reply is used up first and the standing route answers afterwards: the first save
    // gets "1021", the repeated one gets "0".
    m_server.enqueue("POST", FakeCloudServer::api(kSavePath), FakeReply::json(kNeedAuth));
    m_server.routeApi("POST", kSavePath, FakeReply::json(R"({"code":"0","msg":"开房成功"})"));
    m_server.routeApi("POST", kVerifyPath, FakeReply::json(kVerified));
    onAuth([rfid](AuthVm &vm) { QVERIFY(vm.login("S01", "123456", rfid)); });

    QSignalSpy tokenChanged(m_config, &GlobalConfig::tokenChanged);
    orv::ResultPtr<ApiRes> res(orv::call<ApiRes>(Post, kSavePath, {{"roomNo", "101"}}));
    QCOMPARE(res->code(), QString("0"));
    QCOMPARE(res->authId(), QString("S01"));
    QCOMPARE(res->authNo(), QString("S01"));
    QCOMPARE(res->authName(), QString("王经理"));

    orvtest::checkWire(m_server.lastRequest(FakeCloudServer::api(kVerifyPath)), "POST", kVerifyPath, sent);
    const auto saves = m_server.requests(FakeCloudServer::api(kSavePath));
    // The repeat must add authOperater and keep the original parameters: the first request lacks
    // the field, the second has "S01" together with room "101".
    QCOMPARE(saves.size(), 2);
    QVERIFY(!saves.first().jsonData().contains("authOperater"));
    QCOMPARE(saves.last().jsonData().value("authOperater").toString(), QString("S01"));
    QCOMPARE(saves.last().jsonData().value("roomNo").toString(), QString("101"));

    // The supervisor proved who they are; the terminal's operator stays who it was.
    QCOMPARE(m_config->operCode(), QString("0001"));
    QCOMPARE(m_config->token(), QString("tok-op"));
    QCOMPARE(m_config->userInfo()->staffNo(), QString("0001"));
    QCOMPARE(m_config->authMap().keys(), QStringList{"9903"});
    QCOMPARE(tokenChanged.count(), 0);
}

void TestAuthVm::wrongPasswordThenCancel()
{
    // A standing route, not a queued reply, so a wrongly repeated save would be refused again and
    // still be counted; the count of 1 at the end rules it out.
    m_server.routeApi("POST", kSavePath, FakeReply::json(kNeedAuth));
    m_server.routeApi("POST", kVerifyPath, FakeReply::json(R"({"code":"2003","msg":"用户名或密码错误"})"));
    orvtest::ScriptedToasts toasts;
    toasts.expect("用户名或密码错误", "error");
    bool stayedOpen = false;
    onAuth([&stayedOpen](AuthVm &vm) {
        QSignalSpy success(&vm, &AuthVm::success);
        // A failed QVERIFY leaves only this lambda, but stayedOpen then remains false and the
        // check after the call fails as well.
        QVERIFY(!vm.login("S01", "bad", ""));
        stayedOpen = success.isEmpty() && vm.isEnabled();
        // ...and the supervisor gives up: the dialog closes without an answer.
    });

    orv::ResultPtr<ApiRes> res(orv::call<ApiRes>(Post, kSavePath));
    QVERIFY(stayedOpen);
    QVERIFY(toasts.done());
    QCOMPARE(res->code(), QString("1021"));
    QCOMPARE(res->msg(), QString("需要主管授权"));
    QVERIFY(res->authId().isEmpty());
    QCOMPARE(m_server.requestCount(FakeCloudServer::api(kSavePath)), 1);
}

void TestAuthVm::missingDataKeepsDialogOpen()
{
    // Code "0" without data names no supervisor, so login must fail without emitting success and
    // leave the dialog usable for another try.
    m_server.routeApi("POST", kVerifyPath, FakeReply::json(R"({"code":"0","msg":"ok"})"));
    AuthVm vm;
    QSignalSpy success(&vm, &AuthVm::success);
    QVERIFY(!vm.login("S01", "1", ""));
    QVERIFY(success.isEmpty());
    QVERIFY(vm.isEnabled());
    vm.setIsEnabled(false);
    QVERIFY(!vm.login("S01", "1", ""));   // busy: nothing sent
    QCOMPARE(m_server.requestCount(FakeCloudServer::api(kVerifyPath)), 1);
}

void TestAuthVm::registersForStaffCards()
{
    m_server.routeApi("POST", kVerifyPath, FakeReply::json(kVerified));
    QSignalSpy *success = nullptr;
    {
        AuthVm vm;
        success = new QSignalSpy(&vm, &AuthVm::success);
        // No login call is made here: constructing the view model is enough for a swipe to reach
        // it, and the result is there when readStaffCard returns.
        MainClass::getInstance()->readStaffCard("0C0D0E0F");
        QCOMPARE(success->count(), 1);
        QCOMPARE(success->first(), (QVariantList{"S01", "S01", "王经理"}));
        delete success;
    }
    // Gone from the stack with the view model: a later swipe reaches nobody.
    m_server.clearRequests();
    MainClass::getInstance()->readStaffCard("0C0D0E0F");
    // Counts requests to every path, not just the verification.
    QCOMPARE(m_server.requestCount(), 0);
}

QTEST_MAIN(TestAuthVm)
#include "tst_authvm.moc"
