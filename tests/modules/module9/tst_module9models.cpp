// The RuvaZ5 list models: in-place refresh against reset, the technician fields an in-place
// refresh keeps, role values and bounds, and the service items.
#include "modules/module9/QueueV5Models.h"

#include "ServiceTestKit.h"

#include "dto/queues/RuvaZ5QueueRecords.h"
#include "dto/staff/StaffRecords.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

// Records the test owns, and the list of pointers the models take.
template<class Dto>
struct Records
{
    // Each record sits in its own allocation, so the raw pointers in list stay valid when this
    // vector grows or the whole struct is moved out of a helper. They die with the struct, which
    // must outlive any update() that is given its list.
    std::vector<std::unique_ptr<Dto>> owned;
    QList<Dto *> list;

    Dto *add()
    {
        owned.push_back(std::make_unique<Dto>());
        list.append(owned.back().get());
        return owned.back().get();
    }
};

// Ids must be numeric, as the waiting time is derived from them: "2" waits 6 minutes. Records with
// different ids thus differ in order, card and waiting time.
Records<RuvaZ5QueueDto> entries(const QStringList &ids)
{
    Records<RuvaZ5QueueDto> out;
    for (const QString &id : ids) {
        RuvaZ5QueueDto *e = out.add();
        e->setOrderId(id);
        e->setCardNo("C" + id);
        e->setWaitMins(id.toInt() * 3);
        e->setNeedWaitMins(15);
        e->setItemName("足疗");
    }
    return out;
}

// The text follows the status code, and the fields known only from the assignable list, such as
// sex and eTime, are not set here.
Records<RuvaZ5StaffDto> technicians(const QStringList &numbers, const QString &status = "4")
{
    Records<RuvaZ5StaffDto> out;
    for (const QString &no : numbers) {
        RuvaZ5StaffDto *s = out.add();
        s->setStaffNo(no);
        s->setStatus(status);
        s->setStatusVal(status == "4" ? "待上钟" : "上钟");
        s->setLeftMins(20);
    }
    return out;
}

// Looks the role number up by its name, as a QML delegate would refer to it. An unknown name
// yields key 0, which the models answer with an invalid value.
QVariant value(const QAbstractItemModel &model, int row, const QByteArray &role)
{
    return model.data(model.index(row, 0), model.roleNames().key(role));
}

}   // namespace

class TestModule9Models : public QObject
{
    Q_OBJECT

private slots:
    void waitModelResets_data();
    void waitModelResets();
    void waitModelSameCountInPlace();
    void waitModelValuesAndBounds();
    void staffInPlaceKeepsAssignFields();
    void staffCanAssignSkipsNull();
    void staffBounds();
    void items();
};

void TestModule9Models::waitModelResets_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");
    // The counts are equal here, yet a reset is still expected: the in-place path is only for
    // lists that have rows.
    QTest::newRow("empty to empty") << QStringList() << QStringList();
    QTest::newRow("three to empty") << QStringList{"1", "2", "3"} << QStringList();
    QTest::newRow("three to four") << QStringList{"1", "2", "3"} << QStringList{"1", "2", "3", "4"};
}

void TestModule9Models::waitModelResets()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    QueneWaitV5Model model;
    orvtest::checkModel(&model);
    auto first = entries(before);
    model.update(first.list);
    // The spies are attached after the first update, so the one reset they count belongs to the
    // second.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    auto second = entries(after);
    model.update(second.list);
    QCOMPARE(resets.count(), 1);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(model.rowCount(), after.size());
}

void TestModule9Models::waitModelSameCountInPlace()
{
    QueneWaitV5Model model;
    orvtest::checkModel(&model);
    auto first = entries({"1", "2", "3"});
    model.update(first.list);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // The same three records in another order. The model does not follow ids to new rows: row 0
    // changes from "1" to "3", and every position ends up with different values.
    auto reordered = entries({"3", "1", "2"});
    model.update(reordered.list);
    QCOMPARE(resets.count(), 0);
    QCOMPARE(changed.count(), 1);   // every row changed: one range over all of them
    QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 0);
    QCOMPARE(changed.at(0).at(1).toModelIndex().row(), 2);
    QCOMPARE(value(model, 0, "orderId").toString(), QString("3"));   // matched by position

    changed.clear();
    // Row 1 holds id "1", so its wait goes from 3 to 40. The change is found although the same
    // record objects are passed again, which works only because the model compares against values
    // of its own.
    reordered.list.at(1)->setWaitMins(40);   // one row changed: only it signals, with its role
    model.update(reordered.list);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 1);
    QCOMPARE(changed.at(0).at(1).toModelIndex().row(), 1);
    QCOMPARE(changed.at(0).at(2).value<QVector<int>>(), QVector<int>{QueneWaitV5Model::WaitTimeRole});

    changed.clear();
    model.update(reordered.list);   // nothing changed: nothing signalled
    QCOMPARE(changed.count(), 0);
    QCOMPARE(resets.count(), 0);
}

