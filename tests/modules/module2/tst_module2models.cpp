// The item, category, order-line and work-area models of consumption entry, each under the model
// tester, with spies telling resets from in-place changes.
#include "common/Figures.h"
#include "modules/module2/AreaListModel.h"
#include "modules/module2/ItemModels.h"
#include "modules/module2/OrderLineModels.h"

#include "ModelSpies.h"
#include "ServiceTestKit.h"

#include "dto/orders/ItemRecords.h"
#include "dto/orders/OrderRecords.h"

#include <QFile>
#include <QJSEngine>
#include <QtTest>

#include <memory>
#include <vector>

using m2test::ModelSpies;

namespace {

// Records made for one test and deleted with it.
template<class T>
class Records
{
public:
    // The store keeps ownership. Each record is allocated on its own, so a pointer handed out
    // earlier stays valid when the vector grows.
    T *add()
    {
        m_owned.emplace_back(new T);
        return m_owned.back().get();
    }
    QList<T *> list() const
    {
        // Plain pointers in the order of creation, good only while the store lives.
        QList<T *> out;
        for (const auto &r : m_owned)
            out.append(r.get());
        return out;
    }

private:
    std::vector<std::unique_ptr<T>> m_owned;
};

// Returns only the records made by this call, while the store goes on collecting those of every
// call. That lets a test build a second list for a refresh without freeing the first.
QList<ItemTypeDto *> types(Records<ItemTypeDto> &store, const QStringList &codes)
{
    QList<ItemTypeDto *> out;
    for (const QString &code : codes) {
        ItemTypeDto *t = store.add();
        t->setCode(code);
        t->setName(QStringLiteral("类") + code);
        out.append(t);
    }
    return out;
}

// Name and price follow from the arguments: code "2b" gives the name "品2b", so changing a code in
// a refresh changes the name as well. The remaining members keep the defaults of the record.
QList<ItemDto *> items(Records<ItemDto> &store, const QStringList &codes, double price = 10)
{
    QList<ItemDto *> out;
    for (const QString &code : codes) {
        ItemDto *i = store.add();
        i->setCode(code);
        i->setName(QStringLiteral("品") + code);
        i->setPrice(price);
        out.append(i);
    }
    return out;
}

// minNum matters to refund lines, where it is the lowest quantity "sub" may reach: -3 lets a line
// go down to -3.
new_item_struct line(double num, int status = LineStatus::Normal, double price = 10, double minNum = 0)
{
    new_item_struct l;
    l.itemId = QStringLiteral("I1");
    l.itemName = QStringLiteral("可乐");
    l.num = num;
    l.status = status;
    l.price = price;
    l.minNum = minNum;
    return l;
}

} // namespace

// Qt Test runs the private slots as test functions, and a slot ending in _data supplies the rows
// for the slot of the same name. Each test builds its own models, so no state passes from one to
// the next.
class TestModule2Models : public QObject
{
    Q_OBJECT

private slots:
    void itemTypes();
    void itemTypeChecks();
    void itemUpdates();
    void itemFieldChanges_data();
    void itemFieldChanges();
    void itemRecords();
    void quantities_data();
    void quantities();
    void weighedLinesIgnoreSteps();
    void lineEdits();
    void amountAndMarks();
    void orderedLines_data();
    void orderedLines();
    void orderedLinesReset();
    void workAreas();
    void decimalRounding_data();
    void decimalRounding();
    void screenAndPaperTexts_data();
    void screenAndPaperTexts();
};

void TestModule2Models::itemTypes()
{
    ItemTypeModel model;
    orvtest::checkModel(&model);
    Records<ItemTypeDto> store;
    model.update(types(store, {"A", "B", "C"}));
    model.onChecked(QStringLiteral("B"));

    // The same length: a reset, and the mark stays on row 1 though it now holds another code.
    ModelSpies spies(&model);
    // The spies were attached after the first update and the check, so the single reset counted
    // below belongs to this call.
    model.update(types(store, {"X", "Y", "Z"}));
    QCOMPARE(spies.resets.count(), 1);
    QCOMPARE(orvtest::roleValue(model, 1, "typeId").toString(), QStringLiteral("Y"));
    QCOMPARE(orvtest::roleValue(model, 1, "checked").toBool(), true);
    QCOMPARE(orvtest::roleValue(model, 0, "checked").toBool(), false);

    // Another length drops the mark.
    model.update(types(store, {"X", "Y"}));
    // Row 1 is the one to look at, since it carried the mark until the length went from 3 to 2.
    QCOMPARE(orvtest::roleValue(model, 1, "checked").toBool(), false);

    spies.clear();
    // Going from two rows to none is a reset like any other update of this model.
    model.update({});
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(spies.resets.count(), 1);
}

