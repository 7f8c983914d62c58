// The pick lists of the room pages and the dialogs' action list: single and multiple choice,
// what they tell their views, their colours, and calls outside the rows.
#include "ServiceTestKit.h"
#include "modules/module1/MenuModel.h"
#include "modules/module1/PickListModels.h"

#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// One of the four models behind a common face, filled with `rows` rows, none checked.
struct Pick
{
    // Owns the model. The functions below hold a plain pointer to the same object, so they may be
    // called only while this one is alive.
    std::unique_ptr<QAbstractListModel> model;
    std::function<void(int)> check;
    std::function<void(int)> select;   // empty where the model has no multiple choice
    // The role is looked up by name because its number is not the same thing in each model's
    // interface; the name is shared by the four.
    QByteArray checkedRole = "isChecked";
};

// Builds the concrete model, fills it and binds its calls while the type is still known;
// afterwards tests see only the common base. A kind that is not card, temp or plan falls through
// to the occupy list, so a misspelt one would quietly test that.
Pick makePick(const QString &kind, int rows)
{
    Pick p;
    if (kind == QLatin1String("card")) {
        auto *m = new CardListModel;
        QList<card_struct> list;
        for (int i = 0; i < rows; ++i)
            list << card_struct{QStringLiteral("C%1").arg(i), QStringLiteral("C%1").arg(i), false, false, false,
                                QString(), QString()};
        m->upate(list);
        // Captures the pointer by value. Ownership passes to p.model a few lines on, and the
        // object itself does not move when the Pick is returned.
        p.check = [m](int i) { m->onChecked(i); };
        p.select = [m](int i) { m->onSelected(i); };
        p.model.reset(m);
    } else if (kind == QLatin1String("temp")) {
        auto *m = new TempDataModel;
        QList<temp_struct> list;
        for (int i = 0; i < rows; ++i)
            list << temp_struct{QStringLiteral("R%1").arg(i), QStringLiteral("房%1").arg(i), false, false};
        m->upate(list);
        p.check = [m](int i) { m->onChecked(i); };
        p.select = [m](int i) { m->onSelected(i); };
        p.model.reset(m);
    } else if (kind == QLatin1String("plan")) {
        auto *m = new PlanListModel;
        QList<plan_struct> list;
        for (int i = 0; i < rows; ++i)
            list << plan_struct{QStringLiteral("P%1").arg(i), QStringLiteral("方案%1").arg(i), 0, 0.0, false};
        m->upate(list);
        p.check = [m](int i) { m->onChecked(i); };
        p.model.reset(m);
    } else {
        auto *m = new OccupyListModel;
        QList<occupy_struct> list;
        for (int i = 0; i < rows; ++i)
            list << occupy_struct{QStringLiteral("0%1").arg(i), QStringLiteral("原因%1").arg(i), false};
        m->upate(list);
        p.check = [m](int i) { m->onChecked(i); };
        p.model.reset(m);
    }
    // A failure recorded in this helper does not stop the caller, which is why tests ask
    // currentTestFailed() after makePick().
    orvtest::checkModel(p.model.get());
    return p;
}

// The flag of each row in row order, read through data() as a view would read it, not from the
// stored structs.
QList<bool> flags(const QAbstractItemModel &model, const QByteArray &role)
{
    QList<bool> out;
    for (int i = 0; i < model.rowCount(); ++i)
        out << orvtest::roleValue(model, i, role).toBool();
    return out;
}

// A dataChanged over every row of a three-row model with no roles named.
void checkAllRows(const QSignalSpy &changed, int at)
{
    // `at` is the index of the emission in the spy, so the second change is 1. In Qt an empty role
    // list means that any role may have changed, so views read the rows anew.
    const QList<QVariant> args = changed.at(at);
    QCOMPARE(args.at(0).toModelIndex().row(), 0);
    QCOMPARE(args.at(1).toModelIndex().row(), 2);
    QVERIFY(args.at(2).value<QVector<int>>().isEmpty());
}