void TestModule9Models::waitModelValuesAndBounds()
{
    QueneWaitV5Model model;
    Records<RuvaZ5QueueDto> one;
    RuvaZ5QueueDto *e = one.add();
    e->setOrderId("VQ1");
    e->setCardNo("A12");
    e->setCreateTime("2026-12-14 10:00:00");
    // Five thousand million does not fit in 32 bits, so a narrowing anywhere on the way to the
    // role would show. The type is checked as well, because toLongLong() would also convert a
    // smaller one.
    e->setWaitMins(5000000000LL);
    e->setNeedWaitMins(30);
    e->setCallCount(2);
    e->setLastTime("2026-12-14 10:05:00");
    e->setItemNo("S01");
    e->setItemName("经典足疗");
    e->setStaffNum("805");
    e->setType("1");
    model.update(one.list);
    const QVariant wait = value(model, 0, "waitTime");
    QCOMPARE(wait.userType(), int(QMetaType::LongLong));
    QCOMPARE(wait.toLongLong(), 5000000000LL);
    QCOMPARE(value(model, 0, "needWaitMins").toLongLong(), 30LL);
    QCOMPARE(value(model, 0, "callCount").toInt(), 2);
    QCOMPARE(value(model, 0, "lastTime").toString(), QString("2026-12-14 10:05:00"));
    QCOMPARE(value(model, 0, "createTime").toString(), QString("2026-12-14 10:00:00"));
    QCOMPARE(value(model, 0, "itemNo").toString(), QString("S01"));
    QCOMPARE(value(model, 0, "staffNum").toString(), QString("805"));
    QCOMPARE(value(model, 0, "type").toString(), QString("1"));
    // Pins the number as well as the name: the roles run from 1 to 11, and 0 and 12 just outside
    // them must give no value.
    QCOMPARE(model.roleNames().value(11), QByteArray("needWaitMins"));
    QVERIFY(!model.data(model.index(0, 0), 0).isValid());
    QVERIFY(!model.data(model.index(0, 0), 12).isValid());
    QVERIFY(!model.data(model.index(1, 0), QueneWaitV5Model::OrderIdRole).isValid());
    QCOMPARE(model.getAll().at(0).cardNo, QString("A12"));
}

// The model is filled by two calls with different fields. An update() of the same count overwrites
// what it brings and leaves sex, eTime and the preStatus pair of that row alone; a different count
// rebuilds the rows and loses them.
void TestModule9Models::staffInPlaceKeepsAssignFields()
{
    QueneStaffModel model;
    orvtest::checkModel(&model);
    Records<CanAssignStaffDto> assign;
    for (const char *no : {"801", "802"}) {
        CanAssignStaffDto *a = assign.add();
        a->setStaffNo(no);
        a->setSex(2);
        a->setETime("12:30");
        a->setPreStatus("5");
        a->setPreStatusVal("上钟");
    }
    model.updateByCanAssign(assign.list);

    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    auto two = technicians({"806", "807"});
    // Two rows replace two, so row 1 now names 807 but still carries the sex and eTime set for
    // 802: the fields stay with the position, not with the technician.
    model.update(two.list);
    QCOMPARE(resets.count(), 0);
    QCOMPARE(value(model, 1, "staffNo").toString(), QString("807"));
    QCOMPARE(value(model, 1, "status").toString(), QString("4"));
    QCOMPARE(value(model, 1, "leftMins").toLongLong(), 20LL);
    QCOMPARE(value(model, 1, "sex").toInt(), 2);
    QCOMPARE(value(model, 1, "eTime").toString(), QString("12:30"));
    QCOMPARE(value(model, 1, "preStatus").toString(), QString("5"));
    QCOMPARE(value(model, 1, "preStatusVal").toString(), QString("上钟"));

    auto three = technicians({"806", "807", "808"});
    // Three rows against two forces a reset, and the kept fields fall back to 0 and empty text.
    model.update(three.list);
    QCOMPARE(resets.count(), 1);
    QCOMPARE(value(model, 1, "sex").toInt(), 0);
    QCOMPARE(value(model, 1, "eTime").toString(), QString());
    QCOMPARE(value(model, 1, "preStatusVal").toString(), QString());
}