void TestModule2Models::itemTypeChecks()
{
    ItemTypeModel model;
    orvtest::checkModel(&model);
    Records<ItemTypeDto> store;
    // Code "B" stands twice on purpose: marking goes by code, so every row holding it must follow.
    model.update(types(store, {"A", "B", "C", "B"}));
    ModelSpies spies(&model);

    model.onChecked(QStringLiteral("B"));   // rows 1 and 3 marked, each its own change
    QCOMPARE(spies.resets.count(), 0);
    QCOMPARE(spies.changes.count(), 2);
    QCOMPARE(spies.range(0), qMakePair(1, 1));
    QCOMPARE(spies.range(1), qMakePair(3, 3));
    QCOMPARE(spies.roles(0), QVector<int>{ItemTypeModel::CheckedRole});

    spies.clear();
    model.onChecked(QStringLiteral("B"));   // nothing changes: nothing emitted
    QCOMPARE(spies.changes.count(), 0);

    // Only rows 1 and 3 lose a mark, which makes two changes. Rows 0 and 2 were unmarked already
    // and must stay silent. The repeated "B" above emitted nothing, so the count needs no clearing
    // in between.
    model.onChecked(QStringLiteral("nope"));   // unmarks all
    for (int i = 0; i < model.rowCount(); ++i)
        QCOMPARE(orvtest::roleValue(model, i, "checked").toBool(), false);
    QCOMPARE(spies.changes.count(), 2);
}

void TestModule2Models::itemUpdates()
{
    ItemModel model;
    orvtest::checkModel(&model);
    Records<ItemDto> store;
    // Attached before the first update, because here even an update that does nothing is checked.
    ModelSpies spies(&model);

    model.update({});   // empty on empty: nothing at all
    QCOMPARE(spies.resets.count() + spies.changes.count(), 0);

    model.update(items(store, {"1", "2", "3", "4"}));
    QCOMPARE(spies.resets.count(), 1);

    // The same count: in place, only the changed rows, neighbours as one range.
    spies.clear();
    // Rows 1 and 2 get new codes and names while the price stays 10. The signal must therefore
    // name the id role and leave out the price role.
    model.update(items(store, {"1", "2b", "3b", "4"}));
    QCOMPARE(spies.resets.count(), 0);
    QCOMPARE(spies.changes.count(), 1);
    QCOMPARE(spies.range(0), qMakePair(1, 2));
    QVERIFY(spies.roles(0).contains(ItemModel::ItemIdRole));
    QVERIFY(!spies.roles(0).contains(ItemModel::PriceRole));

    // Every tile changes: one signal over all rows.
    spies.clear();
    // The new price of 12 differs from 10 in each row too, but the four neighbouring rows still
    // join into the single range 0 to 3.
    model.update(items(store, {"5", "6", "7", "8"}, 12));
    QCOMPARE(spies.changes.count(), 1);
    QCOMPARE(spies.range(0), qMakePair(0, 3));

    spies.clear();
    // These are new record objects with equal values, so the model has to compare contents and not
    // pointers.
    model.update(items(store, {"5", "6", "7", "8"}, 12));   // nothing changed
    QCOMPARE(spies.resets.count() + spies.changes.count(), 0);

    // Four rows become one, which cannot be told as a change in place. The count is not cleared
    // afterwards, so the empty update below brings it to 2.
    model.update(items(store, {"1"}));   // another count resets
    QCOMPARE(spies.resets.count(), 1);
    model.update({});
    QCOMPARE(spies.resets.count(), 2);
    QCOMPARE(model.rowCount(), 0);
}

