// The service clock end to end against the local venue: a technician logs in for
// "STAFF_QTZ_CTRL" with the staff card, starts a clock on a guest's hand card read into the card
// dialog, and, with the venue's clock advanced, adds clocks, changes the clock type, sees a line
// the venue pre-settled, refunds a line with a supervisor and stops the clock; the work voucher
// decodes with its "加钟" lines in the copies of "stop_server_print_count". A technician without
// the clock rights gets a running page that offers nothing and sends nothing.
#include "modules/module3/DownServerVm.h"
#include "modules/module3/Module3Register.h"
#include "modules/module3/UpServerVm.h"

#include "ClockScenario.h"

#include <QtTest>

#include <memory>

using namespace clockscenario;
using orvtest::lastWait;

namespace {

const QString kGuestCard = QStringLiteral("0042");

int tileOf(const ServerItemModel *model, const QString &itemId)
{
    for (int i = 0; i < model->getAll().size(); ++i) {
        if (model->getAll().at(i).itemId == itemId)
            return i;
    }
    return -1;
}

QList<bool> refundable(const DownServerVm *vm)
{
    QList<bool> out;
    for (const on_server_struct &line : vm->pOnServerModel()->getAll())
        out << line.isVisRefund;
    return out;
}

}   // namespace

class TestModule3Scenario : public ScenarioFixture
{
    Q_OBJECT

public:
    TestModule3Scenario()
        : ScenarioFixture(QStringLiteral("qrc:/qml/Module3/Module3.qml"), [] { Module3Register().init(); })
    {
    }

private slots:
    void clockFromStartToStop();
    void runningPageWithoutRights();
};

void TestModule3Scenario::clockFromStartToStop()
{
    const QString tech = QStringLiteral("806");
    QVERIFY(login(tech));
    orvtest::ScriptedToasts toasts;
    for (const char *text : {"起钟成功", "加钟成功", "更换成功", "退钟成功", "停钟成功"})
        toasts.expect(QString::fromUtf8(text), QStringLiteral("success"));

    // Waiting: the start-clock page. The guest's card is read in the card dialog, a room typed.
    QQuickItem *up = openPage({{"staffNo", tech}}, QStringLiteral("upServerPage"));
    QVERIFY2(up, lastWait());
    auto *upVm = up->property("upVm").value<UpServerVm *>();
    QVERIFY(upVm);
    QCOMPARE(upVm->staffNo(), tech);
    script.expectDialog(QStringLiteral("numKeyDlg"),
                        QVariantMap{{"dlgResult", true},
                                    {"isRead", true},
                                    {"cardUid", cardUid(venue, kGuestCard)},
                                    {"inputText", ""}});
    script.expectDialog(QStringLiteral("numKeyDlg"), QVariantMap{{"dlgResult", true}, {"inputText", "106"}});
    QMetaObject::invokeMethod(up, "askCard");
    QMetaObject::invokeMethod(up, "askRoom");
    QVERIFY2(script.done(), qPrintable(script.report()));
    QCOMPARE(upVm->cardNo(), kGuestCard);
    QCOMPARE(upVm->roomNo(), QStringLiteral("106"));

    const int s01 = tileOf(upVm->pServerModel(), QStringLiteral("S01"));
    QVERIFY(s01 >= 0);
    upVm->pServerModel()->onChecked(s01);
    upVm->pTypeModel()->onChecked(1);   // 点 钟
    QMetaObject::invokeMethod(up, "start");
    QVERIFY2(closed(), lastWait());
    QCOMPARE(toasts.shown().size(), 1);
    QJsonObject venueTech = technician(venue, tech);
    QCOMPARE(venueTech.value(QStringLiteral("workStatus")).toString(), QStringLiteral("5"));
    QCOMPARE(venueTech.value(QStringLiteral("cardNo")).toString(), kGuestCard);
    QCOMPARE(venueTech.value(QStringLiteral("roomNo")).toString(), QStringLiteral("106"));
    QCOMPARE(venue.requestsTo(QStringLiteral("/bda01/dirStartServer")).size(), 1);

    // Twenty minutes on: the running-clock page with forty of the sixty minutes left.
    venue.advanceClock(20);
    QQuickItem *down = openPage({{"staffNo", tech}}, QStringLiteral("downServerPage"));
    QVERIFY2(down, lastWait());
    auto *downVm = down->property("downVm").value<DownServerVm *>();
    QVERIFY(downVm);
    QCOMPARE(downVm->surplus(), 40);
    QCOMPARE(down->property("timeText").toString(), QStringLiteral("剩余40分"));
    QCOMPARE(downVm->cardNo(), kGuestCard);
    QVERIFY(downVm->isAddEnabled() && downVm->isStopEnabled() && downVm->isRefundEnabled());
    QCOMPARE(downVm->pTypeModel()->checkedType(), QStringLiteral("1"));

    // A long press on "加钟" adds two clocks of thirty minutes.
    script.expectDialog(QStringLiteral("numDlg"), QVariantMap{{"dlgResult", true}, {"num", "2"}});
    QMetaObject::invokeMethod(down, "addMany", Q_ARG(QVariant, QStringLiteral("S01")));
    QVERIFY2(script.done(), qPrintable(script.report()));
    QCOMPARE(toasts.shown().size(), 2);
    QCOMPARE(downVm->surplus(), 100);
    QCOMPARE(refundable(downVm), (QList<bool>{false, true, true}));

    // The venue pre-settles the last line; the next reload (a change of the clock type) shows it.
    const QJsonObject presettled = venue.control("POST", QStringLiteral("presettle"), {{"staffNo", tech}});
    QVERIFY2(presettled.value(QStringLiteral("ok")).toBool(), qPrintable(venue.summary()));
    downVm->chgAssignType(2);   // 选 钟
    QCOMPARE(toasts.shown().size(), 3);
    QCOMPARE(downVm->pTypeModel()->checkedType(), QStringLiteral("2"));
    QCOMPARE(downVm->pOnServerModel()->getAll().at(2).orderStatus, QStringLiteral("2"));
    QCOMPARE(refundable(downVm), (QList<bool>{false, true, false}));

    // The second line is refunded; the venue asks for a supervisor.
    script.expectAuth({QStringLiteral("0001"), QStringLiteral("0001"), QStringLiteral("林经理")});
    downVm->chargeBack(downVm->pOnServerModel()->getAll().at(1).orderId);
    QVERIFY2(script.done(), qPrintable(script.report()));
    QCOMPARE(toasts.shown().size(), 4);
    QCOMPARE(downVm->pOnServerModel()->rowCount(), 2);
    QCOMPARE(refundable(downVm), (QList<bool>{false, false}));   // the started clock, the pre-settled one

    // The stop: the screen closes and two vouchers print, the later line as "加钟".
    terminal->clearReceipts();
    QMetaObject::invokeMethod(down, "stop");
    QVERIFY2(closed(), lastWait());
    QVERIFY(toasts.done());
    const QString voucher = terminal->receiptText();
    QCOMPARE(voucher.count(QStringLiteral("[806][技师工作凭证]")), 2);
    QCOMPARE(voucher.count(QStringLiteral("项目: 经典足疗<选钟>")), 2);
    QCOMPARE(voucher.count(QStringLiteral("项目: 经典足疗<加钟>")), 2);
    QVERIFY2(voucher.contains(QStringLiteral("手牌: 0042")), qPrintable(voucher));
    QVERIFY2(voucher.contains(QStringLiteral("房间: 106")), qPrintable(voucher));

    venueTech = technician(venue, tech);
    QCOMPARE(venueTech.value(QStringLiteral("workStatus")).toString(), QStringLiteral("1"));
    const QJsonArray booked = ordersOf(venue, kGuestCard);
    QCOMPARE(booked.size(), 2);
    QCOMPARE(booked.at(1).toObject().value(QStringLiteral("workMode")).toString(), QStringLiteral("1"));
}