void addModels()
{
    QTest::addColumn<QString>("kind");
    // The kinds are plain C strings because newRow() takes its tag as one; the same text becomes
    // the value handed to makePick().
    for (const char *kind : {"card", "temp", "plan", "occupy"})
        QTest::newRow(kind) << QString::fromLatin1(kind);
}

} // namespace

// The models run without a server or an event loop. makePick() gives each kind the same face, the
// data functions name the kinds, and signal spies count what a view would be told. The spies are
// created after the filling, so its reset is not among the counts.
class TestPickLists : public QObject
{
    Q_OBJECT

private slots:
    void singleChoice_data() { addModels(); }
    void singleChoice()
    {
        QFETCH(QString, kind);
        Pick p = makePick(kind, 3);
        if (QTest::currentTestFailed())
            return;
        QSignalSpy changed(p.model.get(), &QAbstractItemModel::dataChanged);
        QSignalSpy reset(p.model.get(), &QAbstractItemModel::modelReset);
        // Checking row 2 after row 1 must clear row 1, leaving false, false, true. Each call emits
        // one change over all rows, which covers the row that lost its check as well as the one
        // that gained it.
        p.check(1);
        p.check(2);
        QCOMPARE(flags(*p.model, p.checkedRole), (QList<bool>{false, false, true}));
        QCOMPARE(changed.size(), 2);
        checkAllRows(changed, 1);
        // the checked row stays checked, and the views are told all the same
        p.check(2);
        // Checking does not toggle: unlike a selection, a second call on the same row leaves it
        // on.
        QCOMPARE(flags(*p.model, p.checkedRole), (QList<bool>{false, false, true}));
        QCOMPARE(changed.size(), 3);
        checkAllRows(changed, 2);
        // outside the rows: nothing at all
        p.check(-1);
        p.check(3);
        QCOMPARE(changed.size(), 3);
        // A choice is reported as changed data. A reset would make views discard their state and
        // rebuild their items for one click.
        QCOMPARE(reset.size(), 0);
        QCOMPARE(flags(*p.model, p.checkedRole), (QList<bool>{false, false, true}));
    }

    void multipleChoice_data()
    {
        // Only these two kinds get a select function from makePick(); calling the empty one of the
        // others would throw.
        QTest::addColumn<QString>("kind");
        QTest::newRow("card") << QStringLiteral("card");
        QTest::newRow("temp") << QStringLiteral("temp");
    }
    void multipleChoice()
    {
        QFETCH(QString, kind);
        Pick p = makePick(kind, 3);
        if (QTest::currentTestFailed())
            return;
        QSignalSpy changed(p.model.get(), &QAbstractItemModel::dataChanged);
        QSignalSpy reset(p.model.get(), &QAbstractItemModel::modelReset);
        // Selections add up and toggle: rows 0 and 2 give true, false, true, and selecting 0 again
        // gives false, false, true.
        p.select(0);
        p.select(2);
        QCOMPARE(flags(*p.model, "isSelected"), (QList<bool>{true, false, true}));
        p.select(0);
        QCOMPARE(flags(*p.model, "isSelected"), (QList<bool>{false, false, true}));
        QCOMPARE(changed.size(), 3);
        checkAllRows(changed, 2);
        // a selection never checks, nor changes a colour
        QCOMPARE(flags(*p.model, "isChecked"), (QList<bool>{false, false, false}));
        // Row 2 is selected and row 1 is not, so equal colours show that the selection plays no
        // part in them.
        QCOMPARE(orvtest::roleValue(*p.model, 2, "backColor"), orvtest::roleValue(*p.model, 1, "backColor"));
        p.select(-1);
        p.select(3);
        QCOMPARE(changed.size(), 3);
        QCOMPARE(reset.size(), 0);
    }