void TestModule2Models::itemFieldChanges_data()
{
    // The field text selects the setter branch in itemFieldChanges, so a new row here needs a
    // branch of the same name there. Without one the tile is left unchanged.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVector<int>>("roles");   // of the one dataChanged; empty: none at all

    QTest::newRow("code") << "code" << QVector<int>{ItemModel::ItemIdRole};
    QTest::newRow("name") << "name" << QVector<int>{ItemModel::ItemNameRole};
    QTest::newRow("price") << "price" << QVector<int>{ItemModel::PriceRole};
    // 10 + 1e-13 is a different double from 10, yet no signal is expected: prices must be compared
    // with a tolerance, as an exact comparison would repaint tiles for nothing.
    QTest::newRow("price by a hair") << "price by a hair" << QVector<int>{};
    QTest::newRow("unit") << "unit" << QVector<int>{ItemModel::UnitRole};
    QTest::newRow("itemType") << "itemType" << QVector<int>{ItemModel::ItemTypeRole};
    QTest::newRow("img") << "img" << QVector<int>{ItemModel::ImgRole};
    QTest::newRow("kind") << "kind" << QVector<int>{ItemModel::WorkKindRole};
    QTest::newRow("isTemp") << "isTemp" << QVector<int>{ItemModel::IsTempRole};
    QTest::newRow("isJsxm") << "isJsxm" << QVector<int>{ItemModel::IsJsxmRole};
    QTest::newRow("isMethod") << "isMethod" << QVector<int>{ItemModel::IsMethodRole};
    QTest::newRow("isWeighed") << "isWeighed" << QVector<int>{ItemModel::IsWeighedRole};
    QTest::newRow("departments") << "departments" << QVector<int>{ItemModel::DepartsRole};
    // The first department stays D02 and D04 is added, so a comparison of first entries alone
    // would miss it.
    QTest::newRow("one more department") << "one more department" << QVector<int>{ItemModel::DepartsRole};
    // kept for the order line, shown by no role
    QTest::newRow("isDeskNo") << "isDeskNo" << QVector<int>{};
    // The empty field matches no branch, which makes this a refresh with equal values.
    QTest::newRow("nothing") << "" << QVector<int>{};
}

// One member of the middle tile differs in a refresh of the same count: that tile alone signals,
// with that member's role alone, and the model holds the new value.
void TestModule2Models::itemFieldChanges()
{
    QFETCH(QString, field);
    QFETCH(QVector<int>, roles);
    ItemModel model;
    orvtest::checkModel(&model);
    Records<ItemDto> store;
    // Each call makes three fresh records with the same values, so the two updates differ only by
    // the setter applied below.
    auto tiles = [&store] {
        QList<ItemDto *> list = items(store, {"1", "2", "3"});
        for (ItemDto *i : list)
            i->setDepartments(Array<QString>{QStringLiteral("D02")});
        return list;
    };
    model.update(tiles());
    ModelSpies spies(&model);

    QList<ItemDto *> next = tiles();
    // The same object as next[1], so a setter called on it changes what the second update
    // receives.
    ItemDto *tile = next[1];
    const QString one = QStringLiteral("1");
    if (field == "code")
        tile->setCode(QStringLiteral("2b"));
    else if (field == "name")
        tile->setName(QStringLiteral("品2b"));
    else if (field == "price")
        tile->setPrice(10.5);
    else if (field == "price by a hair")
        tile->setPrice(10 + 1e-13);
    else if (field == "unit")
        tile->setUnit(QStringLiteral("杯"));
    else if (field == "itemType")
        tile->setItemType(QStringLiteral("T2"));
    else if (field == "img")
        tile->setImg(QStringLiteral("http://venue/img/2.png"));
    else if (field == "kind")
        tile->setKind(QStringLiteral("3"));
    else if (field == "isTemp")
        tile->setIsTemp(one);
    else if (field == "isJsxm")
        tile->setIsJsxm(one);
    else if (field == "isMethod")
        tile->setIsMethod(one);
    else if (field == "isWeighed")
        tile->setIsWeighed(one);
    else if (field == "departments")
        tile->setDepartments(Array<QString>{QStringLiteral("D04")});
    else if (field == "one more department")
        tile->setDepartments(Array<QString>{QStringLiteral("D02"), QStringLiteral("D04")});
    else if (field == "isDeskNo")
        tile->setIsDeskNo(one);
    model.update(next);

    QCOMPARE(spies.resets.count(), 0);
    if (roles.isEmpty()) {
        QCOMPARE(spies.changes.count(), 0);
    } else {
        // One signal for row 1 alone, and the roles must match exactly: an extra role fails just
        // as a missing one does.
        QCOMPARE(spies.changes.count(), 1);
        QCOMPARE(spies.range(0), qMakePair(1, 1));
        QCOMPARE(spies.roles(0), roles);
    }
    // The stored record is read back because signals cannot prove everything. In the "isDeskNo"
    // row nothing is emitted, and a model that skipped the copy along with the signal would
    // otherwise pass.
    const item_struct now = model.getOne(1);
    QCOMPARE(now.itemId, tile->code());
    // QCOMPARE on doubles is tolerant as well, so "price by a hair" passes whether the model keeps
    // 10 or takes the new value.
    QCOMPARE(now.price, tile->price());
    QCOMPARE(now.isDeskNo, tile->isDeskNo());
    QCOMPARE(now.workKind, tile->kind());
    QCOMPARE(now.departs, QStringList(tile->departments()));
}

