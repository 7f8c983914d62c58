#pragma once

// The venue of the generated tests of unknown outcomes (tst_pendinginterleavings, and
// tst_venueinterleavings against the local venue over loopback): the targets the operator works
// on, how a request names them, the faults the schedule gives a request, and what the tests need of
// the venue besides the terminal's requests (another desk's calls, a held call let go).
//
// The venue is the local venue's own model (tools/venue) seeded from venue.json: its rules refuse
// what they refuse (a leave of a card no longer in the room, a save on a card another terminal
// holds, a card already waiting, no free technician), and its records are the ones the judges read.
// The targets, one check each (kind); kinds on one line share what their checks read, and the
// terminal's own calls of those kinds meet there (a check's effect is its own call's):
//   加时       room 301, a rest room: one or two hours more (a count judged against the hours read)
//   更改方案   room 301: the other of plans P01 (2 h) and P02 (4 h) (the venue sets the hours)
//   离房       room 301: every card leaves (the room no longer open, its cards gone)
//   取消开房   room 301: the opening cancelled (the room no longer open)
//   开房       room 303, vacant: opened as a rest room with card 0049 on P01
//   更换房间   massage room 106 (card 0047) moved to room 303 (303 in use)
//   新增手牌   card 0045 added to massage room 103 (103 holds it)
//   手牌拆房   card 0045 split off massage room 104 into room 103 (103 holds it)
//   消费保存   card 0042's order: lines booked (judged line by line against the order read before)
//   下钟录单   card 0042's order booked by technician 806's end page (the same judge; the same
//              item and quantity as a save's more often than by chance)
//   停钟       technician 806's clock stopped (no clock runs on him)
//   退钟       the last line of 806's clock refunded (that line gone: no clock runs either)
//   下钟       806's service without items ended by his end page (which 下钟录单 ends first too)
//   加入排队   card 0025 swiped at the bath desk of station 1 (one new entry of the card)
//   叫下一位   station 1's bath queue: "叫下一位" or "叫多位 2" (the first waiting ones called once)
//   重叫       card 0023's called entry of the bath queue called once more
//   取消排队   card 0022's waiting entry of the bath queue removed
//   叫0020     "叫" on card 0020's waiting row, the first one (the same change as 叫下一位's)
//   上0021     "上" on card 0021's waiting row (it swaps with 0020 above it)
//   下0020     "下" on card 0020's waiting row (it swaps with 0021 below it: the same change)
//   服务叫号   the RuvaZ5 queue's "叫下一位": its next guest called to a free technician
//   服务叫0030 "叫" on card 0030's waiting row of the RuvaZ5 queue, the first one (the same change as 服务叫号's)
//   技师重叫   technician 805's call of card 0204 repeated (the server's call record of the card)
//   服务排队   card 0033 added to the RuvaZ5 queue for item S01

#include "VenueModel.h"
#include "VenueServer.h"

#include "modules/queuedesk/QueueDesk.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace sim {

inline const QString kStation = QStringLiteral("1");   // terminal PAD01's station
inline const QString kRestRoom = QStringLiteral("301");  // 加时, 更改方案, 离房, 取消开房
inline const QString kOpenRoom = QStringLiteral("303");  // 开房, the room 更换房间 moves into
inline const QString kMoveRoom = QStringLiteral("106");  // the massage room 更换房间 moves
inline const QString kMoveCard = QStringLiteral("0047");
inline const QString kOpenCard = QStringLiteral("0049");
inline const QString kCardsRoom = QStringLiteral("103"); // 新增手牌, the room 手牌拆房 splits into
inline const QString kSplitRoom = QStringLiteral("104"); // the massage room 手牌拆房 splits
inline const QString kCardsRoomCard = QStringLiteral("0040");
inline const QString kSplitStays = QStringLiteral("0041");
inline const QString kRoomCard = QStringLiteral("0045"); // added to 103, or split into it
inline const QString kCard = QStringLiteral("0042");
inline const QString kBookCard = kCard;                  // the end page books on the same card
inline const QString kOtherCard = QStringLiteral("0044");
inline const QString kBookTech = QStringLiteral("806");
inline const QString kClockCard = QStringLiteral("0046");   // 806's clock
inline const QString kGuest = QStringLiteral("0025");
inline const QString kRecallCard = QStringLiteral("0023");
inline const QString kCancelCard = QStringLiteral("0022");
inline const QString kRowCard = QStringLiteral("0020");   // the first waiting entry as the seed starts
inline const QString kUpCard = QStringLiteral("0021");    // waiting below it
inline const QString kV5Tech = QStringLiteral("805");
inline const QString kV5TechCard = QStringLiteral("0204");
inline const QString kV5Card = QStringLiteral("0033");
inline const QString kV5Item = QStringLiteral("S01");
inline const QString kV5RowCard = QStringLiteral("0030");   // the RuvaZ5 queue's first waiting entry as the seed starts
inline const QString kCallRecord = QStringLiteral("CALL_V5_DATA_") + kStation;
inline const QString kTerminal = QStringLiteral("PAD01");
inline const QString kOtherTerminal = QStringLiteral("PAD02");

