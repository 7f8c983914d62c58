// The list models of the stock page, the sales summaries and the package-ticket dialog, each
// under the model tester: the department choice, the two nested structures (outer rows that own
// the inner models) and the flat list of heads and lines the stock page shows.
#include "modules/module2/ChgTpVm.h"
#include "modules/module2/SellSumModels.h"
#include "modules/module2/StockModels.h"

#include "ModelSpies.h"
#include "StockFixture.h"
#include "ServiceTestKit.h"

#include "serializer/QJsonSerializer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using m2test::ModelSpies;
using orvtest::roleValue;
using namespace stocktest;

namespace {

// A reply's "data" mapped as the request road maps it.
template<class Result>
std::unique_ptr<Result> reply(const QJsonArray &data)
{
    auto res = std::make_unique<Result>(nullptr);
    QJsonSerializer().deserialize(QJsonObject{{"code", "0"}, {"msg", "ok"}, {"data", data}}, res.get());
    return res;
}

QStringList column(const QAbstractItemModel &model, const QByteArray &role)
{
    QStringList out;
    for (int i = 0; i < model.rowCount(); ++i)
        out.append(roleValue(model, i, role).toString());
    return out;
}

} // namespace

class TestStockSalesModels : public QObject
{
    Q_OBJECT

private slots:
    void departChoice();
    void departStock();
    void countAfterEveryRefresh();
    void nullEntriesSkipped();
    void stockLinesFollowResets();
    void replacedRowsLeaveLater();
    void sellSumForms();
    void sellSumGroupTotal_data();
    void sellSumGroupTotal();
    void sellSumLineNames_data();
    void sellSumLineNames();
    void ticketChoice();
};

void TestStockSalesModels::departChoice()
{
    StockSelectModel model;
    orvtest::checkModel(&model);
    model.update({{"D1", "前台"}, {"D2", "水吧"}, {"D3", "餐厅"}});
    QCOMPARE(model.count(), 3);
    QCOMPARE(column(model, "areaName"), (QStringList{"前台", "水吧", "餐厅"}));
    QVERIFY(!model.hasSelected());

    // Taps in any order; the codes come in list order. A toggle tells one row, role 3 only.
    ModelSpies spies(&model);
    model.toggle(2);
    model.toggle(0);
    model.toggle(7);
    model.toggle(-1);
    QCOMPARE(spies.changes.size(), 2);
    QCOMPARE(spies.range(0), qMakePair(2, 2));
    QCOMPARE(spies.roles(0), QVector<int>{StockSelectModel::IsSelectedRole});
    QCOMPARE(model.selectedIds(), (QList<QString>{"D1", "D3"}));
    QCOMPARE(model.selectedCount(), 2);
    QCOMPARE(roleValue(model, 2, "isSelected"), QVariant(true));

    model.toggle(2);
    QCOMPARE(model.selectedIds(), QList<QString>{"D1"});
    model.setAllSelected(true);
    QCOMPARE(model.selectedCount(), 3);
    QCOMPARE(spies.resets.size(), 1);
    model.update({{"D1", "前台"}});
    QVERIFY(!model.hasSelected());
}

