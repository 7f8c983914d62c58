// The service without items end to end against the local venue. The program opens the screen
// through the harness's hook (the menu does not offer it). In the test process a technician logs
// in, starts a service and ends it directly at once; then, for a service the venue started twenty
// minutes earlier, the direct end is refused and the end with two items on a hand card books them
// and prints the end receipt in the copies of "stop_server_print_count".
#include "modules/module6/EndServerVm.h"
#include "modules/module6/Module6Register.h"

#include "AppQmlTypes.h"
#include "ClockScenario.h"
#include "DialogScript.h"
#include "LocalVenue.h"
#include "PadProcess.h"
#include "VenueTerminal.h"
#include "Waits.h"

#include "app/MainClass.h"

#include <QtTest>

#include <memory>

using namespace clockscenario;
using orvtest::lastWait;
using orvtest::waitFor;

namespace {

const QString kScreen = QStringLiteral("qrc:/qml/Module6/Module6.qml");
const QString kGuestCard = QStringLiteral("0043");

QVariantMap tileOf(const ItemModel *items, const QString &code)
{
    for (int i = 0; i < items->rowCount(); ++i) {
        const item_struct item = items->getOne(i);
        if (item.itemId == code)
            return {{"index", i}, {"itemId", item.itemId}, {"itemName", item.itemName}, {"price", item.price}};
    }
    return {};
}

} // namespace

class TestModule6Scenario : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void openedThroughTheHook();
    void startAndEndAtOnce();
    void endWithItemsAfterTwentyMinutes();

private:
    // The screen for the technician as the login gives it (its staff id is the staff number).
    QQuickItem *openPage(const QString &staffNo, const QString &page);
    int workStatusCalls() const { return m_venue.requestsTo(QStringLiteral("/bda01/updateStaffWorkStatus")).size(); }

    orvtest::LocalVenue m_venue;
    std::unique_ptr<orvtest::VenueTerminal> m_terminal;
    ScreenHost m_host;
    orvtest::DialogScript m_script;
};

void TestModule6Scenario::initTestCase()
{
    QVERIFY2(m_venue.start(), lastWait());
    orvtest::setWaitDiagnosis([this] { return m_venue.summary(); });
    m_terminal = std::make_unique<orvtest::VenueTerminal>(m_venue);
    // Before the controller reads the local settings: two end receipts per booking.
    QVERIFY(m_terminal->printToFile({{QStringLiteral("stop_server_print_count"), QStringLiteral("2")}}));
    QVERIFY2(m_terminal->connect(), qPrintable(m_terminal->failure()));
    orvtest::registerAppQmlTypes();
    Module6Register().init();
    QVERIFY(m_host.start());
}

void TestModule6Scenario::cleanupTestCase()
{
    MainClass::getInstance()->cleanup();
}

QQuickItem *TestModule6Scenario::openPage(const QString &staffNo, const QString &page)
{
    QQuickItem *screen =
        m_host.open(kScreen, {{QStringLiteral("staffNo"), staffNo}, {QStringLiteral("staffId"), staffNo}});
    QQuickItem *found = screen ? waitForPage(screen, page) : nullptr;
    if (found && found->property("showDialog").isValid())
        m_script.installOn(found);
    return found;
}

// The program itself, on the second terminal: the login for the service clock, then the screen the
// menu does not offer, which asks the venue for the technician's work state.
void TestModule6Scenario::openedThroughTheHook()
{
    orvtest::PadProcess pad(m_venue);
    orvtest::PadOptions options;
    options.openFunction = QStringLiteral("NO_ITEM_SERVER:STAFF_QTZ_CTRL");
    options.terminal = 1;
    QVERIFY2(pad.start(options), lastWait());
    const QString card = technician(m_venue, QStringLiteral("808")).value(QStringLiteral("card")).toString();
    QVERIFY2(pad.loginByCard(card, QStringLiteral("NO_ITEM_SERVER")), lastWait());
    QVERIFY2(waitFor("the work state asked for",
                     [&] { return !m_venue.requestsTo(QStringLiteral("/bda01/getStaffWorkInfo")).isEmpty(); }),
             lastWait());
    const QJsonObject asked = m_venue.requestsTo(QStringLiteral("/bda01/getStaffWorkInfo")).first().toObject();
    // Answered: the venue found the technician under the staff number the login gave as staff id.
    QCOMPARE(asked.value(QStringLiteral("device")).toString(), QStringLiteral("PAD02"));
    QCOMPARE(asked.value(QStringLiteral("code")).toString(), QStringLiteral("0"));
    pad.finish();
}

