// Array<T> (targets, IArray operations) and the object factory.

#include "TestRecords.h"

#include "MessageCapture.h"
#include "serializer/Child.h"
#include "serializer/DefaultObjectFactory.h"
#include "serializer/QJsonSerializer.h"

#include <QJsonArray>
#include <QPointer>
#include <QtTest>

using namespace fx;

namespace {

// Tests where an Array<T> writes when it is filled in place, which target() tells, and how
// DefaultObjectFactory makes the elements. A copy from a getter writes into its holder's list,
// while a holder's member and an array moved out of a function write into themselves. The tests
// fill through initialize() and addElement(), or through QJsonSerializer, and then read the
// holder. Filling never deletes old elements, so tests that replace records keep the old pointers
// and delete them. The factory tests also read the log through MessageCapture.
QJsonObject withList(const char *key, const QJsonArray &items)
{
    return QJsonObject{{QLatin1String(key), items}};
}

// Two returns keep the compiler from constructing in place: the result is moved out of a local.
Array<QString> localList(bool first)
{
    // Both locals die on return. An array that still targeted one of them would later write into
    // freed memory.
    Array<QString> a{"a"};
    Array<QString> b{"b"};
    if (first)
        return a;
    return b;
}

} // namespace

class TestArrays : public QObject
{
    Q_OBJECT
private slots:
    void getterCopyFillsHolderList();
    void holderTargetsItself_data();
    void holderTargetsItself();
    void movedTemporaryTargetsItself();
    void textConversions_data();
    void textConversions();
    void scalarCreateElementAppendsNothing();
    void initializeKeepsElementsAlive();
    void variantListsAndSequences();
    void factoryCreatesParentlessInstances();
    void missingConstructor();
    void namespacedClass();
};

void TestArrays::getterCopyFillsHolderList()
{
    RoomDto room;
    room.setPermissions({"old"});
    // The copy brings its own snapshot of the texts along with a target that is the room's list.
    Array<QString> copy = room.permissions();
    QCOMPARE(copy.target()->size(), 1);

    // From here the room's list goes from "old" to empty, then to "n1" and "n1", "n2".
    copy.initialize();
    copy.addElement(QStringLiteral("n1"));
    copy.addElement(QStringLiteral("n2"));
    QCOMPARE(room.permissions(), (QList<QString>{"n1", "n2"}));
    QCOMPARE(static_cast<const QList<QString> &>(copy), QList<QString>{"old"});   // its own list as copied

    // The same road through a QVariant, as the mapping reads the property.
    QVariant read = room.property("permissions");
    // Looks up the array interface by the variant's type, so the caller needs no knowledge of the
    // element type. The variant holds a getter copy, and emptying it empties the room's list.
    IArray *viaVariant = orv::valueAccess(read.userType()).array(read.data());
    viaVariant->initialize();
    QCOMPARE(room.permissions().size(), 0);
}

// A holder's member keeps targeting itself whatever array it is given, so a later in-place fill
// never writes into a freed temporary or into another holder's list.
void TestArrays::holderTargetsItself_data()
{
    QTest::addColumn<int>("source");
    QTest::newRow("temporary") << 0;
    QTest::newRow("another holder's getter copy") << 1;
    QTest::newRow("copy constructed record") << 2;
    QTest::newRow("assigned through a base reference") << 3;
}

