// The board's chips, over-time list, state tabs and grouped bands.
#include "RoomFixtures.h"
#include "ServiceTestKit.h"
#include "modules/module1/RoomFilterModels.h"
#include "modules/module1/RoomSortListModel.h"

#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

using namespace boardfx;

namespace {

// Gives the codes of the checked chips in row order, not in the order they were clicked, so
// expected lists must follow the rows of the latest update.
QStringList checkedFloors(const RoomFloorModel &model)
{
    return model.checkedKeys();
}

} // namespace

// Each slot builds its own models and fixtures, so the tests share no state and can run alone. The
// common pattern is to fill a model, attach signal spies, then update or toggle again and compare
// both the signals sent and the values read by role name.
class TestRoomFilters : public QObject
{
    Q_OBJECT

private slots:
    // Checks follow each floor's code through a reorder and a change of count.
    void checksFollowTheCode()
    {
        RoomFloorModel model;
        orvtest::checkModel(&model);
        Batch<RoomFloorDto> first;
        first.add(floor("F1")).add(floor("F2")).add(floor("F3"));
        model.update(first.list());
        model.chgChecked("F2");
        model.chgChecked("F3");
        QCOMPARE(checkedFloors(model), (QStringList{"F2", "F3"}));

        // The spy starts after the first fill, so its count covers only the later updates and
        // grows from step to step.
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        Batch<RoomFloorDto> reordered;
        reordered.add(floor("F3")).add(floor("F1")).add(floor("F2"));
        // Three chips replace three, so the rows are refreshed without a reset. F3 moves to row 0
        // and takes its check along, while F1 lands in row 1, which was checked before, and must
        // show as unchecked.
        model.update(reordered.list());
        QCOMPARE(resets.size(), 0);
        QCOMPARE(checkedFloors(model), (QStringList{"F3", "F2"}));
        QCOMPARE(orvtest::roleValue(model, 0, "isChecked").toBool(), true);
        QCOMPARE(orvtest::roleValue(model, 1, "isChecked").toBool(), false);

        Batch<RoomFloorDto> grown;
        // Four chips replace three, which resets the model. F4 pushes F3 down to row 3, so its
        // check survives only if it is looked up by code.
        grown.add(floor("F1")).add(floor("F2")).add(floor("F4")).add(floor("F3"));
        model.update(grown.list());
        QCOMPARE(resets.size(), 1);
        QCOMPARE(checkedFloors(model), (QStringList{"F2", "F3"}));

        Batch<RoomFloorDto> shrunk;
        // F2 drops out and its check goes with it. The reset count of 2 below includes the one
        // from the grown list.
        shrunk.add(floor("F1")).add(floor("F3"));
        model.update(shrunk.list());
        QCOMPARE(resets.size(), 2);
        QCOMPARE(checkedFloors(model), QStringList{"F3"});
    }

    // The server's own check counts only for a chip the model did not have.
    void newChipKeepsWhatItBrought()
    {
        RoomTypeModel model;
        Batch<RoomTypeDto> list;
        list.add(type("K1", true));
        model.upate(list.list());
        QCOMPARE(model.checkedKeys(), QStringList{"K1"});
        Batch<RoomTypeDto> again;
        // K1 comes back unchecked, but the model already had it checked and that state wins. K2 is
        // new, so its own false is taken.
        again.add(type("K1", false)).add(type("K2", false));
        model.upate(again.list());
        QCOMPARE(model.checkedKeys(), QStringList{"K1"});
    }

    // With a repeated code, both the toggle and the carrying over of checks go by the first row
    // that has it.
    void firstOfTwoEqualCodesWins()
    {
        RoomFloorModel model;
        Batch<RoomFloorDto> list;
        list.add(floor("F1", true)).add(floor("F1", false));
        model.update(list.list());
        QCOMPARE(orvtest::roleValue(model, 0, "isChecked").toBool(), true);
        QCOMPARE(orvtest::roleValue(model, 1, "isChecked").toBool(), false);

        // Only row 0 flips, from true to false. Had the toggle reached both rows, row 1 would now
        // be true.
        model.chgChecked("F1");
        QCOMPARE(orvtest::roleValue(model, 0, "isChecked").toBool(), false);
        QCOMPARE(orvtest::roleValue(model, 1, "isChecked").toBool(), false);

        // Row 0 is checked again and row 1 stays off. Both chips of the next list arrive
        // unchecked, so a check in row 1 can only come from the old row 0.
        model.chgChecked("F1");
        Batch<RoomFloorDto> next;
        next.add(floor("F1", false)).add(floor("F1", false));
        model.update(next.list());
        QCOMPARE(orvtest::roleValue(model, 1, "isChecked").toBool(), true);   // from the first row
    }

