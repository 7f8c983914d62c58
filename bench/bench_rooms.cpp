// The room board's hot path: 500 held rooms (2 hand cards and 1 staff member each) refreshed in
// place from a new reply in which 20 rooms changed, against building the 500 records from scratch
// (what the board would do without reFresh). Both start from a mapped reply; the ratio is printed
// at the end.

#include "dto/rooms/RoomListRecords.h"
#include "net/NetServer.h"
#include "serializer/QJsonSerializer.h"

#include "MedianTime.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaMethod>
#include <QtTest>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int Rooms = 500;
constexpr int Changed = 20;

QJsonObject makeRoom(int i, bool changed)
{
    const QJsonArray cards{
        QJsonObject{{"cardNo", QString("0A%1").arg(i * 2, 6, 16, QChar('0')).toUpper()}, {"info", "男宾"}, {"info1", ""}},
        QJsonObject{{"cardNo", QString("0A%1").arg(i * 2 + 1, 6, 16, QChar('0')).toUpper()}, {"info", "女宾"}, {"info1", "VIP"}}};
    const QJsonArray staff{QJsonObject{{"staffNo", QString::number(3000 + i % 50)}, {"pzMode", "1"},
                                       {"pzModeVal", "点钟"}, {"status", "2"}, {"info", "足疗"}, {"info1", ""}}};
    // A changed room: a tick of its clock, a new amount and another state text.
    return QJsonObject{{"id", QString("r-%1").arg(i)},
                       {"name", QString("包房%1").arg(i)},
                       {"code", QString("A%1").arg(100 + i)},
                       {"status", changed ? "12" : "11"},
                       {"statusVal", changed ? "休息房" : "按摩房"},
                       {"kind", "K02"},
                       {"kindName", "豪华包房"},
                       {"cardnos", "0A000001,0A000002,"},
                       {"groupId", ""},
                       {"groupRoom", ""},
                       {"num", 4},
                       {"inNum", 2},
                       {"needClear", "0"},
                       {"isSettle", "0"},
                       {"startTime", "2026-12-14 09:30:00"},
                       {"openMins", changed ? 96 : 95},
                       {"surplus", changed ? -16 : -15},
                       {"remark", ""},
                       {"needPayAmount", changed ? 400.0 : 388.5},
                       {"callCount", 3},
                       {"serviceCount", 2},
                       {"orderCount", 5},
                       {"cardList", cards},
                       {"screen", "二楼"},
                       {"isLock", "0"},
                       {"staffList", staff}};
}

// The reply; `round` picks which 20 rooms differ from round 0 (spread over the board).
GetRoomListDto *makeReply(int round)
{
    QJsonArray rooms;
    for (int i = 0; i < Rooms; ++i)
        rooms.append(makeRoom(i, round != 0 && i % (Rooms / Changed) == 0));
    auto *reply = new GetRoomListDto;
    QJsonSerializer().deserialize(QJsonObject{{"code", "0"}, {"data", rooms}}, reply);
    return reply;
}

std::vector<RoomDto *> copyAll(const Array<RoomDto *> &rooms)
{
    std::vector<RoomDto *> held;
    held.reserve(rooms.size());
    for (const RoomDto *room : rooms)
        held.push_back(new RoomDto(room));
    return held;
}

void deleteAll(std::vector<RoomDto *> &held)
{
    for (RoomDto *room : held)
        delete room;
    held.clear();
}

// Counts every change signal of the rooms it watches.
class SignalTally : public QObject
{
    Q_OBJECT
public:
    int count = 0;
    void watch(QObject *room)
    {
        const QMetaMethod slot = metaObject()->method(metaObject()->indexOfSlot("hit()"));
        const QMetaObject *meta = room->metaObject();
        for (int i = QObject::staticMetaObject.methodCount(); i < meta->methodCount(); ++i) {
            if (meta->method(i).methodType() == QMetaMethod::Signal)
                connect(room, meta->method(i), this, slot);
        }
    }
public slots:
    void hit() { ++count; }
};

} // namespace

class BenchRooms : public QObject
{
    Q_OBJECT
private slots:
    void refreshSignalsOnlyChangedRooms();
    void refreshVersusRebuild();
    void exchangeLogLine();
};

