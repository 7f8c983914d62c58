// The property macros: meta-object shape, start values, setter equality, release helpers.

#include "TestRecords.h"

#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

using namespace fx;

#include <type_traits>
#include <utility>

namespace {
// The macro must leave the access at private: members are not reachable from outside.
template<typename T, typename = void>
struct HasPublicMember : std::false_type {};
// Chosen when the expression naming m_roomNo compiles in this context. Access checks are part of
// template substitution, so a private member removes this specialization and the primary template
// answers false.
template<typename T>
struct HasPublicMember<T, std::void_t<decltype(std::declval<T &>().m_roomNo)>> : std::true_type {};
// Checked at compile time. A member that does not exist also gives false, so the name m_roomNo in
// the trait has to follow the real field.
static_assert(!HasPublicMember<RoomDto>::value, "ORV_PROPERTY must end in private:");
} // namespace

class TestOrvProperty : public QObject
{
    Q_OBJECT
private slots:
    void metaObjectShape();
    void startValues();
    void setterSignalsOnlyRealChanges_data();
    void setterSignalsOnlyRealChanges();
    void settersNeverReleaseReplacedRecords();
    void releaseHelpers();

private:
    // The table rows hold the addresses of these objects and not copies. As members they outlive
    // every row, where locals of the data function would be gone before the test ran.
    StaffDto m_staffA, m_staffB;
    HandCardDto m_card1, m_card2;
};

void TestOrvProperty::metaObjectShape()
{
    const QMetaObject &mo = RoomDto::staticMetaObject;
    QStringList names;
    // Starting at propertyOffset() skips the properties inherited from QObject, such as
    // objectName.
    for (int i = mo.propertyOffset(); i < mo.propertyCount(); ++i) {
        const QMetaProperty p = mo.property(i);
        const QByteArray name = p.name();
        names << QString::fromLatin1(name);
        QVERIFY2(p.isFinal() && p.isReadable() && p.isWritable() && p.hasNotifySignal(), name);
        QCOMPARE(p.notifySignal().methodSignature(), name + "Changed()");
        QByteArray setter = "set" + name;
        // Only the first letter is raised: "setroomNo" becomes "setRoomNo", and "setbf_open_hours"
        // becomes "setBf_open_hours".
        setter[3] = char(QChar::toUpper(uint(setter[3])));
        // A negative index means that the meta-object has no such method. The setter is an
        // ordinary C++ function, and by name the property is changed through QMetaProperty::write.
        QVERIFY2(mo.indexOfMethod(setter + "(" + QByteArray(p.typeName()) + ")") < 0, "setters are not invokable");
    }
    // The list is compared in order, so moving a property declaration in RoomDto fails here as
    // well as adding or removing one.
    QCOMPARE(names, QStringList({"roomNo", "count", "minutes", "amount", "isFree", "bf_open_hours", "staff",
                                 "cardList", "staffList", "permissions"}));
    QCOMPARE(mo.property(mo.indexOfProperty("cardList")).userType(), qMetaTypeId<Array<HandCardDto *>>());
    QCOMPARE(mo.property(mo.indexOfProperty("permissions")).userType(), qMetaTypeId<Array<QString>>());
    // Shows that the class of the nested record can be found from the property's type alone,
    // without knowing StaffDto at compile time.
    QCOMPARE(QMetaType::metaObjectForType(mo.property(mo.indexOfProperty("staff")).userType()),
             &StaffDto::staticMetaObject);
    // Both constructors are listed, so the factory finds RoomDto().
    QVERIFY(mo.indexOfConstructor("RoomDto()") >= 0);
    QVERIFY(mo.indexOfConstructor("RoomDto(QObject*)") >= 0);
    // The setter the macro generates is callable under its own name.
    RoomDto room;
    room.setBf_open_hours("08:00");
    QCOMPARE(room.bf_open_hours(), QStringLiteral("08:00"));
}

// Numbers, flags and pointers have no defined value in C++ unless they are initialized, so these
// checks show that the macro gives them one.
void TestOrvProperty::startValues()
{
    RoomDto room;
    QVERIFY(room.roomNo().isEmpty());
    QCOMPARE(room.count(), 0);
    QCOMPARE(room.minutes(), 0);
    QCOMPARE(room.amount(), 0.0);
    QCOMPARE(room.isFree(), false);
    QCOMPARE(room.staff(), nullptr);
    QVERIFY(room.cardList().isEmpty());
    QVERIFY(room.permissions().isEmpty());
}