enum Kind { AddTime, Leave, Save, Booking, BathAdd, BathCall, BathRecall, BathCancel, BathCallRow, V5Call,
            V5Recall, V5Add, V5CallRow, ChangePlan, CancelRoom, OpenRoom, MoveRoom, AddCards, SplitRoom,
            ClockStop, ClockRefund, ServiceEnd, BathUp, BathDown, kKinds };

struct KindInfo
{
    const char *name;
    QString operation;   // the watch's operation
    QString target;      // the checks' key of the target
    QString call;        // the path of the terminal's call (without "/api")
    QString topic;       // a push after which its check reads again
};

inline QString cardTarget(const QString &card)
{
    return QStringLiteral("card:") + card;
}

inline const KindInfo &info(int kind)
{
    using orv::queue::guestTarget;
    static const QString rooms = QStringLiteral("ROOMSTATUS");
    static const QString staff = QStringLiteral("STAFFSTATUS");
    static const QString bath = QStringLiteral("ZYCALL_QUEUE_") + kStation;
    static const QString v5 = QStringLiteral("CALL_V5_QUEUE_") + kStation;
    static const KindInfo table[kKinds] = {
        {"加时", QStringLiteral("addTime"), kRestRoom, QStringLiteral("/bba01/restRoomAddTime"), rooms},
        {"离房", QStringLiteral("leaveRoom"), kRestRoom, QStringLiteral("/bba01/leaveRoom"), rooms},
        {"消费保存", QStringLiteral("saveOrder"), cardTarget(kCard), QStringLiteral("/bca01/saveHandCardOrder"),
         QString()},
        {"下钟录单", QStringLiteral("serviceBook"), kBookCard, QStringLiteral("/bca01/saveHandCardOrder"),
         QString()},
        {"加入排队", QStringLiteral("bathAdd"), guestTarget(kStation, kGuest), QStringLiteral("/baa01/addBathQueue"),
         bath},
        {"叫下一位", QStringLiteral("bathCall"), kStation, QStringLiteral("/baa01/callNextBathQueue"), bath},
        {"重叫", QStringLiteral("bathCallGuest"), guestTarget(kStation, kRecallCard),
         QStringLiteral("/baa01/recallBathQueue"), bath},
        {"取消排队", QStringLiteral("bathCancel"), guestTarget(kStation, kCancelCard),
         QStringLiteral("/baa01/cancelBathQueue"), bath},
        {"叫0020", QStringLiteral("bathCallGuest"), guestTarget(kStation, kRowCard),
         QStringLiteral("/baa01/callNextBathQueue"), bath},
        {"服务叫号", QStringLiteral("v5Call"), kStation, QStringLiteral("/baa01/callNextRuvaZ5Queue"), v5},
        {"技师重叫", QStringLiteral("v5CallGuest"), guestTarget(kStation, kV5TechCard),
         QStringLiteral("/baa01/reruvaZ5Queue"), kCallRecord},
        {"服务排队", QStringLiteral("v5Add"), guestTarget(kStation, kV5Card), QStringLiteral("/baa01/addRuvaZ5Queue"),
         v5},
        {"服务叫0030", QStringLiteral("v5CallGuest"), guestTarget(kStation, kV5RowCard),
         QStringLiteral("/baa01/callNextRuvaZ5Queue"), v5},
        {"更改方案", QStringLiteral("changePlan"), kRestRoom, QStringLiteral("/bba01/chgFeePlan"), rooms},
        {"取消开房", QStringLiteral("cancelRoom"), kRestRoom, QStringLiteral("/bba01/cancelRoom"), rooms},
        {"开房", QStringLiteral("openRoom"), kOpenRoom, QStringLiteral("/bba01/openRestRoom"), rooms},
        {"更换房间", QStringLiteral("changeRoom"), kMoveRoom, QStringLiteral("/bba01/changeRoom"), rooms},
        {"新增手牌", QStringLiteral("addCards"), kCardsRoom, QStringLiteral("/bba01/roomAddCard"), rooms},
        {"手牌拆房", QStringLiteral("splitRoom"), kSplitRoom, QStringLiteral("/bba01/unpackRoom"), rooms},
        {"停钟", QStringLiteral("clockStop"), kBookTech, QStringLiteral("/bda01/endServer"), staff},
        {"退钟", QStringLiteral("clockRefund"), kBookTech, QStringLiteral("/bda01/chargeBack"), staff},
        {"下钟", QStringLiteral("serviceEnd"), kBookTech, QStringLiteral("/bda01/updateStaffWorkStatus"), staff},
        {"上0021", QStringLiteral("bathSort"), guestTarget(kStation, kUpCard), QStringLiteral("/baa01/sortBathQueue"),
         bath},
        {"下0020", QStringLiteral("bathSort"), guestTarget(kStation, kRowCard), QStringLiteral("/baa01/sortBathQueue"),
         bath},
    };
    return table[kind];
}