void TestModule2Models::itemRecords()
{
    ItemModel model;
    orvtest::checkModel(&model);
    Records<ItemDto> store;
    QList<ItemDto *> list = items(store, {"1", "2"});
    list[1]->setImg(QStringLiteral("http://venue/img/2.png"));
    list[1]->setDepartments(Array<QString>{QStringLiteral("D1"), QStringLiteral("D2")});
    list[1]->setIsDeskNo(QStringLiteral("1"));
    list[1]->setKind(QStringLiteral("3"));
    model.update(list);

    // A tile without a picture shows the placeholder from the resources; an address that is set
    // passes through unchanged.
    QCOMPARE(orvtest::roleValue(model, 0, "img").toString(), QStringLiteral("qrc:/images/empty.png"));
    QCOMPARE(orvtest::roleValue(model, 1, "img").toString(), QStringLiteral("http://venue/img/2.png"));
    QCOMPARE(orvtest::roleValue(model, 1, "departs").toStringList(), (QStringList{"D1", "D2"}));
    QCOMPARE(orvtest::roleValue(model, 0, "departs").toStringList(), QStringList());
    // The exact type is checked because toStringList() would also accept a variant holding a
    // single string and so hide a changed type.
    QCOMPARE(model.data(model.index(1), ItemModel::DepartsRole).type(), QVariant::StringList);
    QCOMPARE(orvtest::roleValue(model, 1, "workKind").toString(), QStringLiteral("3"));
    // Role numbers 11 and 14 have to yield an invalid variant, so neither may be given to a new
    // role unnoticed.
    QVERIFY(!model.data(model.index(0), 11).isValid());
    QVERIFY(!model.data(model.index(0), 14).isValid());
    QCOMPARE(model.getOne(1).isDeskNo, QStringLiteral("1"));

    // The indexes just outside both ends, -1 and 2 for two rows. getOne must answer with a blank
    // record whose flags are "0" and not empty, so callers can compare them without checking the
    // index first.
    for (int bad : {-1, model.rowCount()}) {
        const item_struct none = model.getOne(bad);
        QVERIFY(none.itemId.isEmpty());
        QCOMPARE(none.isTemp, QStringLiteral("0"));
        QCOMPARE(none.isJsxm, QStringLiteral("0"));
        QCOMPARE(none.isMethod, QStringLiteral("0"));
        QCOMPARE(none.isWeighed, QStringLiteral("0"));
        QCOMPARE(none.isDeskNo, QStringLiteral("0"));
    }
}

void TestModule2Models::quantities_data()
{
    QTest::addColumn<double>("num");
    QTest::addColumn<int>("status");
    QTest::addColumn<double>("minNum");
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("n");
    QTest::addColumn<double>("expected");

    // 3 - 5 would be -2, and a normal line stops at 1.
    QTest::newRow("sub below one stops at 1") << 3.0 << 1 << 0.0 << "sub" << 5 << 1.0;
    QTest::newRow("sub one of one") << 1.0 << 1 << 0.0 << "sub" << 1 << 1.0;
    // The floor of 1 belongs to "sub" only: 3 + (-5) is kept as -2.
    QTest::newRow("add negative has no floor") << 3.0 << 1 << 0.0 << "add" << -5 << -2.0;
    // 1.5 + 1 = 2.5 loses its fraction and becomes 2.
    QTest::newRow("add cuts toward zero") << 1.5 << 1 << 0.0 << "add" << 1 << 2.0;
    QTest::newRow("refund add toward zero") << -2.0 << 2 << -3.0 << "add" << 1 << -1.0;
    // -1 + 1 would be 0, a refund of nothing, so the line stays at -1.
    QTest::newRow("refund never zero") << -1.0 << 2 << -3.0 << "add" << 1 << -1.0;
    QTest::newRow("refund sub") << -1.0 << 2 << -3.0 << "sub" << 1 << -2.0;
    // -1 - 5 = -6 lies below the minimum and is raised to -3.
    QTest::newRow("refund sub to min") << -1.0 << 2 << -3.0 << "sub" << 5 << -3.0;
    // A minimum of -3.5 is cut toward zero first, so the limit in force is -3.
    QTest::newRow("refund sub to cut min") << -1.0 << 2 << -3.5 << "sub" << 5 << -3.0;
    QTest::newRow("gift add") << 1.0 << 3 << 0.0 << "add" << 1 << 2.0;
    // 1 - 1 = 0 is refused for a gift line as for a normal one.
    QTest::newRow("gift sub") << 1.0 << 3 << 0.0 << "sub" << 1 << 1.0;
    // A typed quantity replaces the old one outright: neither the minus sign of a refund nor its
    // minimum of -3 applies.
    QTest::newRow("change refund unlimited") << -1.0 << 2 << -3.0 << "change" << 9 << 9.0;
    QTest::newRow("change normal") << 4.0 << 1 << 0.0 << "change" << 2 << 2.0;
}