void TestArrays::holderTargetsItself()
{
    QFETCH(int, source);
    RoomDto other;
    other.setPermissions({"other"});
    auto *otherCard = new HandCardDto;
    other.setCardList({otherCard});

    QScopedPointer<RoomDto> room;
    switch (source) {
    case 0:
        room.reset(new RoomDto);
        // The temporary dies at the end of the statement; a member that took over its target would
        // be left dangling.
        room->setPermissions(Array<QString>{"temp"});
        room->setCardList(Array<HandCardDto *>{});
        break;
    case 1:
        room.reset(new RoomDto);
        // The getter copy targets the list in other. Were that target taken over, the fill below
        // would overwrite other's "other" with "mine".
        room->setPermissions(other.permissions());
        room->setCardList(other.cardList());
        break;
    case 2:
        room.reset(new RoomDto(&other));
        break;
    case 3: {
        // Assigning through the base type bypasses whatever the derived class declares, and the
        // target must still hold. There is no room to fill in this case, so it returns early.
        ArrayMember<QString> member;
        Array<QString> &base = member;
        base = other.permissions();
        QCOMPARE(member.target(), static_cast<Array<QString> *>(&member));
        return;
    }
    }

    // Empty for the temporary, otherCard itself for the getter copy, and a card of the room's own
    // for the copied record.
    const QList<HandCardDto *> previous = room->cardList();   // the mapping drops, never deletes
    QJsonSerializer().deserialize(QJsonObject{{"permissions", QJsonArray{"mine"}},
                                              {"cardList", QJsonArray{QJsonObject{{"handCardNo", "H9"}}}}},
                                  room.data());
    QCOMPARE(room->permissions(), QList<QString>{"mine"});
    QCOMPARE(room->cardList().size(), 1);
    QCOMPARE(room->cardList().first()->handCardNo(), QStringLiteral("H9"));
    // Both lists of the other holder must come through the fill unchanged.
    QCOMPARE(other.permissions(), QList<QString>{"other"});
    QCOMPARE(other.cardList(), QList<HandCardDto *>{otherCard});
    // Dropped cards have no owner left and are freed here, except otherCard, which other still
    // holds.
    for (HandCardDto *card : previous)
        if (card != otherCard)
            delete card;
}

void TestArrays::movedTemporaryTargetsItself()
{
    Array<QString> list = localList(false);
    // The target must be the new object's own address, not that of the local it was moved from.
    QCOMPARE(list.target(), &list);
    list.addElement(QStringLiteral("c"));
    QCOMPARE(list, (QList<QString>{"b", "c"}));

    Array<QString> assigned;
    // Move assignment has to set the target anew just as move construction does.
    assigned = localList(true);
    QCOMPARE(assigned.target(), &assigned);
}

// Numbers and booleans turn into their JSON spelling, while objects, arrays and null turn into an
// empty text.
void TestArrays::textConversions_data()
{
    QTest::addColumn<QJsonValue>("json");
    QTest::addColumn<QString>("text");
    QTest::newRow("text") << QJsonValue("abc") << "abc";
    QTest::newRow("integer") << QJsonValue(42) << "42";
    QTest::newRow("fraction") << QJsonValue(1.5) << "1.5";
    QTest::newRow("true") << QJsonValue(true) << "true";
    QTest::newRow("false") << QJsonValue(false) << "false";
    QTest::newRow("object") << QJsonValue(QJsonObject{{"a", 1}}) << "";
    QTest::newRow("array") << QJsonValue(QJsonArray{1}) << "";
    QTest::newRow("null") << QJsonValue(QJsonValue::Null) << "";
}

void TestArrays::textConversions()
{
    QFETCH(QJsonValue, json);
    QFETCH(QString, text);
    RoomDto room;
    // The neighbours show that a value without a text form keeps its place: an object gives
    // "first", "", "last", not two entries.
    QJsonSerializer().deserialize(withList("permissions", QJsonArray{"first", json, "last"}), &room);
    QCOMPARE(room.permissions(), (QList<QString>{"first", text, "last"}));
}

void TestArrays::scalarCreateElementAppendsNothing()
{
    Array<QString> list{"x"};
    DefaultObjectFactory factory;
    // Texts are not made by the factory. The answer is null and the list keeps its single entry.
    QCOMPARE(list.createElement(factory), nullptr);
    QCOMPARE(list.size(), 1);
    QVERIFY(list.isScalar());
    QCOMPARE(list.metaObject(), nullptr);
    Array<HandCardDto *> cards;
    QVERIFY(!cards.isScalar());
    QCOMPARE(cards.metaObject(), &HandCardDto::staticMetaObject);
    // The reverse case: a list of records ignores a text and does not add an empty slot for it.
    cards.addElement(QStringLiteral("ignored"));
    QVERIFY(cards.isEmpty());
}

