// The list-model bases: what each operation signals (only the rows and roles that changed,
// neighbouring rows as one range, a reset where the count changes), rows outside the model, the
// count property, and the lifetime of owned records and row objects.
#include "common/ObjectRowModel.h"
#include "common/RecordListModel.h"
#include "common/RowListModel.h"
#include "serializer/OrvRecord.h"

#include "MessageCapture.h"
#include "ModelChanges.h"
#include "ServiceTestKit.h"

#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <thread>

namespace {

struct Row
{
    QString name;
    int n = 0;
    bool checked = false;
    bool selected = false;
};

// The expected change lists below name these values. BigRole has no member of its own: it is
// computed from n, so a changed n can change two roles at once.
enum Roles { NameRole = 1, NRole, CheckedRole, SelectedRole, BigRole };

class Rows : public orv::RowListModel<Row>
{
public:
    Rows()
        : RowListModel({{NameRole, "name", orv::field(&Row::name)},
                        {NRole, "n", orv::field(&Row::n)},
                        {CheckedRole, "checked", orv::field(&Row::checked)},
                        {SelectedRole, "selected", orv::field(&Row::selected)},
                        {BigRole, "big", [](const Row &r) { return QVariant(r.n > 5); }}})
    {
    }
    // An index to a row that is not (or no longer) there, as a stale view may hold one.
    QModelIndex forged(int row) const { return createIndex(row, 0); }
    // Builds an index without the bounds check of index(), which would return an invalid one for
    // such a row or column. This way data() itself has to reject it.
    QModelIndex forged(int row, int column) const { return createIndex(row, column); }
    void holdLock(orv::LockSpan span) { setLockSpan(span); }
};

// Every n is below 6, so "big" starts false in all four rows, and a test that raises one n above 5
// flips it.
QVector<Row> four()
{
    return {{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}};
}

using orvtest::Changes;

QList<QVariantList> changes(const QSignalSpy &spy)
{
    return orvtest::dataChanges(spy);
}

// What one operation emitted.
struct Heard
{
    // The spies listen from construction on, so a test fills its model first and then creates
    // this; the filling is not counted. countChanged is connected by its string name because
    // QAbstractItemModel does not declare it, so it is looked up at run time.
    explicit Heard(QAbstractItemModel *model)
        : resets(model, &QAbstractItemModel::modelReset)
        , changed(model, &QAbstractItemModel::dataChanged)
        , count(model, SIGNAL(countChanged()))
    {
    }
    QSignalSpy resets;
    QSignalSpy changed;
    QSignalSpy count;
};

// A server record as the records are: properties, deep copy, and its own in-place refresh.
class TileDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, code, setCode)
    ORV_PROPERTY(int, status, setStatus)
    ORV_RECORD(TileDto)

public:
    void reFresh(const TileDto *other)
    {
        setCode(other->code());
        setStatus(other->status());
        ++refreshed;
    }
    // Counts the calls of reFresh(), so a test can tell that a record was updated through it and
    // how often.
    int refreshed = 0;
};

// Set this back to 0 around each use: it is shared by every Tiles model, and with a threshold of 0
// each positive status reads as shown.
int g_setting = 0;   // what a role may read besides its record

class Tiles : public orv::RecordListModel<TileDto>
{
public:
    Tiles()
        : RecordListModel(
            {{NameRole, "code", [](const TileDto &t) { return QVariant(t.code()); }},
             {NRole, "status", [](const TileDto &t) { return QVariant(t.status()); }},
             {BigRole, "shown", [](const TileDto &t) { return QVariant(t.status() > g_setting); }}})
    {
    }
};

// The caller owns the records. Codes follow the position (R0, R1, ...), so two lists differ at the
// same row in status alone, and a refresh between them has no code change to report.
QList<TileDto *> tiles(const QVector<int> &statuses)
{
    QList<TileDto *> out;
    for (int s : statuses) {
        auto *t = new TileDto;
        t->setCode(QStringLiteral("R%1").arg(out.size()));
        t->setStatus(s);
        out.append(t);
    }
    return out;
}

