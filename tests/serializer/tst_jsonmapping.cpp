// Reading objects from JSON and writing them back.

#include "TestRecords.h"

#include "MessageCapture.h"
#include "SignalCounter.h"
#include "serializer/DefaultObjectFactory.h"
#include "serializer/QJsonSerializer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <cstring>

using namespace fx;

namespace {

// Turns fixture text into the object that the tests feed to the serializer or use as expected
// output. Text that is valid JSON but holds an array comes back as an empty object, because
// QJsonDocument::object() yields that for a non-object document.
QJsonObject parse(const char *text)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(text), &error);
    // qFatal ends the whole run on malformed fixture text. Several tests expect a record to stay
    // unchanged, and an empty object from a broken fixture would let them pass without testing
    // anything.
    if (error.error != QJsonParseError::NoError)
        qFatal("bad fixture JSON: %s", qPrintable(error.errorString()));
    return doc.object();
}

// A map of texts, numbers and flags.
class TextMap : public IDictionary
{
public:
    // Answering true marks the values as plain variants, so they are expected to arrive through
    // addElement. That is why metaObject and createElement have no class or element to offer and
    // return null.
    bool isScalar() const override { return true; }
    const QMetaObject *metaObject() const override { return nullptr; }
    void *createElement(const QString &, const IObjectFactory &) override { return nullptr; }
    QMap<QString, QVariant> toVariantMap() const override { return entries; }
    // A key that is added twice keeps its last value, since QMap::insert replaces.
    void addElement(const QString &key, const QVariant &value) override { entries.insert(key, value); }
    void initialize() override { entries.clear(); }

    // QMap keeps its keys sorted, so the order in which entries were added is not preserved.
    QMap<QString, QVariant> entries;
};

// A room with a value in every scalar property, to see what a reply leaves alone.
void fillRoom(RoomDto &room)
{
    // These values differ from the start values of a RoomDto, so a property that was reset shows
    // up as clearly as one that was overwritten. The 5 for count is repeated as the expected
    // result in several tests and must be changed together with them. The staff pointer and the
    // lists are left at their start values.
    room.setRoomNo("R1");
    room.setCount(5);
    room.setMinutes(90);
    room.setAmount(2.5);
    room.setIsFree(true);
    room.setBf_open_hours("09:00");
}

} // namespace

// QtTest runs the private slots in declaration order, with initTestCase before the tests. A slot
// ending in _data fills the table for the slot of the same name, which then runs once per row and
// reads its columns with QFETCH.
class TestJsonMapping : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void scalarConversions_data();
    void scalarConversions();
    void scalarsAsPropertyWrites_data();
    void scalarsAsPropertyWrites();
    void exactAndDerivedClassesMapAlike();
    void keysNotMatched_data();
    void keysNotMatched();
    void nestedRecords();
    void recordLists_data();
    void recordLists();
    void creationFailuresDoNotStopTheWalk();
    void wrongShapedValuesAreSkipped_data();
    void wrongShapedValuesAreSkipped();
    void nullObjectIsIgnored();
    void writeObject();
    void dictionaryReadAndWrite();
    void customFactory();
    void nullFactoryRefused();
};

void TestJsonMapping::initTestCase()
{
    // Must come before any test that maps a DirectoryDto, which is why it sits in the one-time
    // setup rather than in dictionaryReadAndWrite.
    DirectoryDto::registerMapType();
}

