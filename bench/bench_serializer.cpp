// The property mapper against a hand-written mapping of the same room-like records and against
// the JSON parse alone, for 500 and 5,000 records. The ratios are printed at the end.

#include "serializer/OrvProperty.h"
#include "serializer/QJsonSerializer.h"
#include "serializer/SerializerBase.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

#include <algorithm>
#include <iterator>
#include <vector>

namespace bench {

// The nested object of a room record. The constructor is Q_INVOKABLE because
// QMetaObject::newInstance finds no other kind; without the mark the class could not be created
// from its meta-object. The property names are the JSON keys that makeReply writes.
class StaffDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, staffId, setStaffId)
    ORV_PROPERTY(QString, staffNo, setStaffNo)
    ORV_PROPERTY(QString, staffName, setStaffName)
public:
    Q_INVOKABLE explicit StaffDto(QObject *parent = nullptr) : QObject(parent) {}
};

class HandCardDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, handCardNo, setHandCardNo)
    ORV_PROPERTY(QString, state, setState)
    ORV_PROPERTY(double, amount, setAmount)
    ORV_PROPERTY(qlonglong, minutes, setMinutes)
public:
    Q_INVOKABLE explicit HandCardDto(QObject *parent = nullptr) : QObject(parent) {}
};

} // namespace bench
ORV_DECLARE_ARRAY(bench::StaffDto)
ORV_DECLARE_ARRAY(bench::HandCardDto)
namespace bench {

// Holds its staff and cards by raw pointer. mapByHand creates both without a QObject parent, so
// Qt's parent tree would not free them and the destructor must. Sharing one card or staff object
// between two rooms would delete it twice.
class RoomDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, roomId, setRoomId)
    ORV_PROPERTY(QString, roomNo, setRoomNo)
    ORV_PROPERTY(QString, roomTypeName, setRoomTypeName)
    ORV_PROPERTY(QString, state, setState)
    ORV_PROPERTY(QString, floorName, setFloorName)
    ORV_PROPERTY(QString, openTime, setOpenTime)
    ORV_PROPERTY(int, seatCount, setSeatCount)
    ORV_PROPERTY(int, usedCount, setUsedCount)
    ORV_PROPERTY(qlonglong, minutes, setMinutes)
    ORV_PROPERTY(double, amount, setAmount)
    ORV_PROPERTY(double, discount, setDiscount)
    ORV_PROPERTY(bool, isLock, setIsLock)
    ORV_PROPERTY(bench::StaffDto *, staff, setStaff)
    ORV_LIST_PROPERTY(bench::HandCardDto *, cardList, setCardList)
    ORV_LIST_PROPERTY(QString, tags, setTags)