class Group : public QObject
{
public:
    explicit Group(const QString &name)
        : m_name(name)
        , m_choices(new Rows)
    {
    }
    // The nested model has no parent and is not deleted with the group at once, but posted for
    // deletion. It therefore outlives the group until deferred deletions are next delivered.
    ~Group() override { m_choices->deleteLater(); }
    QString name() const { return m_name; }
    Rows *choices() const { return m_choices; }

private:
    QString m_name;
    Rows *m_choices;
};

class Groups : public orv::ObjectRowModel<Group>
{
public:
    Groups()
        : ObjectRowModel({{NameRole, "name", [](const Group &g) { return QVariant(g.name()); }},
                          {NRole, "choices", orv::objectRole(&Group::choices)}})
    {
    }
};

// Delivers pending deleteLater() calls at once, since these tests run no event loop of their own.
// Tests check that an object is still alive before this call and gone after it.
void releaseDeferred()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}   // namespace

// Lets QVector<Row> travel through the test data columns. The macro specializes a Qt template, so
// it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Row)

class TestListModels : public QObject
{
    Q_OBJECT

private slots:
    void refreshRows_data();
    void refreshRows();
    void resetAddAndRemove();
    void choice_data();
    void choice();
    void outsideTheRows();
    void outsideTheRowsQuietly();
    void lockWhileSignalling_data();
    void lockWhileSignalling();

    void recordsRefreshInPlace_data();
    void recordsRefreshInPlace();
    void recordsAreOwnedCopies();

    void rowObjectsGoLater();
};

void TestListModels::refreshRows_data()
{
    QTest::addColumn<QVector<Row>>("before");
    QTest::addColumn<QVector<Row>>("next");
    QTest::addColumn<bool>("emptyIsNothing");
    QTest::addColumn<int>("resets");
    QTest::addColumn<Changes>("changed");
    QTest::addColumn<int>("countChanges");

    QTest::newRow("same count, unchanged") << four() << four() << false << 0 << Changes() << 0;
    // Row 1 goes from n = 2 to 7, which passes 5, so "big" turns true and both roles are expected
    // for that row.
    QVector<Row> one = four();
    one[1].n = 7;   // the derived role follows
    QTest::newRow("one row, derived role too")
        << four() << one << false << 0 << Changes{{1, 1, QVariantList{NRole, BigRole}}} << 0;
    // Row 1 changes its name; row 2 goes from n = 3 to 9, which changes n and big. They are
    // adjacent, so one signal covers rows 1 to 2 with all three roles, though neither row changed
    // all of them.
    QVector<Row> neighbours = four();
    neighbours[1].name = "B";
    neighbours[2].n = 9;
    QTest::newRow("neighbouring rows: one range, union of roles")
        << four() << neighbours << false << 0 << Changes{{1, 2, QVariantList{NameRole, NRole, BigRole}}} << 0;
    QVector<Row> scattered = four();
    scattered[0].name = "A";
    scattered[3].name = "D";
    QTest::newRow("scattered rows") << four() << scattered << false << 0
                                    << Changes{{0, 0, QVariantList{NameRole}}, {3, 3, QVariantList{NameRole}}}
                                    << 0;
    QVector<Row> all = four();
    for (Row &r : all)
        r.selected = true;
    QTest::newRow("every row: one signal")
        << four() << all << false << 0 << Changes{{0, 3, QVariantList{SelectedRole}}} << 0;
    QTest::newRow("more rows: reset") << four() << four() + four() << false << 1 << Changes() << 1;
    QTest::newRow("fewer rows: reset") << four() << four().mid(1) << false << 1 << Changes() << 1;
    QTest::newRow("emptied: reset") << four() << QVector<Row>() << false << 1 << Changes() << 1;
    QTest::newRow("emptied, even when empty is nothing")
        << four() << QVector<Row>() << true << 1 << Changes() << 1;
    QTest::newRow("filled from empty") << QVector<Row>() << four() << false << 1 << Changes() << 1;
    // The two rows with empty lists on both sides differ in the flag alone: without it a reset is
    // signalled, with it nothing. The count stays 0 either way, so countChanged is expected in
    // neither.
    QTest::newRow("empty after empty: reset")
        << QVector<Row>() << QVector<Row>() << false << 1 << Changes() << 0;
    QTest::newRow("empty after empty: nothing")
        << QVector<Row>() << QVector<Row>() << true << 0 << Changes() << 0;
}