// Every row is applied to a room prepared by fillRoom, so an expected value equal to the prepared
// one means that the JSON value was refused. The C++ type inside the expected variant matters too,
// because the test converts the property to that type before comparing.
void TestJsonMapping::scalarConversions_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("text") << QByteArray(R"({"roomNo":"A-12"})") << QByteArray("roomNo") << QVariant("A-12");
    QTest::newRow("number to text") << QByteArray(R"({"roomNo":12})") << QByteArray("roomNo") << QVariant("12");
    QTest::newRow("fraction to text") << QByteArray(R"({"roomNo":1.25})") << QByteArray("roomNo") << QVariant("1.25");
    QTest::newRow("bool to text") << QByteArray(R"({"roomNo":true})") << QByteArray("roomNo") << QVariant("true");
    // Null empties a text property, whereas the null row for count further down expects the old
    // number to stay.
    QTest::newRow("null to text") << QByteArray(R"({"roomNo":null})") << QByteArray("roomNo") << QVariant("");
    QTest::newRow("number to int") << QByteArray(R"({"count":7})") << QByteArray("count") << QVariant(7);
    QTest::newRow("text to int") << QByteArray(R"({"count":"8"})") << QByteArray("count") << QVariant(8);
    // Fractions are rounded and not cut off: 7.6 becomes 8, where truncation would give 7.
    QTest::newRow("fraction to int") << QByteArray(R"({"count":7.6})") << QByteArray("count") << QVariant(8);
    // Text that is not a number leaves the property alone, so the 5 from fillRoom is expected here
    // and not 0.
    QTest::newRow("bad text to int") << QByteArray(R"({"count":"x"})") << QByteArray("count") << QVariant(5);
    QTest::newRow("null to int") << QByteArray(R"({"count":null})") << QByteArray("count") << QVariant(5);
    // This value does not fit in 32 bits, so a detour through int on the way to the property would
    // change it.
    QTest::newRow("big qlonglong") << QByteArray(R"({"minutes":1234567890123})") << QByteArray("minutes")
                                   << QVariant(qlonglong(1234567890123));
    QTest::newRow("number to double") << QByteArray(R"({"amount":19.99})") << QByteArray("amount") << QVariant(19.99);
    QTest::newRow("text to double") << QByteArray(R"({"amount":"12.5"})") << QByteArray("amount") << QVariant(12.5);
    QTest::newRow("bool") << QByteArray(R"({"isFree":false})") << QByteArray("isFree") << QVariant(false);
    QTest::newRow("number to bool") << QByteArray(R"({"isFree":0})") << QByteArray("isFree") << QVariant(false);
    // The word itself is interpreted. Treating any non-empty text as true would fail this row.
    QTest::newRow("text to bool") << QByteArray(R"({"isFree":"false"})") << QByteArray("isFree") << QVariant(false);
    QTest::newRow("snake_case key") << QByteArray(R"({"bf_open_hours":"10:00"})") << QByteArray("bf_open_hours")
                                    << QVariant("10:00");
}

void TestJsonMapping::scalarConversions()
{
    QFETCH(QByteArray, json);
    QFETCH(QByteArray, property);
    QFETCH(QVariant, expected);

    orvtest::MessageCapture capture;
    RoomDto room;
    fillRoom(room);
    QJsonSerializer().deserialize(parse(json.constData()), &room);
    // The property is read through the meta-object so that one test body serves all property
    // types. The conversion then brings both sides to the same type before they are compared.
    QVariant actual = room.property(property.constData());
    QVERIFY(actual.convert(expected.userType()));
    QCOMPARE(actual, expected);
    // A refused value, such as "x" for count, must be dropped silently as well as leaving the
    // property alone.
    QVERIFY(capture.lines().isEmpty());
}

namespace {

// Gives the reference record and the mapped ones the same starting point, so a refused value shows
// as the same leftover on both sides. The hours property is not set here, and neither are the
// nested records and lists.
void fillWorker(WorkerDto &worker)
{
    worker.setStaffNo("S1");
    worker.setAmount(2.5);
    worker.setCount(5);
    worker.setSince(90);
    worker.setActive(true);
}

// Same type and value; doubles bit for bit.
bool sameVariant(const QVariant &a, const QVariant &b)
{
    // Comparing the types first matters because QVariant's own comparison may convert between
    // types and call an int and a double equal.
    if (a.userType() != b.userType())
        return false;
    if (a.userType() == QMetaType::Double) {
        const double x = a.toDouble(), y = b.toDouble();
        // Comparing bytes tells 0.0 from -0.0, which the == operator treats as equal, and it
        // allows no rounding tolerance between the mapped value and the written one.
        return std::memcmp(&x, &y, sizeof x) == 0;
    }
    return a == b;
}

} // namespace

