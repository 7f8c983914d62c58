// The WeChat binding screen end to end against the local venue: the operator logs in for
// "WX_CARD_BIND", a guest's swipe shows the venue's binding code as a QR image on the screen with
// the countdown running; a card not checked in gets the venue's refusal and the screen waits.
#include "modules/module8/Module8Register.h"
#include "modules/module8/Module8Vm.h"

#include "AppQmlTypes.h"
#include "LocalVenue.h"
#include "ScreenHost.h"
#include "VenueTerminal.h"
#include "Waits.h"

#include "app/MainClass.h"

#include <QImage>
#include <QQmlEngine>
#include <QQuickItem>
#include <QtTest>

#include <memory>

using orvtest::lastWait;
using orvtest::waitFor;

class TestModule8Scenario : public QObject
{
    Q_OBJECT

private slots:
    void bindingCodeOnTheScreen();
};

void TestModule8Scenario::bindingCodeOnTheScreen()
{
    orvtest::registerAppQmlTypes();
    Module8Register().init();

    orvtest::LocalVenue venue;
    QVERIFY2(venue.start(), lastWait());
    orvtest::setWaitDiagnosis([&venue] { return venue.summary(); });
    orvtest::VenueTerminal terminal(venue);
    QVERIFY2(terminal.connect() && terminal.loginByCard(QStringLiteral("0002"), QStringLiteral("WX_CARD_BIND")),
             qPrintable(terminal.failure()));
    orvtest::ErrorToasts errors;

    QQmlEngine engine;
    orvtest::prepareAppEngine(&engine);
    orvtest::ScreenHost host(&engine, QStringLiteral("qrc:/qml/Module8/Module8.qml"));
    QObject *page = host.page();
    QVERIFY2(page, qPrintable(host.error()));
    auto *vm = page->property("vm").value<Module8Vm *>();
    QVERIFY(vm);
    auto *image = page->findChild<QQuickItem *>(QStringLiteral("qrImage"));
    auto *field = page->findChild<QQuickItem *>(QStringLiteral("cardField"));
    QVERIFY(image && field);
    QCOMPARE(field->property("text").toString(), QStringLiteral("等待刷卡..."));

    // the guest's wristband on the station's one reader: the venue's code for card 0041
    terminal.swipeStaffCard(QStringLiteral("3A100029"));
    QVERIFY2(errors.shown.isEmpty(), qPrintable(errors.shown.join(QStringLiteral("; "))));
    QCOMPARE(vm->cardNo(), QStringLiteral("0041"));
    QVERIFY(vm->qrcodeUrl().contains(QStringLiteral("card=3A100029")));
    QVERIFY(vm->isCountingDown());
    QCOMPARE(vm->countdownSeconds(), 15);
    QCOMPARE(field->property("text").toString(), QStringLiteral("0041"));
    QVERIFY(image->isVisible());
    QVERIFY2(waitFor("the QR image loaded", [image] { return image->property("status").toInt() == 1; }, 30000),
             lastWait());   // Image.Ready
    const QString prefix = QStringLiteral("data:image/png;base64,");
    const QImage shown = QImage::fromData(QByteArray::fromBase64(vm->qrcodeBase64().mid(prefix.size()).toLatin1()), "PNG");
    QVERIFY(!shown.isNull());
    QVERIFY(shown.width() <= 320 && shown.height() <= 320);

    // a card not checked in: the venue's refusal; the code is withdrawn
    terminal.swipeStaffCard(QStringLiteral("3A100064"));
    QCOMPARE(errors.shown.size(), 1);
    QVERIFY2(errors.shown.first().contains(QStringLiteral("0100")), qPrintable(errors.shown.first()));
    QVERIFY(!vm->isCountingDown());
    QVERIFY(vm->cardNo().isEmpty() && vm->qrcodeUrl().isEmpty() && vm->qrcodeBase64().isEmpty());
    QVERIFY(!image->isVisible());
    QCOMPARE(venue.requestsTo(QStringLiteral("/baa01/getWxBindQrcode")).size(), 2);
    QVERIFY(venue.rejections().isEmpty());
}

QTEST_MAIN(TestModule8Scenario)
#include "tst_module8scenario.moc"
