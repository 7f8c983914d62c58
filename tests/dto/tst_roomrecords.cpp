// Room records: mapping from replies with every key, defaults for missing keys, deep copies that
// outlive their source, in-place refresh that signals only real changes, and what each holder
// deletes when it goes.
#include "dto/rooms/RoomDetailRecords.h"
#include "dto/rooms/RoomListRecords.h"
#include "dto/rooms/RoomOperationRecords.h"
#include "dto/rooms/RoomSummaryRecords.h"

#include "RecordTestHelpers.h"
#include "ServiceTestKit.h"
#include "SignalCounter.h"

#include <QtTest>

#include <functional>
#include <memory>

using namespace recordtest;

namespace {

// A mutation of one property of `other`, and the one signal the refreshed record must emit.
struct FieldChange
{
    QByteArray property;   // empty: other stays identical
    QVariant value;
};

// Gives a value of the same type that differs from the current one, so that writing it to a record
// makes exactly one property unequal. The five types must be the ones isScalar accepts: a type
// accepted there but not handled here would get the invalid QVariant of the default branch.
QVariant changedValue(const QMetaProperty &property, const QVariant &current)
{
    switch (property.userType()) {
    case QMetaType::QString:
        return current.toString() + QStringLiteral("-new");
    case QMetaType::Int:
        return current.toInt() + 7;
    case QMetaType::LongLong:
        // The step goes downwards, so the counters also pass through negative values: 95 becomes
        // -905.
        return current.toLongLong() - 1000;
    case QMetaType::Double:
        // The step has to be far larger than the tolerance used when doubles are compared, or the
        // expected signal would not come. 388.5 becomes 390.0.
        return current.toDouble() + 1.5;
    case QMetaType::Bool:
        return !current.toBool();
    default:
        return QVariant();
    }
}

// Tells the plain values from the lists of records. Lists are left out because changedValue has
// nothing to offer for them, and because a refreshed record holds its own copies, so comparing the
// pointers with those of the source would fail even after a correct refresh.
bool isScalar(const QMetaProperty &property)
{
    switch (property.userType()) {
    case QMetaType::QString:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

using Refresher = std::function<void(QObject *target, const QObject *other)>;
using Maker = std::function<QObject *()>;

// Rows: identical source, then each scalar property changed on its own.
void addRefreshRows(const char *prefix, const QMetaObject &meta, const Maker &make, const Refresher &refresh)
{
    // The empty property name tells the test to leave the second record as it was made. The tag is
    // built in a temporary, which is enough because newRow copies the text.
    QTest::newRow(QByteArray(prefix).append(": identical").constData())
        << make << refresh << QByteArray() << 0;
    // Starting at propertyOffset leaves out inherited properties such as objectName. A scalar
    // property added to a record later gets its row without any change here.
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
        const QMetaProperty property = meta.property(i);
        if (!isScalar(property))
            continue;
        // The property name is part of the tag, so a failing row names the field that was not
        // refreshed or that signalled wrongly.
        QTest::newRow(QByteArray(prefix).append(": ").append(property.name()).constData())
            << make << refresh << QByteArray(property.name()) << 1;
    }
}

} // namespace

// Test data columns are stored as QVariant, which needs both std::function types declared as
// metatypes. The macro must stand at global scope, after the aliases and before the first
// addColumn or QFETCH that uses them.
Q_DECLARE_METATYPE(Refresher)
Q_DECLARE_METATYPE(Maker)

class TestRoomRecords : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function and each data row. Some wrappers release their
    // record through the event loop, and flushing here keeps such leftovers from reaching the next
    // test.
    void cleanup() { runDeferredDeletes(); }

    void roomListFromReply();
    void roomWithoutKeysKeepsDefaults();
    void groupedListDeletesEverything();
    void roomCopySurvivesSource();
    // Qt Test pairs a slot with its data by the _data suffix, so the two names have to be renamed
    // together.
    void refreshSignalsOnlyRealChanges_data();
    void refreshSignalsOnlyRealChanges();
    void refreshDoubleTolerance_data();
    void refreshDoubleTolerance();
    void refreshReplacesListsNotMerged();
    void listSetterComparesPointers();
    void summariesFromReply();
    void summaryRefreshCases();
    void summaryCopiesOutliveWrapper();
    void detailFromReply();
    void bareDetail();
    void detailDeepCopyCounts();
    void detailWrapperReleasesLater();
    void itemCountTolerance();
    void operationRecordsFromReply();
    void operationRepliesWithoutData();
    void nearTimeKeyIsOpemMins();
};