void TestListModels::refreshRows()
{
    QFETCH(QVector<Row>, before);
    QFETCH(QVector<Row>, next);
    QFETCH(bool, emptyIsNothing);
    QFETCH(int, resets);
    QFETCH(Changes, changed);
    QFETCH(int, countChanges);

    Rows model;
    orvtest::checkModel(&model);
    model.refreshRows(before);
    Heard heard(&model);
    // The flag matters where both lists are empty. The row that empties four rows with Nothing set
    // still expects its reset.
    model.refreshRows(next, emptyIsNothing ? orv::EmptyToEmpty::Nothing : orv::EmptyToEmpty::Reset);
    QCOMPARE(heard.resets.count(), resets);
    QCOMPARE(changes(heard.changed), changed);
    QCOMPARE(heard.count.count(), countChanges);
    QCOMPARE(model.count(), next.size());
    // Reads the count through the meta-object, as a QML binding does, besides the C++ getter.
    QCOMPARE(model.property("count").toInt(), next.size());
    for (int i = 0; i < next.size(); ++i) {
        QCOMPARE(orvtest::roleValue(model, i, "name").toString(), next.at(i).name);
        QCOMPARE(orvtest::roleValue(model, i, "n").toInt(), next.at(i).n);
    }
}

void TestListModels::resetAddAndRemove()
{
    Rows model;
    orvtest::checkModel(&model);
    model.resetRows(four());
    Heard heard(&model);

    model.resetRows(four());   // the same rows: still a reset, the count did not change
    QCOMPARE(heard.resets.count(), 1);
    QCOMPARE(heard.count.count(), 0);

    model.appendRow({"e", 5});
    QVERIFY(model.insertRowAt(0, {"z", 0}));
    // The list holds six rows by now (four, one appended, one inserted), so 7 lies past the end.
    // After the removal below it holds five, which makes 5 the first row outside.
    QVERIFY(!model.insertRowAt(7, {"y", 0}));
    QVERIFY(model.removeRowAt(1));
    QVERIFY(!model.removeRowAt(-1));
    QVERIFY(!model.removeRowAt(5));
    // One reset from resetRows() plus one each for the append, the insert and the removal that
    // succeeded. The count changed in the last three, and the refused calls add to neither total.
    QCOMPARE(heard.resets.count(), 4);
    QCOMPARE(heard.count.count(), 3);
    QStringList names;
    for (const Row &r : model.rows())
        names << r.name;
    QCOMPARE(names, QStringList({"z", "b", "c", "d", "e"}));

    // Only the name differs from the old row ("c", 3), so NRole must not be in the signal.
    QVERIFY(model.setRow(2, {"C", 3}));
    QCOMPARE(changes(heard.changed), Changes({{2, 2, QVariantList{NameRole}}}));
    QVERIFY(!model.setRow(5, {"x", 1}));

    model.clear();
    QCOMPARE(model.count(), 0);
    QCOMPARE(heard.count.count(), 4);
    QCOMPARE(heard.resets.count(), 5);
}

void TestListModels::choice_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QList<int>>("taps");
    QTest::addColumn<QString>("flags");   // after the taps, one per row
    QTest::addColumn<Changes>("changed");

    // The first tap checks row 0. The second clears row 0 and sets row 2; row 1 between them is
    // unchanged, so that tap gives two signals, not one range from 0 to 2.
    QTest::newRow("check: moves to a far row") << "check" << QList<int>{0, 2} << "0010"
                                               << Changes{{0, 0, QVariantList{CheckedRole}},
                                                          {0, 0, QVariantList{CheckedRole}},
                                                          {2, 2, QVariantList{CheckedRole}}};
    // Here the cleared row 1 and the newly checked row 2 touch, so the second tap gives a single
    // range.
    QTest::newRow("check: moves to the neighbour")
        << "check" << QList<int>{1, 2} << "0010"
        << Changes{{1, 1, QVariantList{CheckedRole}}, {1, 2, QVariantList{CheckedRole}}};
    QTest::newRow("check: tapping the checked row keeps it")
        << "check" << QList<int>{3, 3} << "0001" << Changes{{3, 3, QVariantList{CheckedRole}}};
    QTest::newRow("check: outside the rows") << "check" << QList<int>{-1, 4, 100} << "0000" << Changes();
    QTest::newRow("toggle: on and off") << "toggle" << QList<int>{1, 3, 1} << "0001"
                                        << Changes{{1, 1, QVariantList{SelectedRole}},
                                                   {3, 3, QVariantList{SelectedRole}},
                                                   {1, 1, QVariantList{SelectedRole}}};
    QTest::newRow("toggle: outside the rows") << "toggle" << QList<int>{-1, 4} << "0000" << Changes();
}

