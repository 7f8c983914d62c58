// The service without items end to end against the local venue. The program opens the screen
// through the harness's hook (the menu does not offer it). In the test process a technician logs
// in, starts a service and ends it directly at once; then, for a service the venue started twenty
// minutes earlier, the direct end is refused and the end with two items on a hand card books them
// and prints the end receipt in the copies of "stop_server_print_count".
#include "modules/module6/EndServerVm.h"
#include "modules/module6/Module6Register.h"

#include "ClockScenario.h"
#include "PadProcess.h"

#include <QtTest>

#include <memory>

using namespace clockscenario;
using orvtest::lastWait;
using orvtest::waitFor;

namespace {

const QString kGuestCard = QStringLiteral("0043");

QVariantMap tileOf(const ItemModel *items, const QString &code)
{
    for (int i = 0; i < items->rowCount(); ++i) {
        const item_struct item = items->getOne(i);
        if (item.itemId == code)
            return {
                {"index", i}, {"itemId", item.itemId}, {"itemName", item.itemName}, {"price", item.price}};
    }
    return {};
}

}   // namespace

class TestModule6Scenario : public ScenarioFixture
{
    Q_OBJECT

public:
    TestModule6Scenario()
        : ScenarioFixture(QStringLiteral("qrc:/qml/Module6/Module6.qml"), [] { Module6Register().init(); })
    {
    }

private slots:
    void openedThroughTheHook();
    void startAndEndAtOnce();
    void endWithItemsAfterTwentyMinutes();

private:
    // The screen for the technician as the login opens it (the login's staff id is the staff number).
    QQuickItem *openFor(const QString &staffNo, const QString &page)
    {
        return openPage({{QStringLiteral("staffNo"), staffNo}, {QStringLiteral("staffId"), staffNo}}, page);
    }
    // The technician logs in and starts a service on the start page, which closes the screen.
    void startService(const QString &staffNo);
    int workStatusCalls() const
    {
        return venue.requestsTo(QStringLiteral("/bda01/updateStaffWorkStatus")).size();
    }
};

void TestModule6Scenario::startService(const QString &staffNo)
{
    QVERIFY(login(staffNo));
    orvtest::ScriptedToasts toasts;
    toasts.expect(QStringLiteral("操作成功"), QStringLiteral("success"));
    QQuickItem *start = openFor(staffNo, QStringLiteral("startServerPage"));
    QVERIFY2(start, lastWait());
    press(start, "startButton");
    QVERIFY2(closed(), lastWait());
    QVERIFY(toasts.done());
}

// The program itself, on the second terminal: the login for the service clock, then the screen the
// menu does not offer, which asks the venue for the technician's work state.
void TestModule6Scenario::openedThroughTheHook()
{
    orvtest::PadProcess pad(venue);
    orvtest::PadOptions options;
    options.openFunction = QStringLiteral("NO_ITEM_SERVER:STAFF_QTZ_CTRL");
    options.terminal = 1;
    QVERIFY2(pad.start(options), lastWait());
    const QString card = technician(venue, QStringLiteral("808")).value(QStringLiteral("card")).toString();
    QVERIFY2(pad.loginByCard(card, QStringLiteral("NO_ITEM_SERVER")), lastWait());
    QVERIFY2(waitFor("the work state asked for",
                     [&] { return !venue.requestsTo(QStringLiteral("/bda01/getStaffWorkInfo")).isEmpty(); }),
             lastWait());
    const QJsonObject asked = venue.requestsTo(QStringLiteral("/bda01/getStaffWorkInfo")).first().toObject();
    // Answered: the venue found the technician under the staff number the login gave as staff id.
    QCOMPARE(asked.value(QStringLiteral("device")).toString(), QStringLiteral("PAD02"));
    QCOMPARE(asked.value(QStringLiteral("code")).toString(), QStringLiteral("0"));
    pad.finish();
}

void TestModule6Scenario::startAndEndAtOnce()
{
    const QString tech = QStringLiteral("807");
    startService(tech);
    if (QTest::currentTestFailed())
        return;

    // Ended at once: the direct end goes through.
    orvtest::ScriptedToasts toasts;
    toasts.expect(QStringLiteral("操作成功"), QStringLiteral("success"));
    QQuickItem *end = openFor(tech, QStringLiteral("endServerPage"));
    QVERIFY2(end, lastWait());
    auto *endVm = end->property("endVm").value<EndServerVm *>();
    QCOMPARE(endVm->timeSpan(), QStringLiteral("0分钟"));
    press(end, "directEnd");
    QVERIFY2(closed(), lastWait());
    QCOMPARE(workStatusCalls(), 2);
    QVERIFY(toasts.done());
    for (const QJsonValue &v : venue.requestsTo(QStringLiteral("/bda01/updateStaffWorkStatus")))
        QCOMPARE(v.toObject().value(QStringLiteral("code")).toString(), QStringLiteral("0"));

    // The next visit finds the technician not serving.
    QVERIFY2(openFor(tech, QStringLiteral("startServerPage")), lastWait());
    host.closeTop();
}