// Before timing anything: a refresh with 20 changed rooms signals in those 20 only, 5 fields each.
void BenchRooms::refreshSignalsOnlyChangedRooms()
{
    std::unique_ptr<GetRoomListDto> before(makeReply(0));
    std::unique_ptr<GetRoomListDto> after(makeReply(1));
    std::vector<RoomDto *> held = copyAll(before->data());
    std::vector<std::unique_ptr<SignalTally>> tallies;
    for (RoomDto *room : held) {
        tallies.emplace_back(new SignalTally);
        tallies.back()->watch(room);
    }
    const Array<RoomDto *> incoming = after->data();
    for (int i = 0; i < Rooms; ++i)
        held[i]->reFresh(incoming.at(i));
    int changedRooms = 0;
    for (int i = 0; i < Rooms; ++i) {
        const bool changed = i % (Rooms / Changed) == 0;
        QCOMPARE(tallies[i]->count, changed ? 5 : 0);   // status, statusVal, openMins, surplus, amount
        changedRooms += tallies[i]->count ? 1 : 0;
        QCOMPARE(held[i]->cardList().size(), 2);
        QCOMPARE(held[i]->staffList().size(), 1);
    }
    QCOMPARE(changedRooms, Changed);
    deleteAll(held);
}

void BenchRooms::refreshVersusRebuild()
{
    std::unique_ptr<GetRoomListDto> replies[2] = {std::unique_ptr<GetRoomListDto>(makeReply(0)),
                                                  std::unique_ptr<GetRoomListDto>(makeReply(1))};
    const Array<RoomDto *> lists[2] = {replies[0]->data(), replies[1]->data()};
    const int runs = 41;

    // Refresh: the held rows take the other reply's values; alternating keeps 20 rooms changing.
    std::vector<RoomDto *> held = copyAll(lists[0]);
    int round = 0;
    const double refresh = bench::medianMicros(runs, [&] {
        round ^= 1;
        const Array<RoomDto *> &incoming = lists[round];
        for (int i = 0; i < Rooms; ++i)
            held[i]->reFresh(incoming.at(i));
    });

    // Rebuild: fresh deep copies of every room, the old rows released.
    const double rebuild = bench::medianMicros(runs, [&] {
        round ^= 1;
        std::vector<RoomDto *> fresh = copyAll(lists[round]);
        deleteAll(held);
        held.swap(fresh);
    });
    deleteAll(held);

    std::printf("\n%8s %8s %14s %14s %16s\n", "rooms", "changed", "refresh us", "rebuild us", "refresh/rebuild");
    std::printf("%8d %8d %14.0f %14.0f %16.2f\n", Rooms, Changed, refresh, rebuild, refresh / rebuild);
    std::fflush(stdout);
    QVERIFY2(refresh < rebuild, "refreshing in place must cost less than rebuilding");
}

// The exchange log masks the 500-room reply on every board reload (at most its first 64 Ki
// characters, what masking reads for the part the log keeps): that cost against parsing and mapping
// the reply, the least a reload does.
void BenchRooms::exchangeLogLine()
{
    QJsonArray rooms;
    for (int i = 0; i < Rooms; ++i)
        rooms.append(makeRoom(i, false));
    const QString text = QString::fromUtf8(
        QJsonDocument(QJsonObject{{"code", "0"}, {"msg", "ok"}, {"data", rooms}}).toJson(QJsonDocument::Compact));
    const QString logged = text.left(64 * 1024);
    QVERIFY(!NetWorkUtls::maskSecrets(logged).contains("0A000003"));

    const double mask = bench::medianMicros(31, [&logged] { NetWorkUtls::maskSecrets(logged); });
    const double reload = bench::medianMicros(11, [&text] {
        std::unique_ptr<GetRoomListDto> reply(new GetRoomListDto);
        QJsonSerializer().deserialize(QJsonDocument::fromJson(text.toUtf8()).object(), reply.get());
    });
    std::printf("\n%12s %14s %14s %10s\n", "reply chars", "log mask us", "parse+map us", "mask/map");
    std::printf("%12d %14.0f %14.0f %10.3f\n", int(text.size()), mask, reload, mask / reload);
}

QTEST_GUILESS_MAIN(BenchRooms)
#include "bench_rooms.moc"
