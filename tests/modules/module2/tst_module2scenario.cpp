// Consumption entry end to end against the local venue: the cashier logs in for "CONSUME_CTRL",
// a guest's hand card is read into the card dialog, a plain item and an item with tastes are
// added and saved; the receipt decodes to the lines, the venue has booked them and holds no lock.
// Then card A, card B and cancel: the venue holds no lock either.
#include "modules/module2/Module2Vm.h"

#include "DialogScript.h"
#include "LocalVenue.h"
#include "AppQmlTypes.h"
#include "PadProcess.h"
#include "VenueTerminal.h"
#include "Waits.h"
#include "printing/PrintFixture.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QtTest>

#include <memory>

namespace {

const QString kCashier = QStringLiteral("0002");   // departments D01, D02
const QString kGuestCard = QStringLiteral("0041");
const QString kGuestChip = QStringLiteral("3A100029");

QJsonArray partOf(const orvtest::LocalVenue &venue, const QString &part)
{
    return venue.state(part).value(part).toArray();
}

QJsonArray linesOf(const orvtest::LocalVenue &venue, const QString &cardNo)
{
    QJsonArray out;
    for (const QJsonValue &v : partOf(venue, QStringLiteral("orders"))) {
        if (v.toObject().value(QStringLiteral("cardNo")).toString() == cardNo)
            out.append(v);
    }
    return out;
}

QString remarkOf(const orvtest::LocalVenue &venue, const QString &cardNo)
{
    for (const QJsonValue &v : partOf(venue, QStringLiteral("cards"))) {
        if (v.toObject().value(QStringLiteral("cardNo")).toString() == cardNo)
            return v.toObject().value(QStringLiteral("remark")).toString();
    }
    return QString();
}

int tileOf(Module2Vm *vm, const QString &code)
{
    for (int i = 0; i < vm->itemList()->rowCount(); ++i) {
        if (vm->itemList()->getOne(i).itemId == code)
            return i;
    }
    return -1;
}

QVariantMap tile(Module2Vm *vm, int index)
{
    const item_struct item = vm->itemList()->getOne(index);
    return {{"itemId", item.itemId},     {"itemName", item.itemName}, {"price", item.price},
            {"unit", item.unit},         {"workKind", item.workKind}, {"isTemp", item.isTemp},
            {"isJsxm", item.isJsxm},     {"isMethod", item.isMethod}, {"isWeighed", item.isWeighed}};
}

} // namespace

class TestModule2Scenario : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void saleOnAHandCard();
    void replacedCardsLeaveNoLock();
    void wristbandReadInTheProgram();

private:
    QString m_receipts;
    std::unique_ptr<printtest::ConfigScope> m_print;
};

void TestModule2Scenario::initTestCase()
{
    // Receipts go to a file of this run, through our printer library.
    QVERIFY(printtest::prepareSettingsStore());
    m_receipts = QDir::current().absoluteFilePath(QStringLiteral("receipts.prn"));
    qputenv("ORVANE_PRINTERS", QFile::encodeName(m_receipts));
    printtest::useStandIn();
    printtest::setPrinterSettings({{"print", m_receipts}});
    orvtest::registerAppQmlTypes();
}