public:
    Q_INVOKABLE explicit RoomDto(QObject *parent = nullptr) : QObject(parent) {}
    ~RoomDto() override
    {
        delete m_staff;   // at once here: the benchmark never runs the event loop
        orv::deleteElements(m_cardList);
    }
};

} // namespace bench
ORV_DECLARE_ARRAY(bench::RoomDto)
namespace bench {

// The root that both mappings fill. Its one property has the name of the reply's data key; code
// and msg have no counterpart here.
class RoomList : public QObject
{
    Q_OBJECT
    ORV_LIST_PROPERTY(bench::RoomDto *, data, setData)
public:
    Q_INVOKABLE explicit RoomList(QObject *parent = nullptr) : QObject(parent) {}
    // Starts the whole release: deleting a room runs ~RoomDto, which deletes its staff and cards.
    // It runs where a list goes out of scope, so the timed roads pay for it too.
    ~RoomList() override { orv::deleteElements(m_data); }
};

// Depends on the record number alone, so calls with the same count give the same text. Record 7
// gets roomId 100007, roomNo A7 and the cards H7-0 (amount 88.5, minutes 95) and H7-1 (89.5, 96);
// the other fields are the same in every room. A count of 0 gives an empty data array.
QByteArray makeReply(int records)
{
    QJsonArray rooms;
    for (int i = 0; i < records; ++i) {
        QJsonArray cards;
        for (int c = 0; c < 2; ++c)
            cards.append(QJsonObject{{"handCardNo", QString("H%1-%2").arg(i).arg(c)},
                                     {"state", "1"},
                                     {"amount", 88.5 + c},
                                     {"minutes", 95 + c}});
        rooms.append(QJsonObject{{"roomId", QString::number(100000 + i)},
                                 {"roomNo", QString("A%1").arg(i)},
                                 {"roomTypeName", "VIP Suite"},
                                 {"state", "2"},
                                 {"floorName", "2F"},
                                 {"openTime", "2026-12-14 18:30:00"},
                                 {"seatCount", 4},
                                 {"usedCount", 2},
                                 {"minutes", 1234567},
                                 {"amount", 1288.75},
                                 {"discount", 0.85},
                                 {"isLock", false},
                                 {"staff", QJsonObject{{"staffId", "s1"}, {"staffNo", "007"}, {"staffName", "Li"}}},
                                 {"cardList", cards},
                                 {"tags", QJsonArray{"quiet", "window"}}});
    }
    return QJsonDocument(QJsonObject{{"code", "0"}, {"msg", ""}, {"data", rooms}}).toJson(QJsonDocument::Compact);
}

// What a careful engineer would write by hand for the same records.
void mapByHand(const QJsonObject &reply, RoomList &list)
{
    Array<RoomDto *> rooms;
    // Const, so the range-for below does not detach the array. A missing or non-array value gives
    // an empty one, and the list then ends up with no rooms.
    const QJsonArray data = reply.value(QStringLiteral("data")).toArray();
    rooms.reserve(data.size());
    for (const QJsonValue &value : data) {
        const QJsonObject o = value.toObject();
        auto *room = new RoomDto;
        // QStringLiteral builds the key at compile time, so the lookup does not pay for a
        // conversion from char data. A missing key yields the type's default, here an empty
        // string, and no error.
        room->setRoomId(o.value(QStringLiteral("roomId")).toString());
        room->setRoomNo(o.value(QStringLiteral("roomNo")).toString());
        room->setRoomTypeName(o.value(QStringLiteral("roomTypeName")).toString());
        room->setState(o.value(QStringLiteral("state")).toString());
        room->setFloorName(o.value(QStringLiteral("floorName")).toString());
        room->setOpenTime(o.value(QStringLiteral("openTime")).toString());
        room->setSeatCount(o.value(QStringLiteral("seatCount")).toInt());
        room->setUsedCount(o.value(QStringLiteral("usedCount")).toInt());
        // Read through double, which holds whole numbers exactly up to 2^53; 1234567 is far below
        // that.
        room->setMinutes(qlonglong(o.value(QStringLiteral("minutes")).toDouble()));
        room->setAmount(o.value(QStringLiteral("amount")).toDouble());
        room->setDiscount(o.value(QStringLiteral("discount")).toDouble());
        room->setIsLock(o.value(QStringLiteral("isLock")).toBool());
        const QJsonValue staffValue = o.value(QStringLiteral("staff"));
        // With staff absent or null, setStaff is not called and no empty StaffDto is made.
        if (staffValue.isObject()) {
            const QJsonObject s = staffValue.toObject();
            auto *staff = new StaffDto;
            staff->setStaffId(s.value(QStringLiteral("staffId")).toString());
            staff->setStaffNo(s.value(QStringLiteral("staffNo")).toString());
            staff->setStaffName(s.value(QStringLiteral("staffName")).toString());
            room->setStaff(staff);
        }
        Array<HandCardDto *> cards;
        for (const QJsonValue &cv : o.value(QStringLiteral("cardList")).toArray()) {
            const QJsonObject c = cv.toObject();
            auto *card = new HandCardDto;
            card->setHandCardNo(c.value(QStringLiteral("handCardNo")).toString());
            card->setState(c.value(QStringLiteral("state")).toString());
            card->setAmount(c.value(QStringLiteral("amount")).toDouble());
            card->setMinutes(qlonglong(c.value(QStringLiteral("minutes")).toDouble()));
            cards.append(card);
        }
        // Set once after the loop with the finished list; from here the room is responsible for
        // deleting the cards.
        room->setCardList(cards);
        Array<QString> tags;
        for (const QJsonValue &tv : o.value(QStringLiteral("tags")).toArray())
            tags.append(tv.toString());
        room->setTags(tags);
        rooms.append(room);
    }
    list.setData(rooms);
}

// The three roads measured, each from the reply text to finished (and released) records.
void parseOnly(const QByteArray &text)
{
    QJsonDocument::fromJson(text);
}

void handWritten(const QByteArray &text)
{
    // On the stack, so it is destroyed before the function returns, which puts the release of the
    // records inside the caller's timing.
    RoomList list;
    mapByHand(QJsonDocument::fromJson(text).object(), list);
}

void mapper(const QByteArray &text)
{
    RoomList list;
    // The serializer is created anew for each call, so its construction is part of the mapper's
    // figure. The parse is the same call as in the other roads, which leaves the mapping and the
    // records as the difference.
    QJsonSerializer().deserialize(QJsonDocument::fromJson(text).object(), &list);
}

struct Road
{
    const char *name;
    void (*run)(const QByteArray &text);
};
// The order matters: ratios() reads index 0 as parse, 1 as hand and 2 as mapper, and road_data
// passes the index as test data.
const Road roads[] = {{"parse", parseOnly}, {"hand", handWritten}, {"mapper", mapper}};
const int recordCounts[] = {500, 5000};

} // namespace bench