void TestModule3Scenario::runningPageWithoutRights()
{
    // 823 may use the clock but holds none of its rights: the start works, the running page
    // offers nothing, and what it is asked anyway is not sent.
    const QString tech = QStringLiteral("823");
    QVERIFY(login(tech));
    orvtest::ScriptedToasts toasts;
    toasts.expect(QStringLiteral("起钟成功"), QStringLiteral("success"));
    QQuickItem *up = openPage({{"staffNo", tech}}, QStringLiteral("upServerPage"));
    QVERIFY2(up, lastWait());
    auto *upVm = up->property("upVm").value<UpServerVm *>();
    script.expectDialog(
        QStringLiteral("numKeyDlg"),
        QVariantMap{{"dlgResult", true}, {"isRead", false}, {"cardUid", ""}, {"inputText", "0044"}});
    QMetaObject::invokeMethod(up, "askCard");
    upVm->pServerModel()->onChecked(tileOf(upVm->pServerModel(), QStringLiteral("S02")));
    QMetaObject::invokeMethod(up, "start");
    QVERIFY2(closed(), lastWait());

    QQuickItem *down = openPage({{"staffNo", tech}}, QStringLiteral("downServerPage"));
    QVERIFY2(down, lastWait());
    auto *downVm = down->property("downVm").value<DownServerVm *>();
    QVERIFY(!downVm->isAddEnabled() && !downVm->isChgEnabled() && !downVm->isRefundEnabled());
    QVERIFY(!downVm->isCardEnabled() && !downVm->isTypeEnabled() && !downVm->isStopEnabled());

    const qint64 before = venue.requests().size();
    downVm->addServer(QStringLiteral("S02"), 1);
    downVm->chgHandCard(QStringLiteral("0045"));
    downVm->chgAssignType(3);
    QMetaObject::invokeMethod(down, "stop");
    QVERIFY(!downVm->stopServer());
    QCOMPARE(venue.requests().size(), before);
    QCOMPARE(host.screens(), 1);
    QCOMPARE(technician(venue, tech).value(QStringLiteral("workStatus")).toString(), QStringLiteral("5"));
    QVERIFY2(script.done(), qPrintable(script.report()));
    QVERIFY(toasts.done());
}

QTEST_MAIN(TestModule3Scenario)
#include "tst_module3scenario.moc"