void TestStockSalesModels::departStock()
{
    auto res = reply<GetDepartStocks>(
        {depart("D1", {stockLine("a", -0.5), stockLine("b", 0), stockLine("c", 10), stockLine("d", 10.01)}),
         depart("D2", {stockLine("e", 3)}), depart("D3", {})});
    DepartStockModel model;
    orvtest::checkModel(&model);
    ModelSpies spies(&model);
    model.update(res->data());
    QCOMPARE(spies.resets.size(), 1);
    QCOMPARE(model.count(), 3);
    QCOMPARE(column(model, "departName"), (QStringList{"部D1", "部D2", "部D3"}));
    QCOMPARE(column(model, "itemCount"), (QStringList{"4", "1", "0"}));
    // Only stock below zero counts as a warning; zero does not.
    QCOMPARE(column(model, "warnCount"), (QStringList{"1", "0", "0"}));
    QCOMPARE(model.totalCount(), 5);
    QCOMPARE(model.totalWarnCount(), 1);

    // The inner model of a row, handed out by role, holds copies of the lines.
    auto *lines = qobject_cast<StockItemModel *>(roleValue(model, 0, "itemList").value<QObject *>());
    QVERIFY(lines);
    orvtest::checkModel(lines);
    QCOMPARE(lines, model.getAll().first()->pStockItemModel());
    QCOMPARE(column(*lines, "code"), (QStringList{"a", "b", "c", "d"}));
    QCOMPARE(roleValue(*lines, 0, "num").toDouble(), -0.5);
    QCOMPARE(roleValue(*lines, 0, "amount"), QVariant("1.00"));
    QCOMPARE(roleValue(*lines, 0, "unit"), QVariant("瓶"));
    QVERIFY(lines->getAll().first() != res->data().first()->list().first());
    QVERIFY(!roleValue(*lines, 0, "nope").isValid());
    QVERIFY(!lines->data(lines->index(9), StockItemModel::CodeRole).isValid());
    res.reset();   // the reply goes; the model's copies stay
    QCOMPARE(roleValue(*lines, 3, "num").toDouble(), 10.01);

    model.clear();
    QCOMPARE(model.count(), 0);
    QCOMPARE(model.totalCount(), 0);
}

// The stock page redraws on `count`: the three stock models announce it after every refresh and
// every choice of all departments, also when the number of rows stays.
void TestStockSalesModels::countAfterEveryRefresh()
{
    StockSelectModel select;
    select.update({{"D1", "前台"}, {"D2", "水吧"}});
    QSignalSpy selectCount(&select, &StockSelectModel::countChanged);
    select.refresh();
    QCOMPARE(selectCount.count(), 1);
    select.setAllSelected(true);
    QCOMPARE(selectCount.count(), 2);
    select.update({{"D1", "前台"}, {"D2", "水吧"}});
    QCOMPARE(selectCount.count(), 3);

    auto res = reply<GetDepartStocks>({depart("D1", {stockLine("a", 1)})});
    DepartStockModel stock;
    stock.update(res->data());
    QSignalSpy stockCount(&stock, &DepartStockModel::countChanged);
    stock.refresh();
    QCOMPARE(stockCount.count(), 1);
    StockItemModel *lines = stock.getAll().first()->pStockItemModel();
    QSignalSpy lineCount(lines, &StockItemModel::countChanged);
    lines->refresh();
    QCOMPARE(lineCount.count(), 1);
}

void TestStockSalesModels::nullEntriesSkipped()
{
    auto res = reply<GetDepartStocks>({depart("D1", {stockLine("a", 1), stockLine("b", -1)})});
    QList<DepartStockDto *> departs = res->data();
    departs.prepend(nullptr);
    QList<DepartStockItemDto *> lines = departs.at(1)->list();
    lines.insert(1, nullptr);
    departs.at(1)->setList(lines);
    DepartStockModel model;
    model.update(departs);
    QCOMPARE(model.count(), 1);
    QCOMPARE(model.getAll().first()->itemCount(), 2);
    QCOMPARE(model.getAll().first()->warnCount(), 1);
    QCOMPARE(model.getAll().first()->pStockItemModel()->count(), 2);
}

void TestStockSalesModels::stockLinesFollowResets()
{
    DepartStockModel departs;
    StockLineModel lines;
    orvtest::checkModel(&lines);
    lines.setSource(&departs);
    QCOMPARE(lines.count(), 0);

    auto res = reply<GetDepartStocks>(
        {depart("D1", {stockLine("a", -2), stockLine("b", 4)}), depart("D2", {}), depart("D3", {stockLine("c", 0)})});
    ModelSpies spies(&lines);
    departs.update(res->data());
    QCOMPARE(spies.resets.size(), 1);
    // Heads and lines in one list: D1, a, b, D2, D3, c.
    QCOMPARE(lines.count(), 6);
    QCOMPARE(column(lines, "isHead"), (QStringList{"true", "false", "false", "true", "true", "false"}));
    QCOMPARE(column(lines, "departName"), (QStringList{"部D1", "部D1", "部D1", "部D2", "部D3", "部D3"}));
    QCOMPARE(column(lines, "code"), (QStringList{"", "a", "b", "", "", "c"}));
    QCOMPARE(roleValue(lines, 0, "warnCount"), QVariant(1));
    QCOMPARE(roleValue(lines, 0, "itemCount"), QVariant(2));
    QCOMPARE(roleValue(lines, 1, "num").toDouble(), -2.0);
    QCOMPARE(roleValue(lines, 5, "unit"), QVariant("瓶"));

    departs.update({});
    QCOMPARE(lines.count(), 0);
    QCOMPARE(spies.resets.size(), 2);
}