void TestModule9Models::staffCanAssignSkipsNull()
{
    QueneStaffModel model;
    orvtest::checkModel(&model);
    Records<CanAssignStaffDto> assign;
    CanAssignStaffDto *a = assign.add();
    a->setStaffNo("801");
    a->setStatus("5");
    a->setStatusVal("上钟");
    a->setRoomNo("101");
    a->setWaitMins(12);
    // The null sits between two real records, so 803 must move up to row 1 and leave no blank row.
    assign.list.append(nullptr);
    assign.add()->setStaffNo("803");
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    model.updateByCanAssign(assign.list);
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(value(model, 1, "staffNo").toString(), QString("803"));
    QCOMPARE(value(model, 0, "roomNo").toString(), QString("101"));
    QCOMPARE(value(model, 0, "waitMins").toLongLong(), 12LL);
    // The assignable records set the waiting time but not the remaining time or the item name,
    // which must read as defaults.
    QCOMPARE(value(model, 0, "leftMins").toLongLong(), 0LL);
    QCOMPARE(value(model, 0, "itemName").toString(), QString());
    // This differs from update(), which refreshes in place when the count is unchanged. With
    // clear() below, the resets add up to 3.
    model.updateByCanAssign(assign.list);   // the same count resets too
    QCOMPARE(resets.count(), 2);
    model.clear();
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(resets.count(), 3);
}

void TestModule9Models::staffBounds()
{
    QueneStaffModel model;
    auto two = technicians({"806", "807"});
    model.update(two.list);
    QVERIFY(!model.data(model.index(0, 0), 0).isValid());
    // Valid roles run from 1 to 15; 16 is the first number past them, and with two rows, row 2 is
    // the first past the end.
    QVERIFY(!model.data(model.index(0, 0), 16).isValid());
    QVERIFY(model.data(model.index(0, 0), 15).isValid());
    QVERIFY(!model.data(model.index(2, 0), QueneStaffModel::StaffNoRole).isValid());
    QCOMPARE(model.getAll().size(), 2);
}

void TestModule9Models::items()
{
    RuvaZ5ItemModel model;
    orvtest::checkModel(&model);
    Records<RuvaZ5ItemDto> items;
    RuvaZ5ItemDto *i = items.add();
    i->setId("S01");
    i->setCode("C01");
    i->setName("经典足疗");
    i->setPrice(128.5);
    i->setUnit("钟");
    i->setTimeMins(60);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    model.update(items.list);
    model.update(items.list);   // every load rebuilds the grid
    // Two loads of identical records give two resets; nothing is compared as in the waiting list.
    QCOMPARE(resets.count(), 2);
    QCOMPARE(value(model, 0, "itemName").toString(), QString("经典足疗"));
    QCOMPARE(model.roleNames().value(1), QByteArray("itemName"));
    QCOMPARE(value(model, 0, "price").toDouble(), 128.5);
    QCOMPARE(value(model, 0, "timeMins").toInt(), 60);
    QCOMPARE(model.getOne(0).itemCode, QString("C01"));
    // With one item, -1 and 1 are the nearest rows outside. getOne() must return an item with
    // empty texts and zero numbers there, so callers can tell from the empty itemId that nothing
    // was found.
    for (int outside : {-1, 1}) {
        const call_v5_item_struct empty = model.getOne(outside);
        QVERIFY(empty.itemId.isEmpty() && empty.itemName.isEmpty() && empty.unit.isEmpty());
        QCOMPARE(empty.price, 0.0);
        QCOMPARE(empty.timeMins, 0);
    }
    QVERIFY(!model.data(model.index(0, 0), 7).isValid());
    model.clear();
    QCOMPARE(model.rowCount(), 0);
}

QTEST_GUILESS_MAIN(TestModule9Models)
#include "tst_module9models.moc"
