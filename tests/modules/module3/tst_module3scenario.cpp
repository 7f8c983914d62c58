// The service clock end to end against the local venue: a technician logs in for
// "STAFF_QTZ_CTRL", starts a clock on a guest's hand card, the venue's clock runs on, a clock is
// added and the clock is stopped; the work voucher prints in the configured number of copies.
#include "modules/module3/DownServerVm.h"
#include "modules/module3/Module3Vm.h"
#include "modules/module3/UpServerVm.h"

#include "LocalVenue.h"
#include "VenueTerminal.h"
#include "Waits.h"

#include "net/GlobalConfig.h"

#include <QtTest>

namespace {
const QString kTechnician = QStringLiteral("801");
const QString kGuestCard = QStringLiteral("0041");

int tileOf(const ServerItemModel &model, const QString &code)
{
    for (int i = 0; i < model.rowCount(); ++i) {
        if (model.getAll().at(i).itemId == code)
            return i;
    }
    return -1;
}
} // namespace

class TestModule3Scenario : public QObject
{
    Q_OBJECT

private slots:
    void clockAtTheVenue();
};

void TestModule3Scenario::clockAtTheVenue()
{
    orvtest::LocalVenue venue;
    QVERIFY2(venue.start(), orvtest::lastWait());
    orvtest::VenueTerminal terminal(venue);
    QVERIFY(terminal.printToFile());
    QVERIFY2(terminal.connect() && terminal.loginByCard(kTechnician, QStringLiteral("STAFF_QTZ_CTRL")),
             qPrintable(terminal.failure()));
    GlobalConfig::getInstance()->stopServerPrintCount = 2;

    {
        Module3Vm entry;
        entry.init(kTechnician);
        QCOMPARE(entry.operStatus(), 1);
        UpServerVm up;
        up.init(entry.pStaffDetail(), entry.pServerList(), entry.pOnServerList());
        const int tile = tileOf(*up.pServerModel(), QStringLiteral("S01"));
        QVERIFY(tile >= 0);
        up.pServerModel()->onChecked(tile);
        QVERIFY(up.getOrderInfo(QString(), kGuestCard));
        QCOMPARE(up.cardNo(), kGuestCard);
        QVERIFY(up.save(QString()));
    }
    QCOMPARE(venue.requestsTo(QStringLiteral("/bda01/dirStartServer")).size(), 1);
    venue.advanceClock(10);

    Module3Vm entry;
    entry.init(kTechnician);
    QCOMPARE(entry.operStatus(), 2);
    DownServerVm down;
    down.init(entry.pStaffDetail(), entry.pServerList(), entry.pOnServerList());
    QCOMPARE(down.cardNo(), kGuestCard);
    QCOMPARE(down.surplus(), 50);
    QVERIFY(down.isAddEnabled() && down.isStopEnabled());
    down.addServer(QStringLiteral("S01"), 1);
    QCOMPARE(down.pOnServerModel()->rowCount(), 2);
    QCOMPARE(down.surplus(), 80);
    QVERIFY(down.stopServer());

    const QString printed = terminal.receipts().join(QLatin1Char('\n'));
    QCOMPARE(printed.count(QStringLiteral("加钟")), 2);   // the added clock, in both copies
    QVERIFY2(printed.contains(QStringLiteral("经典足疗")), qPrintable(printed));
    QVERIFY2(printed.contains(kGuestCard), qPrintable(printed));

    // The technician waits again.
    Module3Vm after;
    after.init(kTechnician);
    QCOMPARE(after.operStatus(), 1);
}

QTEST_MAIN(TestModule3Scenario)
#include "tst_module3scenario.moc"