using namespace bench;

// Qt Test runs the slots in the order declared, so the check of equal results comes before the
// timing. road_data supplies the rows for road; ratios does its own timing and fails when the
// mapper is too slow.
class BenchSerializer : public QObject
{
    Q_OBJECT
private slots:
    void sameResult();
    void road_data();
    void road();
    void ratios();
};

// Both mappings must build the same records, or the comparison means nothing.
void BenchSerializer::sameResult()
{
    const QJsonObject reply = QJsonDocument::fromJson(makeReply(20)).object();
    RoomList byHand, byMapper;
    mapByHand(reply, byHand);
    QJsonSerializer().deserialize(reply, &byMapper);
    const SerializerBase writer;
    // Compared through their serialized form, since the two lists hold different objects and their
    // pointers would not match. One writer serves both sides, so a difference comes from the
    // mappings.
    QCOMPARE(writer.serializeObject(static_cast<QObject *>(&byMapper), &RoomList::staticMetaObject),
             writer.serializeObject(static_cast<QObject *>(&byHand), &RoomList::staticMetaObject));
    // Two empty lists would also compare equal above; this makes sure the 20 rooms were really
    // built.
    QCOMPARE(byMapper.data().size(), 20);
}

// Three roads by two sizes give six rows, named like "mapper 5000".
void BenchSerializer::road_data()
{
    QTest::addColumn<int>("road");
    QTest::addColumn<int>("count");
    for (int r = 0; r < int(std::size(roads)); ++r)
        for (int count : recordCounts)
            QTest::addRow("%s %d", roads[r].name, count) << r << count;
}

void BenchSerializer::road()
{
    QFETCH(int, road);
    QFETCH(int, count);
    // Built before QBENCHMARK, so making the text is not measured.
    const QByteArray text = makeReply(count);
    QBENCHMARK {
        roads[road].run(text);
    }
}

// The roads are timed in turns (the order swapped each round), so a change of load or clock
// touches all alike; each figure is the median of its rounds. What ran just before shapes the
// heap a road allocates from (after 5,000 records were freed, allocation is slower than after
// a parse alone), so every timed run follows an untimed run of the same road.
void BenchSerializer::ratios()
{
    constexpr double kBound = 1.1;   // mapper over hand, on both sizes
    std::printf("\n%8s %12s %12s %12s %14s %14s\n", "records", "parse us", "hand us", "mapper us",
                "mapper/hand", "mapper/parse");
    QStringList over;
    for (int count : recordCounts) {
        const QByteArray text = makeReply(count);
        // Odd counts, so the element at size / 2 is the true middle: index 20 of 41, index 7 of
        // 15. The large reply costs more per run and gets fewer rounds.
        const int rounds = count > 1000 ? 15 : 41;
        std::vector<double> times[std::size(roads)];
        for (int round = 0; round < rounds; ++round) {
            for (size_t i = 0; i < std::size(roads); ++i) {
                // Even rounds go 0, 1, 2 and odd ones 2, 1, 0, so the hand-written road stays in
                // the middle.
                const size_t r = round % 2 ? std::size(roads) - 1 - i : i;
                roads[r].run(text);
                QElapsedTimer timer;
                timer.start();
                roads[r].run(text);
                times[r].push_back(timer.nsecsElapsed() / 1000.0);
            }
        }
        double micros[std::size(roads)];
        for (size_t r = 0; r < std::size(roads); ++r) {
            std::sort(times[r].begin(), times[r].end());
            micros[r] = times[r][times[r].size() / 2];
        }
        const double parse = micros[0], hand = micros[1], mapped = micros[2];
        std::printf("%8d %12.0f %12.0f %12.0f %14.2f %14.2f\n", count, parse, hand, mapped, mapped / hand,
                    mapped / parse);
        // Collected, not failed on the spot, so that the table is printed for both sizes first.
        if (mapped / hand > kBound)
            over << QStringLiteral("%1 records: %2").arg(count).arg(mapped / hand, 0, 'f', 2);
    }
    std::fflush(stdout);
    QVERIFY2(over.isEmpty(), qPrintable(QStringLiteral("mapper/hand above %1 at %2").arg(kBound).arg(over.join(", "))));
}

QTEST_GUILESS_MAIN(BenchSerializer)
#include "bench_serializer.moc"