// Rows replaced while views may still hold their inner models: the rows and their models go
// later, not at once.
void TestStockSalesModels::replacedRowsLeaveLater()
{
    auto stock = reply<GetDepartStocks>({depart("D1", {stockLine("a", 1)})});
    DepartStockModel departs;
    departs.update(stock->data());
    QPointer<DepartStockVm> oldDepart = departs.getAll().first();
    QPointer<StockItemModel> oldLines = oldDepart->pStockItemModel();
    departs.update(stock->data());
    QVERIFY(oldDepart && oldLines);
    QVERIFY(departs.getAll().first() != oldDepart);

    auto sums = reply<GetSumList>({summary("水吧", 1, 10, {sale("茶", 1, 10)})});
    SellSumModel blocks;
    blocks.update(sums->data());
    QPointer<SellSumAreaVm> oldBlock = blocks.getAll().first();
    QPointer<SellSumItemModel> oldItems = oldBlock->pSellItemModel();
    blocks.update(sums->data());
    QVERIFY(oldBlock && oldItems);

    QTRY_VERIFY(!oldDepart && !oldBlock);
    QTRY_VERIFY(!oldLines && !oldItems);
}

void TestStockSalesModels::sellSumForms()
{
    auto res = reply<GetSumList>({
        // grouped: 1 + 2 in the first group, nothing in the second
        summary("水吧", 99, 999, {}, {group("饮品", {sale("茶", 1, 10), sale("奶", 2, 20)}), group("空", {})}),
        // flat wins over grouped
        summary("餐厅", 4, 40, {sale("面", 4, 40)}, {group("主食", {sale("饭", 1, 5)})}),
        // neither: no block
        summary("前台", 0, 0, {}, {}),
    });
    SellSumModel model;
    orvtest::checkModel(&model);
    ModelSpies spies(&model);
    model.update(res->data());
    QCOMPARE(spies.resets.size(), 1);
    QCOMPARE(model.count(), 2);
    QCOMPARE(column(model, "areaName"), (QStringList{"水吧", "餐厅"}));
    // The server's totals, not the lines' sums.
    QCOMPARE(roleValue(model, 0, "totalNum").toDouble(), 99.0);
    QCOMPARE(roleValue(model, 0, "totalAmount").toDouble(), 999.0);

    auto *grouped = qobject_cast<SellSumItemModel *>(roleValue(model, 0, "orderList").value<QObject *>());
    QVERIFY(grouped);
    orvtest::checkModel(grouped);
    QCOMPARE(column(*grouped, "itemName"), (QStringList{"茶", "奶", "=【饮品】="}));
    const sell_sum_item_struct total = grouped->getAll().at(2);
    QVERIFY(total.isParent);
    QCOMPARE(total.num, 3.0);
    QCOMPARE(total.amount, 30.0);
    QCOMPARE(total.price, 0.0);
    QVERIFY(total.unit.isEmpty() && total.staffNo.isEmpty() && total.createTime.isEmpty());
    QVERIFY(!grouped->getAll().at(0).isParent);

    auto *flat = model.getAll().at(1)->pSellItemModel();
    QCOMPARE(column(*flat, "itemName"), QStringList{"面"});
    QCOMPARE(roleValue(*flat, 0, "staffName"), QVariant("李"));
    QCOMPARE(roleValue(*flat, 0, "createTime"), QVariant("2026-12-14 10:00:00"));
}