void TestListModels::choice()
{
    QFETCH(QString, op);
    QFETCH(QList<int>, taps);
    QFETCH(QString, flags);
    QFETCH(Changes, changed);

    Rows model;
    orvtest::checkModel(&model);
    model.resetRows(four());
    Heard heard(&model);
    for (int row : taps) {
        // The return value tells whether the row exists, not whether something changed: tapping
        // the already checked row emits nothing but still returns true.
        const bool inside = row >= 0 && row < 4;
        if (op == "check")
            QCOMPARE(model.checkOnly(row, &Row::checked), inside);
        else
            QCOMPARE(model.toggle(row, &Row::selected), inside);
    }
    QString seen;
    for (const Row &r : model.rows())
        seen += (op == "check" ? r.checked : r.selected) ? '1' : '0';
    QCOMPARE(seen, flags);
    QCOMPARE(changes(heard.changed), changed);
    QCOMPARE(heard.resets.count(), 0);

    // The reset form, for the lists the screen rebuilds on every tap.
    model.checkOnly(0, &Row::checked, orv::Notify::Reset);
    QCOMPARE(heard.resets.count(), 1);
    QVERIFY(model.rows().at(0).checked);
}

void TestListModels::outsideTheRows()
{
    Rows model;
    orvtest::checkModel(&model);
    model.resetRows(four());
    const QModelIndex last = model.index(3);
    QCOMPARE(model.data(last, NameRole).toString(), QString("d"));
    QVERIFY(!model.data(model.forged(4), NameRole).isValid());
    QVERIFY(!model.data(model.forged(100), NameRole).isValid());
    QVERIFY(!model.data(QModelIndex(), NameRole).isValid());
    QVERIFY(!model.data(last, 99).isValid());
    // Shrinks the model to two rows, so row 3, readable a moment ago, is now a stale position.
    model.refreshRows(four().mid(0, 2));
    QVERIFY(!model.data(model.forged(3), NameRole).isValid());   // a row that left the model
    QCOMPARE(model.row(1).name, QString("b"));
    // Outside the rows, a model of plain values returns a default Row, while the record and object
    // models below return null, which their callers have to check.
    QCOMPARE(model.row(2).name, QString());
    QCOMPARE(model.row(-1).n, 0);

    Tiles records;
    QVERIFY(!records.data(records.index(0), NameRole).isValid());
    QVERIFY(!records.row(0));
    Groups groups;
    QVERIFY(!groups.data(groups.index(0), NameRole).isValid());
    QVERIFY(!groups.row(-1));
}

// A view reads past the end while a list shrinks: no warning for it in the daily log.
void TestListModels::outsideTheRowsQuietly()
{
    Rows model;
    model.resetRows(four());
    Rows other;
    other.resetRows(four());
    orvtest::MessageCapture log;
    QVERIFY(!model.data(model.forged(4), NameRole).isValid());
    QVERIFY(!model.data(model.forged(-1), NameRole).isValid());
    QVERIFY(!model.data(model.forged(0, 1), NameRole).isValid());
    QVERIFY(!model.data(QModelIndex(), NameRole).isValid());
    // This index is valid and its row exists here too, but it belongs to another model, so the row
    // number alone is not enough to accept it.
    QVERIFY(!model.data(other.index(0), NameRole).isValid());
    QVERIFY(model.data(model.index(3), NameRole).isValid());
    QCOMPARE(log.lines(), QStringList());
}