void TestModule6Scenario::startAndEndAtOnce()
{
    const QString tech = QStringLiteral("807");
    QVERIFY2(m_terminal->loginByCard(tech, QStringLiteral("STAFF_QTZ_CTRL")), qPrintable(m_terminal->failure()));
    Toasts toasts;

    QQuickItem *start = openPage(tech, QStringLiteral("startServerPage"));
    QVERIFY2(start, lastWait());
    press(findItem(start, QStringLiteral("startButton")));
    QVERIFY2(waitFor("the screen closed after the start", [&] { return m_host.screens() == 0; }), lastWait());
    QVERIFY(toasts.shown.contains(QStringLiteral("success:操作成功")));

    // Ended at once: the direct end goes through.
    QQuickItem *end = openPage(tech, QStringLiteral("endServerPage"));
    QVERIFY2(end, lastWait());
    auto *endVm = end->property("endVm").value<EndServerVm *>();
    QCOMPARE(endVm->timeSpan(), QStringLiteral("0分钟"));
    press(findItem(end, QStringLiteral("directEnd")));
    QVERIFY2(waitFor("the screen closed after the end", [&] { return m_host.screens() == 0; }), lastWait());
    QCOMPARE(workStatusCalls(), 2);
    for (const QJsonValue &v : m_venue.requestsTo(QStringLiteral("/bda01/updateStaffWorkStatus")))
        QCOMPARE(v.toObject().value(QStringLiteral("code")).toString(), QStringLiteral("0"));

    // The next visit finds the technician not serving.
    QVERIFY2(openPage(tech, QStringLiteral("startServerPage")), lastWait());
    m_host.closeTop();
}

void TestModule6Scenario::endWithItemsAfterTwentyMinutes()
{
    const QString tech = QStringLiteral("809");
    QVERIFY2(m_terminal->loginByCard(tech, QStringLiteral("STAFF_QTZ_CTRL")), qPrintable(m_terminal->failure()));
    Toasts toasts;
    QQuickItem *start = openPage(tech, QStringLiteral("startServerPage"));
    QVERIFY2(start, lastWait());
    press(findItem(start, QStringLiteral("startButton")));
    QVERIFY2(waitFor("the screen closed after the start", [&] { return m_host.screens() == 0; }), lastWait());

    // The venue's service started twenty minutes earlier (the time rule reads the terminal's clock).
    const QJsonObject moved =
        m_venue.control("POST", QStringLiteral("service"), {{"staffNo", tech}, {"backMinutes", 20}});
    QVERIFY2(moved.value(QStringLiteral("ok")).toBool(), qPrintable(m_venue.summary()));

    QQuickItem *end = openPage(tech, QStringLiteral("endServerPage"));
    QVERIFY2(end, lastWait());
    auto *endVm = end->property("endVm").value<EndServerVm *>();
    QCOMPARE(endVm->timeSpan(), QStringLiteral("20分钟"));
    const int calls = workStatusCalls();
    press(findItem(end, QStringLiteral("directEnd")));
    QVERIFY(toasts.shown.contains(QStringLiteral("error:超过允许直接下钟时间")));
    QCOMPARE(workStatusCalls(), calls);
    QCOMPARE(m_host.screens(), 1);

    // The technician's one work area is chosen by itself; its technician items are under the
    // category "技师项目", which the operator picks; two of them go on the guest's card.
    QCOMPARE(endVm->areaId(), QStringLiteral("D03"));
    QVERIFY(endVm->typeList()->rowCount() > 0);
    endVm->getItemListApi(QStringLiteral("T5"), QString(), QString());
    QCOMPARE(endVm->itemList()->rowCount(), 2);
    for (const char *code : {"5001", "5002"}) {
        const QVariantMap tile = tileOf(endVm->itemList(), QString::fromLatin1(code));
        QVERIFY2(!tile.isEmpty(), code);
        QMetaObject::invokeMethod(end, "tapItem", Q_ARG(QVariant, tile.value("index")), Q_ARG(QVariant, tile));
    }
    QCOMPARE(endVm->newItemList()->rowCount(), 2);
    m_script.expectDialog(QStringLiteral("numKeyDlg"),
                          QVariantMap{{"dlgResult", true}, {"isRead", false}, {"cardUid", ""}, {"inputText", kGuestCard}});
    m_script.expectDialog(QStringLiteral("numKeyDlg"), QVariantMap{{"dlgResult", true}, {"inputText", "A12"}});
    m_script.expectDialog(QStringLiteral("staffQueryDlg"),
                          QVariantMap{{"dlgResult", true}, {"staffId", "0002"}, {"staffNo", "0002"}, {"staffName", "周倩"}});
    QMetaObject::invokeMethod(end, "askCard");
    QMetaObject::invokeMethod(end, "askRoom");
    QMetaObject::invokeMethod(end, "askPusher");
    QVERIFY2(m_script.done(), qPrintable(m_script.report()));
    QCOMPARE(endVm->cardNo(), kGuestCard);

    m_terminal->clearReceipts();
    press(findItem(end, QStringLiteral("bookEnd")));
    QVERIFY2(waitFor("the screen closed after the end", [&] { return m_host.screens() == 0; }), lastWait());
    QCOMPARE(workStatusCalls(), calls + 1);

    // The booking: the two lines on the card, without performer or clock type.
    const QJsonArray saves = m_venue.requestsTo(QStringLiteral("/bca01/saveHandCardOrder"));
    QCOMPARE(saves.size(), 1);
    QCOMPARE(saves.first().toObject().value(QStringLiteral("code")).toString(), QStringLiteral("0"));
    const QJsonArray booked = ordersOf(m_venue, kGuestCard);
    QCOMPARE(booked.size(), 2);

    const QString receipt = m_terminal->receiptText();
    QCOMPARE(receipt.count(QStringLiteral("结钟单")), 2);
    for (const char *part : {"技师号: 809", "手牌号: 0043", "位置号: A12", "服务时长: 20分钟", "经典足疗", "中式推拿"})
        QVERIFY2(receipt.contains(QString::fromUtf8(part)), qPrintable(receipt));
}

QTEST_MAIN(TestModule6Scenario)
#include "tst_module6scenario.moc"
