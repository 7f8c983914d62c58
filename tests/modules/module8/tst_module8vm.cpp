// The WeChat binding code: the request, the image, the countdown and what the log holds.
#include "modules/module8/Module8Vm.h"

#include "FakeCloudServer.h"
#include "MessageCapture.h"
#include "ServiceTestKit.h"

#include <QImage>
#include <QTimer>
#include <QtTest>

using orvtest::FakeCloudServer;
using orvtest::FakeReply;

namespace {

const QString kCall = "/baa01/getWxBindQrcode";
// The ticket text is a marker that showsAndCountsDown() searches the log for; changing it here
// without changing the search would make that check pass for nothing.
const QString kCode = "https://wx.example/bind?ticket=SECRET-TICKET-42";

// The card number is the only part that varies, so a test can tell from cardNo() which of several
// replies was shown.
FakeReply code(const QString &card)
{
    return FakeReply::json(QJsonObject{{"code", "0"}, {"msg", "ok"},
                                       {"data", QJsonObject{{"cardNo", card}, {"qrcode", kCode}, {"checkinTime", ""}}}});
}

}   // namespace

class TestModule8Vm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_server.start()); }
    void init() { orvtest::resetServer(m_server); }
    void showsAndCountsDown();
    void swipeRestarts();
    void failureWaits();
    void emptySwipe();
    void swipeDuringLookup();

private:
    FakeCloudServer m_server;
};

void TestModule8Vm::showsAndCountsDown()
{
    m_server.routeApi("GET", kCall, code("A0012"));
    // The capture has to exist before the swipe, because the lines it looks for are written while
    // the code is generated.
    orvtest::MessageCapture log;
    Module8Vm vm;
    vm.readingHandExec("UID7");
    // The checks can follow at once, since readingHandExec() returns only after the lookup has
    // been answered.
    QCOMPARE(m_server.lastRequest(FakeCloudServer::api(kCall)).jsonData().value("cardUid").toString(), QString("UID7"));
    QCOMPARE(vm.cardNo(), QString("A0012"));
    QVERIFY(vm.isCountingDown());
    QCOMPARE(vm.countdownSeconds(), 15);
    QVERIFY(log.contains("QRCode: Generating for URL:"));
    for (const QString &line : log.lines()) {
        if (line.contains("QRCode:"))
            QVERIFY2(!line.contains("SECRET-TICKET"), qPrintable(line));   // the binding text stays out
    }

    const QString prefix = "data:image/png;base64,";
    QVERIFY(vm.qrcodeBase64().startsWith(prefix));
    QCOMPARE(vm.getQRCodeImagePath(), vm.qrcodeBase64());
    // The image is a data URL; the prefix is cut off and the rest decoded as base64 to prove that
    // it holds a real PNG of at most 320 by 320.
    QImage image;
    QVERIFY(image.loadFromData(QByteArray::fromBase64(vm.qrcodeBase64().mid(prefix.size()).toLatin1()), "PNG"));
    QVERIFY(image.width() <= 320 && image.height() <= 320 && image.width() > 0);

    // Ticks are called directly, so no real time passes. Fifteen of them go from 15 to 0 with the
    // code still on show, and only the sixteenth, below, withdraws it.
    for (int left = 14; left >= 0; --left) {
        vm.onTick();
        QCOMPARE(vm.countdownSeconds(), left);
        QVERIFY(vm.isCountingDown());
    }
    orvtest::ScriptedToasts toasts;
    toasts.expect("二维码已失效，请重新刷卡", "error");
    vm.onTick();
    QVERIFY(toasts.done());
    QVERIFY(!vm.isCountingDown());
    QCOMPARE(vm.countdownSeconds(), 0);
    QVERIFY(vm.cardNo().isEmpty() && vm.qrcodeUrl().isEmpty() && vm.qrcodeBase64().isEmpty());
}

void TestModule8Vm::swipeRestarts()
{
    m_server.routeApi("GET", kCall, code("A0012"));
    Module8Vm vm;
    vm.getBindQrcode("UID7");
    vm.onTick();
    vm.onTick();
    QCOMPARE(vm.countdownSeconds(), 13);
    // Two ticks have brought the count to 13; a swipe of another card starts it again at 15
    // instead of letting the old count run on.
    vm.readingExec("UID8");
    QCOMPARE(vm.countdownSeconds(), 15);
    QVERIFY(vm.isCountingDown());
}

void TestModule8Vm::failureWaits()
{
    m_server.routeApi("GET", kCall, code("A0012"));
    Module8Vm vm;
    vm.getBindQrcode("UID7");
    // The first code is already on show when the route is replaced, so the checks below prove that
    // a refused lookup withdraws it, not merely that nothing new appears.
    m_server.routeApi("GET", kCall, FakeReply::json(QJsonObject{{"code", "1050"}, {"msg", "手牌不存在"}}));
    orvtest::ScriptedToasts toasts;
    toasts.expect("手牌不存在", "error");
    vm.getBindQrcode("UID9");
    QVERIFY(toasts.done());
    QVERIFY(!vm.isCountingDown());
    QVERIFY(vm.cardNo().isEmpty() && vm.qrcodeUrl().isEmpty() && vm.qrcodeBase64().isEmpty());
}

void TestModule8Vm::emptySwipe()
{
    m_server.routeApi("GET", kCall, code("A0012"));
    Module8Vm vm;
    vm.getBindQrcode("UID7");
    orvtest::ScriptedToasts toasts;
    toasts.expect("卡号不能为空", "error");
    // Unlike a refused lookup, an empty id is turned down before any request, so the request count
    // stays at 1.
    vm.getBindQrcode("");
    QVERIFY(toasts.done());
    QVERIFY(vm.isCountingDown());   // the code on show stays
    QCOMPARE(m_server.requestCount(FakeCloudServer::api(kCall)), 1);
}

// The reader hands swipes over queued: a second card swiped while the first lookup waits is
// ignored, so the code shown belongs to the card whose lookup answered.
void TestModule8Vm::swipeDuringLookup()
{
    // The queued reply serves the first request, and the route answers those after it. A second
    // lookup sent too early would therefore show B1 instead of A1.
    m_server.enqueue("GET", FakeCloudServer::api(kCall), code("A1").delayed(600));
    m_server.routeApi("GET", kCall, code("B1"));
    Module8Vm vm;
    // The timer is set before the first swipe because that call does not return until its reply is
    // in; the second swipe arrives 100 ms into the 600 ms wait, from the event loop running inside
    // it.
    QTimer::singleShot(100, &vm, [&vm] { vm.readingHandExec("UIDB"); });
    vm.readingHandExec("UIDA");
    QTest::qWait(200);   // proves that the second read is not sent
    QCOMPARE(m_server.requestCount(FakeCloudServer::api(kCall)), 1);
    QCOMPARE(vm.cardNo(), QString("A1"));
    QCOMPARE(vm.countdownSeconds(), 15);
    QVERIFY(vm.isCountingDown());

    vm.readingHandExec("UIDB");   // the lookup has ended: the next swipe is taken
    QCOMPARE(vm.cardNo(), QString("B1"));
}

QTEST_GUILESS_MAIN(TestModule8Vm)
#include "tst_module8vm.moc"