// Whether the mutex is held while the views hear of a change: across the signals (the default),
// or released first (LockSpan::ChangeOnly).
void TestListModels::lockWhileSignalling_data()
{
    QTest::addColumn<bool>("changeOnly");
    QTest::newRow("held across the signals") << false;
    QTest::newRow("released before the signals") << true;
}

void TestListModels::lockWhileSignalling()
{
    QFETCH(bool, changeOnly);
    Rows model;
    if (changeOnly)
        model.holdLock(orv::LockSpan::ChangeOnly);
    // Runs before the probes are connected, so its signals are not among the five counted below.
    model.resetRows(four());
    // Another thread tries the lock while each signal is delivered (the lock is recursive, so
    // this thread would always get it).
    QList<bool> held;
    // Runs during the emit, in the emitting thread. The helper thread unlocks what it locked,
    // because a mutex must be released by its owner, and join() ends it before the result is read.
    // A failed try_lock is recorded as held.
    auto probe = [&] {
        bool locked = false;
        std::thread other([&] {
            locked = model.updateMutex().try_lock();
            if (locked)
                model.updateMutex().unlock();
        });
        other.join();
        held.append(!locked);
    };
    QObject::connect(&model, &QAbstractItemModel::modelAboutToBeReset, probe);
    QObject::connect(&model, &QAbstractItemModel::modelReset, probe);
    QObject::connect(&model, &QAbstractItemModel::dataChanged, probe);
    model.resetRows(four().mid(0, 2));
    model.updateRow(0, [](Row &r) { r.n = 9; });
    model.refresh();
    // resetRows() gives two entries, one before and one after the reset; updateRow() and refresh()
    // give the other three. Checking the number first keeps the loop below from passing on an
    // empty list.
    QCOMPARE(held.size(), 5);
    for (bool h : qAsConst(held))
        QCOMPARE(h, !changeOnly);
}

void TestListModels::recordsRefreshInPlace_data()
{
    QTest::addColumn<QVector<int>>("next");
    QTest::addColumn<int>("setting");
    QTest::addColumn<int>("resets");
    QTest::addColumn<Changes>("changed");

    const QVector<int> start{1, 2, 3, 4};
    QTest::newRow("unchanged") << start << 0 << 0 << Changes();
    // Statuses 2 and 3 become 5 and 6. All are above the setting of 0, so "shown" stays true and
    // just the status role is reported.
    QTest::newRow("neighbours") << QVector<int>{1, 5, 6, 4} << 0 << 0 << Changes{{1, 2, QVariantList{NRole}}};
    // Row 0 drops from 1 to 0, which is no longer above the setting, so "shown" changes with it.
    // Row 3 goes from 4 to 7 and stays shown.
    QTest::newRow("scattered") << QVector<int>{0, 2, 3, 7} << 0 << 0
                               << Changes{{0, 0, QVariantList{NRole, BigRole}}, {3, 3, QVariantList{NRole}}};
    // No status changes, but the threshold rises from 0 to 2: rows 0 and 1 (statuses 1 and 2) stop
    // being shown, while 3 and 4 still are.
    QTest::newRow("a role that reads a setting follows it")
        << start << 2 << 0 << Changes{{0, 1, QVariantList{BigRole}}};
    QTest::newRow("another count") << QVector<int>{1, 2} << 0 << 1 << Changes();
    QTest::newRow("empty") << QVector<int>() << 0 << 1 << Changes();
}

