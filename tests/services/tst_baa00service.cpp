// The system service against the fake cloud server: each call's method, path and members, the
// mapping of its reply, the keep-alive that lets input through, and transport failures.
#include "dto/system/GetClientVersion.h"
#include "dto/system/GetSysInitConfig.h"
#include "dto/system/LoginMod.h"
#include "dto/system/VerifyStaff.h"
#include "net/GlobalConfig.h"
#include "net/Libcurl.h"
#include "services/Baa00Service.h"

#include "ServiceTable.h"

#include <QCryptographicHash>
#include <QtTest>
#include <functional>

using orvtest::FakeCloudServer;
using orvtest::FakeReply;

namespace {

// Runs service calls that block until a reply or a failure is there, so the request can be read
// from the server right after each call. The service and GlobalConfig are singletons shared by the
// slots. Receiver plays the screen: it counts the key and mouse presses that get as far as its
// event handler, and press sends one of each. A count of 2 therefore means that input came
// through, and 0 that it was held back.
class Receiver : public QObject
{
public:
    int presses = 0;
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::KeyPress)
            ++presses;
        return QObject::event(e);
    }
};

// sendEvent delivers before it returns and passes the application's event filters first, so a
// blocked press shows at once as an unchanged count.
void press(Receiver &r)
{
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(&r, &key);
    const QPointF p(1, 1);
    QMouseEvent mouse(QEvent::MouseButtonPress, p, p, p, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&r, &mouse);
}

} // namespace

class TestBaa00Service : public orvtest::ServiceFixture
{
    Q_OBJECT

private slots:
    void singleInstance();
    void callsOnTheWire_data();
    void callsOnTheWire();
    void repliesMapped();
    void loginAfterLoginIsSignedWithEarlierSecret();
    void keepAliveLetsInputThrough();
    void unreachableServer();

private:
    // Both pointers are fetched when the test object is constructed, which QTEST_MAIN does after
    // creating the application. They are borrowed and not deleted here.
    GlobalConfig *m_config = GlobalConfig::getInstance();
    Baa00Service *m_service = Baa00Service::getInstance();
};

void TestBaa00Service::singleInstance()
{
    QCOMPARE(Baa00Service::getInstance(), m_service);
    QVERIFY(!m_service->parent());
}

void TestBaa00Service::callsOnTheWire_data()
{
    servicetest::addCallColumns();
    // The row lambdas copy this pointer and their JSON object, because they run in callsOnTheWire
    // after this function has returned.
    Baa00Service *s = m_service;
    // No row here passes a fixture, so addCall's empty default applies and checkCall skips the
    // data check; repliesMapped looks at the data instead.
    const auto row = [](auto &&...args) { servicetest::addCall(args...); };
    row(
        "getSysInitConfig", [=]() -> ApiRes * { return s->getSysInitConfig(); }, "GET",
        "/baa00/getSysInitConfig", QJsonObject(), &GetSysInitConfig::staticMetaObject);
    row(
        "keepLogin", [=] { return s->keepLogin(); }, "POST", "/baa00/keepLogin", QJsonObject(),
        &ApiRes::staticMetaObject);
    // Both forms at once go out unchanged: the service does not choose.
    const QJsonObject both{{"cardUid", "AB12CD34"}, {"user", "0001"}, {"passwd", "9f8e"}};
    row(
        "loginMod", [=]() -> ApiRes * { return s->loginMod(both); }, "POST", "/baa00/login", both,
        &LoginMod::staticMetaObject);
    const QJsonObject card{{"cardUid", "0A0B0C0D"}};
    // The path lies under /bea01, unlike the other calls of this service.
    row(
        "verifyStaff", [=]() -> ApiRes * { return s->verifyStaff(card); }, "POST", "/bea01/verifyStaff", card,
        &VerifyStaff::staticMetaObject);
    // checkCall compares JSON values with their types, so 3 must arrive as a number and not as
    // "3".
    const QJsonObject type{{"type", 3}};
    row(
        "getClientVersion", [=]() -> ApiRes * { return s->getClientVersion(type); }, "GET",
        "/baa00/getClientVersion", type, &GetClientVersion::staticMetaObject);
}

void TestBaa00Service::callsOnTheWire()
{
    servicetest::checkCall(server);
    // Before a login nothing is signed.
    const orvtest::RecordedRequest req = server.lastRequest();
    // The rows mix GET and POST, so a signature is looked for in the query and in the form.
    QVERIFY(!req.hasQuery("sign") && !req.hasForm("sign"));
}

