// The service without items end to end against the local venue: a technician starts a service
// and ends it directly at once; a service the venue started 20 minutes earlier cannot end
// directly, and its end books two items on the guest's card and prints the end receipt.
#include "modules/module6/EndServerVm.h"
#include "modules/module6/Module6Vm.h"
#include "modules/module6/StartServerVm.h"

#include "LocalVenue.h"
#include "VenueTerminal.h"
#include "Waits.h"

#include "net/GlobalConfig.h"

#include <QtTest>

namespace {
const QString kTechnician = QStringLiteral("802");
const QString kGuestCard = QStringLiteral("0041");

int entryPage(const QString &staffNo)
{
    Module6Vm entry;
    entry.init(staffNo, staffNo);   // the login hands the staff number as the staff id
    return entry.operStatus();
}

QJsonArray linesOf(const orvtest::LocalVenue &venue, const QString &cardNo)
{
    QJsonArray out;
    for (const QJsonValue &v : venue.state(QStringLiteral("orders")).value(QStringLiteral("orders")).toArray()) {
        if (v.toObject().value(QStringLiteral("cardNo")).toString() == cardNo)
            out.append(v);
    }
    return out;
}
} // namespace

class TestModule6Scenario : public QObject
{
    Q_OBJECT

private slots:
    void serviceAtTheVenue();
};

void TestModule6Scenario::serviceAtTheVenue()
{
    orvtest::LocalVenue venue;
    QVERIFY2(venue.start(), orvtest::lastWait());
    orvtest::VenueTerminal terminal(venue);
    QVERIFY(terminal.printToFile());
    QVERIFY2(terminal.connect() && terminal.loginByCard(kTechnician, QStringLiteral("STAFF_QTZ_CTRL")),
             qPrintable(terminal.failure()));
    GlobalConfig::getInstance()->stopServerPrintCount = 1;
    *GlobalConfig::getInstance()->workAreaList() = {{"D02", "水吧"}, {"D04", "餐厅"}};

    // Start and end directly at once.
    Module6Vm entry;
    entry.init(kTechnician, kTechnician);
    QCOMPARE(entry.operStatus(), 1);
    {
        StartServerVm start;
        start.init(entry.pStaffWorkInfo());
        QVERIFY(start.startServer());
    }
    Module6Vm serving;
    serving.init(kTechnician, kTechnician);
    QCOMPARE(serving.operStatus(), 2);
    {
        EndServerVm end;
        end.init(serving.pStaffWorkInfo());
        QVERIFY(end.stopServer());
    }
    QCOMPARE(entryPage(kTechnician), 1);

    // A service that began 20 minutes ago.
    {
        StartServerVm start;
        start.init(entry.pStaffWorkInfo());
        QVERIFY(start.startServer());
    }
    QVERIFY(!venue.control("POST", QStringLiteral("service"), {{"staffNo", kTechnician}, {"backMinutes", 20}})
                 .isEmpty());
    Module6Vm late;
    late.init(kTechnician, kTechnician);
    QCOMPARE(late.operStatus(), 2);
    EndServerVm end;
    end.init(late.pStaffWorkInfo());
    QCOMPARE(end.timeSpan(), QStringLiteral("20分钟"));
    QVERIFY(!end.stopServer());
    QCOMPARE(entryPage(kTechnician), 2);

    end.selectArea(QStringLiteral("D02"), QStringLiteral("水吧"));
    QVERIFY(end.itemList()->rowCount() >= 2);
    const QJsonArray before = linesOf(venue, kGuestCard);
    for (int i = 0; i < 2; ++i) {
        const item_struct item = end.itemList()->getOne(i);
        end.addNewItem(i, {{"itemId", item.itemId}, {"itemName", item.itemName}, {"price", item.price},
                           {"num", 1}, {"status", 1}, {"remark", ""}});
    }
    QVERIFY(end.getOrderInfo(QString(), kGuestCard));
    QVERIFY(end.stopServer(2));
    QCOMPARE(linesOf(venue, kGuestCard).size(), before.size() + 2);
    QCOMPARE(entryPage(kTechnician), 1);

    const QString printed = terminal.receipts().join(QLatin1Char('\n'));
    QVERIFY2(printed.contains(QStringLiteral("结钟单")), qPrintable(printed));
    QVERIFY2(printed.contains(end.itemList()->getOne(0).itemName), qPrintable(printed));
}

QTEST_MAIN(TestModule6Scenario)
#include "tst_module6scenario.moc"
