// The bath-assistance list models: in-place refresh against reset, role values, the pass log and
// the rating options.
#include "modules/module4/AssessModels.h"
#include "modules/module4/QueueModels.h"

#include "ServiceTestKit.h"

#include "dto/queues/BathQueueRecords.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// The raw pointers in `list` point into the objects that `owned` holds, in the order they were
// added. A growing vector moves the unique_ptrs but not the DTOs, so earlier pointers stay valid.
// An Entries must therefore live as long as its list is in use.
struct Entries
{
    std::vector<std::unique_ptr<BathQueueDto>> owned;
    QList<BathQueueDto *> list;

    // The card number is derived from the id, so add("1") gives card "C1" with both flags 0 and a
    // wait of 3. Returning the object itself lets a test chain its rows.
    Entries &add(const QString &id, int heigh = 0, int child = 0, qint64 wait = 3)
    {
        auto dto = std::make_unique<BathQueueDto>();
        dto->setOrderId(id);
        dto->setCardNo("C" + id);
        dto->setIsHeigh(heigh);
        dto->setIsChild(child);
        dto->setWaitMins(wait);
        // The pointer has to be taken before the move below, which leaves `dto` null.
        list.append(dto.get());
        owned.push_back(std::move(dto));
        return *this;
    }
};

// Looks the role's number up by its QML name. A name the model does not have yields key 0, and
// waitModelValues checks that role 0 answers with an invalid value.
QVariant value(const QAbstractItemModel &model, int row, const QByteArray &role)
{
    return model.data(model.index(row, 0), model.roleNames().key(role));
}

}   // namespace

class TestModule4Models : public QObject
{
    Q_OBJECT

private slots:
    void waitModelSameCountInPlace();
    void waitModelResets_data();
    void waitModelResets();
    void waitModelValues();
    void passModelAlwaysResets();
    void assessOnCheckedBounds();
    void assessOrderRows();
};

void TestModule4Models::waitModelSameCountInPlace()
{
    QueneWaitModel model;
    orvtest::checkModel(&model);
    Entries first;
    first.add("1").add("2").add("3");
    model.update(first.list);
    // Both spies start after the first update, so the reset that filled the empty model is not
    // counted.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    Entries second;
    // The same three ids rotated: 1,2,3 becomes 3,1,2, so no row keeps its entry and the changed
    // range must run from row 0 to row 2.
    second.add("3").add("1").add("2");
    model.update(second.list);
    QCOMPARE(resets.count(), 0);
    QCOMPARE(changed.count(), 1);   // every row changed: one range over all of them
    QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 0);
    QCOMPARE(changed.at(0).at(1).toModelIndex().row(), 2);
    QCOMPARE(value(model, 0, "orderId").toString(), QString("3"));
    QCOMPARE(value(model, 2, "orderId").toString(), QString("2"));

    changed.clear();
    model.update(second.list);   // nothing changed: nothing signalled
    QCOMPARE(changed.count(), 0);
    QCOMPARE(resets.count(), 0);
}

// The rows give the entry counts of two successive updates. Zero to zero is an equal count too,
// yet it expects a reset, unlike the three equal rows of the test above.
void TestModule4Models::waitModelResets_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    QTest::newRow("another count") << 2 << 3;
    QTest::newRow("emptied") << 2 << 0;
    QTest::newRow("empty to empty") << 0 << 0;
}

void TestModule4Models::waitModelResets()
{
    QFETCH(int, before);
    QFETCH(int, after);
    QueneWaitModel model;
    Entries a;
    for (int i = 0; i < before; ++i)
        a.add(QString::number(i));
    model.update(a.list);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    Entries b;
    // The offset of 10 keeps the ids apart: going from 2 to 3 entries, 0 and 1 are replaced by 10,
    // 11 and 12.
    for (int i = 0; i < after; ++i)
        b.add(QString::number(i + 10));
    model.update(b.list);
    QCOMPARE(resets.count(), 1);
    QCOMPARE(model.rowCount(), after);
}