// Checks the mapping of a fully filled room and its two nested lists, value by value, so that a
// key mapped to the wrong property shows up by name.
void TestRoomRecords::roomListFromReply()
{
    std::unique_ptr<GetRoomListDto> reply(readReply<GetRoomListDto>("bba01/getRoomList"));
    const Array<RoomDto *> rooms = reply->data();
    QCOMPARE(rooms.size(), 2);
    const RoomDto *room = rooms.at(0);
    // Without a QObject parent the record is not freed by any object tree. Whoever holds the list
    // has to delete it explicitly.
    QVERIFY(!room->parent());
    QCOMPARE(room->id(), QStringLiteral("r-8801"));
    QCOMPARE(room->name(), QStringLiteral("牡丹厅"));
    QCOMPARE(room->code(), QStringLiteral("A101"));
    QCOMPARE(room->status(), QStringLiteral("11"));
    QCOMPARE(room->statusVal(), QStringLiteral("按摩房"));
    QCOMPARE(room->kind(), QStringLiteral("K02"));
    QCOMPARE(room->kindName(), QStringLiteral("豪华包房"));
    // The trailing comma is expected: the text is kept as the reply sends it, neither split nor
    // trimmed. The same goes for groupRoom below.
    QCOMPARE(room->cardnos(), QStringLiteral("0A1B2C3D,0A1B2C3E,"));
    QCOMPARE(room->groupId(), QStringLiteral("g-17"));
    QCOMPARE(room->groupRoom(), QStringLiteral("A101,A102,"));
    QCOMPARE(room->num(), 4);
    QCOMPARE(room->inNum(), 2);
    QCOMPARE(room->needClear(), QStringLiteral("1"));
    QCOMPARE(room->isSettle(), QStringLiteral("1"));
    QCOMPARE(room->startTime(), QStringLiteral("2026-12-14 09:30:00"));
    // QCOMPARE needs the same type on both sides, hence the qint64 around the literals.
    QCOMPARE(room->openMins(), qint64(95));
    // The sign has to survive the mapping, so the property cannot be turned into an unsigned type.
    QCOMPARE(room->surplus(), qint64(-15));
    QCOMPARE(room->remark(), QStringLiteral("客人要求安静"));
    QCOMPARE(room->needPayAmount(), 388.5);
    QCOMPARE(room->callCount(), qint64(3));
    QCOMPARE(room->serviceCount(), qint64(2));
    QCOMPARE(room->orderCount(), qint64(5));
    QCOMPARE(room->screen(), QStringLiteral("二楼"));
    QCOMPARE(room->isLock(), QStringLiteral("1"));

    const Array<RoomCardsDto *> cards = room->cardList();
    QCOMPARE(cards.size(), 2);
    QCOMPARE(cards.at(0)->cardNo(), QStringLiteral("0A1B2C3D"));
    QCOMPARE(cards.at(0)->info(), QStringLiteral("男宾"));
    QCOMPARE(cards.at(0)->info1(), QStringLiteral("VIP"));
    QCOMPARE(cards.at(1)->cardNo(), QStringLiteral("0A1B2C3E"));
    const Array<RoomStaffInfoDto *> staff = room->staffList();
    QCOMPARE(staff.size(), 1);
    QCOMPARE(staff.at(0)->staffNo(), QStringLiteral("3005"));
    QCOMPARE(staff.at(0)->pzMode(), QStringLiteral("1"));
    QCOMPARE(staff.at(0)->pzModeVal(), QStringLiteral("点钟"));
    QCOMPARE(staff.at(0)->status(), QStringLiteral("2"));
    QCOMPARE(staff.at(0)->info(), QStringLiteral("足疗"));
    QCOMPARE(staff.at(0)->info1(), QStringLiteral("60分钟"));
}

// Uses the second room of the same fixture, which lacks most keys, and then a record that never
// saw a reply, to show that both end up with the same defaults.
void TestRoomRecords::roomWithoutKeysKeepsDefaults()
{
    std::unique_ptr<GetRoomListDto> reply(readReply<GetRoomListDto>("bba01/getRoomList"));
    const RoomDto *room = reply->data().at(1);
    // A room without "status", "isSettle" and "isLock" reads as vacant, unsettled, not reserved.
    QCOMPARE(room->status(), QStringLiteral("0"));
    // The default is the text "0", not an empty string, so code comparing with "0" needs no extra
    // case for a missing key.
    QCOMPARE(room->isSettle(), QStringLiteral("0"));
    QCOMPARE(room->isLock(), QStringLiteral("0"));
    QVERIFY(room->cardList().isEmpty());
    QVERIFY(room->staffList().isEmpty());
    QCOMPARE(room->inNum(), 0);
    QCOMPARE(room->openMins(), qint64(0));
    QCOMPARE(room->needPayAmount(), 0.0);
    QVERIFY(room->cardnos().isEmpty());

    // Built directly, without any deserialization: the defaults belong to the record itself, and
    // the mapping merely leaves them alone when a key is missing.
    const RoomDto fresh;
    QCOMPARE(fresh.status(), QStringLiteral("0"));
    QCOMPARE(fresh.isSettle(), QStringLiteral("0"));
    QCOMPARE(fresh.isLock(), QStringLiteral("0"));
    QVERIFY(fresh.code().isEmpty());

    // An empty array gives an empty list, so callers can loop over data() without a special case.
    std::unique_ptr<GetRoomListDto> empty(readText<GetRoomListDto>(R"({"code":"0","data":[]})"));
    QVERIFY(empty->data().isEmpty());
}

// The grouped reply nests three levels deep: groups, rooms, then cards and staff. Deleting the
// wrapper has to reach the lowest level. The local list holds plain pointers that dangle after the
// delete, so nothing may read it from there on.
void TestRoomRecords::groupedListDeletesEverything()
{
    auto *reply = readReply<GetRoomSortDto>("bba01/getRoomSortList");
    const Array<RoomSortDto *> groups = reply->data();
    QCOMPARE(groups.size(), 3);
    QCOMPARE(groups.at(0)->name(), QStringLiteral("豪华包房"));
    QCOMPARE(groups.at(0)->code(), QStringLiteral("K02"));
    QCOMPARE(groups.at(0)->roomList().size(), 2);
    QCOMPARE(groups.at(0)->roomList().at(0)->status(), QStringLiteral("12"));
    QCOMPARE(groups.at(0)->roomList().at(0)->staffList().size(), 2);
    QCOMPARE(groups.at(1)->roomList().at(0)->cardList().size(), 3);
    QVERIFY(groups.at(2)->roomList().isEmpty());

    // 3 groups, 3 rooms, 4 cards, 2 staff.
    const QList<QPointer<QObject>> tree = treeOf(reply);
    // The wrapper itself is not counted, as treeOf returns only what lies below its argument: 3 +
    // 3 + 4 + 2 = 12.
    QCOMPARE(tree.size(), 12);
    // No runDeferredDeletes between the delete and the count, so a wrapper that used deleteLater
    // for its records would fail here.
    delete reply;
    // At once: nothing waits for the event loop.
    QCOMPARE(alive(tree), 0);
}

