// The WeChat binding screen in the program's own window against the local venue: a code on show
// goes with the screen. The operator swipes a card, touches back and opens department stock; the
// code is withdrawn at the touch, and its countdown never ends on the next screen with its message.
#include "ItemFind.h"
#include "ItemWalk.h"
#include "ScreenFixture.h"
#include "ToastSpy.h"

#include "modules/module8/Module8Vm.h"

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

using orvtest::lastWait;
using orvtest::waitFor;

namespace {
const QString kExpired = QStringLiteral("二维码已失效，请重新刷卡");
constexpr int kTickMs = 100;   // a code lives 16 ticks
}   // namespace

class TestModule8Window : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { m_fx.reset(); }
    void expiryStaysWithTheScreen();

private:
    std::unique_ptr<orvtest::ScreenFixture> m_fx;
};

void TestModule8Window::initTestCase()
{
    Module8Vm::setTickInterval(kTickMs);
    m_fx = std::make_unique<orvtest::ScreenFixture>();
    QVERIFY2(m_fx->start(), qPrintable(m_fx->error()));
}

void TestModule8Window::expiryStaysWithTheScreen()
{
    QQuickItem *screen = m_fx->open(QStringLiteral("WX_CARD_BIND"), QStringLiteral("0002"));
    QVERIFY2(screen, qPrintable(m_fx->error()));
    const QPointer<Module8Vm> vm = screen->property("vm").value<Module8Vm *>();
    QVERIFY(vm);

    // first a code left to run out on the screen: the message is said there
    orvtest::ToastSpy toasts;
    m_fx->terminal->swipeStaffCard(QStringLiteral("3A100029"));
    QVERIFY2(waitFor("the code on show", [&] { return vm->isCountingDown(); }), lastWait());
    QVERIFY2(waitFor("the code withdrawn", [&] { return toasts.texts().contains(kExpired); }), lastWait());

    // a fresh code, then back as a finger touches it, and department stock opened at once
    toasts.clear();
    m_fx->terminal->swipeStaffCard(QStringLiteral("3A100029"));
    QVERIFY2(waitFor("the code on show again", [&] { return vm && vm->isCountingDown(); }), lastWait());
    QQuickItem *back = orvtest::findItem(m_fx->program->mainPage(), QStringLiteral("backIcon"));
    QVERIFY(back);
    orvtest::tap(back);
    // withdrawn the moment the screen leaves, while its page is still on its way out (it is
    // deleted only once its transition has ended and the event loop gets to it)
    QVERIFY(!vm || !vm->isCountingDown());
    QQuickItem *stock = m_fx->open(QStringLiteral("DEPART_STOCK"), QStringLiteral("0002"));
    QVERIFY2(stock, qPrintable(m_fx->error()));
    QCOMPARE(m_fx->program->currentScreen(), stock);

    // past the code's life and well beyond
    QTest::qWait(16 * kTickMs * 3);   // proves that no expiry is said
    QVERIFY2(!toasts.texts().contains(kExpired), qPrintable(toasts.texts().join(QStringLiteral("; "))));
    QVERIFY(!vm || !vm->isCountingDown());
    m_fx->program->backToMenu();
}

QTEST_MAIN(TestModule8Window)
#include "tst_module8window.moc"