    // A null chip beside a chip with an empty code is skipped, not read for its check.
    void nullChipSkipped()
    {
        RoomFloorModel model;
        Batch<RoomFloorDto> first;
        first.add(floor("", true)).add(floor("F1"));
        model.update(first.list());
        QList<RoomFloorDto *> withNull = first.list();
        // The list now has three entries, with the null between the two chips. Two rows must
        // remain, so the null does not count as a row.
        withNull.insert(1, nullptr);
        model.update(withNull);
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.checkedKeys(), QStringList{QString()});
    }

    // Covers the three outcomes of a toggle: an empty model stays silent, a known code reports its
    // one row, and an unknown code reports the whole range.
    void toggleSignals()
    {
        RoomTypeModel model;
        orvtest::checkModel(&model);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        model.chgChecked("K1");   // no chips: nothing to tell
        QCOMPARE(changed.size(), 0);

        Batch<RoomTypeDto> list;
        list.add(type("K1")).add(type("K2"));
        model.upate(list.list());
        model.chgChecked("K2");
        // A count of 1 also shows that filling the empty model sent no dataChanged of its own.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 1);
        QCOMPARE(changed.at(0).at(2).value<QVector<int>>(), QVector<int>{RoomTypeModel::IsCheckedRole});

        model.chgChecked("K9");   // no such chip: the views are still told
        QCOMPARE(changed.size(), 2);
        QCOMPARE(changed.at(1).at(0).toModelIndex().row(), 0);
        QCOMPARE(changed.at(1).at(1).toModelIndex().row(), 1);
        // In Qt an empty role list means that all roles may have changed, so views reread the rows
        // in the range completely.
        QVERIFY(changed.at(1).at(2).value<QVector<int>>().isEmpty());
        QCOMPARE(model.checkedKeys(), QStringList{"K2"});
    }

    // The "num" text joins two counts with a slash and keeps a zero, so 0 and 8 give "0/8".
    void chipTexts()
    {
        RoomFloorModel model;
        Batch<RoomFloorDto> list;
        list.add(floor("F1", false, 0, 8)).add(floor("F2", false, 3, 12));
        model.update(list.list());
        QCOMPARE(orvtest::roleValue(model, 0, "num").toString(), QStringLiteral("0/8"));
        QCOMPARE(orvtest::roleValue(model, 1, "num").toString(), QStringLiteral("3/12"));
        QCOMPARE(orvtest::roleValue(model, 1, "floorId").toString(), QStringLiteral("F2"));
        QCOMPARE(orvtest::roleValue(model, 1, "floorName").toString(), QStringLiteral("F2楼"));

        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        Batch<RoomFloorDto> same;
        // Only the second floor differs, 4 instead of 3, so one signal is expected, for row 1 and
        // the "num" role alone. Row 0 is equal and must stay quiet.
        same.add(floor("F1", false, 0, 8)).add(floor("F2", false, 4, 12));
        model.update(same.list());
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 1);
        QCOMPARE(changed.at(0).at(2).value<QVector<int>>(), QVector<int>{RoomFloorModel::NumRole});
    }

    // Minutes are split by 60 without padding: 125 is 2 * 60 + 5. The cases 59 and 60 sit on both
    // sides of the hour and show that a zero part is still written.
    void overTimeTexts_data()
    {
        QTest::addColumn<qint64>("minutes");
        QTest::addColumn<QString>("text");
        QTest::newRow("125") << qint64(125) << "超2时5分";
        QTest::newRow("59") << qint64(59) << "超0时59分";
        QTest::newRow("60") << qint64(60) << "超1时0分";
    }

    void overTimeTexts()
    {
        QFETCH(qint64, minutes);
        QFETCH(QString, text);
        RoomOverTimeModel model;
        Batch<RoomOverTimeDto> list;
        list.add(overTime("208", minutes));
        model.upate(list.list());
        QCOMPARE(orvtest::roleValue(model, 0, "roomNo").toString(), QStringLiteral("208"));
        QCOMPARE(orvtest::roleValue(model, 0, "overDesc").toString(), text);
    }

    // An empty list resets even when the model is already empty, although the row count stays at
    // 0. The rule that an equal count refreshes in place does not cover this case.
    void emptyListsReset()
    {
        RoomOverTimeModel overTimes;
        RoomFloorModel floors;
        orvtest::checkModel(&overTimes);
        orvtest::checkModel(&floors);
        QSignalSpy overResets(&overTimes, &QAbstractItemModel::modelReset);
        QSignalSpy floorResets(&floors, &QAbstractItemModel::modelReset);
        overTimes.upate({});
        floors.update({});
        QCOMPARE(overResets.size(), 1);
        QCOMPARE(floorResets.size(), 1);
        Batch<RoomOverTimeDto> list;
        list.add(overTime("208", 5));
        overTimes.upate(list.list());
        overTimes.upate({});
        // The three resets are empty onto empty, one row arriving, and empty again.
        QCOMPARE(overResets.size(), 3);
        QCOMPARE(overTimes.rowCount(), 0);
    }

    // The same tabs given twice must send nothing the second time; the two spy counts are added so
    // that either kind of signal fails the test.
    void stateTabs()
    {
        RoomStatusModel model;
        orvtest::checkModel(&model);
        model.upate({{"全部状态", "", true, false}, {"空闲房", "0", false, true}});
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(orvtest::roleValue(model, 1, "statusCode").toString(), QStringLiteral("0"));
        QCOMPARE(orvtest::roleValue(model, 0, "isFirst").toBool(), true);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        model.upate({{"全部状态", "", true, false}, {"空闲房", "0", false, true}});
        QCOMPARE(changed.size() + resets.size(), 0);
    }

    // As many groups: the bands and their tile models stay, only a new heading is told.
    void bandsRefreshInPlace()
    {
        RoomSortListModel model;
        orvtest::checkModel(&model);
        Batch<RoomSortDto> first;
        first.add(group("大包", {"101", "102"})).add(group("小包", {"201"}));
        model.update(first.list());
        // The band pointers are kept so that the later comparison is by object identity, not by
        // content.
        const QList<RoomSortVm *> bands = model.getAll();
        QCOMPARE(bands.size(), 2);
        RoomListModel *tiles = bands.at(1)->pRoomModel();
        QCOMPARE(tiles->rowCount(), 1);

        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy heading0(bands.at(0), &RoomSortVm::typeNameChanged);
        QSignalSpy heading1(bands.at(1), &RoomSortVm::typeNameChanged);
        Batch<RoomSortDto> second;
        // The first group is unchanged. The second gets a new heading and grows from one room to
        // two.
        second.add(group("大包", {"101", "102"})).add(group("中包", {"201", "202"}));
        model.update(second.list());
        QCOMPARE(resets.size(), 0);
        QCOMPARE(model.getAll(), bands);
        QCOMPARE(bands.at(1)->pRoomModel(), tiles);
        // The extra room reaches the views through the tile model itself, so the outer model names
        // only the heading role in its signal.
        QCOMPARE(tiles->rowCount(), 2);
        QCOMPARE(heading0.size(), 0);
        QCOMPARE(heading1.size(), 1);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 1);
        QCOMPARE(changed.at(0).at(2).value<QVector<int>>(), QVector<int>{RoomSortListModel::TypeNameRole});
        QCOMPARE(orvtest::roleValue(model, 1, "typeName").toString(), QStringLiteral("中包"));
        QCOMPARE(orvtest::roleValue(model, 1, "roomList").value<QObject *>(), static_cast<QObject *>(tiles));
    }

    // Another number of groups rebuilds; the old tile models live until deferred deletion.
    void bandsRebuild()
    {
        RoomSortListModel model;
        orvtest::checkModel(&model);
        Batch<RoomSortDto> first;
        first.add(group("大包", {"101"}));
        model.update(first.list());
        // A QPointer becomes null when its object is destroyed, so the test can watch the deletion
        // without touching freed memory.
        QPointer<RoomSortVm> oldBand = model.getAll().at(0);
        QPointer<RoomListModel> oldTiles = oldBand->pRoomModel();

        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        Batch<RoomSortDto> second;
        second.add(group("大包", {"101"})).add(group("空组", {}));
        model.update(second.list());
        QCOMPARE(resets.size(), 1);
        QCOMPARE(model.rowCount(), 2);
        // A group without rooms still gets a band and a tile model, just with no rows.
        QCOMPARE(model.getAll().at(1)->pRoomModel()->rowCount(), 0);
        QVERIFY(oldTiles);   // a grid may still read it now
        // QTRY_VERIFY runs the event loop while it waits, and deferred deletions happen there. The
        // check that the old tiles still live must therefore come before it.
        QTRY_VERIFY(!oldBand);
        QTRY_VERIFY(!oldTiles);

        model.update({});
        QCOMPARE(resets.size(), 2);
        QCOMPARE(model.rowCount(), 0);
    }
};

// The class is declared in a source file, so the .moc include must follow it to supply the
// meta-object through which Qt Test finds the slots.
QTEST_MAIN(TestRoomFilters)
#include "tst_roomfilters.moc"