// Deletes the source before the copy is read. If the copy shared a card or staff entry with the
// source, the count of living entries would drop below 3.
void TestRoomRecords::roomCopySurvivesSource()
{
    auto *reply = readReply<GetRoomListDto>("bba01/getRoomList");
    std::unique_ptr<RoomDto> copy(new RoomDto(reply->data().at(0)));
    QVERIFY(!copy->parent());
    orvtest::checkDeepCopy(reply->data().at(0), copy.get());
    // A failed check inside the helper only returns from the helper. Without this test the
    // function would go on and read a copy already known to be wrong.
    if (QTest::currentTestFailed())
        return;
    const QList<QPointer<QObject>> copied = treeOf(copy.get());
    // Two cards and one staff entry. The room copy is the root and is not counted.
    QCOMPARE(copied.size(), 3);

    delete reply;
    QCOMPARE(alive(copied), 3);
    QCOMPARE(copy->cardList().size(), 2);
    QCOMPARE(copy->cardList().at(1)->cardNo(), QStringLiteral("0A1B2C3E"));
    QCOMPARE(copy->staffList().at(0)->pzModeVal(), QStringLiteral("点钟"));
    QCOMPARE(copy->needPayAmount(), 388.5);
    // The copy owns its entries and deletes them in its destructor, again without waiting for the
    // event loop.
    copy.reset();
    QCOMPARE(alive(copied), 0);
}

// Builds the rows for four record types. The lambdas hide that RoomDto names its method reFresh
// while the other three call it refresh.
void TestRoomRecords::refreshSignalsOnlyRealChanges_data()
{
    QTest::addColumn<Maker>("make");
    QTest::addColumn<Refresher>("refresh");
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<int>("expected");

    // Parsed once and captured by value, because the maker runs after this function has returned.
    const QJsonObject roomJson = fixture("bba01/getRoomList").value("data").toArray().at(0).toObject();
    addRefreshRows("room", RoomDto::staticMetaObject,
                   [roomJson]() -> QObject * {
                       auto *room = new RoomDto;
                       // The room comes from the fixture rather than from fillRecord, so it
                       // carries two cards and one staff entry. Its rows therefore also show that
                       // replacing the lists adds no signal to the expected total.
                       QJsonSerializer().deserialize(roomJson, room);
                       return room;
                   },
                   [](QObject *target, const QObject *other) {
                       // The casts hold because a row always pairs the maker and the refresher of
                       // the same type. Mixing them up in addRefreshRows would not be noticed by
                       // the compiler.
                       static_cast<RoomDto *>(target)->reFresh(static_cast<const RoomDto *>(other));
                   });
    addRefreshRows("floor", RoomFloorDto::staticMetaObject,
                   []() -> QObject * {
                       auto *floor = new RoomFloorDto;
                       // fillRecord has to give the same values on every call: the test makes two
                       // records per row and expects no signal when neither is changed.
                       orvtest::fillRecord(floor);
                       return floor;
                   },
                   [](QObject *target, const QObject *other) {
                       static_cast<RoomFloorDto *>(target)->refresh(static_cast<const RoomFloorDto *>(other));
                   });
    addRefreshRows("type", RoomTypeDto::staticMetaObject,
                   []() -> QObject * {
                       auto *type = new RoomTypeDto;
                       orvtest::fillRecord(type);
                       return type;
                   },
                   [](QObject *target, const QObject *other) {
                       static_cast<RoomTypeDto *>(target)->refresh(static_cast<const RoomTypeDto *>(other));
                   });
    addRefreshRows("overtime", RoomOverTimeDto::staticMetaObject,
                   []() -> QObject * {
                       auto *over = new RoomOverTimeDto;
                       orvtest::fillRecord(over);
                       return over;
                   },
                   [](QObject *target, const QObject *other) {
                       static_cast<RoomOverTimeDto *>(target)->refresh(static_cast<const RoomOverTimeDto *>(other));
                   });
}