// A group's subtotal is the sum of its lines as shown (each rounded to the cent), so the lines the
// operator adds up make the subtotal under them.
void TestStockSalesModels::sellSumGroupTotal_data()
{
    QTest::addColumn<QList<double>>("amounts");
    QTest::addColumn<double>("total");

    QTest::newRow("whole") << QList<double>{10, 20} << 30.0;
    // each 0.35 kg at 39.90 shows 13.97: the subtotal 27.94, not 27.93 of the raw sum
    QTest::newRow("two half cents up") << QList<double>{0.35 * 39.9, 0.35 * 39.9} << 27.94;
    // three lines showing 1.00 each: 3.00, not 3.01 of the raw sum
    QTest::newRow("fractions down") << QList<double>{1.004, 1.004, 1.004} << 3.0;
    QTest::newRow("a refund beside a half cent") << QList<double>{1.005, -0.334} << 0.68;
    QTest::newRow("noise of a sum") << QList<double>{0.1, 0.2} << 0.3;
}

void TestStockSalesModels::sellSumGroupTotal()
{
    QFETCH(QList<double>, amounts);
    QFETCH(double, total);
    QJsonArray lines;
    for (const double amount : amounts)
        lines.append(sale(QStringLiteral("茶%1").arg(lines.size()), 1, amount));
    auto res = reply<GetSumList>({summary("水吧", 0, 0, {}, {group("饮品", lines)})});
    SellSumModel model;
    model.update(res->data());
    QCOMPARE(model.count(), 1);
    const QList<sell_sum_item_struct> rows = model.getAll().at(0)->pSellItemModel()->getAll();
    QCOMPARE(rows.size(), amounts.size() + 1);
    QVERIFY(rows.last().isParent);
    QCOMPARE(rows.last().amount, total);
}

void TestStockSalesModels::sellSumLineNames_data()
{
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("room");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("dataNo");

    // The shown name prefers the room, "dataNo" the card.
    QTest::newRow("both") << "0041" << "V08" << "[V08]茶" << "牌·0041";
    QTest::newRow("card") << "0041" << "" << "[0041]茶" << "牌·0041";
    QTest::newRow("room") << "" << "V08" << "[V08]茶" << "房·V08";
    QTest::newRow("neither") << "" << "" << "茶" << "";
}

void TestStockSalesModels::sellSumLineNames()
{
    QFETCH(QString, card);
    QFETCH(QString, room);
    QFETCH(QString, name);
    QFETCH(QString, dataNo);
    auto res = reply<GetSumList>({summary("水吧", 1, 10, {sale("茶", 1, 10, card, room)})});
    SellSumItemModel model;
    model.update(res->data().first()->list());
    QCOMPARE(roleValue(model, 0, "itemName").toString(), name);
    QCOMPARE(roleValue(model, 0, "dataNo").toString(), dataNo);
    // The record keeps the plain name for the printed report.
    QCOMPARE(model.getAll().first().itemName, QStringLiteral("茶"));
}

void TestStockSalesModels::ticketChoice()
{
    auto res = reply<GetPkgTktsList>({QJsonObject{{"id", "T1"}, {"name", "门票"}, {"isPackTicket", 0}, {"price", 98}},
                                      QJsonObject{{"id", "T2"}, {"name", "套票"}, {"isPackTicket", 1}, {"price", 198}},
                                      QJsonObject{{"id", "T3"}, {"name", "儿童"}, {"isPackTicket", 2}, {"price", 48}}});
    ChgTpModel model;
    orvtest::checkModel(&model);
    model.update(res->data());
    QCOMPARE(column(model, "name"), (QStringList{"门票", "套票", "儿童"}));
    QCOMPARE(roleValue(model, 1, "price").toDouble(), 198.0);
    const QList<tp_struct> rows = model.getAll();
    QVERIFY(!rows.at(0).isPackTicket && rows.at(1).isPackTicket && !rows.at(2).isPackTicket);

    ModelSpies spies(&model);
    model.onSelect(0);
    model.onSelect(2);
    model.onSelect(5);
    QCOMPARE(spies.resets.size(), 2);
    QCOMPARE(column(model, "isSelected"), (QStringList{"false", "false", "true"}));
}

QTEST_GUILESS_MAIN(TestStockSalesModels)

#include "tst_stocksalesmodels.moc"