void TestModule6Scenario::endWithItemsAfterTwentyMinutes()
{
    const QString tech = QStringLiteral("809");
    startService(tech);
    if (QTest::currentTestFailed())
        return;
    orvtest::ScriptedToasts toasts;
    toasts.expect(QStringLiteral("超过允许直接下钟时间"), QStringLiteral("error"));
    toasts.expect(QStringLiteral("操作成功"), QStringLiteral("success"));

    // The venue's service started twenty minutes earlier (the time rule reads the terminal's clock).
    const QJsonObject moved =
        venue.control("POST", QStringLiteral("service"), {{"staffNo", tech}, {"backMinutes", 20}});
    QVERIFY2(moved.value(QStringLiteral("ok")).toBool(), qPrintable(venue.summary()));

    QQuickItem *end = openFor(tech, QStringLiteral("endServerPage"));
    QVERIFY2(end, lastWait());
    auto *endVm = end->property("endVm").value<EndServerVm *>();
    QCOMPARE(endVm->timeSpan(), QStringLiteral("20分钟"));
    const int calls = workStatusCalls();
    press(end, "directEnd");
    QCOMPARE(toasts.shown().size(), 1);
    QCOMPARE(workStatusCalls(), calls);
    QCOMPARE(host.screens(), 1);

    // The technician's one work area is chosen by itself; its technician items are under the
    // category "技师项目", which the operator picks; two of them go on the guest's card.
    QCOMPARE(endVm->areaId(), QStringLiteral("D03"));
    QVERIFY(endVm->typeList()->rowCount() > 0);
    endVm->getItemListApi(QStringLiteral("T5"), QString(), QString());
    QCOMPARE(endVm->itemList()->rowCount(), 2);
    for (const char *code : {"5001", "5002"}) {
        const QVariantMap tile = tileOf(endVm->itemList(), QString::fromLatin1(code));
        QVERIFY2(!tile.isEmpty(), code);
        QMetaObject::invokeMethod(end, "tapItem", Q_ARG(QVariant, tile.value("index")),
                                  Q_ARG(QVariant, tile));
    }
    QCOMPARE(endVm->newItemList()->rowCount(), 2);
    script.expectDialog(
        QStringLiteral("numKeyDlg"),
        QVariantMap{{"dlgResult", true}, {"isRead", false}, {"cardUid", ""}, {"inputText", kGuestCard}});
    script.expectDialog(QStringLiteral("numKeyDlg"), QVariantMap{{"dlgResult", true}, {"inputText", "A12"}});
    script.expectDialog(
        QStringLiteral("staffQueryDlg"),
        QVariantMap{{"dlgResult", true}, {"staffId", "0002"}, {"staffNo", "0002"}, {"staffName", "周倩"}});
    QMetaObject::invokeMethod(end, "askCard");
    QMetaObject::invokeMethod(end, "askRoom");
    QMetaObject::invokeMethod(end, "askPusher");
    QVERIFY2(script.done(), qPrintable(script.report()));
    QCOMPARE(endVm->cardNo(), kGuestCard);

    terminal->clearReceipts();
    press(end, "bookEnd");
    QVERIFY2(closed(), lastWait());
    QCOMPARE(workStatusCalls(), calls + 1);
    QVERIFY(toasts.done());

    // The booking: the two lines on the card, without performer or clock type.
    const QJsonArray saves = venue.requestsTo(QStringLiteral("/bca01/saveHandCardOrder"));
    QCOMPARE(saves.size(), 1);
    QCOMPARE(saves.first().toObject().value(QStringLiteral("code")).toString(), QStringLiteral("0"));
    const QJsonArray booked = ordersOf(venue, kGuestCard);
    QCOMPARE(booked.size(), 2);

    const QString receipt = terminal->receiptText();
    QCOMPARE(receipt.count(QStringLiteral("结钟单")), 2);
    for (const char *part :
         {"技师号: 809", "手牌号: 0043", "位置号: A12", "服务时长: 20分钟", "经典足疗", "中式推拿"})
        QVERIFY2(receipt.contains(QString::fromUtf8(part)), qPrintable(receipt));
}

QTEST_MAIN(TestModule6Scenario)
#include "tst_module6scenario.moc"