// Whatever road the mapping takes to a scalar property, the outcome is that of a property write
// of the JSON value's variant form: the same value, the same refusals, the same notifications.
// A WorkerDto is mapped as itself; a SeniorWorkerDto as the WorkerDto it also is.
void TestJsonMapping::scalarsAsPropertyWrites_data()
{
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QByteArray>("value");
    const QByteArrayList properties{"staffNo", "amount", "count", "since", "active"};
    // Each entry is raw JSON, so text values carry their own quotes. The numbers sit around the
    // limits of the target types: 2147483647 is the largest 32-bit int and 2147483648 is one too
    // many, 4294967297 would wrap to 1 if cut to 32 bits, and 9007199254740993 is the first whole
    // number that a double cannot hold. The 34 values are crossed with five properties, giving 170
    // rows.
    const QByteArrayList values{R"("A-12")", R"("")", R"("8")", R"(" 7 ")", R"("12.5")", R"("1e3")", R"("x")",
                                R"("true")", R"("false")", "0", "-0", "-0.0", "2", "7", "-7", "7.5", "-7.5",
                                "7.6", "0.1", "1e3", "2147483647", "2147483648", "-2147483649", "4294967297",
                                "1234567890123", "9007199254740993", "9223372036854775807", "1e19", "1e300",
                                "-1e300", "1e-300", "true", "false", "null"};
    for (const QByteArray &property : properties)
        for (const QByteArray &value : values)
            QTest::addRow("%s = %s", property.constData(), value.constData()) << property << value;
}

// Writes the value once through QMetaProperty to obtain the reference result, then maps the same
// JSON into two records and compares value and signal count with that reference. No expected
// values are listed, so a change in Qt's own conversion rules moves both sides together.
void TestJsonMapping::scalarsAsPropertyWrites()
{
    QFETCH(QByteArray, property);
    QFETCH(QByteArray, value);
    // The value is spliced in unquoted: count with "8" gives {"count":"8"}, while count with 8
    // would give {"count":8}.
    const QJsonObject json = parse("{\"" + property + "\":" + value + "}");
    const QMetaProperty meta = WorkerDto::staticMetaObject.property(
        WorkerDto::staticMetaObject.indexOfProperty(property.constData()));
    QVERIFY(meta.isValid());
    // The leading "2" is the code that Qt's SIGNAL() macro puts before a signature. QSignalSpy's
    // string constructor needs it to accept the name as a signal.
    const QByteArray notify = "2" + meta.notifySignal().methodSignature();

    WorkerDto written;
    fillWorker(written);
    // Created after fillWorker so that the signals from preparing the record are not counted.
    QSignalSpy writtenSignals(&written, notify.constData());
    meta.write(&written, json.value(QString::fromLatin1(property)).toVariant());

    WorkerDto exact;
    SeniorWorkerDto derived;
    // The cast gives both list entries the same pointer type, and it makes the serializer see a
    // WorkerDto while the object's real class is SeniorWorkerDto.
    for (WorkerDto *mapped : {&exact, static_cast<WorkerDto *>(&derived)}) {
        fillWorker(*mapped);
        QSignalSpy mappedSignals(mapped, notify.constData());
        QJsonSerializer().deserialize(json, mapped);
        const QVariant actual = mapped->property(property.constData());
        const QVariant expected = written.property(property.constData());
        QVERIFY2(sameVariant(actual, expected),
                 qPrintable(QStringLiteral("%1: %2, a property write gives %3")
                                .arg(QString::fromLatin1(mapped->metaObject()->className()),
                                     actual.toString(), expected.toString())));
        // Equal values are not enough: a refused or unchanged value must also stay as quiet as it
        // does with a property write, and a changed one must notify as often.
        QCOMPARE(mappedSignals.count(), writtenSignals.count());
    }
}