void TestModule2Models::quantities()
{
    QFETCH(double, num);
    QFETCH(int, status);
    QFETCH(double, minNum);
    QFETCH(QString, op);
    QFETCH(int, n);
    QFETCH(double, expected);

    NewItemModel model;
    orvtest::checkModel(&model);
    // add() puts a new line on top, so this one ends up in row 1. Its 7 must survive, which shows
    // that an operation on row 0 touches no other line.
    model.add(line(7));
    model.add(line(num, status, 10, minNum));   // row 0
    ModelSpies spies(&model);
    if (op == QLatin1String("add"))
        model.addNum(0, n);
    else if (op == QLatin1String("sub"))
        model.subNum(0, n);
    else
        model.changeNum(0, n);
    QCOMPARE(model.get().at(0).num, expected);
    QCOMPARE(model.get().at(1).num, 7.0);
    // The steps and the typed quantity notify differently. addNum and subNum reset the model even
    // when the number ends up the same, as in "sub one of one", while changeNum reports a change
    // of row 0 and leaves the rest of the view alone.
    if (op == QLatin1String("change")) {
        // In place: only the changed row, with its changed roles.
        QCOMPARE(spies.resets.count(), 0);
        QCOMPARE(spies.changes.count(), 1);
        QCOMPARE(spies.range(0), qMakePair(0, 0));
        QVERIFY(spies.roles(0).contains(NewItemModel::NumRole));
    } else {
        QCOMPARE(spies.resets.count(), 1);
    }
}

void TestModule2Models::weighedLinesIgnoreSteps()
{
    NewItemModel model;
    // A plain line would lose its weight here: by the rule checked in quantities, 0.35 + 1 would
    // be cut to 1.
    new_item_struct weighed = line(0.35);
    weighed.isWeighed = QStringLiteral("1");
    model.add(weighed);
    ModelSpies spies(&model);
    // the weight is typed: the steps say so and leave it
    const QString weighedKeys = QStringLiteral("称重项目按重量录入，请点击数量输入重量");
    // The steps report through their return value, a text for the user. An empty string means
    // there is nothing to say.
    QCOMPARE(model.addNum(0, 1), weighedKeys);
    QCOMPARE(model.subNum(0, 1), weighedKeys);
    QCOMPARE(model.get().at(0).num, 0.35);
    QCOMPARE(spies.resets.count() + spies.changes.count(), 0);
    // Bad indexes are ignored.
    QCOMPARE(model.addNum(1, 1), QString());
    // The model holds only row 0, so 1, -1, 5 and 3 all miss. A miss gives no text and no signal.
    QCOMPARE(model.subNum(-1, 1), QString());
    model.changeNum(5, 1);
    model.giveFreeItem(3);
    QCOMPARE(spies.resets.count() + spies.changes.count(), 0);
}

void TestModule2Models::lineEdits()
{
    NewItemModel model;
    orvtest::checkModel(&model);
    new_item_struct first = line(1);
    first.itemName = QStringLiteral("first");
    new_item_struct second = line(1);
    second.itemName = QStringLiteral("second");
    // The newest line comes first, so "second" is row 0 and "first" is row 1.
    model.add(first);
    model.add(second);
    QCOMPARE(orvtest::roleValue(model, 0, "itemName").toString(), QStringLiteral("second"));
    QCOMPARE(orvtest::roleValue(model, 1, "itemName").toString(), QStringLiteral("first"));
    // Role number 2 must stay without a value.
    QVERIFY(!model.data(model.index(0), 2).isValid());

    ModelSpies spies(&model);
    // giveFreeItem is a switch: the first call makes the line a gift, the second makes it normal
    // again, and each one resets the model.
    model.giveFreeItem(0);
    QCOMPARE(model.get().at(0).status, LineStatus::Gift);
    model.giveFreeItem(0);
    QCOMPARE(model.get().at(0).status, LineStatus::Normal);
    QCOMPARE(spies.resets.count(), 2);

    // The refund line goes on top, so the rows are now refund 0, "second" 1 and "first" 2. The
    // indexes below count on that.
    model.add(line(-1, LineStatus::Refund, 10, -2));
    spies.clear();
    model.giveFreeItem(0);   // a refund line stays, the view still resets
    QCOMPARE(model.get().at(0).status, LineStatus::Refund);
    QCOMPARE(spies.resets.count(), 1);

    spies.clear();
    // A remark is stored without any signal, so a view that shows it has to be told in another
    // way.
    model.setRemark(1, QStringLiteral("少冰"));
    QCOMPARE(model.get().at(1).remark, QStringLiteral("少冰"));
    QCOMPARE(spies.resets.count() + spies.changes.count(), 0);

    // Three rows make 2 the last valid index. The two bad indexes differ: one past the end leaves
    // quietly, while a negative one still resets the model.
    model.deleteItem(3);   // past the end: nothing
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(spies.resets.count(), 0);
    model.deleteItem(-1);   // negative: only a reset
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(spies.resets.count(), 1);
    // Removes the refund line, which moves "second" back to row 0.
    model.deleteItem(0);
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.get().at(0).itemName, QStringLiteral("second"));
    model.clear();
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.getAmount(), 0.0);
}

