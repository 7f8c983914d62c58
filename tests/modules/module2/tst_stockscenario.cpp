// Department stock and the personal sales summary end to end against the local venue: the
// cashier books two colas on a guest's hand card, opens the stock page, queries her two
// departments and prints; the decoded receipt shows the venue's stock after the sale. The
// personal summary shows the booked line and prints the area sales report.
#include "modules/module2/Module2Vm.h"
#include "modules/module2/SellSumVm.h"
#include "modules/module2/StockQryVm.h"

#include "AppQmlTypes.h"
#include "LocalVenue.h"
#include "ServiceTestKit.h"
#include "StockFixture.h"
#include "VenueTerminal.h"
#include "Waits.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QtTest>

#include <memory>

namespace {

const QString kCashier = QStringLiteral("0002");   // departments D01, D02
const QString kGuestCard = QStringLiteral("0041");

int tileOf(Module2Vm &vm, const QString &code)
{
    for (int i = 0; i < vm.itemList()->rowCount(); ++i) {
        if (vm.itemList()->getOne(i).itemId == code)
            return i;
    }
    return -1;
}

// The venue's stock of one department: item code -> quantity.
QMap<QString, double> stockOf(const orvtest::LocalVenue &venue, const QString &depart)
{
    QMap<QString, double> out;
    for (const QJsonValue &v : venue.state(QStringLiteral("stock")).value(QStringLiteral("stock")).toArray()) {
        const QJsonObject o = v.toObject();
        if (o.value(QStringLiteral("departNo")).toString() == depart)
            out.insert(o.value(QStringLiteral("itemCode")).toString(), o.value(QStringLiteral("num")).toDouble());
    }
    return out;
}

} // namespace

class TestStockScenario : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void stockAfterASale();

private:
    stocktest::ReceiptFile m_receipts;
};

void TestStockScenario::initTestCase()
{
    QVERIFY(m_receipts.setUp());
    orvtest::registerAppQmlTypes();
}

void TestStockScenario::stockAfterASale()
{
    orvtest::LocalVenue venue;
    QVERIFY2(venue.start(), orvtest::lastWait());
    orvtest::VenueTerminal terminal(venue);
    QVERIFY2(terminal.connect() && terminal.loginByCard(kCashier, QStringLiteral("CONSUME_CTRL")),
             qPrintable(terminal.failure()));
    const double colaBefore = stockOf(venue, "D02").value("1004");

    // Two colas booked on the guest's card, sold by the bar.
    {
        Module2Vm sale;
        sale.getItemListApi(QString(), QString(), QString());
        QVERIFY(sale.getOrderInfo(QString(), kGuestCard, QString()));
        const int cola = tileOf(sale, QStringLiteral("1004"));
        QVERIFY(cola >= 0);
        sale.addNewItem(cola, {{"itemId", "1004"}, {"itemName", "可乐"}, {"num", 2}, {"price", 12}, {"departNo", "D02"},
                               {"departName", "水吧"}, {"staffNo", kCashier}});
        QVERIFY(sale.save(QString()));
    }
    QCOMPARE(stockOf(venue, "D02").value("1004"), colaBefore - 2);
    m_receipts.clear();

    // The stock page, as the main page pushes it for "DEPART_STOCK".
    QVERIFY2(terminal.loginByCard(kCashier, QStringLiteral("DEPART_STOCK")), qPrintable(terminal.failure()));
    QQmlEngine engine;
    orvtest::prepareAppEngine(&engine);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qml/Module2/StockQry.qml")));
    std::unique_ptr<QObject> page(component.create());
    QVERIFY2(page, qPrintable(component.errorString()));
    auto *vm = page->property("vm").value<StockQryVm *>();
    QVERIFY(vm);
    QCOMPARE(vm->pSelectModel()->count(), 2);
    vm->selectDepart(1);
    vm->selectDepart(0);
    vm->query();
    QCOMPARE(venue.requestsTo(QStringLiteral("/bca01/getDepartStocks")).size(), 1);
    QCOMPARE(vm->pStockModel()->count(), 2);

    // What the page shows is the venue's stock without the zero lines.
    int expectedLines = 0;
    for (const DepartStockVm *depart : vm->pStockModel()->getAll()) {
        const QMap<QString, double> stock = stockOf(venue, depart->departNo());
        QMap<QString, double> shown;
        for (const DepartStockItemDto *line : depart->pStockItemModel()->getAll())
            shown.insert(line->code(), line->num());
        for (auto it = shown.begin(); it != shown.end(); ++it) {
            QVERIFY2(stock.contains(it.key()) && stock.value(it.key()) == it.value(), qPrintable(it.key()));
            QVERIFY(it.value() != 0.0);
        }
        expectedLines += shown.size();
    }
    QCOMPARE(vm->totalCount(), expectedLines);
    QCOMPARE(vm->pStockModel()->getAll().at(1)->departNo(), QStringLiteral("D02"));
    QVERIFY(expectedLines > 0);

    vm->print();
    const QString receipt = m_receipts.text();
    for (const QString &part : {QStringLiteral("库存余量"), QStringLiteral("前台 - <部门>"), QStringLiteral("水吧 - <部门>"),
                                QStringLiteral("总 计: 2 个部门, %1 项").arg(expectedLines),
                                QStringLiteral("备注: 已隐藏库存为 0 的项目"), QStringLiteral("工号:0002")})
        QVERIFY2(receipt.contains(part), qPrintable(receipt));
    const QStringList lines = m_receipts.lines();
    bool colaLine = false;
    for (const QString &l : lines)
        colaLine = colaLine || (l.contains(QStringLiteral("可乐")) && l.contains(QString::number(colaBefore - 2)));
    QVERIFY2(colaLine, qPrintable(receipt));
    page.reset();

    // The personal summary: the cashier's own sales of today, printed as the area report.
    m_receipts.clear();
    SellSumVm sums;
    sums.setStartTime(QDateTime::currentDateTime().addSecs(-3600).toString("yyyy-MM-dd HH:mm:ss"));
    sums.setEndTime(QDateTime::currentDateTime().addSecs(3600).toString("yyyy-MM-dd HH:mm:ss"));
    sums.query();
    QCOMPARE(venue.requestsTo(QStringLiteral("/bca01/getSellSumList")).size(), 1);
    QCOMPARE(sums.pSellSumModel()->count(), 1);
    const SellSumAreaVm *bar = sums.pSellSumModel()->getAll().first();
    QCOMPARE(bar->areaName(), QStringLiteral("水吧"));
    QCOMPARE(bar->totalNum(), 2.0);
    QCOMPARE(bar->totalAmount(), 24.0);
    QCOMPARE(orvtest::roleValue(*bar->pSellItemModel(), 0, "dataNo").toString(), QStringLiteral("牌·0041"));
    sums.print();
    const QString report = m_receipts.text();
    for (const char *part : {"区域统计报表", "水吧 - <区域>", "可乐", "24.00", "工号:0002"})
        QVERIFY2(report.contains(QString::fromUtf8(part)), qPrintable(report));

    // Combined: the venue sends the grouped form, one group per item category.
    sums.setIsOneItem(true);
    sums.query();
    const SellSumItemModel *grouped = sums.pSellSumModel()->getAll().first()->pSellItemModel();
    QCOMPARE(grouped->count(), 2);
    QCOMPARE(grouped->getAll().at(1).itemName, QStringLiteral("=【饮品】="));
    QCOMPARE(grouped->getAll().at(1).num, 2.0);
}

QTEST_MAIN(TestStockScenario)

#include "tst_stockscenario.moc"