// A record of exactly the mapped class and one of a derived class, mapped as the same class,
// come out alike and notify alike, down to their nested records and lists.
void TestJsonMapping::exactAndDerivedClassesMapAlike()
{
    // The fixture mixes plain values with ones that need conversion or cannot be used as they are:
    // a number inside a record list, null as a list element, an object inside a text list, and a
    // title that WorkerDto does not have.
    const QJsonObject json = parse(R"({"staffNo":"007","amount":12,"count":"3","since":1234567890123,
        "active":1,"hours":null,"title":"not own","item":{"name":"tea","skills":[{"code":"a","price":2},7]},
        "skills":[{"code":"b"},null,{"price":"1.5"}],"codes":["x",2,true,{}]})");
    {
        // The inner scope destroys both records before the events are flushed below, so deletions
        // posted by their destruction are carried out there too.
        WorkerDto exact;
        SeniorWorkerDto derived;
        fillWorker(exact);
        fillWorker(derived);
        orvtest::AllSignals exactSignals(&exact);
        orvtest::AllSignals derivedSignals(&derived);
        QJsonSerializer().deserialize(json, &exact);
        // Without the cast the mapped class would be deduced as SeniorWorkerDto, and title would
        // then count as one of its own properties.
        QJsonSerializer().deserialize(json, static_cast<WorkerDto *>(&derived));

        const SerializerBase writer;
        // Writing both records with WorkerDto's meta-object keeps the comparison to the properties
        // they share, including the nested records and lists.
        const QJsonObject fromExact = writer.serializeObject(static_cast<QObject *>(&exact),
                                                             &WorkerDto::staticMetaObject);
        QCOMPARE(writer.serializeObject(static_cast<QObject *>(&derived), &WorkerDto::staticMetaObject), fromExact);
        // Pins the result itself, since two records could agree and both be wrong. The elements 7
        // and null become default records, "1.5" becomes the number 1.5, and {} in the text list
        // becomes empty text. The 1 for hours is not set anywhere in this test, although the JSON
        // holds null for it.
        QCOMPARE(fromExact, parse(R"({"staffNo":"007","amount":12,"count":3,"since":1234567890123,"active":true,
            "hours":1,"item":{"name":"tea","skills":[{"code":"a","price":2},{"code":"","price":0}]},
            "skills":[{"code":"b","price":0},{"code":"","price":0},{"code":"","price":1.5}],
            "codes":["x","2","true",""]})"));
        QCOMPARE(derivedSignals.total(), exactSignals.total());
        QVERIFY(derived.title().isEmpty());   // not an own property of the mapped class
    }
    // Posted deletions wait for an event loop and none runs in this test, so they are delivered by
    // hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);   // the nested records
}

void TestJsonMapping::keysNotMatched_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("absent") << QByteArray(R"({"other":"x"})");
    // Keys are matched with exact letter case, for records and lists as well as for scalars.
    QTest::newRow("letter case") << QByteArray(R"({"RoomNo":"X","COUNT":9,"Staff":{},"cardlist":[{}]})");
    QTest::newRow("inherited objectName") << QByteArray(R"({"objectName":"changed"})");
    QTest::newRow("empty object") << QByteArray("{}");
}

void TestJsonMapping::keysNotMatched()
{
    QFETCH(QByteArray, json);
    RoomDto room;
    fillRoom(room);
    // Gives the objectName row something to overwrite. That property comes from QObject, and
    // inherited properties are not mapped.
    room.setObjectName("kept");
    QJsonSerializer().deserialize(parse(json.constData()), &room);
    QCOMPARE(room.roomNo(), QStringLiteral("R1"));
    QCOMPARE(room.count(), 5);
    QCOMPARE(room.objectName(), QStringLiteral("kept"));
    // A key that matches nothing must not cause an empty record to be created either.
    QCOMPARE(room.staff(), nullptr);
    QVERIFY(room.cardList().isEmpty());
    QVERIFY(room.permissions().isEmpty());
}

