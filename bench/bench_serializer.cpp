// The property mapper against a hand-written mapping of the same room-like records and against
// the JSON parse alone, for 500 and 5,000 records. The ratios are printed at the end.

#include "serializer/OrvProperty.h"
#include "serializer/QJsonSerializer.h"
#include "serializer/SerializerBase.h"

#include "MedianTime.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <iterator>
#include <vector>

namespace bench {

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

class RoomList : public QObject
{
    Q_OBJECT
    ORV_LIST_PROPERTY(bench::RoomDto *, data, setData)
public:
    Q_INVOKABLE explicit RoomList(QObject *parent = nullptr) : QObject(parent) {}
    ~RoomList() override { orv::deleteElements(m_data); }
};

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
    const QJsonArray data = reply.value(QStringLiteral("data")).toArray();
    rooms.reserve(data.size());
    for (const QJsonValue &value : data) {
        const QJsonObject o = value.toObject();
        auto *room = new RoomDto;
        room->setRoomId(o.value(QStringLiteral("roomId")).toString());
        room->setRoomNo(o.value(QStringLiteral("roomNo")).toString());
        room->setRoomTypeName(o.value(QStringLiteral("roomTypeName")).toString());
        room->setState(o.value(QStringLiteral("state")).toString());
        room->setFloorName(o.value(QStringLiteral("floorName")).toString());
        room->setOpenTime(o.value(QStringLiteral("openTime")).toString());
        room->setSeatCount(o.value(QStringLiteral("seatCount")).toInt());
        room->setUsedCount(o.value(QStringLiteral("usedCount")).toInt());
        room->setMinutes(qlonglong(o.value(QStringLiteral("minutes")).toDouble()));
        room->setAmount(o.value(QStringLiteral("amount")).toDouble());
        room->setDiscount(o.value(QStringLiteral("discount")).toDouble());
        room->setIsLock(o.value(QStringLiteral("isLock")).toBool());
        if (o.value(QStringLiteral("staff")).isObject()) {
            const QJsonObject s = o.value(QStringLiteral("staff")).toObject();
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
    RoomList list;
    mapByHand(QJsonDocument::fromJson(text).object(), list);
}

void mapper(const QByteArray &text)
{
    RoomList list;
    QJsonSerializer().deserialize(QJsonDocument::fromJson(text).object(), &list);
}

struct Road
{
    const char *name;
    void (*run)(const QByteArray &text);
};
const Road roads[] = {{"parse", parseOnly}, {"hand", handWritten}, {"mapper", mapper}};
const int recordCounts[] = {500, 5000};

} // namespace bench

using namespace bench;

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
    QCOMPARE(writer.serializeObject(static_cast<QObject *>(&byMapper), &RoomList::staticMetaObject),
             writer.serializeObject(static_cast<QObject *>(&byHand), &RoomList::staticMetaObject));
    QCOMPARE(byMapper.data().size(), 20);
}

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
    const QByteArray text = makeReply(count);
    QBENCHMARK {
        roads[road].run(text);
    }
}

void BenchSerializer::ratios()
{
    std::printf("\n%8s %12s %12s %12s %14s %14s\n", "records", "parse us", "hand us", "mapper us",
                "mapper/hand", "mapper/parse");
    for (int count : recordCounts) {
        const QByteArray text = makeReply(count);
        const int runs = count > 1000 ? 7 : 21;
        double micros[std::size(roads)];
        for (size_t r = 0; r < std::size(roads); ++r)
            micros[r] = medianMicros(runs, [&] { roads[r].run(text); });
        const double parse = micros[0], hand = micros[1], mapped = micros[2];
        std::printf("%8d %12.0f %12.0f %12.0f %14.2f %14.2f\n", count, parse, hand, mapped, mapped / hand,
                    mapped / parse);
    }
    std::fflush(stdout);
}

QTEST_GUILESS_MAIN(BenchSerializer)
#include "bench_serializer.moc"