void TestModule2Models::amountAndMarks()
{
    NewItemModel model;
    orvtest::checkModel(&model);
    model.add(line(2, LineStatus::Normal, 10));
    model.add(line(1, LineStatus::Gift, 5));
    model.add(line(-1, LineStatus::Refund, 10));
    // 2 x 10 + 1 x 5 - 1 x 10 = 15. The gift line counts with its price and the refund line takes
    // its own off.
    QCOMPARE(model.getAmount(), 15.0);
    // The line added first has been pushed down to row 2 and shows 2 x 10 = 20.
    QCOMPARE(orvtest::roleValue(model, 2, "amount").toDouble(), 20.0);

    // Gives the name shown for a single line with these three values. The stored name stays plain,
    // as the marks are added only when the role is read.
    auto shown = [](const QString &isJsxm, const QString &type, int isAdd) {
        NewItemModel m;
        new_item_struct l = line(1);
        l.itemName = QStringLiteral("足疗");
        l.isJsxm = isJsxm;
        l.serviceType = type;
        l.isAdd = isAdd;
        m.add(l);
        return orvtest::roleValue(m, 0, "itemName").toString();
    };
    // "1" puts [点] and "3" puts [捡] after the name. An unknown type such as "7" adds no bracket
    // but keeps "·加", an empty type drops both, and with isJsxm "0" the other two values are
    // ignored.
    QCOMPARE(shown("1", "1", 1), QStringLiteral("足疗[点]·加"));
    QCOMPARE(shown("1", "3", 0), QStringLiteral("足疗[捡]"));
    QCOMPARE(shown("1", "7", 1), QStringLiteral("足疗·加"));
    QCOMPARE(shown("1", "", 1), QStringLiteral("足疗"));
    QCOMPARE(shown("0", "1", 1), QStringLiteral("足疗"));
}

void TestModule2Models::orderedLines_data()
{
    QTest::addColumn<QString>("created");
    QTest::addColumn<QString>("shown");
    // The expected texts are constants, so the shortening must not depend on today's date. 2025,
    // 2026 and 2028 lose their year, while 2024 and 2029, just outside, keep the full text.
    QTest::newRow("2025") << "2025-01-02 08:00:00" << "01-02 08:00:00";
    QTest::newRow("2026") << "2026-03-15 14:20:00" << "03-15 14:20:00";
    QTest::newRow("2028") << "2028-12-31 23:59:59" << "12-31 23:59:59";
    QTest::newRow("2029") << "2029-01-01 00:00:00" << "2029-01-01 00:00:00";
    QTest::newRow("2024") << "2024-12-31 23:00:00" << "2024-12-31 23:00:00";
}