void TestJsonMapping::nestedRecords()
{
    RoomDto room;
    QJsonSerializer().deserialize(parse(R"({"staff":{"staffNo":"007","staffName":"Li","extra":1}})"), &room);
    // QPointer turns null when its object is destroyed, so the later checks on it prove that the
    // second read did not delete the first record.
    QPointer<StaffDto> first(room.staff());
    QVERIFY(first);
    QCOMPARE(first->staffNo(), QStringLiteral("007"));
    QCOMPARE(first->staffName(), QStringLiteral("Li"));
    // The created record has no QObject parent, so destroying the room does not delete it through
    // the parent-child mechanism.
    QCOMPARE(first->parent(), nullptr);

    // A second reply replaces the pointer with a fresh default record; the old one is not touched.
    QJsonSerializer().deserialize(parse(R"({"staff":{}})"), &room);
    QVERIFY(room.staff() && room.staff() != first);
    QVERIFY(room.staff()->staffNo().isEmpty());
    QVERIFY(first);
    QCOMPARE(first->staffNo(), QStringLiteral("007"));
    // The room already points to the second record, so the test frees the first one itself.
    delete first;
}

void TestJsonMapping::recordLists_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QStringList>("cardNos");   // per element; "<null>" for no element object

    QTest::newRow("objects in order") << QByteArray(R"({"cardList":[{"handCardNo":"A"},{"handCardNo":"B"}]})")
                                      << QStringList{"A", "B"};
    // Elements that are not objects keep their place in the list: six JSON elements give six
    // records, and the first five have an empty card number.
    QTest::newRow("non-object elements get defaults")
        << QByteArray(R"({"cardList":[1,"two",true,null,[],{"handCardNo":"C"}]})")
        << QStringList{"", "", "", "", "", "C"};
    QTest::newRow("empty array empties") << QByteArray(R"({"cardList":[]})") << QStringList{};
}

void TestJsonMapping::recordLists()
{
    QFETCH(QByteArray, json);
    QFETCH(QStringList, cardNos);

    RoomDto room;
    // Starts from a filled list, so the second read has to replace the contents. Appending would
    // leave "old" at the front and fail every row.
    QJsonSerializer().deserialize(parse(R"({"cardList":[{"handCardNo":"old"}]})"), &room);
    // value(0) returns null for an empty list where indexing would assert, so a failed first read
    // ends at the check that follows.
    QPointer<HandCardDto> old(room.cardList().value(0));
    QVERIFY(old);

    QJsonSerializer().deserialize(parse(json.constData()), &room);
    QStringList actual;
    for (HandCardDto *card : room.cardList())
        actual << (card ? card->handCardNo() : QStringLiteral("<null>"));
    QCOMPARE(actual, cardNos);
    QVERIFY(old);   // dropped from the list, not deleted
    delete old;
}

// Puts properties whose records cannot be created among ones that can, and checks that the latter,
// up to the last key, are still read.
void TestJsonMapping::creationFailuresDoNotStopTheWalk()
{
    orvtest::MessageCapture capture;
    // QtTest fails the test if this message never arrives. It also pins the severity as critical,
    // which the text comparison at the end does not cover.
    QTest::ignoreMessage(QtCriticalMsg, "Unknown user type for property \"opaque\"");
    HolderDto holder;
    // Starting from a real record shows that the failed creation assigns null, and does not merely
    // leave the pointer as it was.
    auto *previous = new NoCtorDto;
    holder.setBroken(previous);

    QJsonSerializer().deserialize(parse(R"({"broken":{"name":"x"},"brokenList":[{},{"name":"y"}],
                                           "opaque":{"value":3},"zone":{"zoneName":"Z"},
                                           "zoneList":[{"zoneName":"Z1"}],"after":"read"})"),
                                  &holder);
    QCOMPARE(holder.broken(), nullptr);   // set to null; the previous record is left to its owner
    // The list keeps its length of two, with a null in place of each record that could not be
    // created.
    QCOMPARE(holder.brokenList(), (QList<NoCtorDto *>{nullptr, nullptr}));
    QVERIFY(holder.zone());
    QCOMPARE(holder.zone()->zoneName(), QStringLiteral("Z"));
    QCOMPARE(holder.zoneList().size(), 1);
    QCOMPARE(holder.zoneList().first()->zoneName(), QStringLiteral("Z1"));
    QCOMPARE(holder.after(), QStringLiteral("read"));

    const QString failed = QStringLiteral("Failed to create an instance of type fx::NoCtorDto");
    // Both lines are logged per failed creation, so three failures account for six of the seven
    // expected lines.
    const QString hint = QStringLiteral("Did you forget to declare a public parameterless Q_INVOKABLE constructor?");
    // In property order: the record, the two list elements, then the unknown type.
    QCOMPARE(capture.lines(),
             QStringList({failed, hint, failed, hint, failed, hint, "Unknown user type for property \"opaque\""}));
    delete previous;
}