// Makes two equal records, changes at most one property of the second, refreshes the first from it
// and counts what was signalled. Afterwards the first must equal the second, and the second must
// still have all its entries.
void TestRoomRecords::refreshSignalsOnlyRealChanges()
{
    QFETCH(Maker, make);
    QFETCH(Refresher, refresh);
    QFETCH(QByteArray, property);
    QFETCH(int, expected);

    std::unique_ptr<QObject> target(make());
    std::unique_ptr<QObject> other(make());
    const QMetaObject *meta = target->metaObject();
    QMetaProperty changed;
    if (!property.isEmpty()) {
        // A name that does not exist gives an invalid property, whose write returns false, so the
        // row fails here instead of passing without a change.
        changed = meta->property(meta->indexOfProperty(property.constData()));
        QVERIFY(changed.write(other.get(), changedValue(changed, changed.read(other.get()))));
    }
    // Taken before the refresh, so that entries deleted or taken over by the target would show up
    // in the last check.
    const QList<QPointer<QObject>> otherTree = treeOf(other.get());

    // Connected only after both records are filled, or the signals of the setters used to fill
    // them would be counted too.
    orvtest::AllSignals all(target.get());
    std::unique_ptr<QSignalSpy> one;
    // In the identical row the property stays invalid and has no notify signal to watch, so the
    // single spy is left out.
    if (changed.isValid())
        one.reset(new QSignalSpy(target.get(), changed.notifySignal()));
    refresh(target.get(), other.get());

    // The total alone could not tell which signal came. Together, a total of 1 and a count of 1 on
    // the property's own signal mean that the right one was emitted once and no other.
    QCOMPARE(all.total(), expected);
    if (one)
        QCOMPARE(one->count(), 1);
    // Every scalar now equals the source's; the source is untouched and still owns its records.
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty p = meta->property(i);
        if (isScalar(p))
            QCOMPARE(p.read(target.get()), p.read(other.get()));
    }
    // For a room these are its three entries: the target must have made copies, not moved the
    // pointers over.
    QCOMPARE(alive(otherTree), otherTree.size());
}

// The rows fit a relative comparison like qFuzzyCompare, which treats two doubles as equal when
// their difference times 1e12 is at most the smaller magnitude. For 100 and 100.0000000000001 that
// is about 0.1 against 100, so equal; for 100.01 it is 1e10 against 100, so changed.
void TestRoomRecords::refreshDoubleTolerance_data()
{
    QTest::addColumn<double>("held");
    QTest::addColumn<double>("incoming");
    QTest::addColumn<int>("expected");
    QTest::newRow("within tolerance above") << 100.0 << 100.0000000000001 << 0;
    QTest::newRow("within tolerance below") << 100.0 << 99.9999999999999 << 0;
    QTest::newRow("zero stays zero") << 0.0 << 0.0 << 0;
    // Next to zero the smaller magnitude is 0 and nothing but 0 itself is equal. A fixed tolerance
    // would swallow this step and leave a zero amount standing.
    QTest::newRow("zero to tiny") << 0.0 << 0.0000000000001 << 1;
    QTest::newRow("tiny to zero") << 0.0000000000001 << 0.0 << 1;
    QTest::newRow("a cent") << 100.0 << 100.01 << 1;
}

void TestRoomRecords::refreshDoubleTolerance()
{
    QFETCH(double, held);
    QFETCH(double, incoming);
    QFETCH(int, expected);
    RoomDto room;
    room.setNeedPayAmount(held);
    // Copied from the first room, so the amount is the only property that can differ, and the
    // total over all signals must match the count of this one.
    RoomDto other(&room);
    other.setNeedPayAmount(incoming);

    orvtest::AllSignals all(&room);
    QSignalSpy amount(&room, &RoomDto::needPayAmountChanged);
    room.reFresh(&other);
    QCOMPARE(amount.count(), expected);
    QCOMPARE(all.total(), expected);

    // The setter follows the same rule.
    RoomDto viaSetter;
    // Set before the spy is connected, so that the step from the default to the held value is not
    // counted.
    viaSetter.setNeedPayAmount(held);
    QSignalSpy set(&viaSetter, &RoomDto::needPayAmountChanged);
    viaSetter.setNeedPayAmount(incoming);
    QCOMPARE(set.count(), expected);
}

// Refreshes the same room twice and then from an empty one. The lists are replaced by new copies
// each time, yet cardListChanged and staffListChanged stay silent: whoever shows the lists has to
// read them again after reFresh instead of waiting for these signals.
void TestRoomRecords::refreshReplacesListsNotMerged()
{
    std::unique_ptr<GetRoomListDto> reply(readReply<GetRoomListDto>("bba01/getRoomList"));
    RoomDto *source = reply->data().at(0);   // two cards, one staff member
    RoomDto board;
    board.setCode(QStringLiteral("A101"));
    const QList<QPointer<QObject>> sourceTree = treeOf(source);

    orvtest::AllSignals all(&board);
    QSignalSpy cardSignal(&board, &RoomDto::cardListChanged);
    QSignalSpy staffSignal(&board, &RoomDto::staffListChanged);
    board.reFresh(source);
    // Snapshot of the copies made by the first refresh. The second refresh has to delete them, or
    // every refresh would leave three entries behind.
    const QList<QPointer<QObject>> first = treeOf(&board);
    board.reFresh(source);

    // Merging would give 4 cards and 2 staff entries after the second refresh.
    QCOMPARE(board.cardList().size(), 2);
    QCOMPARE(board.staffList().size(), 1);
    QCOMPARE(cardSignal.count(), 0);
    QCOMPARE(staffSignal.count(), 0);
    // Copies of their own, and the earlier copies are gone.
    QCOMPARE(alive(first), 0);
    // Compares addresses, not contents. An entry found in both lists would have two owners, and
    // each would delete it.
    for (RoomCardsDto *card : board.cardList())
        QVERIFY(!source->cardList().contains(card));
    QVERIFY(!source->staffList().contains(board.staffList().at(0)));
    // Every field of every entry, as a copy would have it.
    for (int i = 0; i < 2; ++i)
        orvtest::checkDeepCopy(source->cardList().at(i), board.cardList().at(i));
    orvtest::checkDeepCopy(source->staffList().at(0), board.staffList().at(0));
    if (QTest::currentTestFailed())
        return;
    // Two refreshes have left the two cards and the staff entry of the source alive.
    QCOMPARE(alive(sourceTree), 3);

    // A room that emptied: both lists empty, the copies deleted.
    const QList<QPointer<QObject>> second = treeOf(&board);
    // A default room has empty lists, and these must empty the board's lists as well. Treating an
    // empty list as "nothing to update" would keep the cards of guests who have left.
    RoomDto emptied;
    board.reFresh(&emptied);
    QVERIFY(board.cardList().isEmpty());
    QVERIFY(board.staffList().isEmpty());
    QCOMPARE(alive(second), 0);
    QCOMPARE(cardSignal.count(), 0);
    QCOMPARE(staffSignal.count(), 0);
    // Also rules out a reFresh that passes the silent list checks by signalling nothing at all.
    QVERIFY(all.total() > 0);   // the scalars that did change
}