void TestBaa00Service::repliesMapped()
{
    // Routes have to be in place before the calls, since each call waits for its reply before it
    // returns.
    server.routeApi("GET", "/baa00/getSysInitConfig", FakeReply::fixture("baa00/getSysInitConfig.json"));
    server.routeApi("GET", "/baa00/getClientVersion", FakeReply::fixture("baa00/getClientVersion.json"));
    server.routeApi("POST", "/baa00/login", FakeReply::fixture("baa00/login.json"));
    server.routeApi("POST", "/bea01/verifyStaff", FakeReply::fixture("baa00/verifyStaff.json"));

    GetSysInitConfig *init = m_service->getSysInitConfig();
    QCOMPARE(init->code(), QString("0"));
    QVERIFY(init->data());
    QCOMPARE(init->data()->storeName(), QString("兰汀汤泉"));
    QCOMPARE(init->data()->modAuth().size(), 4);
    QVERIFY(init->data()->sysConfig());
    QCOMPARE(init->data()->sysConfig()->lockType(), QString("3"));
    // Results have no parent, so the caller releases each one after its last read.
    init->deleteLater();

    GetClientVersion *version = m_service->getClientVersion(QJsonObject{{"type", 3}});
    QVERIFY(version->data());
    QCOMPARE(version->data()->version(), QString("0.2.10"));
    version->deleteLater();

    LoginMod *login = m_service->loginMod(QJsonObject{{"cardUid", "AB12CD34"}});
    QVERIFY(login->data());
    QCOMPARE(login->data()->token(), QString("tk-5f0e2b7c-0001"));
    QVERIFY(login->data()->userInfo());
    QCOMPARE(login->data()->userInfo()->staffNo(), QString("0001"));
    login->deleteLater();

    VerifyStaff *staff = m_service->verifyStaff(QJsonObject{{"cardUid", "0A0B0C0D"}});
    QVERIFY(staff->data());
    QCOMPARE(staff->data()->staffName(), QString("赵敏"));
    staff->deleteLater();
}

void TestBaa00Service::loginAfterLoginIsSignedWithEarlierSecret()
{
    // Nothing clears the earlier login before the next one.
    m_config->setToken("tk-old");
    m_config->setSecret("sec-old");
    m_config->setOperCode("0001");
    // 0002 logs in while the session of 0001 is still set. The request must carry 0001 as operator
    // and the old token, not the user who is logging in.
    m_service->loginMod(QJsonObject{{"user", "0002"}, {"passwd", "aa"}})->deleteLater();

    const orvtest::RecordedRequest req = server.lastRequest(FakeCloudServer::api("/baa00/login"));
    QCOMPARE(req.jsonData().value("operCode").toString(), QString("0001"));
    QCOMPARE(QString::fromUtf8(req.header("Authorization")), QString("tk-old"));
    // The signed text joins its pieces without separators, in exactly this order. ts, nonce and
    // data are read back from the request: the first two are not known in advance, and the hash
    // depends on data exactly as it was sent.
    const QString text = "tk-old" + req.formValue("ts") + req.formValue("nonce") + req.formValue("data")
                         + "dk-9" + "sec-old";
    // The signature is compared as lower-case hex, the form toHex gives.
    QCOMPARE(req.formValue("sign"),
             QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex()));
}

void TestBaa00Service::keepAliveLetsInputThrough()
{
    // Both replies are held for 100 ms, so a press at 30 ms falls inside the wait.
    server.routeApi("POST", "/baa00/keepLogin", FakeReply::json(R"({"code":"0"})").delayed(100));
    server.routeApi("GET", "/baa00/getSysInitConfig", FakeReply::json(R"({"code":"0"})").delayed(100));
    Receiver screen;

    // Only the keep-alive waits: touches and keys reach the screen.
    QTimer::singleShot(30, &screen, [&] { press(screen); });
    m_service->keepLogin()->deleteLater();
    QCOMPARE(screen.presses, 2);

    // Any other call blocks them, even while a keep-alive waits inside it.
    screen.presses = 0;
    // Stays -1 if the inner timer does not fire, so the 0 expected below proves that a press was
    // tried and swallowed.
    int pressesInsideKeepAlive = -1;
    // getSysInitConfig waits 100 ms. At 20 ms this timer starts a keep-alive inside that wait, and
    // 30 ms later, about 50 ms in, the press is tried while both calls are pending.
    QTimer::singleShot(20, &screen, [&] {
        QTimer::singleShot(30, &screen, [&] {
            press(screen);
            pressesInsideKeepAlive = screen.presses;
        });
        // This call blocks inside the timer callback, so the outer getSysInitConfig can return
        // only after it has unwound.
        m_service->keepLogin()->deleteLater();
    });
    m_service->getSysInitConfig()->deleteLater();
    QCOMPARE(pressesInsideKeepAlive, 0);
    // Still 0 once both calls are back: blocked input is dropped, not queued and delivered late.
    QCOMPARE(screen.presses, 0);
    press(screen);
    QCOMPARE(screen.presses, 2);
    // Delivers the pending deleteLater calls here, while the server's replies and the screen still
    // exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestBaa00Service::unreachableServer()
{
    orvtest::UnreachableApi down(10);

    // The calls run while the lists are being built, so all five have finished before the first
    // check. They are split by method because the failure check takes the method as an argument.
    const QList<ApiRes *> gets{m_service->getSysInitConfig(), m_service->getClientVersion(QJsonObject{{"type", 3}})};
    const QList<ApiRes *> posts{m_service->keepLogin(), m_service->loginMod(QJsonObject{{"cardUid", "1"}}),
                                m_service->verifyStaff(QJsonObject{{"cardUid", "1"}})};
    for (ApiRes *r : gets) {
        orvtest::checkTransportFailure(r, "GET");
        // A failed check inside the helper returns only from the helper, so the loop goes on and
        // the remaining results are still checked and released. The test guards just the
        // deleteLater.
        if (r)
            r->deleteLater();
    }
    for (ApiRes *r : posts) {
        orvtest::checkTransportFailure(r, "POST");
        if (r)
            r->deleteLater();
    }
}

QTEST_MAIN(TestBaa00Service)
#include "tst_baa00service.moc"