void TestJsonMapping::wrongShapedValuesAreSkipped_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("array at text") << QByteArray(R"({"roomNo":["x"]})");
    QTest::newRow("object at text") << QByteArray(R"({"roomNo":{"a":1}})");
    QTest::newRow("object at number") << QByteArray(R"({"count":{}})");
    QTest::newRow("object at list") << QByteArray(R"({"permissions":{"a":"b"},"cardList":{}})");
    QTest::newRow("array at record") << QByteArray(R"({"staff":[{}]})");
    QTest::newRow("scalar at list") << QByteArray(R"({"permissions":"a","cardList":3})");
}

void TestJsonMapping::wrongShapedValuesAreSkipped()
{
    QFETCH(QByteArray, json);
    orvtest::MessageCapture capture;
    RoomDto room;
    fillRoom(room);
    // Prepared with one entry so that a list emptied by mistake is noticed. An object or a scalar
    // in the list's place must not act like an empty array.
    room.setPermissions({"p"});
    QJsonSerializer().deserialize(parse(json.constData()), &room);
    QCOMPARE(room.roomNo(), QStringLiteral("R1"));
    QCOMPARE(room.count(), 5);
    QCOMPARE(room.permissions(), QList<QString>{"p"});
    QVERIFY(room.cardList().isEmpty());
    QCOMPARE(room.staff(), nullptr);
    // Values of the wrong shape are skipped silently, unlike failed creations, which are logged.
    QVERIFY(capture.lines().isEmpty());
}

void TestJsonMapping::nullObjectIsIgnored()
{
    orvtest::MessageCapture capture;
    // The class has to be named explicitly because a bare nullptr gives the template nothing to
    // deduce it from.
    QJsonSerializer().deserialize<RoomDto>(parse(R"({"roomNo":"x"})"), nullptr);
    QVERIFY(capture.lines().isEmpty());
}

void TestJsonMapping::writeObject()
{
    RoomDto room;
    fillRoom(room);
    room.setObjectName("not written");
    room.setPermissions({"a", "b"});
    auto *card = new HandCardDto;
    card->setHandCardNo("H1");
    card->setAmount(3.5);
    // The null element tests that an empty slot is written as JSON null and keeps its position.
    room.setCardList({card, nullptr});

    // There is no staff key, since a null record property is left out, whereas a null list element
    // is written. The objectName set above does not appear either.
    const QJsonObject expected = parse(R"({"roomNo":"R1","count":5,"minutes":90,"amount":2.5,"isFree":true,
        "bf_open_hours":"09:00","cardList":[{"handCardNo":"H1","amount":3.5},null],"staffList":[],
        "permissions":["a","b"]})");
    QCOMPARE(SerializerBase().serializeObject(static_cast<QObject *>(&room), &RoomDto::staticMetaObject), expected);

    // A nested record is written with the declared class's properties.
    auto *staff = new StaffDto;
    staff->setStaffNo("9");
    room.setStaff(staff);
    const QJsonObject withStaff = SerializerBase().serializeObject(static_cast<QObject *>(&room),
                                                                   &RoomDto::staticMetaObject);
    QCOMPARE(withStaff.value("staff").toObject(), parse(R"({"staffNo":"9","staffName":""})"));

    // Lists write themselves through the interface the mapping reaches from a QVariant.
    const Array<QString> texts{"x", "7"};
    // The text "7" has to stay a JSON string and must not turn into a number.
    QCOMPARE(texts.serialize(SerializerBase()), QJsonValue(QJsonArray{"x", "7"}));
}

