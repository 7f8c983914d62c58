// The list model over row structs: roles from the table, and replacing the rows signals exactly
// what changed (a reset only when the row count changes, neighbouring rows as one range).
#include "common/RowListModel.h"

#include "ModelChanges.h"
#include "ServiceTestKit.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

struct StaffRow
{
    QString staffNo;
    QString name;
    int state = 0;
    double amount = 0;
};

// Needs no Q_OBJECT, as it adds no signals, slots or properties; the signals spied on below are
// inherited.
class StaffModel : public orv::RowListModel<StaffRow>
{
public:
    // The numbers run from 1 to 5, and the expected role lists below are in this ascending order.
    enum Roles { StaffNoRole = 1, NameRole, StateRole, AmountRole, BusyRole };
    // Each entry ties a role number to its name and to a reader for the value. The busy role has
    // no field of its own: it is computed from state, so it can change along with it.
    StaffModel()
        : RowListModel({{StaffNoRole, "staffNo", orv::field(&StaffRow::staffNo)},
                        {NameRole, "name", orv::field(&StaffRow::name)},
                        {StateRole, "state", orv::field(&StaffRow::state)},
                        {AmountRole, "amount", orv::field(&StaffRow::amount)},
                        {BusyRole, "busy", [](const StaffRow &r) { return QVariant(r.state == 2); }}})
    {
    }
};

QVector<StaffRow> threeRows()
{
    return {{"0001", "张三", 0, 10.5}, {"0002", "李四", 2, 0}, {"0003", "王五", 1, 99.99}};
}

QList<QVariantList> changes(const QSignalSpy &spy)
{
    return orvtest::dataChanges(spy);
}

} // namespace
// Must stand outside the anonymous namespace and before the first use. Qt then also accepts
// QVector<StaffRow> as a metatype, which addColumn and QFETCH need.
Q_DECLARE_METATYPE(StaffRow)

class TestRowListModel : public QObject
{
    Q_OBJECT

private slots:
    void rolesFromTheTable();
    void replacingRows_data();
    void replacingRows();
};

void TestRowListModel::rolesFromTheTable()
{
    StaffModel model;
    orvtest::checkModel(&model);
    model.refreshRows(threeRows());
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.roleNames().value(StaffModel::BusyRole), QByteArray("busy"));
    QCOMPARE(orvtest::roleValue(model, 1, "name").toString(), QStringLiteral("李四"));
    QCOMPARE(orvtest::roleValue(model, 2, "amount").toDouble(), 99.99);
    QCOMPARE(orvtest::roleValue(model, 1, "busy").toBool(), true);
    QCOMPARE(orvtest::roleValue(model, 0, "busy").toBool(), false);
    // A role number absent from the table yields an invalid QVariant.
    QVERIFY(!model.data(model.index(0), 99).isValid());
}

void TestRowListModel::replacingRows_data()
{
    QTest::addColumn<QVector<StaffRow>>("next");
    QTest::addColumn<bool>("reset");
    QTest::addColumn<QList<QVariantList>>("changed");

    // threeRows() builds a new vector on each call, so silence here depends on equal values, not
    // on shared storage.
    QTest::newRow("same rows") << threeRows() << false << QList<QVariantList>();
    QVector<StaffRow> oneState = threeRows();
    oneState[2].state = 2;   // also changes the derived role
    // State goes from 1 to 2, which turns busy from false to true, so both roles are reported for
    // row 2.
    QTest::newRow("one field, derived role too")
        << oneState << false << QList<QVariantList>{{2, 2, QVariantList{StaffModel::StateRole, StaffModel::BusyRole}}};
    QVector<StaffRow> two = threeRows();
    two[0].amount = 10.75;
    two[1].name = QStringLiteral("李四四");
    // Row 0 changes only its amount and row 1 only its name; the single signal for rows 0 to 1
    // carries both roles.
    QTest::newRow("two neighbouring rows: one range")
        << two << false << QList<QVariantList>{{0, 1, QVariantList{StaffModel::NameRole, StaffModel::AmountRole}}};
    // Going from three rows to two resets the model, and no dataChanged is expected besides it.
    QTest::newRow("fewer rows") << threeRows().mid(0, 2) << true << QList<QVariantList>();
    QTest::newRow("none") << QVector<StaffRow>() << true << QList<QVariantList>();
}

void TestRowListModel::replacingRows()
{
    QFETCH(QVector<StaffRow>, next);
    QFETCH(bool, reset);
    QFETCH(QList<QVariantList>, changed);

    StaffModel model;
    // The first fill comes before the spies are attached, as going from zero to three rows would
    // otherwise count as a reset.
    model.refreshRows(threeRows());
    orvtest::checkModel(&model);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy dataChanged(&model, &QAbstractItemModel::dataChanged);
    model.refreshRows(next);
    QCOMPARE(resets.count(), reset ? 1 : 0);
    // Each expected entry holds the first row, the last row and the list of roles.
    QCOMPARE(changes(dataChanged), changed);
    QCOMPARE(model.rowCount(), next.size());
    // Whichever signal was sent, the model must now serve the new rows.
    for (int i = 0; i < next.size(); ++i)
        QCOMPARE(orvtest::roleValue(model, i, "name").toString(), next.at(i).name);
}

// A QCoreApplication is enough here, as nothing is drawn. The moc output is included below because
// the test class is declared in this source file.
QTEST_GUILESS_MAIN(TestRowListModel)
#include "tst_rowlistmodel.moc"