// Unlike reFresh, the setter does signal, and it decides by the pointers and their order. Setting
// the list the room already holds is silent.
void TestRoomRecords::listSetterComparesPointers()
{
    std::unique_ptr<GetRoomListDto> reply(readReply<GetRoomListDto>("bba01/getRoomList"));
    RoomDto *room = reply->data().at(0);
    QSignalSpy changed(room, &RoomDto::cardListChanged);
    const Array<RoomCardsDto *> same = room->cardList();
    room->setCardList(same);
    QCOMPARE(changed.count(), 0);
    Array<RoomCardsDto *> reversed;
    // The same two entries in the other order: size and contents as a set are equal, so only a
    // comparison position by position sees the change.
    reversed << same.at(1) << same.at(0);
    room->setCardList(reversed);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(room->cardList().at(0), same.at(1));
}

// Covers the three summary replies. Each has one entry with known values, and the floor and type
// lists add an unselected entry, so a selection flag stuck at true would fail as well.
void TestRoomRecords::summariesFromReply()
{
    std::unique_ptr<GetRoomFloorSum> floors(readReply<GetRoomFloorSum>("bba01/getRoomScreenSum"));
    QCOMPARE(floors->data().size(), 3);
    const RoomFloorDto *floor = floors->data().at(0);
    QCOMPARE(floor->isChecked(), true);
    QCOMPARE(floor->code(), QStringLiteral("F1"));
    QCOMPARE(floor->name(), QStringLiteral("一楼"));
    QCOMPARE(floor->allSum(), qint64(12));
    QCOMPARE(floor->usedSum(), qint64(3));
    QCOMPARE(floors->data().at(1)->isChecked(), false);
    QCOMPARE(floors->data().at(2)->allSum(), qint64(0));

    std::unique_ptr<GetRoomTypeSum> types(readReply<GetRoomTypeSum>("bba01/getRoomTypeSum"));
    QCOMPARE(types->data().size(), 2);
    const RoomTypeDto *type = types->data().at(0);
    QCOMPARE(type->name(), QStringLiteral("豪华包房"));
    QCOMPARE(type->isChecked(), true);
    QCOMPARE(type->kind(), QStringLiteral("K02"));
    QCOMPARE(type->allSum(), qint64(6));
    QCOMPARE(type->usedSum(), qint64(4));
    QCOMPARE(types->data().at(1)->isChecked(), false);

    std::unique_ptr<GetOverTimeDto> over(readReply<GetOverTimeDto>("bba01/getOverTime"));
    QCOMPARE(over->data().size(), 2);
    const RoomOverTimeDto *late = over->data().at(0);
    QCOMPARE(late->code(), QStringLiteral("A101"));
    QCOMPARE(late->id(), QStringLiteral("r-8801"));
    QCOMPARE(late->name(), QStringLiteral("牡丹厅"));
    QCOMPARE(late->overtimes(), qint64(75));
}

// Works through single changes by hand, with the source built as a copy of the target so that
// exactly one property differs.
void TestRoomRecords::summaryRefreshCases()
{
    // A selected chip refreshed from an unselected one with equal counts: only the selection goes.
    RoomFloorDto chip;
    chip.setCode("F1");
    chip.setName("一楼");
    chip.setAllSum(12);
    chip.setUsedSum(3);
    chip.setIsChecked(true);
    // The copy is taken after the selection is set, so it starts selected and the next line
    // creates the only difference.
    RoomFloorDto incoming(&chip);
    incoming.setIsChecked(false);
    {
        orvtest::AllSignals all(&chip);
        QSignalSpy checked(&chip, &RoomFloorDto::isCheckedChanged);
        chip.refresh(&incoming);
        QCOMPARE(checked.count(), 1);
        QCOMPARE(all.total(), 1);
        // A refresh overwrites the selection like any other field. A caller that wants to keep a
        // chip selected has to set the flag on the incoming record first.
        QCOMPARE(chip.isChecked(), false);
    }
    // usedSum 3 -> 4 on a type chip.
    RoomTypeDto type;
    type.setKind("K01");
    type.setUsedSum(3);
    RoomTypeDto newer(&type);
    newer.setUsedSum(4);
    {
        orvtest::AllSignals all(&type);
        QSignalSpy used(&type, &RoomTypeDto::usedSumChanged);
        type.refresh(&newer);
        QCOMPARE(used.count(), 1);
        QCOMPARE(all.total(), 1);
        // The source of a refresh is only read.
        QCOMPARE(newer.usedSum(), qint64(4));
    }
    // The toggle signals only a change.
    QSignalSpy toggled(&type, &RoomTypeDto::isCheckedChanged);
    // The flag is false by default and the refresh above did not change it, so this call sets what
    // is already there.
    type.setIsChecked(false);
    QCOMPARE(toggled.count(), 0);
    type.setIsChecked(true);
    QCOMPARE(toggled.count(), 1);
    // A copy of a selected chip is selected too.
    QCOMPARE(RoomTypeDto(&type).isChecked(), true);
    QCOMPARE(RoomFloorDto(&incoming).code(), QStringLiteral("F1"));
}