void TestListModels::recordsRefreshInPlace()
{
    QFETCH(QVector<int>, next);
    QFETCH(int, setting);
    QFETCH(int, resets);
    QFETCH(Changes, changed);

    // Also set here, not just at the end, because a failed check leaves the function early and
    // would pass its setting on to the next row.
    g_setting = 0;
    Tiles model;
    orvtest::checkModel(&model);
    const QList<TileDto *> first = tiles({1, 2, 3, 4});
    model.resetRows(first);
    // The model holds its own copies, so the source records can go right away; the checks below
    // would read freed memory if it kept these pointers.
    qDeleteAll(first);
    const QVector<TileDto *> held = model.rows();

    // Changed after the rows were loaded and before the refresh. The old "shown" values can no
    // longer be worked out from the records, so the model has to have kept them to find the
    // difference.
    g_setting = setting;
    Heard heard(&model);
    const QList<TileDto *> given = tiles(next);
    model.refreshRows(given);
    qDeleteAll(given);
    QCOMPARE(heard.resets.count(), resets);
    QCOMPARE(changes(heard.changed), changed);
    QCOMPARE(model.count(), next.size());
    if (!resets) {
        QCOMPARE(model.rows(), held);   // the same objects, refreshed through reFresh
        for (const TileDto *t : model.rows())
            QCOMPARE(t->refreshed, 1);
    }
    for (int i = 0; i < next.size(); ++i)
        QCOMPARE(orvtest::roleValue(model, i, "status").toInt(), next.at(i));
    g_setting = 0;
}

void TestListModels::recordsAreOwnedCopies()
{
    int ownRefreshes = 0;
    // This lambda is passed as the model's own way to refresh a record and takes the place of
    // reFresh(). It captures the counter by reference, so the counter is declared first and
    // outlives the model.
    orv::RecordListModel<TileDto> model(
        {{NRole, "status", [](const TileDto &t) { return QVariant(t.status()); }}},
        [&ownRefreshes](TileDto &target, const TileDto &source) {
            ++ownRefreshes;
            target.setStatus(source.status());
        });
    orvtest::checkModel(&model);
    QList<TileDto *> given = tiles({1, 2});
    given.insert(1, nullptr);   // null records are skipped
    model.resetRows(given);
    QCOMPARE(model.count(), 2);
    QVERIFY(!given.contains(model.row(0)));
    QPointer<TileDto> old = model.row(0);
    qDeleteAll(given);
    // The given list was {1, null, 2}, so row 1 of the model is its third entry. Read after the
    // originals are deleted, it must come from the copy.
    QCOMPARE(orvtest::roleValue(model, 1, "status").toInt(), 2);

    const QList<TileDto *> same = tiles({5, 6});
    model.refreshRows(same);
    QCOMPARE(ownRefreshes, 2);   // the model's own refresh, not the record's
    // The pointer was taken before the refresh and now reads 5, so the record was updated in place
    // and not replaced.
    QCOMPARE(old->status(), 5);

    model.refreshRows(QList<TileDto *>{same.first()});   // another count: fresh copies
    qDeleteAll(same);
    QVERIFY(old);   // a view may still hold it until the loop comes back
    releaseDeferred();
    QVERIFY(!old);
    QCOMPARE(model.count(), 1);

    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    model.clear();
    model.refreshRows({}, orv::EmptyToEmpty::Nothing);
    // The one reset comes from clear(); the refresh from empty to empty adds none.
    QCOMPARE(resets.count(), 1);
}

void TestListModels::rowObjectsGoLater()
{
    auto *model = new Groups;
    orvtest::checkModel(model);
    auto *first = new Group("g1");
    first->choices()->resetRows(four());
    // Unlike the records above, these objects are handed over and not copied: the model deletes
    // them later, and the test must not.
    model->resetRows({first, nullptr, new Group("g2")});
    QCOMPARE(model->count(), 2);
    QPointer<QObject> nested = model->data(model->index(0), NRole).value<QObject *>();
    QCOMPARE(nested.data(), static_cast<QObject *>(first->choices()));
    QPointer<Group> firstRow = first;

    model->resetRows({new Group("g3")});
    QVERIFY(firstRow);   // still readable by a delegate that holds its nested model
    QCOMPARE(firstRow->choices()->count(), 4);
    releaseDeferred();
    QVERIFY(!firstRow);
    // The first pass destroys the group, whose destructor only posts the deletion of its nested
    // model. This pass makes sure that one is delivered too.
    releaseDeferred();
    QVERIFY(!nested);

    QPointer<Group> last = model->row(0);
    // Destroying the model defers its rows in the same way, so a row must survive this line and go
    // with the next pass.
    delete model;
    QVERIFY(last);
    releaseDeferred();
    QVERIFY(!last);
}

QTEST_GUILESS_MAIN(TestListModels)
#include "tst_listmodels.moc"