// What a push of `topic` names: every room or technician the seed's checks follow by it, the card of
// the technician's recall in the call record (a station's queue topic names the station itself).
inline QString pushNaming(const QString &topic)
{
    if (topic == kCallRecord)
        return QStringLiteral("[{\"cardNo\":\"%1\"}]").arg(kV5TechCard);
    if (topic != QLatin1String("ROOMSTATUS") && topic != QLatin1String("STAFFSTATUS"))
        return QString();
    QStringList names;
    for (int kind = 0; kind < kKinds; ++kind) {
        if (info(kind).topic == topic && !names.contains(info(kind).target))
            names << info(kind).target;
    }
    return names.join(QLatin1Char(','));
}

// The kinds whose check may find its effect where a call of `kind` landed: the same change by
// another road (both rooms' closing, hours set by a plan, a room in use, a card in a room, a line
// of the same item, no clock running, the first waiting called, two neighbours swapped).
inline QList<int> confusable(int kind)
{
    switch (kind) {
    case Leave:
        return {CancelRoom};
    case CancelRoom:
        return {Leave};
    case ChangePlan:
        return {AddTime};
    case OpenRoom:
        return {MoveRoom};
    case AddCards:
        return {SplitRoom};
    case SplitRoom:
        return {AddCards};
    case Save:
        return {Booking};
    case Booking:
        return {Save};
    case ClockStop:
        return {ClockRefund};
    case ClockRefund:
        return {ClockStop};
    case BathCall:
        return {BathCallRow};
    case BathCallRow:
        return {BathCall};
    case V5Call:
        return {V5CallRow};
    case V5CallRow:
        return {V5Call};
    case BathUp:
        return {BathDown};
    case BathDown:
        return {BathUp};
    default:
        return {};
    }
}

// The kinds a touch of `kind` sends: its own, and 下钟录单 ends the service first.
inline QList<int> sentBy(int kind)
{
    return kind == Booking ? QList<int>{ServiceEnd, Booking} : QList<int>{kind};
}

inline QString nameOf(int kind)
{
    return kind >= 0 && kind < kKinds ? QString::fromUtf8(info(kind).name) : QStringLiteral("?");
}

inline int kindOf(const QString &operation, const QString &target)
{
    for (int k = 0; k < kKinds; ++k) {
        if (info(k).operation == operation && info(k).target == target)
            return k;
    }
    return -1;
}

// The card a request names, whichever key it uses.
inline QString cardIn(const QJsonObject &data)
{
    for (const char *key : {"hardCardId", "cardNo", "cardno", "hardCardNo"}) {
        const QString v = data.value(QLatin1String(key)).toString();
        if (!v.isEmpty())
            return v;
    }
    return QString();
}

// -----------------------------------------------------------------------------------------------
// A request of the terminal as the venue takes it, and what the schedule does to it.

struct Request
{
    qint64 id = 0;    // numbered as the venue took it
    QByteArray method;
    QString path;     // "/bca01/getCardOrderInfo"
    QJsonObject data;
};

struct Fault
{
    enum How {
        None,      // the venue answers as it does
        Fail,      // a failure `code`/`msg` instead, nothing done
        Drop,      // the connection closed before the venue acts
        Spoil,     // success with `data` (none when undefined), nothing done
        Hold,      // the connection closed, the call held by the venue until let go (applied or not)
        Gateway,   // a gateway's error page; the venue acted when `acts`
        Stall,     // the connection kept open past the terminal's time limit, the call held by the
                   // venue until let go (applied or not)
        Slow,      // the connection kept open past the terminal's time limit, the call applied and
                   // answered once the terminal has given up
        Bare,      // the venue answers as it does, without what tells the call's effect apart (a
                   // booking's "orderDate")
    } how = None;
    QString code;
    QString msg;
    QJsonValue data = QJsonValue(QJsonValue::Undefined);
    bool acts = false;

    static Fault fail(const QString &c, const QString &m) { return {Fail, c, m, {}, false}; }
    static Fault drop() { return {Drop, {}, {}, {}, false}; }
    static Fault spoil(const QJsonValue &d = QJsonValue(QJsonValue::Undefined)) { return {Spoil, {}, {}, d, false}; }
    static Fault hold() { return {Hold, {}, {}, {}, false}; }
    static Fault gateway(bool acts) { return {Gateway, {}, {}, {}, acts}; }
    static Fault stall() { return {Stall, {}, {}, {}, false}; }
    static Fault slow() { return {Slow, {}, {}, {}, false}; }
    static Fault bare() { return {Bare, {}, {}, {}, false}; }
};