// Keeps a copy of one record, deletes the wrapper and reads the copy. Type records have no entries
// of their own, so the tree is just the two records.
void TestRoomRecords::summaryCopiesOutliveWrapper()
{
    auto *types = readReply<GetRoomTypeSum>("bba01/getRoomTypeSum");
    const QList<QPointer<QObject>> records = treeOf(types);
    QCOMPARE(records.size(), 2);
    std::unique_ptr<RoomTypeDto> kept(new RoomTypeDto(types->data().at(0)));
    delete types;
    QCOMPARE(alive(records), 0);
    QCOMPARE(kept->kind(), QStringLiteral("K02"));
    QCOMPARE(kept->isChecked(), true);
    QCOMPARE(kept->usedSum(), qint64(4));
}

// Here data() is a single record rather than a list, with items nested below the staff entry. The
// pointer is checked first because every later line goes through it.
void TestRoomRecords::detailFromReply()
{
    std::unique_ptr<GetRoomDetailNew> reply(readReply<GetRoomDetailNew>("bba01/getRoomDetail"));
    const RoomDetailDto *d = reply->data();
    QVERIFY(d);
    QVERIFY(!d->parent());
    QCOMPARE(d->roomNo(), QStringLiteral("A101"));
    QCOMPARE(d->roomName(), QStringLiteral("牡丹厅"));
    QCOMPARE(d->status(), QStringLiteral("12"));
    QCOMPARE(d->statusVal(), QStringLiteral("休息房"));
    QCOMPARE(d->screenName(), QStringLiteral("二楼"));
    QCOMPARE(d->kindNo(), QStringLiteral("K02"));
    QCOMPARE(d->kindName(), QStringLiteral("豪华包房"));
    QCOMPARE(d->planNo(), QStringLiteral("P03"));
    QCOMPARE(d->planName(), QStringLiteral("三小时套餐"));
    QCOMPARE(d->groupId(), QStringLiteral("g-17"));
    QCOMPARE(d->groupRoom(), QStringLiteral("A101,A102,"));
    QCOMPARE(d->remark(), QStringLiteral("加床一张"));
    QCOMPARE(d->lockNo(), QStringLiteral("L-0101"));
    QCOMPARE(d->hours(), qint64(3));
    QCOMPARE(d->openMins(), qint64(95));
    // A negative surplus is a regular value and has to pass through unchanged.
    QCOMPARE(d->surplus(), qint64(-75));
    QCOMPARE(d->startTime(), QStringLiteral("2026-12-14 09:30:00"));
    QCOMPARE(d->staffNo(), QStringLiteral("0001"));
    QCOMPARE(d->staffName(), QStringLiteral("王芳"));
    QCOMPARE(d->cardList().size(), 2);
    QCOMPARE(d->cardList().at(1)->info(), QStringLiteral("女宾"));

    QCOMPARE(d->staffList().size(), 1);
    const RoomStaffDetailDto *s = d->staffList().at(0);
    QCOMPARE(s->cardNo(), QStringLiteral("0A1B2C3D"));
    QCOMPARE(s->staffNo(), QStringLiteral("3005"));
    QCOMPARE(s->pzMode(), QStringLiteral("1"));
    QCOMPARE(s->pzModeVal(), QStringLiteral("点钟"));
    QCOMPARE(s->status(), QStringLiteral("2"));
    QCOMPARE(s->statusVal(), QStringLiteral("服务中"));
    QCOMPARE(s->pushNo(), QStringLiteral("0002"));
    QCOMPARE(s->pushName(), QStringLiteral("李娜"));
    QCOMPARE(s->pzTime(), QStringLiteral("2026-12-14 09:35:00"));
    QCOMPARE(s->startTime(), QStringLiteral("2026-12-14 09:40:00"));
    QCOMPARE(s->endTime(), QStringLiteral("2026-12-14 10:40:00"));
    QCOMPARE(s->itemList().size(), 3);
    const RoomStaffItemDto *item = s->itemList().at(1);
    QCOMPARE(item->itemCode(), QStringLiteral("S02"));
    QCOMPARE(item->itemName(), QStringLiteral("刮痧"));
    QCOMPARE(item->status(), QStringLiteral("1"));
    QCOMPARE(item->startTime(), QStringLiteral("2026-12-14 10:10:00"));
    QCOMPARE(item->endTime(), QStringLiteral("2026-12-14 10:25:00"));
    // The count is a double because half units occur; an integer property would turn 0.5 into 0.
    QCOMPARE(item->count(), 0.5);
}