void TestArrays::initializeKeepsElementsAlive()
{
    RoomDto room;
    QJsonSerializer().deserialize(withList("cardList", QJsonArray{QJsonObject{}, QJsonObject{}}), &room);
    // A plain list of the two pointers, needed because the room forgets them below.
    const QList<HandCardDto *> before = room.cardList();
    QCOMPARE(before.size(), 2);
    QPointer<HandCardDto> first(before.first());

    // Called on a temporary getter copy, yet it empties the room's list through the target.
    room.cardList().initialize();
    QVERIFY(room.cardList().isEmpty());
    QVERIFY(first);
    // initialize() dropped the pointers without deleting, so the cards are freed here, and the
    // emptied room can't free them twice.
    qDeleteAll(before);
}

void TestArrays::variantListsAndSequences()
{
    // The cards may live on the stack because an Array by itself does not delete its elements;
    // that is up to the record holding it.
    HandCardDto a, b;
    Array<HandCardDto *> cards{&a, nullptr, &b};
    const QList<QVariant> items = cards.toVariantList();
    // The null entry keeps its slot, so positions match those in the list.
    QCOMPARE(items.size(), 3);
    QCOMPARE(items.at(0).userType(), qMetaTypeId<HandCardDto *>());
    QCOMPARE(items.at(2).value<HandCardDto *>(), &b);
    QCOMPARE(items.at(1).value<HandCardDto *>(), nullptr);

    // Held in a QVariant, the list still reads as a sequence (QML and QVariantList users).
    const QVariant held = QVariant::fromValue(Array<QString>{"p", "q"});
    QVERIFY(held.canConvert<QVariantList>());
    QCOMPARE(held.value<QVariantList>(), (QVariantList{"p", "q"}));
}

void TestArrays::factoryCreatesParentlessInstances()
{
    DefaultObjectFactory factory;
    QObject *created = static_cast<QObject *>(factory.create(&Child::staticMetaObject));
    QVERIFY(created);
    QCOMPARE(created->metaObject(), &Child::staticMetaObject);
    // With no parent the instance belongs to the caller, who deletes it at the end.
    QCOMPARE(created->parent(), nullptr);
    QCOMPARE(created->property("intProperty").toInt(), 0);
    QJsonSerializer().deserialize(QJsonObject{{"intProperty", 7}}, static_cast<Child *>(created));
    QCOMPARE(created->property("intProperty").toInt(), 7);
    delete created;
}

void TestArrays::missingConstructor()
{
    orvtest::MessageCapture capture;
    DefaultObjectFactory factory;
    // newInstance() fails silently with null; the log lines come only from the createElement()
    // call further down.
    QCOMPARE(factory.newInstance(&NoCtorDto::staticMetaObject), nullptr);
    QVERIFY(capture.lines().isEmpty());

    // Both lines at critical level (their order is checked below).
    QTest::ignoreMessage(QtCriticalMsg, "Failed to create an instance of type fx::NoCtorDto");
    QTest::ignoreMessage(QtCriticalMsg, "Did you forget to declare a public parameterless Q_INVOKABLE constructor?");
    Array<NoCtorDto *> list;
    QCOMPARE(list.createElement(factory), nullptr);
    // Unlike a list of texts, a list of records gets a null slot on failure, so later elements
    // keep their positions.
    QCOMPARE(list, QList<NoCtorDto *>{nullptr});
    QCOMPARE(capture.lines(),
             QStringList({"Failed to create an instance of type fx::NoCtorDto",
                          "Did you forget to declare a public parameterless Q_INVOKABLE constructor?"}));
    // Every failure logs again (the constructor lookup may be remembered, the log is not).
    list.createElement(factory);
    QCOMPARE(capture.count("Failed to create an instance of type fx::NoCtorDto"), 2);
}

void TestArrays::namespacedClass()
{
    orvtest::MessageCapture capture;
    DefaultObjectFactory factory;
    // The class name carries the full namespace path, and creation has to work with it.
    QCOMPARE(QByteArray(venue::ZoneDto::staticMetaObject.className()), QByteArray("fx::venue::ZoneDto"));
    QObject *zone = static_cast<QObject *>(factory.create(&venue::ZoneDto::staticMetaObject));
    // The cast gives null for any other class, so this checks the type as well as the creation.
    QVERIFY(qobject_cast<venue::ZoneDto *>(zone));
    QVERIFY(capture.lines().isEmpty());
    delete zone;
}

QTEST_GUILESS_MAIN(TestArrays)
#include "tst_arrays.moc"