    void colours_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("backChecked");
        QTest::addColumn<QString>("foreChecked");
        QTest::addColumn<QString>("back");
        QTest::addColumn<QString>("fore");
        // the card list shows the colours its rows store; the entry stores none
        QTest::newRow("card") << "card" << "" << "" << "" << "";
        QTest::newRow("temp") << "temp" << "#A154EE" << "white" << "#EBEBEB" << "#6A6969";
        QTest::newRow("plan") << "plan" << "#398FFF" << "white" << "transparent" << "#398FFF";
        QTest::newRow("occupy") << "occupy" << "#398FFF" << "white" << "transparent" << "#398FFF";
    }
    void colours()
    {
        QFETCH(QString, kind);
        QFETCH(QString, backChecked);
        QFETCH(QString, foreChecked);
        QFETCH(QString, back);
        QFETCH(QString, fore);
        Pick p = makePick(kind, 2);
        if (QTest::currentTestFailed())
            return;
        // Row 0 is checked and row 1 left alone, so one model shows both colour pairs at once. For
        // the card list all four stay empty, as checking writes no colour into a row.
        p.check(0);
        QCOMPARE(orvtest::roleValue(*p.model, 0, "backColor").toString(), backChecked);
        QCOMPARE(orvtest::roleValue(*p.model, 0, "foreColor").toString(), foreChecked);
        QCOMPARE(orvtest::roleValue(*p.model, 1, "backColor").toString(), back);
        QCOMPARE(orvtest::roleValue(*p.model, 1, "foreColor").toString(), fore);
    }

    void rolesInOrder_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("roles");
        // The position in the list is the role number less one. A role added in the middle would
        // shift the ones behind it and fail here.
        QTest::newRow("card") << "card"
                              << QStringList{"cardId", "cardNo", "backColor", "foreColor", "isChecked",
                                             "isConsumered", "isSelected"};
        QTest::newRow("temp") << "temp"
                              << QStringList{"tempId", "tempName", "backColor", "foreColor", "isChecked", "isSelected"};
        QTest::newRow("plan") << "plan" << QStringList{"planId", "planName", "backColor", "foreColor", "isChecked"};
        QTest::newRow("occupy") << "occupy"
                                << QStringList{"occupyId", "occupyName", "backColor", "foreColor", "isChecked"};
    }
    void rolesInOrder()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, roles);
        Pick p = makePick(kind, 1);
        const QHash<int, QByteArray> names = p.model->roleNames();
        // The sizes are compared first, so a model with an extra role fails even if the expected
        // ones are all in place.
        QCOMPARE(names.size(), roles.size());
        for (int i = 0; i < roles.size(); ++i)
            QCOMPARE(QString::fromLatin1(names.value(i + 1)), roles.at(i));
        const QModelIndex first = p.model->index(0);
        // Roles run from 1 to the number of names, 1 to 7 for the cards. Both neighbours, 0 and 8
        // there, must give an invalid value; 0 is Qt's display role.
        QVERIFY(!p.model->data(first, 0).isValid());
        QVERIFY(!p.model->data(first, roles.size() + 1).isValid());
    }

    // An index kept from before the list shrank reads nothing past the end.
    void dataPastTheEnd_data() { addModels(); }
    void dataPastTheEnd()
    {
        QFETCH(QString, kind);
        Pick p = makePick(kind, 3);
        const QModelIndex last = p.model->index(2);
        // Shows that the index did read a value while its row existed, so the invalid results
        // further down come from the shrinking.
        QVERIFY(p.model->data(last, 1).isValid());
        // upate() takes a different struct in each model, so the concrete type has to be
        // recovered. One default row is left, which makes row 2 of the kept index lie past the
        // end.
        if (auto *cards = qobject_cast<CardListModel *>(p.model.get()))
            cards->upate({card_struct{}});
        else if (auto *temps = qobject_cast<TempDataModel *>(p.model.get()))
            temps->upate({temp_struct{}});
        else if (auto *plans = qobject_cast<PlanListModel *>(p.model.get()))
            plans->upate({plan_struct{}});
        else
            qobject_cast<OccupyListModel *>(p.model.get())->upate({occupy_struct{}});
        QCOMPARE(p.model->rowCount(), 1);
        // Seven is the role count of the card list, the largest of the four; for the others the
        // higher numbers are unknown roles and invalid as well.
        for (int role = 1; role <= 7; ++role)
            QVERIFY(!p.model->data(last, role).isValid());
    }

    // Changing the list always resets; out of range changes nothing.
    void listChangesReset()
    {
        CardListModel cards;
        orvtest::checkModel(&cards);
        QSignalSpy reset(&cards, &QAbstractItemModel::modelReset);
        card_struct one{QStringLiteral("A0001"), QStringLiteral("A0001"), false, false, false, QString(), QString()};
        // The same card twice gives two rows: the list does not filter duplicates, and each
        // addition is a reset of its own.
        cards.addOne(one);
        cards.addOne(one);
        QCOMPARE(cards.rowCount(), 2);
        QCOMPARE(reset.size(), 2);
        // With two rows, 2 is the first index past the end. It and -1 leave rows and reset count
        // as they were.
        cards.deleteOne(2);
        cards.deleteOne(-1);
        QCOMPARE(reset.size(), 2);
        cards.deleteOne(0);
        QCOMPARE(cards.rowCount(), 1);
        QCOMPARE(reset.size(), 3);
        // Putting back the list's own content still resets, so callers cannot count on an
        // unchanged list being silent.
        const QList<card_struct> same = cards.getAll();
        cards.upate(same);
        QCOMPARE(reset.size(), 4);

        PlanListModel plans;
        orvtest::checkModel(&plans);
        QSignalSpy planReset(&plans, &QAbstractItemModel::modelReset);
        plans.upate({plan_struct{QStringLiteral("P01"), QStringLiteral("休息"), 0, 0.0, false}});
        plans.clear();
        // The second clear finds the list empty and resets all the same: one update and two clears
        // make three.
        plans.clear();
        QCOMPARE(plans.rowCount(), 0);
        QCOMPARE(planReset.size(), 3);

        TempDataModel rooms;
        rooms.upate({temp_struct{QStringLiteral("201"), QStringLiteral("201 单人间"), false, false}});
        // With one row, 0 gives its id, while 1 and -1 give an empty string, so callers need no
        // range check of their own.
        QCOMPARE(rooms.getIndexId(0), QStringLiteral("201"));
        QCOMPARE(rooms.getIndexId(1), QString());
        QCOMPARE(rooms.getIndexId(-1), QString());
    }

    void menuUpdateAlwaysResets()
    {
        MenuModel menu;
        orvtest::checkModel(&menu);
        QSignalSpy reset(&menu, &QAbstractItemModel::modelReset);
        menu.update({menu_struct{QStringLiteral("ADD_CARD"), QStringLiteral("新增手牌"), QStringLiteral("#EBEBEB"),
                                 QStringLiteral("#6A6969"), false}});
        // The entry's fields are read back by role name, which ties the order of the struct's
        // values to the roles the dialog asks for.
        QCOMPARE(orvtest::roleValue(menu, 0, "code").toString(), QStringLiteral("ADD_CARD"));
        QCOMPARE(orvtest::roleValue(menu, 0, "name").toString(), QStringLiteral("新增手牌"));
        QCOMPARE(orvtest::roleValue(menu, 0, "backColor").toString(), QStringLiteral("#EBEBEB"));
        QCOMPARE(orvtest::roleValue(menu, 0, "foreColor").toString(), QStringLiteral("#6A6969"));
        QCOMPARE(orvtest::roleValue(menu, 0, "isChecked").toBool(), false);
        menu.update({});
        QCOMPARE(menu.rowCount(), 0);
        // Going from empty to empty counts too, which brings the three updates to three resets.
        menu.update({});
        QCOMPARE(reset.size(), 3);
    }
};

// The models need no window system: colours are compared as text, so a core application is enough.
QTEST_GUILESS_MAIN(TestPickLists)

#include "tst_picklists.moc"