// Separates two cases: a record with few keys has defaults and empty lists, while a reply without
// a record has no object at all.
void TestRoomRecords::bareDetail()
{
    std::unique_ptr<GetRoomDetailNew> reply(readReply<GetRoomDetailNew>("bba01/getRoomDetail_bare"));
    const RoomDetailDto *d = reply->data();
    QVERIFY(d);
    QCOMPARE(d->roomNo(), QStringLiteral("C301"));
    QVERIFY(d->cardList().isEmpty());
    QVERIFY(d->staffList().isEmpty());
    QVERIFY(d->roomName().isEmpty() && d->planName().isEmpty() && d->groupId().isEmpty());
    QCOMPARE(d->surplus(), qint64(0));

    // A missing "data" key and an explicit null both leave a null pointer, so callers have to test
    // data() before they use it, even when the code is "0".
    std::unique_ptr<GetRoomDetailNew> none(readText<GetRoomDetailNew>(R"({"code":"0"})"));
    QVERIFY(!none->data());
    std::unique_ptr<GetRoomDetailNew> null(readText<GetRoomDetailNew>(R"({"code":"0","data":null})"));
    QVERIFY(!null->data());
}

// Follows the copy through all levels, down to the items below the staff entry. A copy that
// stopped at the staff level would share its items with the source.
void TestRoomRecords::detailDeepCopyCounts()
{
    auto *reply = readReply<GetRoomDetailNew>("bba01/getRoomDetail");
    auto *copy = new RoomDetailDto(reply->data());
    orvtest::checkDeepCopy(reply->data(), copy);
    if (QTest::currentTestFailed())
        return;
    // Two cards, one staff entry, three items: six objects of its own.
    const QList<QPointer<QObject>> copied = treeOf(copy);
    QCOMPARE(copied.size(), 6);
    // The fields may be equal while an object is shared, so each object of the copy is looked up
    // by address in the source's tree.
    for (const QPointer<QObject> &object : copied)
        QVERIFY(!treeOf(reply->data()).contains(object));

    delete reply;
    // This wrapper releases its record through the event loop. Without the flush the source would
    // still be alive, and a copy sharing its entries would pass the next check.
    runDeferredDeletes();
    QCOMPARE(alive(copied), 6);
    QCOMPARE(copy->staffList().at(0)->itemList().at(2)->itemName(), QStringLiteral("拔罐"));
    QCOMPARE(copy->cardList().at(0)->cardNo(), QStringLiteral("0A1B2C3D"));
    delete copy;
    QCOMPARE(alive(copied), 0);
}

// Differs from the list wrappers: the record outlives the deleted reply until deferred deletions
// run. A caller still holding the pointer can finish its current step but must not keep it longer;
// what is needed later has to be copied.
void TestRoomRecords::detailWrapperReleasesLater()
{
    auto *reply = readReply<GetRoomDetailNew>("bba01/getRoomDetail");
    RoomDetailDto *detail = reply->data();
    const QList<QPointer<QObject>> tree = treeOf(detail);
    // treeOf leaves out its root, so the record itself needs a tracker of its own.
    QPointer<QObject> record(detail);
    delete reply;
    // Still readable until the event loop runs.
    QVERIFY(!record.isNull());
    QCOMPARE(detail->cardList().size(), 2);
    QCOMPARE(alive(tree), 6);
    runDeferredDeletes();
    QVERIFY(record.isNull());
    // Once the record is gone its six entries go with it; no second pass of the event loop is
    // needed.
    QCOMPARE(alive(tree), 0);
}

// Three calls give one signal: 0 is already the default, 0 to 3 is a change, and 3 to
// 3.0000000000001 lies within the tolerance.
void TestRoomRecords::itemCountTolerance()
{
    RoomStaffItemDto item;
    QSignalSpy count(&item, &RoomStaffItemDto::countChanged);
    item.setCount(0);
    QCOMPARE(count.count(), 0);
    item.setCount(3);
    item.setCount(3.0000000000001);
    QCOMPARE(count.count(), 1);
}