void TestJsonMapping::dictionaryReadAndWrite()
{
    DirectoryDto directory;
    QJsonSerializer().deserialize(parse(R"({"staffMap":{"b":{"staffNo":"2"},"a":{"staffNo":"1"},"c":5}})"),
                                  &directory);
    const QMap<QString, StaffDto *> map = directory.staffMap().map();
    // The keys arrive as b, a, c but come back sorted, because the contents are held in a QMap.
    QCOMPARE(map.keys(), (QStringList{"a", "b", "c"}));
    QCOMPARE(map.value("a")->staffNo(), QStringLiteral("1"));
    QCOMPARE(map.value("c")->staffNo(), QString());   // not an object: defaults

    const QJsonObject written = SerializerBase().serializeObject(static_cast<QObject *>(&directory),
                                                                 &DirectoryDto::staticMetaObject);
    QCOMPARE(written, parse(R"({"staffMap":{"a":{"staffNo":"1","staffName":""},"b":{"staffNo":"2","staffName":""},
                                            "c":{"staffNo":"","staffName":""}}})"));

    StaffMap withNull;
    // A null record keeps its key and is written as JSON null, so the entry is not lost.
    withNull.insert("x", nullptr);
    QCOMPARE(withNull.serialize(SerializerBase()), QJsonValue(QJsonObject{{"x", QJsonValue()}}));

    // A map of scalars is read and written value by value, never as records.
    TextMap texts;
    DefaultObjectFactory factory;
    DeserializerBase(factory).deserializeDictionary(parse(R"({"b":"x","a":2,"c":true})"), texts);
    QCOMPARE(texts.entries.value("a"), QVariant(2.0));
    // The values keep their JSON types on the way back: 2 is still a number and true is still a
    // boolean, not text.
    QCOMPARE(texts.serialize(SerializerBase()), QJsonValue(parse(R"({"a":2,"b":"x","c":true})")));
}

namespace {
// Counts what it creates; hands out records with a marker so the test sees which factory ran.
class MarkingFactory : public IObjectFactory
{
public:
    // newInstance() without arguments needs an invokable parameterless constructor and returns
    // null if there is none, so this factory is for classes that have one. The void pointer
    // returned holds the address of the QObject base.
    void *create(const QMetaObject *metaObject) const override
    {
        ++created;
        QObject *object = metaObject->newInstance();
        object->setObjectName("marked");
        return object;
    }
    // Mutable because create() is const in the interface but has to count its calls.
    mutable int created = 0;
};
} // namespace

void TestJsonMapping::customFactory()
{
    MarkingFactory factory;
    QJsonSerializer serializer;
    // The factory is declared before the serializer and is therefore destroyed after it, so the
    // pointer stays valid for the serializer's whole life.
    serializer.setObjectFactory(&factory);
    RoomDto room;
    serializer.deserialize(parse(R"({"staff":{},"cardList":[{},{}]})"), &room);
    // One staff record plus two cards make three. The room was built by the test and does not go
    // through the factory.
    QCOMPARE(factory.created, 3);
    QCOMPARE(room.staff()->objectName(), QStringLiteral("marked"));
    QCOMPARE(room.cardList().last()->objectName(), QStringLiteral("marked"));
}

// A null factory would be dereferenced by the next read: it is refused, the previous one stays.
void TestJsonMapping::nullFactoryRefused()
{
    MarkingFactory factory;
    QJsonSerializer serializer;
    serializer.setObjectFactory(&factory);
    orvtest::MessageCapture log;
    serializer.setObjectFactory(nullptr);
    QCOMPARE(log.count(QStringLiteral("null object factory refused")), 1);
    RoomDto room;
    serializer.deserialize(parse(R"({"staff":{}})"), &room);
    // The count of one, together with the marker, shows that the earlier factory did the work
    // after the refused call.
    QCOMPARE(factory.created, 1);
    QCOMPARE(room.staff()->objectName(), QStringLiteral("marked"));

    QJsonSerializer fresh;
    fresh.setObjectFactory(nullptr);   // keeps its own default factory
    RoomDto other;
    fresh.deserialize(parse(R"({"staff":{}})"), &other);
    QVERIFY(other.staff());
}

// Provides main() with a QCoreApplication and no GUI. The moc output is included below because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestJsonMapping)
#include "tst_jsonmapping.moc"
