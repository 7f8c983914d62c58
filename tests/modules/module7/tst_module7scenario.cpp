// Self-service entries end to end against the local venue. The screen in this process (the menu
// never offers it; the operator logs in for another function): a swipe records an entry, a card
// with entries asks first, a typed card through "输入手牌" records one, a card not checked in is
// refused. Then the program itself, opened through the harness's hook: a wristband on the
// hand-card reader records an entry.
#include "modules/module7/Module7Register.h"
#include "modules/module7/Module7Vm.h"

#include "AppQmlTypes.h"
#include "DialogScript.h"
#include "LocalVenue.h"
#include "PadProcess.h"
#include "ScreenHost.h"
#include "VenueTerminal.h"
#include "Waits.h"

#include "app/MainClass.h"

#include <QJsonArray>
#include <QQmlEngine>
#include <QQuickItem>
#include <QtTest>

#include <memory>

using orvtest::lastWait;
using orvtest::waitFor;

namespace {

// Men's hand cards n carry the chip 3A100000 + n.
const QString kGuestChip = QStringLiteral("3A100029");   // 0041, checked in
const QString kFreeChip = QStringLiteral("3A100064");    // 0100, not checked in

QStringList entriesOf(const CardOrderModel *model)
{
    QStringList out;
    for (const card_order_struct &row : model->rows())
        out << row.cardNo;
    return out;
}

int recorded(const orvtest::LocalVenue &venue)
{
    int n = 0;
    for (const QJsonValue &r : venue.requestsTo(QStringLiteral("/baa01/selfInput")))
        n += r.toObject().value(QStringLiteral("code")).toString() == QLatin1String("200") ? 1 : 0;
    return n;
}

}   // namespace

class TestModule7Scenario : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void entriesOnTheScreen();
    void wristbandInTheProgram();
};

void TestModule7Scenario::initTestCase()
{
    orvtest::registerAppQmlTypes();
    Module7Register().init();
}

void TestModule7Scenario::entriesOnTheScreen()
{
    orvtest::LocalVenue venue;
    QVERIFY2(venue.start(), lastWait());
    orvtest::setWaitDiagnosis([&venue] { return venue.summary(); });
    orvtest::VenueTerminal terminal(venue);
    QVERIFY2(terminal.connect() && terminal.loginByCard(QStringLiteral("0002"), QStringLiteral("ROOMINFO_CTRL")),
             qPrintable(terminal.failure()));
    orvtest::ErrorToasts errors;

    QQmlEngine engine;
    orvtest::prepareAppEngine(&engine);
    orvtest::ScreenHost host(&engine, QStringLiteral("qrc:/qml/Module7/Module7.qml"));
    QObject *page = host.page();
    QVERIFY2(page, qPrintable(host.error()));
    auto *vm = page->property("vm").value<Module7Vm *>();
    QVERIFY(vm);
    orvtest::DialogScript script;
    QVERIFY(script.installOn(page));
    script.answerConfirmsOf(MainClass::getInstance());
    QVERIFY2(waitFor("the first load", [&] { return venue.requestsTo(QStringLiteral("/baa01/getTrmSelfOdrDetail")).size() == 1; }),
             lastWait());
    QCOMPARE(vm->totalCount(), 0);

    // a swipe records one entry: the count, the entry list and the card types follow
    terminal.swipeStaffCard(kGuestChip);
    QCOMPARE(recorded(venue), 1);
    QCOMPARE(vm->totalCount(), 1);
    QCOMPARE(entriesOf(vm->pOrderModel()), QStringList({"0041"}));
    QCOMPARE(vm->pCardTypeModel()->rowCount(), 1);
    QCOMPARE(vm->pCardTypeModel()->rows().first().sumNum, 1);
    QCOMPARE(vm->itemName(), QStringLiteral("自助入场"));
    QVERIFY(vm->isEnabled());

    // the card has an entry now: the question first; declined records nothing
    script.expectConfirm(QStringLiteral("已录入数"), 0);
    terminal.swipeStaffCard(kGuestChip);
    QCOMPARE(recorded(venue), 1);
    script.expectConfirm(QStringLiteral("已录入数"), 1);
    terminal.swipeStaffCard(kGuestChip);
    QCOMPARE(recorded(venue), 2);
    QCOMPARE(vm->totalCount(), 2);

    // "输入手牌": a typed card number
    script.expectDialog(QStringLiteral("numKeyDlg"),
                        QVariantMap{{"dlgResult", true}, {"isRead", false}, {"inputText", "0042"}, {"cardUid", ""}});
    QMetaObject::invokeMethod(page, "inputCard");
    QVERIFY2(script.done(), qPrintable(script.report()));
    QCOMPARE(recorded(venue), 3);
    QCOMPARE(entriesOf(vm->pOrderModel()).count(QStringLiteral("0042")), 1);

    // a card not checked in: the venue's refusal, nothing recorded
    errors.shown.clear();
    terminal.swipeStaffCard(kFreeChip);
    QCOMPARE(recorded(venue), 3);
    QCOMPARE(errors.shown.size(), 1);
    QVERIFY2(errors.shown.first().contains(QStringLiteral("0100")), qPrintable(errors.shown.first()));
    QCOMPARE(vm->totalCount(), 3);
    QVERIFY(venue.rejections().isEmpty());
}

// The program opens the screen through ORVANE_OPEN_FUNCTION (the login made for the room board)
// and a wristband on its hand-card reader records an entry.
void TestModule7Scenario::wristbandInTheProgram()
{
    orvtest::LocalVenue venue;
    QVERIFY2(venue.start(), lastWait());
    orvtest::setWaitDiagnosis([&venue] { return venue.summary(); });
    orvtest::PadProcess pad(venue);
    orvtest::PadOptions options;
    options.openFunction = QStringLiteral("SELF_ORDER:ROOMINFO_CTRL");
    options.localSettings.insert(QStringLiteral("hand_card_device"), QStringLiteral("1"));
    QVERIFY2(pad.start(options), lastWait());
    QVERIFY2(pad.loginByCard(QStringLiteral("5A3C9E72"), QStringLiteral("SELF_ORDER")), lastWait());
    QElapsedTimer lastRead;
    QVERIFY2(waitFor("an entry recorded by the program",
                     [&] {
                         if (recorded(venue) > 0)
                             return true;
                         // read again until the screen listens (a card nobody takes is dropped)
                         if (recorded(venue) == 0 && venue.requestsTo(QStringLiteral("/baa01/getCardSelfOrder")).isEmpty()
                             && (!lastRead.isValid() || lastRead.elapsed() >= 1500)) {
                             lastRead.restart();
                             pad.queueHandCard(kGuestChip);
                         }
                         return false;
                     },
                     90000),
             lastWait());
    QCOMPARE(recorded(venue), 1);
}

QTEST_MAIN(TestModule7Scenario)
#include "tst_module7scenario.moc"