// Goes through the replies of the room operations. Those with a single record need a check of
// data() before use; those with a list are read directly.
void TestRoomRecords::operationRecordsFromReply()
{
    std::unique_ptr<GetPlanListNew> plans(readReply<GetPlanListNew>("bba01/getPlanList"));
    QCOMPARE(plans->data().size(), 2);
    QCOMPARE(plans->data().at(1)->code(), QStringLiteral("P03"));
    QCOMPARE(plans->data().at(1)->name(), QStringLiteral("三小时套餐"));

    std::unique_ptr<GetEmptyRoomList> empties(readReply<GetEmptyRoomList>("bba01/getEmptyRoomList"));
    QCOMPARE(empties->data().size(), 2);
    QCOMPARE(empties->data().at(0)->code(), QStringLiteral("A103"));
    QCOMPARE(empties->data().at(0)->vals(), QStringLiteral("A103 菊花厅"));

    std::unique_ptr<GetCanMergeRoomList> merge(readReply<GetCanMergeRoomList>("bba01/getCanMergeRoomList"));
    QCOMPARE(merge->data().size(), 2);
    QCOMPARE(merge->data().at(0)->roomNo(), QStringLiteral("A102"));
    QCOMPARE(merge->data().at(0)->kindName(), QStringLiteral("普通包房"));
    QCOMPARE(merge->data().at(0)->groupKey(), QStringLiteral("g-17"));
    QVERIFY(merge->data().at(1)->groupKey().isEmpty());   // a room in no group

    std::unique_ptr<LeaveRoomNew> leave(readReply<LeaveRoomNew>("bba01/leaveRoom"));
    QVERIFY(leave->data());
    QCOMPARE(leave->data()->allleave(), true);

    auto *added = readReply<RoomAddCard>("bba01/roomAddCard");
    QVERIFY(added->data());
    QCOMPARE(added->data()->flg(), true);
    QCOMPARE(added->data()->roomcard().size(), 2);
    QCOMPARE(added->data()->roomcard().at(1)->cardNo(), QStringLiteral("0A1B2C40"));
    QCOMPARE(added->data()->roomcard().at(1)->roomNo(), QStringLiteral("C301"));
    // Taken from the wrapper, so the record counts here as well: one record and two entries make
    // 3.
    const QList<QPointer<QObject>> addTree = treeOf(added);
    QCOMPARE(addTree.size(), 3);
    delete added;
    QCOMPARE(alive(addTree), 3);   // the record goes later, then its entries at once
    runDeferredDeletes();
    QCOMPARE(alive(addTree), 0);

    std::unique_ptr<GetOccTypeList> occ(readReply<GetOccTypeList>("bba01/getOccTypeList"));
    QCOMPARE(occ->data().size(), 2);
    QCOMPARE(occ->data().at(1)->id(), QStringLiteral("OC2"));
    QCOMPARE(occ->data().at(1)->type_name(), QStringLiteral("员工休息"));

    auto *near = readReply<GetRoomNearTime>("bba01/getNearTime");
    const RoomNearTimeDto *n = near->data().at(0);
    QCOMPARE(n->roomNo(), QStringLiteral("A101"));
    QCOMPARE(n->roomName(), QStringLiteral("牡丹厅"));
    QCOMPARE(n->status(), QStringLiteral("12"));
    QCOMPARE(n->statusVal(), QStringLiteral("休息房"));
    QCOMPARE(n->ruleName(), QStringLiteral("按小时"));
    QCOMPARE(n->checkinTime(), QStringLiteral("2026-12-14 09:30:00"));
    QCOMPARE(n->leaveTime(), QStringLiteral("2026-12-14 11:00:00"));
    QCOMPARE(n->groupRoom(), QStringLiteral("A101,"));
    QCOMPARE(n->hours(), qint64(2));
    QCOMPARE(n->leftMins(), qint64(30));
    // The copies are complete, and the list wrapper deletes its elements at once.
    std::unique_ptr<RoomNearTimeDto> nearCopy(new RoomNearTimeDto(n));
    std::unique_ptr<RoomPlanDto> planCopy(new RoomPlanDto(plans->data().at(0)));
    std::unique_ptr<RoomOccupyDto> occCopy(new RoomOccupyDto(occ->data().at(0)));
    // The comparison needs the source, so it comes before the wrapper is deleted. From then on n
    // dangles and only the copy may be read.
    orvtest::checkDeepCopy(n, nearCopy.get());
    orvtest::checkDeepCopy(plans->data().at(0), planCopy.get());
    orvtest::checkDeepCopy(occ->data().at(0), occCopy.get());
    const QList<QPointer<QObject>> nearTree = treeOf(near);
    delete near;
    QCOMPARE(alive(nearTree), 0);
    QCOMPARE(nearCopy->opemMins(), qint64(90));
}

// For single records the shape of the reply decides between an object with defaults and a null
// pointer. For lists it makes no difference.
void TestRoomRecords::operationRepliesWithoutData()
{
    // "data": {} is a record with defaults; no "data" leaves none.
    std::unique_ptr<LeaveRoomNew> emptyLeave(readText<LeaveRoomNew>(R"({"code":"0","data":{}})"));
    QVERIFY(emptyLeave->data());
    QCOMPARE(emptyLeave->data()->allleave(), false);
    std::unique_ptr<LeaveRoomNew> noLeave(readText<LeaveRoomNew>(R"({"code":"0"})"));
    QVERIFY(!noLeave->data());

    std::unique_ptr<RoomAddCard> noFlag(readText<RoomAddCard>(R"({"code":"0","data":{"roomcard":[]}})"));
    QVERIFY(noFlag->data());
    QCOMPARE(noFlag->data()->flg(), false);
    QVERIFY(noFlag->data()->roomcard().isEmpty());

    std::unique_ptr<GetPlanListNew> plans(readText<GetPlanListNew>(R"({"code":"0","data":[]})"));
    QVERIFY(plans->data().isEmpty());
    // A missing key gives an empty list just like the empty array above, so list replies need no
    // null check.
    std::unique_ptr<GetCanMergeRoomList> merge(readText<GetCanMergeRoomList>(R"({"code":"0"})"));
    QVERIFY(merge->data().isEmpty());
}

// The name is spelled opemMins here, unlike openMins in RoomDto and RoomDetailDto. Changing it on
// one side only would silently leave the value at 0, as the second entry shows.
void TestRoomRecords::nearTimeKeyIsOpemMins()
{
    std::unique_ptr<GetRoomNearTime> near(readReply<GetRoomNearTime>("bba01/getNearTime"));
    QCOMPARE(near->data().at(0)->opemMins(), qint64(90));
    // The other record's spelling is not this one's.
    QCOMPARE(near->data().at(1)->opemMins(), qint64(0));
    // The second entry was mapped, so the 0 above comes from the key and not from an entry that
    // failed to load.
    QCOMPARE(near->data().at(1)->leftMins(), qint64(5));
}

// Creates the application object before the slots run, which the deferred deletions rely on. The
// moc file has to be included below because the Q_OBJECT class is defined in this source file and
// not in a header.
QTEST_MAIN(TestRoomRecords)
#include "tst_roomrecords.moc"