class Schedule;

// What the schedule needs of the venue, whichever runs it.
class World
{
public:
    virtual ~World() = default;
    // The schedule the venue hands the terminal's requests to (null between seeds).
    virtual void attach(Schedule *schedule) = 0;
    // The venue as seeded, another desk's terminal (PAD02) signed in there.
    virtual bool fresh(QString *error) = 0;
    // Another desk's call; the venue's answer ({"code", "msg", "data"}).
    virtual QJsonObject otherDesk(const char *method, const QString &path, const QJsonObject &data) = 0;
    // The held call `requestId` is let go: applied as it was taken, or dropped. The venue's answer
    // to it has reached the schedule (Schedule::answered) when this returns.
    virtual bool release(qint64 requestId, bool apply) = 0;
    // The slow call `requestId` (Fault::Slow): its answer, written once the terminal gave up, has
    // reached the schedule (Schedule::answered) when this returns.
    virtual bool awaitAnswer(qint64 requestId) = 0;
    // The faults this venue can give.
    virtual bool gives(Fault::How how) const = 0;
    // The program started again: what it does at the venue before its checks come back (a login).
    virtual bool signIn(QString *error) = 0;
    // Decides what has reached the venue until `arrived` holds (a call the terminal gave up on
    // before the venue took it, as on a loaded machine); false when it never came.
    virtual bool awaitArrival(const std::function<bool()> &arrived) = 0;

    // A loaded machine, made by the test: a call drawn for the time-out road reaches the venue only
    // once the terminal's limit has passed (`lateMs` after it arrived). Off: 0.
    void setLateArrivals(int lateMs) { m_lateMs = lateMs; }
    // The call going out now is drawn for the time-out road.
    void timeOutDrawn() { m_delayNext = m_lateMs > 0; }
    // On a venue thread, as a request of the terminal arrives: held back when it is that call.
    void arriving()
    {
        if (m_delayNext.exchange(false))
            std::this_thread::sleep_for(std::chrono::milliseconds(m_lateMs));
    }

private:
    std::atomic<int> m_lateMs{0};
    std::atomic<bool> m_delayNext{false};
};

// The venue's records as another terminal reads them: the "data" of a success, else undefined.
inline QJsonValue dataOf(const QJsonObject &reply)
{
    return reply.value(QStringLiteral("code")).toString() == QLatin1String("0") ? reply.value(QStringLiteral("data"))
                                                                               : QJsonValue(QJsonValue::Undefined);
}

// -----------------------------------------------------------------------------------------------
// The venue in this process, without its HTTP side: the model called directly, as fast as a seed
// needs. The protocol checks (signature, session, nonce) are the loopback test's.

inline QJsonObject venueSeed()
{
    QFile file(QStringLiteral(ORVANE_VENUE_SEED));
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
}

class ModelVenue
{
public:
    bool load(QString *error)
    {
        m_still.reset();
        m_model = std::make_unique<venue::VenueModel>();
        m_held.clear();
        if (m_stillClock)
            m_still.emplace(*m_model);
        return m_model->load(venueSeed(), error) && m_model->terminal(kTerminal)
            && m_model->terminal(kOtherTerminal);
    }
    // A fast machine: the venue's clock stands at one instant from the next load on, so every
    // booking is written in the same second (the venue's times have no finer grain).
    void setStillClock(bool still) { m_stillClock = still; }
    // A call by terminal `deviceNo`, checked for its members' types as the venue does.
    QJsonObject call(const QString &deviceNo, const QString &path, const QJsonObject &data)
    {
        const venue::Terminal *t = m_model->terminal(deviceNo);
        const QString typeFault = venue::VenueModel::keyTypeFault(path, data);
        const venue::Reply reply = !m_model->knowsCall(path)
            ? venue::Reply::fail(QStringLiteral("404"), QStringLiteral("接口不存在"))
            : !typeFault.isEmpty() ? venue::Reply::fail(QStringLiteral("1006"), typeFault)
                                   : m_model->call(path, data, *t);
        m_model->takePushes();   // the schedule sends its own
        return reply.toJson();
    }
    // A call the venue holds until it is let go.
    void hold(const Request &r) { m_held.insert(r.id, r); }
    bool holds(qint64 id) const { return m_held.contains(id); }
    Request take(qint64 id) { return m_held.take(id); }

private:
    std::unique_ptr<venue::VenueModel> m_model;
    std::optional<venue::VenueModel::Instant> m_still;
    bool m_stillClock = false;
    QMap<qint64, Request> m_held;
};

}   // namespace sim
