// The clock pages' lists: single choice and toggle, the price and minute texts, the role tables.
#include "modules/module3/ServerModels.h"

#include "ServiceTestKit.h"

#include <QSignalSpy>
#include <QtTest>

class TestModule3Models : public QObject
{
    Q_OBJECT

private slots:
    void checkAndToggle();
    void texts_data();
    void texts();
    void roleTables();
    void clockTypes();
};

// Follows one model through refused rows, single choice, toggling and replacement; the signal
// counts build on each other, so the order of the steps matters.
void TestModule3Models::checkAndToggle()
{
    ServerItemModel model;
    orvtest::checkModel(&model);
    model.upate({{"S1", "足疗", 98, 60, 30, {}, false, false}, {"S2", "推拿", 128, 90, 45, {}, false, false}});
    // Created after the rows are in place, so the count covers the choices below and not the
    // filling of the model.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    // Outside the rows nothing changes and nothing is signalled.
    model.onChecked(2);
    // With two rows the valid ones are 0 and 1, so 2 and -1 are the nearest rows outside on either
    // side.
    model.onChecked(-1);
    model.onSelected(2);
    QCOMPARE(changed.count(), 0);

    model.onChecked(1);
    QCOMPARE(checkedItemId(model), QString("S2"));
    // Checking the checked row again keeps it and still repaints every row.
    model.onChecked(1);
    QCOMPARE(changed.count(), 2);
    const QList<QVariant> last = changed.last();
    QCOMPARE(last.at(0).toModelIndex().row(), 0);
    QCOMPARE(last.at(1).toModelIndex().row(), 1);
    // An empty role list in dataChanged tells a view that any role may have changed, so the old
    // and the new choice are both redrawn.
    QVERIFY(last.at(2).value<QVector<int>>().isEmpty());
    QVERIFY(!model.getAll().at(0).isChecked && model.getAll().at(1).isChecked);

    model.onSelected(0);
    QVERIFY(model.getAll().at(0).isSelected);
    model.onSelected(0);
    QVERIFY(!model.getAll().at(0).isSelected);
    // Two signals from the checks plus one from each of the two toggles.
    QCOMPARE(changed.count(), 4);

    // A replacement carries its own marks.
    model.upate({{"S3", "采耳", 0, 20, 0, {}, false, false}});
    QVERIFY(checkedItemId(model).isEmpty());
}

void TestModule3Models::texts_data()
{
    QTest::addColumn<double>("price");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<QString>("priceText");
    QTest::addColumn<QString>("minutesText");
    QTest::newRow("zero") << 0.0 << 0 << "¥0.00" << "0分";
    QTest::newRow("whole") << 98.0 << 60 << "¥98.00" << "60分";
    // A negative count is shown with its sign, not cut to zero.
    QTest::newRow("negative minutes") << 12.5 << -5 << "¥12.50" << "-5分";
}

void TestModule3Models::texts()
{
    QFETCH(double, price);
    QFETCH(int, minutes);
    QFETCH(QString, priceText);
    QFETCH(QString, minutesText);
    ServerItemModel tiles;
    // The same minutes go in as duration and as added time, so one expected text serves both
    // roles.
    tiles.upate({{"S1", "足疗", price, minutes, minutes, {}, false, false}});
    QCOMPARE(orvtest::roleValue(tiles, 0, "price").toString(), priceText);
    QCOMPARE(orvtest::roleValue(tiles, 0, "times").toString(), minutesText);
    QCOMPARE(orvtest::roleValue(tiles, 0, "addTimes").toString(), minutesText);
    OnServerItemModel lines;
    on_server_struct line;
    line.price = price;
    line.times = minutes;
    lines.upate({line});
    QCOMPARE(orvtest::roleValue(lines, 0, "price").toString(), priceText);
    QCOMPARE(orvtest::roleValue(lines, 0, "times").toString(), minutesText);
}

void TestModule3Models::roleTables()
{
    OnServerItemModel lines;
    orvtest::checkModel(&lines);
    on_server_struct line;
    line.orderId = "O1";
    line.itemId = "S1";
    line.typeName = "点钟";
    lines.upate({line});
    const QModelIndex at = lines.index(0, 0);
    // Roles 0 and 12 are not among those the model serves, and row 1 is past the single line; all
    // three must give an invalid value.
    QVERIFY(!lines.data(at, 0).isValid());
    QVERIFY(!lines.data(at, 12).isValid());
    QVERIFY(!lines.data(lines.index(1, 0), OnServerItemModel::ItemIdRole).isValid());
    QCOMPARE(lines.data(at, OnServerItemModel::OrderIdRole).toString(), QString("O1"));
    // The line above sets neither the status nor the refund mark, so these are the values a fresh
    // on_server_struct brings along.
    QCOMPARE(lines.data(at, OnServerItemModel::OrderStatusRole).toString(), QString("0"));
    QCOMPARE(lines.data(at, OnServerItemModel::IsVisRefundRole).toBool(), true);
    QCOMPARE(lines.roleNames().value(OnServerItemModel::TypeNameRole), QByteArray("typeName"));
    // Adding or removing a role changes these sizes, so the numbers have to follow the role
    // tables.
    QCOMPARE(lines.roleNames().size(), 11);
    QCOMPARE(ServerItemModel().roleNames().size(), 8);
    QCOMPARE(ServerTypeModel().roleNames().size(), 4);
}

void TestModule3Models::clockTypes()
{
    ServerTypeModel types;
    orvtest::checkModel(&types);
    types.update(ServerTypeModel::clockTypes());
    QStringList names;
    for (const server_type_struct &t : types.getAll())
        names << t.typeName;
    // The order counts: callers choose by row, and row 1 is type "1", row 2 type "2".
    QCOMPARE(names, (QStringList{"轮 钟", "点 钟", "选 钟", "捡 钟"}));
    QCOMPARE(types.checkedType(), QString("0"));
    QVERIFY(types.checkType("2"));
    QCOMPARE(types.checkedType(), QString("2"));
    // An unknown type is reported by false and leaves the earlier choice checked.
    QVERIFY(!types.checkType("9"));
    QCOMPARE(types.checkedType(), QString("2"));
    // getAll() hands out a copy.
    QList<server_type_struct> copy = types.getAll();
    // Writing to the list detaches it from any shared data, so the model's own mark must stay on
    // type "2".
    copy[0].isChecked = true;
    QCOMPARE(types.checkedType(), QString("2"));
}

QTEST_MAIN(TestModule3Models)
#include "tst_module3models.moc"