void TestModule4Models::waitModelValues()
{
    QueneWaitModel model;
    Entries e;
    // Row 0 carries both flags as 1 and a wait of 12; row 1 carries them as 2, a value that is
    // neither off nor the one that counts.
    e.add("1", 1, 1, 12).add("2", 2, 2);
    model.update(e.list);
    QCOMPARE(value(model, 0, "isHeigh").toBool(), true);
    QCOMPARE(value(model, 0, "isChild").toBool(), true);
    QCOMPARE(value(model, 1, "isHeigh").toBool(), false);   // only 1 counts
    QCOMPARE(value(model, 1, "isChild").toBool(), false);
    QCOMPARE(value(model, 0, "waitTime").toLongLong(), 12);
    QCOMPARE(value(model, 0, "cardNo").toString(), QString("C1"));
    QVERIFY(value(model, 0, "icon").toString().isEmpty());
    // An unknown role would also turn into an empty string, so only validity shows that the model
    // really answers "icon".
    QVERIFY(value(model, 0, "icon").isValid());
    // A role below the model's own, one above them and an index without a row all have to give an
    // invalid value.
    QVERIFY(!model.data(model.index(0, 0), 0).isValid());
    QVERIFY(!model.data(model.index(0, 0), 10).isValid());
    QVERIFY(!model.data(QModelIndex(), 1).isValid());
}

void TestModule4Models::passModelAlwaysResets()
{
    CallPassModel model;
    orvtest::checkModel(&model);
    const QList<call_pass_struct> rows{{"A1", "普通", "2026-12-14 10:00:00", 0, "过号", "0001"}};
    model.update(rows);
    // Attached after the first update, so the single reset counted belongs to the second one,
    // which passes identical rows. The wait model would signal nothing there.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    model.update(rows);
    QCOMPARE(resets.count(), 1);
    QCOMPARE(value(model, 0, "callNum").toInt(), 0);
    QCOMPARE(value(model, 0, "cardType").toString(), QString("普通"));
    QCOMPARE(value(model, 0, "operCode").toString(), QString("0001"));
}

void TestModule4Models::assessOnCheckedBounds()
{
    AssessInfoModel model;
    orvtest::checkModel(&model);
    model.update({{"a", "好", false}, {"b", "一般", false}});
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // With two rows the valid indexes are 0 and 1. The first index past the end and a negative one
    // must be ignored without a signal.
    model.onChecked(2);
    model.onChecked(-1);
    QCOMPARE(changed.count(), 0);
    model.onChecked(1);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(value(model, 1, "isChecked").toBool(), true);
    // The choice is exclusive: marking row 0 has to clear the mark that row 1 got just before.
    model.onChecked(0);
    QCOMPARE(value(model, 0, "isChecked").toBool(), true);
    QCOMPARE(value(model, 1, "isChecked").toBool(), false);
}

void TestModule4Models::assessOrderRows()
{
    AssessOrderModel model;
    orvtest::checkModel(&model);
    const QList<assess_info_struct> options{{"a", "好", false}, {"b", "差", false}};
    // Both orders get the same option list, so state shared between their nested models would show
    // in the last check.
    model.update({{"O1", "搓背", 1, options}, {"O2", "按摩", 2, options}});
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(value(model, 1, "orderId").toString(), QString("O2"));
    QCOMPARE(value(model, 1, "num").toInt(), 2);
    // The role hands out the nested model as a QObject pointer; the cast gives null for any other
    // type, which the next check catches before it is used.
    auto *nested = qobject_cast<AssessInfoModel *>(value(model, 0, "assessInfo").value<QObject *>());
    QVERIFY(nested);
    QCOMPARE(nested->rowCount(), 2);
    nested->onChecked(0);   // one order's mark leaves the other's alone
    QCOMPARE(model.rows().at(1)->pAssessModel()->rows().at(0).isChecked, false);
}

// The models need no window, so the test runs on a core application without a display.
QTEST_GUILESS_MAIN(TestModule4Models)
#include "tst_module4models.moc"