void TestModule2Models::orderedLines()
{
    QFETCH(QString, created);
    QFETCH(QString, shown);
    OldItemModel model;
    orvtest::checkModel(&model);
    Records<OldOrderItemDto> store;
    OldOrderItemDto *dto = store.add();
    dto->setItemCode(QStringLiteral("F1"));
    dto->setItemName(QStringLiteral("足疗"));
    dto->setQty(2);
    dto->setPrice(88);
    dto->setCreateTime(created);
    dto->setDepartName(QStringLiteral("水吧"));
    dto->setIsJsxm(QStringLiteral("1"));
    dto->setPzMode(QStringLiteral("0"));
    dto->setWorkMode(QStringLiteral("1"));
    OldOrderItemDto *ticket = store.add();
    ticket->setPkgCode(QStringLiteral("PK9"));
    ticket->setIsJsxm(QStringLiteral("0"));
    ticket->setPzMode(QStringLiteral("1"));
    ticket->setItemName(QStringLiteral("茶"));
    // The rows keep the order of the list, unlike in NewItemModel: the service is row 0 and the
    // ticket line row 1.
    model.update(store.list());

    QCOMPARE(orvtest::roleValue(model, 0, "createTime").toString(), shown);
    // The mark comes from pzMode "0", shown as [轮], and "·加" from workMode "1". The second line
    // has a pzMode too, but its isJsxm is "0", so its name stays plain.
    QCOMPARE(orvtest::roleValue(model, 0, "itemName").toString(), QStringLiteral("足疗[轮]·加"));
    QCOMPARE(orvtest::roleValue(model, 1, "itemName").toString(), QStringLiteral("茶"));
    QCOMPARE(orvtest::roleValue(model, 0, "areaName").toString(), QStringLiteral("水吧"));
    QCOMPARE(orvtest::roleValue(model, 0, "amount").toDouble(), 176.0);
    QCOMPARE(orvtest::roleValue(model, 0, "isPackTicket").toBool(), false);
    // A line counts as part of a package ticket because its pkgCode is filled; the first line has
    // none.
    QCOMPARE(orvtest::roleValue(model, 1, "isPackTicket").toBool(), true);
    for (int row : {0, 1}) {
        // Both values are the same for the two rows although their pzMode differs, so serverType
        // does not repeat it.
        QCOMPARE(orvtest::roleValue(model, row, "status").toInt(), 1);
        QCOMPARE(orvtest::roleValue(model, row, "serverType").toInt(), 0);
    }
}

void TestModule2Models::orderedLinesReset()
{
    OldItemModel model;
    orvtest::checkModel(&model);
    Records<OldOrderItemDto> store;
    store.add()->setOrderId(QStringLiteral("O1"));
    ModelSpies spies(&model);
    // This model does no comparing: identical lists reset it each time, where ItemModel would stay
    // silent.
    model.update(store.list());
    model.update(store.list());   // the same count still resets
    QCOMPARE(spies.resets.count(), 2);
    QCOMPARE(spies.changes.count(), 0);
    QCOMPARE(model.getOne(0).orderId, QStringLiteral("O1"));
    // Rows outside the list give a blank record with an empty order id and a quantity of 0.
    QVERIFY(model.getOne(1).orderId.isEmpty());
    QCOMPARE(model.getOne(-1).num, 0.0);
    model.update({});
    QCOMPARE(model.rowCount(), 0);
}

void TestModule2Models::workAreas()
{
    AreaListModel model;
    orvtest::checkModel(&model);
    QVERIFY(model.getMap(0).isEmpty());

    ModelSpies spies(&model);
    // get() hands out the model's own rows, so an append changes them behind the views' backs.
    // Whoever fills the model this way must call refresh() afterwards.
    model.get().append({QStringLiteral("D1"), QStringLiteral("水吧")});
    model.get().append({QStringLiteral("D2"), QStringLiteral("餐厅")});
    QCOMPARE(model.rowCount(), 2);   // the rows are there, the views not told yet
    QCOMPARE(spies.resets.count(), 0);
    model.refresh();
    QCOMPARE(spies.resets.count(), 1);

    // -1 and 2 lie just outside the two rows, and the answer is an empty map, the same as for row
    // 0 of an empty model.
    QVERIFY(model.getMap(-1).isEmpty());
    QVERIFY(model.getMap(2).isEmpty());
    const QVariantMap last = model.getMap(1);
    QCOMPARE(last.value("areaId").toString(), QStringLiteral("D2"));
    QCOMPARE(last.value("areaName").toString(), QStringLiteral("餐厅"));
    QCOMPARE(orvtest::roleValue(model, 0, "areaName").toString(), QStringLiteral("水吧"));

    model.update(model.get().toList());   // the same rows still reset
    QCOMPARE(spies.resets.count(), 2);
    model.clear();
    QCOMPARE(model.rowCount(), 0);
}