void TestModule2Scenario::saleOnAHandCard()
{
    orvtest::LocalVenue venue;
    QVERIFY2(venue.start(), orvtest::lastWait());
    orvtest::VenueTerminal terminal(venue);
    QVERIFY2(terminal.connect() && terminal.loginByCard(kCashier, QStringLiteral("CONSUME_CTRL")),
             qPrintable(terminal.failure()));

    QQmlEngine engine;
    orvtest::prepareAppEngine(&engine);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qml/Module2/Module2.qml")));
    orvtest::DialogScript script;
    // The card dialog reads the guest's hand card; a card remark is shown when the venue has one.
    script.expectDialog(QStringLiteral("numKeyDlg"),
                        QVariantMap{{"dlgResult", true}, {"isRead", true}, {"cardUid", kGuestChip}, {"inputText", ""}});
    if (!remarkOf(venue, kGuestCard).isEmpty())
        script.expectDialog(QStringLiteral("confirmDlg"), true);
    // The screen asks for the card from a timer, after its first load: the script is in place
    // before that.
    std::unique_ptr<QObject> page(component.create(engine.rootContext()));
    QVERIFY2(page, qPrintable(component.errorString()));
    QVERIFY(script.installOn(page.get()));
    auto *vm = page->property("vm").value<Module2Vm *>();
    QVERIFY(vm);
    QVERIFY2(orvtest::waitFor("the guest's card loaded", [&] { return vm->cardNo() == kGuestCard; }, 30000),
             orvtest::lastWait());
    QVERIFY2(orvtest::waitFor("the drinks", [&] { return tileOf(vm, "1004") >= 0; }, 30000), orvtest::lastWait());
    QCOMPARE(partOf(venue, QStringLiteral("locks")).size(), 1);

    // A plain item (one of the cashier's departments sells it: no department question) and a
    // drink with tastes.
    const int cola = tileOf(vm, QStringLiteral("1004"));
    QMetaObject::invokeMethod(page.get(), "tapItem", Q_ARG(QVariant, cola), Q_ARG(QVariant, tile(vm, cola)));
    const int tea = tileOf(vm, QStringLiteral("1001"));
    script.expectDialog(QStringLiteral("tasteDlg"),
                        QVariantMap{{"dlgResult", true},
                                    {"num", 2},
                                    {"remark", ""},
                                    {"tagIds", QVariantList{QVariantMap{
                                                   {"code", "TG1"},
                                                   {"tags", QVariantList{QVariantMap{{"code", "T11"}, {"name", "少冰"}}}}}}}});
    QMetaObject::invokeMethod(page.get(), "tapItem", Q_ARG(QVariant, tea), Q_ARG(QVariant, tile(vm, tea)));
    QCOMPARE(vm->newItemList()->rowCount(), 2);

    // Save; the screen then asks for the next card, which the cashier leaves.
    script.expectDialog(QStringLiteral("numKeyDlg"), QVariantMap{{"dlgResult", false}});
    QMetaObject::invokeMethod(page.get(), "saveOrder");
    QVERIFY2(script.done(), qPrintable(script.report()));

    QCOMPARE(venue.requestsTo(QStringLiteral("/bca01/saveHandCardOrder")).size(), 1);
    const QJsonArray booked = linesOf(venue, kGuestCard);
    QCOMPARE(booked.size(), 2);
    QCOMPARE(partOf(venue, QStringLiteral("locks")).size(), 0);
    const QString receipt = orvtest::decodeEscPosText(printtest::readBytes(m_receipts));
    for (const char *part : {"手牌号:0041", "可乐", "柠檬红茶", "备注: 少冰", "打印:0002-周倩"})
        QVERIFY2(receipt.contains(QString::fromUtf8(part)), qPrintable(receipt));
    QVERIFY2(!receipt.contains(QStringLiteral("少冰/")), qPrintable(receipt));   // no separator after the last taste
    QVERIFY(vm->cardNo().isEmpty());

    page.reset();   // closing the screen with nothing loaded releases nothing more
    QCOMPARE(partOf(venue, QStringLiteral("locks")).size(), 0);
}

void TestModule2Scenario::replacedCardsLeaveNoLock()
{
    orvtest::LocalVenue venue;
    QVERIFY2(venue.start(), orvtest::lastWait());
    orvtest::VenueTerminal terminal(venue);
    QVERIFY2(terminal.connect() && terminal.loginByCard(kCashier, QStringLiteral("CONSUME_CTRL")),
             qPrintable(terminal.failure()));
    {
        Module2Vm vm;
        QVERIFY(vm.getOrderInfo(QString(), QStringLiteral("0041"), QString()));
        QVERIFY(vm.getOrderInfo(QString(), QStringLiteral("0042"), QString()));
        const QJsonArray held = partOf(venue, QStringLiteral("locks"));
        QCOMPARE(held.size(), 1);
        QCOMPARE(held.first().toObject().value(QStringLiteral("cardNo")).toString(), QStringLiteral("0042"));
        vm.cleanData();
        QCOMPARE(partOf(venue, QStringLiteral("locks")).size(), 0);

        QVERIFY(vm.getOrderInfo(QString(), QStringLiteral("0043"), QString()));
    }
    // The screen closed with a card loaded: its lock goes with it.
    QCOMPARE(partOf(venue, QStringLiteral("locks")).size(), 0);
}

// The program itself: the consumption screen opens its card dialog, and the guest's wristband on
// the hand-card reader loads (and locks) the card's order.
void TestModule2Scenario::wristbandReadInTheProgram()
{
    orvtest::LocalVenue venue;
    QVERIFY2(venue.start(), orvtest::lastWait());
    orvtest::PadProcess pad(venue);
    orvtest::PadOptions options;
    options.openFunction = QStringLiteral("CONSUME_CTRL");
    options.localSettings.insert(QStringLiteral("hand_card_device"), QStringLiteral("1"));
    QVERIFY2(pad.start(options), orvtest::lastWait());
    QVERIFY2(pad.loginByCard(QStringLiteral("5A3C9E72"), QStringLiteral("CONSUME_CTRL")), orvtest::lastWait());
    QElapsedTimer lastRead;
    QVERIFY2(orvtest::waitFor(
                 "the guest's card locked by the program",
                 [&] {
                     for (const QJsonValue &v : partOf(venue, QStringLiteral("locks"))) {
                         if (v.toObject().value(QStringLiteral("cardNo")).toString() == kGuestCard)
                             return true;
                     }
                     // read again until the card dialog listens
                     if (!lastRead.isValid() || lastRead.elapsed() >= 1500) {
                         lastRead.restart();
                         pad.queueHandCard(kGuestChip);
                     }
                     return false;
                 },
                 60000),
             orvtest::lastWait());
    QVERIFY(!venue.requestsTo(QStringLiteral("/bca01/getCardOrderInfo")).isEmpty());
}

QTEST_MAIN(TestModule2Scenario)
#include "tst_module2scenario.moc"