// The emits column counts the signals of the second write, from before to after: 0 if the setter
// regards the values as equal, otherwise 1.
void TestOrvProperty::setterSignalsOnlyRealChanges_data()
{
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QVariant>("before");
    QTest::addColumn<QVariant>("after");
    QTest::addColumn<int>("emits");

    // Wraps the items in the property's exact list type, so the write does not depend on a
    // conversion from another container.
    auto cards = [](std::initializer_list<HandCardDto *> items) {
        return QVariant::fromValue(Array<HandCardDto *>(items));
    };
    auto texts = [](std::initializer_list<QString> items) { return QVariant::fromValue(Array<QString>(items)); };

    QTest::newRow("same text") << QByteArray("roomNo") << QVariant("A01") << QVariant("A01") << 0;
    QTest::newRow("other text") << QByteArray("roomNo") << QVariant("A01") << QVariant("A02") << 1;
    QTest::newRow("same int") << QByteArray("count") << QVariant(3) << QVariant(3) << 0;
    QTest::newRow("other int") << QByteArray("count") << QVariant(3) << QVariant(4) << 1;
    QTest::newRow("same qlonglong") << QByteArray("minutes") << QVariant(qlonglong(1) << 40)
                                    << QVariant(qlonglong(1) << 40) << 0;
    QTest::newRow("other qlonglong") << QByteArray("minutes") << QVariant(qlonglong(1) << 40)
                                     << QVariant((qlonglong(1) << 40) + 1) << 1;
    QTest::newRow("bool") << QByteArray("isFree") << QVariant(false) << QVariant(true) << 1;
    // In binary, 0.1 + 0.2 is 0.30000000000000004 and not exactly 0.3. The setter has to treat
    // such rounding noise as no change.
    QTest::newRow("0.3 vs 0.1+0.2") << QByteArray("amount") << QVariant(0.3) << QVariant(0.1 + 0.2) << 0;
    // The tolerance must not swallow small amounts next to zero, so 0.000001 counts as a change
    // from 0.
    QTest::newRow("0 vs 0.000001") << QByteArray("amount") << QVariant(0.0) << QVariant(0.000001) << 1;
    QTest::newRow("0 vs -0") << QByteArray("amount") << QVariant(0.0) << QVariant(-0.0) << 0;
    QTest::newRow("money cent") << QByteArray("amount") << QVariant(19.99) << QVariant(20.0) << 1;
    QTest::newRow("same pointer") << QByteArray("staff") << QVariant::fromValue(&m_staffA)
                                  << QVariant::fromValue(&m_staffA) << 0;
    QTest::newRow("other pointer") << QByteArray("staff") << QVariant::fromValue(&m_staffA)
                                   << QVariant::fromValue(&m_staffB) << 1;
    // The null is given as a StaffDto pointer so that the variant has the property's own type.
    QTest::newRow("pointer to null") << QByteArray("staff") << QVariant::fromValue(&m_staffA)
                                     << QVariant::fromValue<StaffDto *>(nullptr) << 1;
    QTest::newRow("same elements") << QByteArray("cardList") << cards({&m_card1, &m_card2})
                                   << cards({&m_card1, &m_card2}) << 0;
    // The same records in another order count as a change, because lists are compared position by
    // position.
    QTest::newRow("reordered elements") << QByteArray("cardList") << cards({&m_card1, &m_card2})
                                        << cards({&m_card2, &m_card1}) << 1;
    QTest::newRow("shorter list") << QByteArray("cardList") << cards({&m_card1, &m_card2}) << cards({&m_card1}) << 1;
    QTest::newRow("same texts") << QByteArray("permissions") << texts({"a", "b"}) << texts({"a", "b"}) << 0;
    QTest::newRow("other texts") << QByteArray("permissions") << texts({"a", "b"}) << texts({"a", "c"}) << 1;
    QTest::newRow("empty texts") << QByteArray("permissions") << texts({"a"}) << texts({}) << 1;
}

void TestOrvProperty::setterSignalsOnlyRealChanges()
{
    QFETCH(QByteArray, property);
    QFETCH(QVariant, before);
    QFETCH(QVariant, after);
    QFETCH(int, emits);

    RoomDto room;
    const QMetaProperty p = room.metaObject()->property(room.metaObject()->indexOfProperty(property));
    QVERIFY(p.write(&room, before));
    // Attached after the first write, so the signal caused by setting the start value is not
    // counted.
    QSignalSpy spy(&room, p.notifySignal());
    QVERIFY(p.write(&room, after));
    QCOMPARE(spy.count(), emits);
    if (emits == 0 && before.userType() == QMetaType::Double)
        QCOMPARE(room.amount(), before.toDouble());   // an "equal" value is not even stored
    // The table's records belong to the test, not to the room.
    room.setStaff(nullptr);
    room.setCardList({});
}

// The setters replace pointers without taking charge of the old records, so whoever holds a
// replaced record must free it. The guards would turn null if the room deleted one, either at once
// or deferred.
void TestOrvProperty::settersNeverReleaseReplacedRecords()
{
    auto *staff = new StaffDto;
    auto *card = new HandCardDto;
    QPointer<StaffDto> staffGuard(staff);
    QPointer<HandCardDto> cardGuard(card);
    {
        RoomDto room;
        room.setStaff(staff);
        room.setCardList({card});
        room.setStaff(nullptr);
        room.setCardList({});
        // Delivers pending deletions while the room still exists, which would expose a deferred
        // delete posted by a setter. The second flush, after the scope, does the same for the
        // room's destructor.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(staffGuard);
    QVERIFY(cardGuard);
    delete staff;
    delete card;
}

void TestOrvProperty::releaseHelpers()
{
    // The null in the middle checks that the helper copes with empty slots between real records.
    Array<HandCardDto *> cards{new HandCardDto, nullptr, new HandCardDto};
    QPointer<HandCardDto> first(cards.first());
    orv::deleteElements(cards);
    QVERIFY(cards.isEmpty());
    QVERIFY(!first);   // at once, not deferred

    auto *staff = new StaffDto;
    QPointer<StaffDto> guard(staff);
    // The helper clears the caller's own pointer, so no dangling pointer remains once the deferred
    // deletion has run.
    orv::releaseLater(staff);
    QCOMPARE(staff, nullptr);
    QVERIFY(guard);    // deferred
    StaffDto *none = nullptr;
    // A null pointer is accepted and does nothing.
    orv::releaseLater(none);
    // Without a running event loop the deletion would stay pending, so it is delivered here before
    // the guard is checked again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!guard);
}

QTEST_GUILESS_MAIN(TestOrvProperty)
#include "tst_orvproperty.moc"