// The macro needs only the class declaration, so the functions defined further down run too. What
// runs is decided by the private slots, not by this position.
QTEST_MAIN(TestModule2Models)
// Figures shown and printed are rounded on their decimal value, half away from zero.
void TestModule2Models::decimalRounding_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("places");
    QTest::addColumn<double>("expected");

    // The exact product is 13.965, a half at two places, but a double can hold it only
    // approximately. Rounding has to go by the decimal value and give 13.97 even if the binary one
    // lies a hair lower.
    QTest::newRow("0.35 x 39.90") << 0.35 * 39.9 << 2 << 13.97;
    QTest::newRow("0.35 + 0.7") << 0.35 + 0.7 << 3 << 1.05;
    // Half away from zero gives -13.97; rounding halves upward would give -13.96.
    QTest::newRow("refunded, negative") << -0.35 * 39.9 << 2 << -13.97;
    // The nearest double to 2.675 is slightly smaller, so rounding the binary value gives 2.67.
    // 1.005 behaves the same way.
    QTest::newRow("2.675") << 2.675 << 2 << 2.68;
    QTest::newRow("1.005") << 1.005 << 2 << 1.01;
    // Truly below the half, so a correction that is too generous shows up here.
    QTest::newRow("below the half") << 13.9649 << 2 << 13.96;
    QTest::newRow("0.1 + 0.2") << 0.1 + 0.2 << 3 << 0.3;
    QTest::newRow("whole") << 40.0 << 2 << 40.0;
    QTest::newRow("zero") << 0.0 << 2 << 0.0;
    QTest::newRow("small") << 0.0004 << 3 << 0.0;
    // .125 is exact in binary, which makes this a real tie: rounding half to even would end in
    // .12.
    QTest::newRow("large") << 1234567.125 << 2 << 1234567.13;
}

void TestModule2Models::decimalRounding()
{
    QFETCH(double, value);
    QFETCH(int, places);
    QFETCH(double, expected);
    const double rounded = orv::roundDecimal(value, places);
    // The text at the wanted places catches a wrong last digit. The comparison after it catches
    // leftovers behind those places: 13.9704 would read "13.97" and still fail.
    QCOMPARE(QString::number(rounded, 'f', places), QString::number(expected, 'f', places));
    QCOMPARE(rounded, expected);
}

// The texts a receipt prints (common/Figures.h) are those the screen shows (js/Figures.js).
void TestModule2Models::screenAndPaperTexts_data()
{
    // Money has two places at all times; a quantity has up to three, without trailing zeros.
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("money");
    QTest::addColumn<QString>("qty");

    QTest::newRow("0.35 x 39.90") << 0.35 * 39.9 << "13.97" << "13.965";
    // Doubled before rounding: 2 x 13.965 = 27.93, while doubling the rounded 13.97 would give
    // 27.94.
    QTest::newRow("two of them") << 0.35 * 39.9 * 2 << "27.93" << "27.93";
    QTest::newRow("a third") << 1.0 / 3 << "0.33" << "0.333";
    QTest::newRow("0.35 + 0.7") << 0.35 + 0.7 << "1.05" << "1.05";
    QTest::newRow("whole") << 2.0 << "2.00" << "2";
    // Large figures must be written out; a default number format could switch to an exponent such
    // as 2.5e+06.
    QTest::newRow("two and a half million") << 2.5e6 << "2500000.00" << "2500000";
    QTest::newRow("1e12") << 1e12 << "1000000000000.00" << "1000000000000";
    QTest::newRow("a refund") << -0.35 * 39.9 << "-13.97" << "-13.965";
    // Rounding leaves zero, and the minus sign has to go with it: "-0.00" would be wrong on screen
    // and paper.
    QTest::newRow("rounds to nothing") << -0.0004 << "0.00" << "0";
    QTest::newRow("zero") << 0.0 << "0.00" << "0";
}

void TestModule2Models::screenAndPaperTexts()
{
    QFETCH(double, value);
    QFETCH(QString, money);
    QFETCH(QString, qty);
    QCOMPARE(orv::moneyText(value), money);
    QCOMPARE(orv::qtyText(value), qty);

    // Read from the source tree through a path fixed at build time, so the sources must be present
    // where the test runs.
    QFile file(QStringLiteral(ORVANE_SOURCE_DIR "/src/js/Figures.js"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QString script = QString::fromUtf8(file.readAll());
    // This directive belongs to QML's own loader and is not valid JavaScript, so a plain engine
    // would stop at it with a syntax error.
    script.remove(QStringLiteral(".pragma library"));
    QJSEngine engine;
    // A script error comes back as the returned value and is not thrown, hence the explicit check.
    const QJSValue loaded = engine.evaluate(script);
    QVERIFY2(!loaded.isError(), qPrintable(loaded.toString()));
    // Functions declared at the top level of the script become properties of the global object.
    // They are held to the same expected texts as the C++ side, so a change to one side alone
    // fails.
    QCOMPARE(engine.globalObject().property("money").call({value}).toString(), money);
    QCOMPARE(engine.globalObject().property("qty").call({value}).toString(), qty);
}

#include "tst_module2models.moc"
