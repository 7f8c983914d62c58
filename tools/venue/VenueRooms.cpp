/*
 * Answers the room calls of the venue model: listing rooms, opening, moving, merging, splitting
 * and vacating them, and reporting time used. One dispatcher reads the call name and works on the
 * shared lists of rooms, staff, order lines, types, floors and plans. Changes are checked first
 * and then written, often on a trial copy of the room, so a refused call leaves the rooms as they
 * were. After a change the rooms are pushed, then the reply is returned. The full room list is
 * written straight to bytes with lookups gathered once beforehand, while smaller replies are built
 * as JSON objects.
 */
#include "VenueJson.h"
#include "VenueModel.h"

#include <QJsonDocument>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

namespace venue {

// ------------------------------------------------------------------------------------------
// rooms

VenueModel::RoomContext VenueModel::roomContext() const
{
    // Gathers in one pass over each list what writeRoom would otherwise have to search for again
    // per room. The result is a snapshot: build it for one request and drop it, since later
    // changes to rooms, orders or staff do not reach it.
    RoomContext x;
    for (const QJsonValue &v : m_roomTypes) {
        const QJsonObject o = v.toObject();
        x.kindNames.insert(o.value(QStringLiteral("kind")).toString(),
                           o.value(QStringLiteral("name")).toString());
        // A type without a usable bed number counts as 1 bed, the same default writeRoom uses for
        // a kind it cannot find here.
        x.beds.insert(o.value(QStringLiteral("kind")).toString(), o.value(QStringLiteral("beds")).toInt(1));
    }
    for (const QJsonValue &v : m_floors)
        x.floorNames.insert(v.toObject().value(QStringLiteral("code")).toString(),
                            v.toObject().value(QStringLiteral("name")).toString());
    QHash<QString, QString> roomOfCard;
    for (const Room &r : m_rooms) {
        // Room codes are collected in the order of m_rooms, which is also the order in which
        // writeRoom joins them into groupRoom.
        if (!r.groupId.isEmpty())
            x.groups[r.groupId] << r.code;
        // Cards are mapped for rooms in use alone, so an order line on a card cannot add to the
        // amount due of a room that is not open.
        if (inUse(r)) {
            for (const QString &c : r.cards)
                roomOfCard.insert(c, r.code);
        }
    }
    for (const OrderLine &l : m_orders) {
        // A card on the line takes precedence over its room number. If that card is in no open
        // room, the lookup gives an empty string and the line is skipped, even when roomNo is
        // filled. Example: card 101 sits in room A, so two lines on it of 2 x 30 and 1 x 50 make
        // due[A] 110.
        const QString room = !l.cardNo.isEmpty() ? roomOfCard.value(l.cardNo) : l.roomNo;
        if (!room.isEmpty())
            x.due[room] += l.qty * l.price;
    }
    for (const Staff &s : m_staff) {
        // These are pointers into m_staff, so the context must not outlive a change to that list.
        // A technician counts here while serving or with work status "4", and needs a clock room.
        if (s.technician && !s.clockRoom.isEmpty() && (s.serving() || s.workStatus == QLatin1String("4")))
            x.staff[s.clockRoom].append(&s);
    }
    return x;
}

// Appends one room as a JSON object to the buffer. It does not write a comma before the object;
// the caller has to separate rooms. Everything looked up comes from the context, so r and x should
// stem from the same state of the model.
void VenueModel::writeRoom(QByteArray &out, const Room &r, const RoomContext &x) const
{
    // Start time, amount due and serving staff are blanked for a room that is not in use, whatever
    // values its fields still hold.
    const bool used = inUse(r);
    // The braces, the brackets and the commas between array elements are added by hand around the
    // JsonOut writers, so each opening here needs its matching close further down.
    out += '{';
    JsonOut o(out);
    o.text("id", r.id);
    o.text("name", r.name);
    o.text("code", r.code);
    o.text("status", r.status);
    o.text("statusVal", statusVal(r.status));
    o.text("kind", r.kind);
    o.text("kindName", x.kindNames.value(r.kind));
    o.text("cardnos", r.cards.join(QLatin1Char(',')));
    o.text("groupId", r.groupId);
    // An empty groupId is tested first so that ungrouped rooms get an empty string. For a grouped
    // room the list includes the room itself, for example "A1,A2" for both members.
    o.text("groupRoom", r.groupId.isEmpty() ? QString() : x.groups.value(r.groupId).join(QLatin1Char(',')));
    o.number("num", x.beds.value(r.kind, 1));
    o.number("inNum", r.cards.size());
    o.text("needClear", r.status == QLatin1String("10") ? QStringLiteral("1") : QStringLiteral("0"));
    o.text("isSettle", r.isSettle);
    o.text("startTime", used ? text(r.start) : QString());
    o.number("openMins", openMins(r));
    o.number("surplus", surplus(r));
    o.text("remark", r.remark);
    o.real("needPayAmount", used ? x.due.value(r.code) : 0.0);
    o.number("callCount", 0);
    // Pointers are copied into a local vector so that the count and the staffList below come from
    // the same selection.
    const QVector<const Staff *> serving = used ? x.staff.value(r.code) : QVector<const Staff *>();
    o.number("serviceCount", serving.size());
    o.number("orderCount", 0);
    o.key("cardList");
    out += '[';
    for (int i = 0; i < r.cards.size(); ++i) {
        // The comma goes before each element but the first: i is 0 for the first card, which gives
        // "{", and from 1 on it gives ",{".
        out += i ? ",{" : "{";
        JsonOut c(out);
        c.text("cardNo", r.cards.at(i));
        c.text("info", QString());
        c.text("info1", QString());
        out += '}';
    }
    out += ']';
    o.text("screen", x.floorNames.value(r.floor));
    o.text("isLock", r.isLock);
    o.key("staffList");
    out += '[';
    for (int i = 0; i < serving.size(); ++i) {
        const Staff &s = *serving.at(i);
        out += i ? ",{" : "{";
        JsonOut c(out);
        c.text("staffNo", s.staffNo);
        c.text("pzMode", s.pzMode);
        c.text("pzModeVal", QString());
        c.text("status", s.workStatus);
        c.text("info", s.name);
        c.text("info1", QString());
        out += '}';
    }
    out += "]}";
}

// Builds the detail of a single room by searching the model directly, since a lookup context would
// not pay off for one room. Its staff entries carry the clock lines, which the list form leaves
// out.
QJsonObject VenueModel::roomDetailJson(const Room &r) const
{
    QJsonArray cards;
    for (const QString &c : r.cards)
        cards.append(QJsonObject{{QStringLiteral("cardNo"), c},
                                 {QStringLiteral("info"), QString()},
                                 {QStringLiteral("info1"), QString()}});
    QJsonArray staffList;
    for (const Staff &s : m_staff) {
        // The choice differs from the one in roomContext: here a technician must have at least one
        // clock line, and the work status is not looked at. The room must also be in use,
        // otherwise staffList stays empty.
        if (!s.technician || s.clockRoom != r.code || s.lines.isEmpty() || !inUse(r))
            continue;
        QJsonArray items;
        // The end of each item is its own start plus its minutes turned into seconds: a line
        // started at 14:00 with timeMins 45 adds 2700 seconds and ends at 14:45.
        for (const ClockLine &l : s.lines)
            items.append(QJsonObject{{QStringLiteral("itemCode"), l.itemCode},
                                     {QStringLiteral("itemName"), l.itemName},
                                     {QStringLiteral("status"), s.workStatus},
                                     {QStringLiteral("startTime"), text(l.start)},
                                     {QStringLiteral("endTime"), text(l.start.addSecs(60 * l.timeMins))},
                                     {QStringLiteral("count"), 1.0}});
        staffList.append(QJsonObject{{QStringLiteral("cardNo"), s.clockCard},
                                     {QStringLiteral("staffNo"), s.staffNo},
                                     {QStringLiteral("pzMode"), s.pzMode},
                                     {QStringLiteral("pzModeVal"), QString()},
                                     {QStringLiteral("status"), s.workStatus},
                                     {QStringLiteral("statusVal"), QString()},
                                     {QStringLiteral("pushNo"), s.pushNo},
                                     {QStringLiteral("pushName"), QString()},
                                     {QStringLiteral("pzTime"), text(s.clockStart)},
                                     {QStringLiteral("startTime"), text(s.clockStart)},
                                     {QStringLiteral("endTime"), QString()},
                                     {QStringLiteral("itemList"), items}});
    }
    // Stays empty when planNo matches no plan, as in a room opened without one.
    QString planName;
    for (const QJsonValue &p : m_plans) {
        if (p.toObject().value(QStringLiteral("code")).toString() == r.planNo)
            planName = p.toObject().value(QStringLiteral("name")).toString();
    }
    QStringList groupRooms;
    if (!r.groupId.isEmpty()) {
        for (const Room &o : m_rooms) {
            if (o.groupId == r.groupId)
                groupRooms << o.code;
        }
    }
    // The number may belong to nobody, so the pointer is tested below before the name is read.
    const Staff *opener = staffByNo(r.openedBy);
    return QJsonObject{{QStringLiteral("roomNo"), r.code},
                       {QStringLiteral("roomName"), r.name},
                       {QStringLiteral("status"), r.status},
                       {QStringLiteral("statusVal"), statusVal(r.status)},
                       {QStringLiteral("screenName"), floorName(r.floor)},
                       {QStringLiteral("kindNo"), r.kind},
                       {QStringLiteral("kindName"), kindName(r.kind)},
                       {QStringLiteral("planNo"), r.planNo},
                       {QStringLiteral("planName"), planName},
                       {QStringLiteral("groupId"), r.groupId},
                       {QStringLiteral("groupRoom"), groupRooms.join(QLatin1Char(','))},
                       {QStringLiteral("remark"), r.remark},
                       {QStringLiteral("lockNo"), QString()},
                       {QStringLiteral("hours"), r.hours},
                       {QStringLiteral("openMins"), openMins(r)},
                       {QStringLiteral("surplus"), surplus(r)},
                       {QStringLiteral("startTime"), inUse(r) ? text(r.start) : QString()},
                       {QStringLiteral("staffNo"), r.openedBy},
                       {QStringLiteral("staffName"), opener ? opener->name : QString()},
                       {QStringLiteral("cardList"), cards},
                       {QStringLiteral("staffList"), staffList}};
}

// Adds cards to a room under two passes: the first checks them all, the second stores them.
// Nothing is added to r unless the whole list passes. With errors null it stops at the first card
// held elsewhere; with a list it goes on and collects them. A card that does not exist or has
// status "0" ends the check at once in both cases. An empty list succeeds without change.
Reply VenueModel::takeCards(Room &r, const QJsonArray &cards, QJsonArray *errors)
{
    // Every card already in another room is named in `errors`; the message names the first.
    Reply busy;
    for (const QJsonValue &v : cards) {
        const QString no = v.toString();
        HandCard *c = card(no);
        if (!c)
            return Reply::fail(QStringLiteral("1050"), QStringLiteral("手牌[%1]不存在").arg(no));
        if (c->status == QLatin1String("0"))
            return Reply::fail(QStringLiteral("1051"), QStringLiteral("手牌[%1]未开牌").arg(c->cardNo));
        // A card already in this same room is no conflict. That comparison is by room code, so a
        // trial copy, which keeps the code, can take back cards that the stored room still holds.
        const QString other = roomOfCard(c->cardNo);
        if (!other.isEmpty() && other != r.code) {
            // Keeps the first conflict for the message. The test relies on a new Reply carrying
            // code "0", which also lets the check after the loop tell whether there was a
            // conflict.
            if (busy.code == QLatin1String("0"))
                busy = Reply::fail(QStringLiteral("1052"),
                                   QStringLiteral("手牌[%1]已在房间%2").arg(c->cardNo, other));
            if (!errors)
                return busy;
            errors->append(QJsonObject{{QStringLiteral("cardNo"), c->cardNo}, {QStringLiteral("roomNo"), other}});
        }
    }
    if (busy.code != QLatin1String("0"))
        return busy;
    for (const QJsonValue &v : cards) {
        // Stores the number from the card record, not the text that was sent. The pointer needs no
        // test here because the first pass has found every card. The contains test drops repeats,
        // so sending 101 twice stores it once.
        const QString no = card(v.toString())->cardNo;
        if (!r.cards.contains(no))
            r.cards << no;
    }
    return Reply::ok();
}

// Finds the plans offered for the room's kind. The first type of that kind with a "plans" entry
// decides; if there is none, all plans are offered. An entry that is present but empty therefore
// offers nothing. With plans A, B and C in the model and C, A listed by the type, the result is A,
// C, since the order follows m_plans.
QJsonArray VenueModel::plansOf(const Room &r) const
{
    for (const QJsonValue &v : m_roomTypes) {
        const QJsonObject type = v.toObject();
        if (type.value(QStringLiteral("kind")).toString() != r.kind || !type.contains(QStringLiteral("plans")))
            continue;
        const QStringList offered = strings(type.value(QStringLiteral("plans")));
        QJsonArray out;
        for (const QJsonValue &p : m_plans) {
            if (offered.contains(p.toObject().value(QStringLiteral("code")).toString()))
                out.append(p);
        }
        return out;
    }
    return m_plans;
}

// Looks up one plan among those offered for the room's kind. An empty object means not offered,
// unknown or no number given, and callers test for it with isEmpty().
QJsonObject VenueModel::planOf(const Room &r, const QString &planNo) const
{
    for (const QJsonValue &p : plansOf(r)) {
        if (!planNo.isEmpty() && p.toObject().value(QStringLiteral("code")).toString() == planNo)
            return p.toObject();
    }
    return {};
}

// Opens a vacant, unlocked room with status "11", which is timed by the hours sent, or "12", which
// takes its hours from a plan. All changes go to a trial copy that replaces the room at the end,
// so a refusal for a card or a plan leaves the room vacant.
Reply VenueModel::openRoom(Room &r, const QString &status, const QJsonObject &data, const Terminal &)
{
    if (r.status != QLatin1String("0"))
        return Reply::fail(QStringLiteral("1060"), QStringLiteral("房间%1不是空闲房").arg(r.code));
    if (r.isLock == QLatin1String("1"))
        return Reply::fail(QStringLiteral("1061"), QStringLiteral("当前包房已被预约,不能直接开房"));
    const QJsonArray cards = data.value(QStringLiteral("cards")).toArray();
    if (cards.isEmpty())
        return Reply::fail(QStringLiteral("1062"), QStringLiteral("请添加手牌"));
    Room trial = r;
    trial.status = status;
    // The cards start from nothing, so the opened room holds exactly the cards of this request.
    trial.cards.clear();
    Reply taken = takeCards(trial, cards, nullptr);
    if (taken.code != QLatin1String("0"))
        return taken;
    trial.start = now();
    trial.orderId = nextId(QStringLiteral("RO"));
    trial.openedBy = str(data, "operCode");
    if (status == QLatin1String("11")) {
        // At least one hour is set: a request with 0 or -3 becomes 1, and so does one without
        // hours.
        trial.hours = qMax(1, num(data, "hours", 1));
        trial.planNo.clear();
    } else {
        trial.planNo = str(data, "planNo");
        trial.hours = 0;
        // Kept apart from hours, because a plan without an hours entry reads as 0 and must still
        // count as found.
        bool found = false;
        for (const QJsonValue &p : m_plans) {
            if (p.toObject().value(QStringLiteral("code")).toString() == trial.planNo) {
                trial.hours = p.toObject().value(QStringLiteral("hours")).toInt();
                found = true;
            }
        }
        if (!found)
            return Reply::fail(QStringLiteral("1063"), QStringLiteral("请选择收费方案"));
    }
    r = trial;
    pushRooms(r.code);
    return Reply::ok();
}

// Ends the use of a room and sets it to "10" when it is to be cleaned, or back to "0" at once. It
// books nothing and does not push, so callers must do both, and must read the plan, the cards or
// the group before calling it. The code is left in place, as the staff loop compares with it.
void VenueModel::vacate(Room &r, bool clean)
{
    r.status = clean ? QStringLiteral("10") : QStringLiteral("0");
    r.cards.clear();
    r.groupId.clear();
    r.planNo.clear();
    r.orderId.clear();
    r.hours = 0;
    r.start = QDateTime();
    r.isSettle = QStringLiteral("0");
    // Releases the staff still bound to this room. Anyone meant to go along to another room has to
    // be given the new code before this runs.
    for (Staff &s : m_staff) {
        if (s.clockRoom == r.code)
            s.clockRoom.clear();
    }
}

// Runs the call named in the request. The order of the branches matters: lists and group merging
// come first as they need no single room, then the room is looked up, then come the calls that
// work on a room not in use, and after the in-use check those that need an open one. A new call
// belongs in the section whose checks it needs.
Reply VenueModel::rooms(const QString &call, const QJsonObject &data, const Terminal &t)
{
    const QString roomNo = str(data, "roomNo");
    auto need = [&](const QString &code) -> Room * { return room(code); };
    auto missing = [](const QString &code) {
        return Reply::fail(QStringLiteral("1064"), QStringLiteral("房间%1不存在").arg(code));
    };

    if (call == QLatin1String("/getRoomList")) {
        const QString status = str(data, "status");
        const QStringList floors = strings(data.value(QStringLiteral("screenType")));
        const QStringList kinds = strings(data.value(QStringLiteral("kindType")));
        // An empty filter lets all rooms through, and the filters given must all match. Room
        // numbers match on a part, so "20" finds 201 and 120.
        auto wanted = [&](const Room &r) {
            if (!status.isEmpty()) {
                // Status "1" works as a collective value for any room in use, in addition to rooms
                // that carry exactly the status asked for.
                const bool used = status == QLatin1String("1") && inUse(r);
                if (r.status != status && !used)
                    return false;
            }
            if (!floors.isEmpty() && !floors.contains(r.floor))
                return false;
            if (!kinds.isEmpty() && !kinds.contains(r.kind))
                return false;
            return roomNo.isEmpty() || r.code.contains(roomNo);
        };
        const RoomContext x = roomContext();
        QByteArray out;
        // Reserves room for the text up front to avoid repeated growth; 100 rooms give 70064
        // bytes. It is no limit, the buffer still grows if the rooms need more.
        out.reserve(700 * m_rooms.size() + 64);
        out += '[';
        bool firstGroup = true;
        if (num(data, "sortType") == 1) {
            for (const QJsonValue &tv : m_roomTypes) {
                const QString kind = tv.toObject().value(QStringLiteral("kind")).toString();
                // The rooms of a type are written to their own buffer first, because a type
                // without a matching room is left out altogether and that is known after the loop.
                QByteArray rooms;
                for (const Room &r : m_rooms) {
                    if (r.kind == kind && wanted(r)) {
                        rooms += rooms.isEmpty() ? "" : ",";
                        writeRoom(rooms, r, x);
                    }
                }
                if (rooms.isEmpty())
                    continue;
                out += firstGroup ? "{" : ",{";
                firstGroup = false;
                JsonOut g(out);
                g.text("name", tv.toObject().value(QStringLiteral("name")).toString());
                g.raw("roomList", '[' + rooms + ']');
                g.text("code", kind);
                out += '}';
            }
        } else {
            // In the flat form the same flag marks the first room instead of the first group, so
            // that no comma precedes it.
            for (const Room &r : m_rooms) {
                if (wanted(r)) {
                    if (!firstGroup)
                        out += ',';
                    firstGroup = false;
                    writeRoom(out, r, x);
                }
            }
        }
        out += ']';
        return Reply::raw(out);
    }
    if (call == QLatin1String("/getRoomScreenSum")) {
        QJsonArray out;
        for (const QJsonValue &fv : m_floors) {
            const QString code = fv.toObject().value(QStringLiteral("code")).toString();
            qint64 all = 0, used = 0;
            // Counts over all rooms, so a floor without rooms is still listed, with both sums 0.
            for (const Room &r : m_rooms) {
                if (r.floor == code) {
                    ++all;
                    used += inUse(r) ? 1 : 0;
                }
            }
            out.append(QJsonObject{{QStringLiteral("isChecked"), false},
                                   {QStringLiteral("code"), code},
                                   {QStringLiteral("name"), fv.toObject().value(QStringLiteral("name"))},
                                   {QStringLiteral("allSum"), all},
                                   {QStringLiteral("usedSum"), used}});
        }
        return Reply::ok(out);
    }
    if (call == QLatin1String("/getRoomTypeSum")) {
        QJsonArray out;
        for (const QJsonValue &tv : m_roomTypes) {
            const QString kind = tv.toObject().value(QStringLiteral("kind")).toString();
            qint64 all = 0, used = 0;
            for (const Room &r : m_rooms) {
                if (r.kind == kind) {
                    ++all;
                    used += inUse(r) ? 1 : 0;
                }
            }
            out.append(QJsonObject{{QStringLiteral("name"), tv.toObject().value(QStringLiteral("name"))},
                                   {QStringLiteral("isChecked"), false},
                                   {QStringLiteral("kind"), kind},
                                   {QStringLiteral("allSum"), all},
                                   {QStringLiteral("usedSum"), used}});
        }
        return Reply::ok(out);
    }
    if (call == QLatin1String("/getOverTime")) {
        QJsonArray out;
        for (const Room &r : m_rooms) {
            // Rooms with 0 hours have no limit to exceed and are skipped. The surplus is negative
            // here, so its sign is turned for the reply: -12 is reported as 12.
            if (inUse(r) && r.hours > 0 && surplus(r) < 0)
                out.append(QJsonObject{{QStringLiteral("code"), r.code},
                                       {QStringLiteral("id"), r.id},
                                       {QStringLiteral("name"), r.name},
                                       {QStringLiteral("overtimes"), -surplus(r)}});
        }
        return Reply::ok(out);
    }
    if (call == QLatin1String("/getNearTime")) {
        QJsonArray out;
        for (const Room &r : m_rooms) {
            const qint64 left = surplus(r);
            // Both ends count: a surplus of 0 or 15 is listed, 16 is not. At -1 the room moves to
            // the overtime list, so no room is in both.
            if (inUse(r) && r.hours > 0 && left >= 0 && left <= 15)
                out.append(QJsonObject{{QStringLiteral("roomNo"), r.code},
                                       {QStringLiteral("roomName"), r.name},
                                       {QStringLiteral("status"), r.status},
                                       {QStringLiteral("statusVal"), statusVal(r.status)},
                                       {QStringLiteral("ruleName"), r.planNo},
                                       {QStringLiteral("checkinTime"), text(r.start)},
                                       {QStringLiteral("leaveTime"), text(r.start.addSecs(3600 * r.hours))},
                                       {QStringLiteral("groupRoom"), QString()},
                                       {QStringLiteral("hours"), r.hours},
                                       {QStringLiteral("opemMins"), openMins(r)},
                                       {QStringLiteral("leftMins"), left}});
        }
        return Reply::ok(out);
    }
    if (call == QLatin1String("/getPlanList")) {
        // the plans of the room's type; without a room, every plan
        const Room *of = roomNo.isEmpty() ? nullptr : need(roomNo);
        if (!roomNo.isEmpty() && !of)
            return missing(roomNo);
        QJsonArray out;
        for (const QJsonValue &p : of ? plansOf(*of) : m_plans)
            out.append(QJsonObject{{QStringLiteral("code"), p.toObject().value(QStringLiteral("code"))},
                                   {QStringLiteral("name"), p.toObject().value(QStringLiteral("name"))}});
        return Reply::ok(out);
    }
    if (call == QLatin1String("/getOccTypeList")) {
        QJsonArray out;
        for (const QJsonValue &v : m_occupyReasons)
            out.append(
                QJsonObject{{QStringLiteral("id"), v.toObject().value(QStringLiteral("code"))},
                            {QStringLiteral("type_name"), v.toObject().value(QStringLiteral("name"))}});
        return Reply::ok(out);
    }
    if (call == QLatin1String("/getEmptyRoomList")) {
        QJsonArray out;
        for (const Room &r : m_rooms) {
            // The same two conditions as in openRoom, so a room that would be refused there for
            // its status or lock is not offered.
            if (r.status == QLatin1String("0") && r.isLock != QLatin1String("1")
                && (roomNo.isEmpty() || r.code.contains(roomNo)))
                out.append(
                    QJsonObject{{QStringLiteral("code"), r.code},
                                {QStringLiteral("vals"),
                                 QStringLiteral("%1 %2 (%3)").arg(r.code, r.name, floorName(r.floor))}});
        }
        return Reply::ok(out);
    }
    if (call == QLatin1String("/getCanMergeRoomList")) {
        const QString search = str(data, "schRoomNo");
        QJsonArray out;
        for (const Room &r : m_rooms) {
            // The asking room is left out of its own list of partners. The groupId is passed along
            // so that rooms already merged can be recognised.
            if (inUse(r) && r.code != roomNo && (search.isEmpty() || r.code.contains(search)))
                out.append(QJsonObject{{QStringLiteral("roomNo"), r.code},
                                       {QStringLiteral("kindName"), kindName(r.kind)},
                                       {QStringLiteral("groupKey"), r.groupId}});
        }
        return Reply::ok(out);
    }
    if (call == QLatin1String("/splitRoom"))
        return Reply::ok();

    // calls on one room
    const QString code = call == QLatin1String("/changeRoom") || call == QLatin1String("/unpackRoom")
        ? str(data, "oldRoomNo")
        : call == QLatin1String("/setCleanRoom") ? str(data, "id")
                                                 : roomNo;
    if (call == QLatin1String("/mergeGroup")) {
        QStringList list = strings(data.value(QStringLiteral("roomList")));
        list.removeDuplicates();   // the open room may come twice
        if (list.size() < 2)
            return Reply::fail(QStringLiteral("1065"), QStringLiteral("请选择需要合并的房间"));
        // The first group found in list order is reused for all rooms listed. With A ungrouped, B
        // in G7 and C ungrouped, all three end in G7; a new id is drawn when none has a group.
        QString group;
        for (const QString &c : list) {
            Room *r = need(c);
            if (!r)
                return missing(c);
            if (!inUse(*r))
                return Reply::fail(QStringLiteral("1066"), QStringLiteral("房间%1未开房").arg(c));
            if (group.isEmpty() && !r->groupId.isEmpty())
                group = r->groupId;
        }
        if (group.isEmpty())
            group = nextId(QStringLiteral("G"));
        // Written in a second pass, after each room was found and seen to be in use. This is why
        // need() can be used without a test, and why a bad room in the list changes no group.
        for (const QString &c : list)
            need(c)->groupId = group;
        // Called without a code, as in the other branches that can change more than one room.
        pushRooms();
        return Reply::ok();
    }
    Room *r = need(code);
    // A match by code wins; the id is tried after that fails, and this holds for all the calls
    // below, not for one alone.
    if (!r) {
        // set-clean takes the room id as well
        for (Room &o : m_rooms) {
            if (o.id == code)
                r = &o;
        }
        if (!r)
            return missing(code);
    }

    // Placed ahead of the in-use check so that the detail of a vacant room can be read too.
    if (call == QLatin1String("/getRoomDetail"))
        return Reply::ok(roomDetailJson(*r));
    // Both ways of opening need a vacant room, so they too must stay ahead of the in-use check.
    // They differ in the status passed, which decides between hours and plan.
    if (call == QLatin1String("/openMassRoom"))
        return openRoom(*r, QStringLiteral("11"), data, t);
    if (call == QLatin1String("/openRestRoom"))
        return openRoom(*r, QStringLiteral("12"), data, t);
    // Switches between "0" and "6" and accepts no other starting state, so an open room or one
    // being cleaned cannot be overwritten. The remark is set and cleared together with the status.
    if (call == QLatin1String("/chgOccupyRoom")) {
        if (num(data, "isOccupy") == 1) {
            if (r->status != QLatin1String("0"))
                return Reply::fail(QStringLiteral("1060"), QStringLiteral("房间%1不是空闲房").arg(r->code));
            r->status = QStringLiteral("6");
            r->remark = str(data, "remark");
        } else {
            if (r->status != QLatin1String("6"))
                return Reply::fail(QStringLiteral("1067"),
                                   QStringLiteral("房间%1不是特殊占用房").arg(r->code));
            r->status = QStringLiteral("0");
            r->remark.clear();
        }
        pushRooms(r->code);
        return Reply::ok();
    }
    // Two calls with one effect; they name the flag differently. A room can go to "10" from "0"
    // alone and back from "10" alone, so a repeated request is refused.
    if (call == QLatin1String("/chgCleanRoom") || call == QLatin1String("/setCleanRoom")) {
        const int flag = call == QLatin1String("/chgCleanRoom") ? num(data, "isClean")
                                                                : num(data, "cleanFlg");
        if (flag == 1) {
            if (r->status != QLatin1String("0"))
                return Reply::fail(QStringLiteral("1060"), QStringLiteral("房间%1不是空闲房").arg(r->code));
            r->status = QStringLiteral("10");
        } else {
            if (r->status != QLatin1String("10"))
                return Reply::fail(QStringLiteral("1068"), QStringLiteral("房间%1不是清扫房").arg(r->code));
            r->status = QStringLiteral("0");
        }
        pushRooms(r->code);
        return Reply::ok();
    }
    // From here on the room is in use, and the branches below rely on it without testing again.
    if (!inUse(*r))
        return Reply::fail(QStringLiteral("1066"), QStringLiteral("房间%1未开房").arg(r->code));

    if (call == QLatin1String("/changeRoom")) {
        Room *target = need(str(data, "newRoomNo"));
        if (!target)
            return missing(str(data, "newRoomNo"));
        if (target->status != QLatin1String("0") || target->isLock == QLatin1String("1"))
            return Reply::fail(QStringLiteral("1060"), QStringLiteral("房间%1不是空闲房").arg(target->code));
        // A copy taken before any write, so the old code and values stay readable while both rooms
        // change.
        const Room old = *r;
        const QString newStatus = str(data, "status").isEmpty() ? old.status : str(data, "status");
        // a rest room goes on a plan that its new room's type offers
        const QJsonObject plan = planOf(*target, str(data, "planNo"));
        if (newStatus == QLatin1String("12") && plan.isEmpty())
            return Reply::fail(QStringLiteral("1063"), QStringLiteral("请选择收费方案"));
        // The start moves along, so the time already used still counts in the new room. Order id,
        // opener and group are kept as well, which makes this the same stay under another code.
        target->status = newStatus;
        target->cards = old.cards;
        target->start = old.start;
        target->hours = old.hours;
        target->orderId = old.orderId;
        target->openedBy = old.openedBy;
        target->groupId = old.groupId;
        target->planNo = newStatus == QLatin1String("12") ? str(data, "planNo") : QString();
        // The plan's hours replace those copied above: with 3 hours carried over and a plan of 6,
        // the room gets 6.
        if (newStatus == QLatin1String("12"))
            target->hours = plan.value(QStringLiteral("hours")).toInt();
        // Must come before vacate, which would clear the room of all staff still on the old code.
        for (Staff &s : m_staff) {
            if (s.clockRoom == old.code)
                s.clockRoom = target->code;
        }
        // Moves lines by their room number. Lines with a card need no change for the amount due,
        // since roomContext finds their room through the card, which has moved too.
        for (OrderLine &l : m_orders) {
            if (l.roomNo == old.code)
                l.roomNo = target->code;
        }
        vacate(*r, num(data, "isClean") == 1);
        pushRooms();
        return Reply::ok();
    }
    if (call == QLatin1String("/massToRestRoom") || call == QLatin1String("/restToMassRoom")) {
        const bool toRest = call == QLatin1String("/massToRestRoom");
        // The starting status must fit the direction. A second identical request finds the status
        // already changed and is refused, so the start is not reset twice.
        if (r->status != (toRest ? QLatin1String("11") : QLatin1String("12")))
            return Reply::fail(QStringLiteral("1069"), QStringLiteral("房间状态已改变，请刷新"));
        QJsonArray cards = data.value(QStringLiteral("cards")).toArray();
        Room trial = *r;
        // Cards are optional: without them the room keeps its present ones, with them they replace
        // the whole set. The trial copy keeps the old cards safe if one is refused.
        if (!cards.isEmpty()) {
            trial.cards.clear();
            Reply taken = takeCards(trial, cards, nullptr);
            if (taken.code != QLatin1String("0"))
                return taken;
        }
        if (toRest) {
            const QJsonObject plan = planOf(trial, str(data, "planNo"));
            if (plan.isEmpty())
                return Reply::fail(QStringLiteral("1063"), QStringLiteral("请选择收费方案"));
            trial.planNo = str(data, "planNo");
            trial.hours = plan.value(QStringLiteral("hours")).toInt();
        } else {
            // Checked against the trial's cards, so a card dropped by the replacement above no
            // longer qualifies.
            const QString bill = str(data, "billCard");
            if (bill.isEmpty() || !trial.cards.contains(bill))
                return Reply::fail(QStringLiteral("1074"), QStringLiteral("请选择挂账手牌"));
            trial.planNo.clear();
            trial.hours = qMax(1, num(data, "hours", 1));
        }
        trial.status = toRest ? QStringLiteral("12") : QStringLiteral("11");
        // The clock starts anew, so the hours just set count from the change and not from the
        // first opening.
        trial.start = now();
        *r = trial;
        pushRooms(r->code);
        return Reply::ok();
    }
    if (call == QLatin1String("/chgFeePlan")) {
        if (r->status != QLatin1String("12"))
            return Reply::fail(QStringLiteral("1069"), QStringLiteral("只有休息房可以更换收费方案"));
        r->planNo = str(data, "planNo");
        for (const QJsonValue &p : m_plans) {
            if (p.toObject().value(QStringLiteral("code")).toString() == r->planNo)
                r->hours = p.toObject().value(QStringLiteral("hours")).toInt();
        }
        pushRooms(r->code);
        return Reply::ok();
    }
    if (call == QLatin1String("/unpackRoom")) {
        Room *target = need(str(data, "newRoomNo"));
        if (!target)
            return missing(str(data, "newRoomNo"));
        const QStringList moving = strings(data.value(QStringLiteral("cards")));
        if (moving.isEmpty())
            return Reply::fail(QStringLiteral("1062"), QStringLiteral("请选择需要拆分的手牌"));
        // All cards are checked before anything moves; one wrong card refuses the whole request.
        for (const QString &c : moving) {
            if (!r->cards.contains(c))
                return Reply::fail(QStringLiteral("1070"),
                                   QStringLiteral("手牌[%1]不在房间%2").arg(c, r->code));
        }
        if (target->code == r->code)
            return Reply::fail(QStringLiteral("1075"), QStringLiteral("不能拆分到当前房间"));
        if (target->status == QLatin1String("0") && target->isLock == QLatin1String("1"))
            return Reply::fail(QStringLiteral("1061"), QStringLiteral("当前包房已被预约,不能直接开房"));
        // Vacant targets are opened here with a start of their own, while a target already in use
        // keeps its start, hours and order id and just receives the cards. Any other status is
        // refused before a write.
        if (target->status == QLatin1String("0")) {
            // a vacant room receiving cards is opened as a massage room
            target->status = QStringLiteral("11");
            target->start = now();
            target->hours = r->hours;
            target->planNo.clear();
            target->orderId = nextId(QStringLiteral("RO"));
            target->openedBy = str(data, "operCode");
        } else if (!inUse(*target)) {
            return Reply::fail(QStringLiteral("1060"), QStringLiteral("房间%1不可用").arg(target->code));
        }
        for (const QString &c : moving) {
            // Repeats in the request do no harm: the second removal finds nothing and the contains
            // test prevents a double entry.
            r->cards.removeAll(c);
            if (!target->cards.contains(c))
                target->cards << c;
        }
        // A room that gives away its last card is closed and goes to "10" for cleaning.
        if (r->cards.isEmpty())
            vacate(*r, true);
        pushRooms();
        return Reply::ok();
    }
    if (call == QLatin1String("/restRoomAddTime")) {
        const int hours = num(data, "hours");
        if (hours <= 0)
            return Reply::fail(QStringLiteral("1071"), QStringLiteral("请输入续钟时长"));
        // Extends the hours and leaves the start alone: 3 hours plus 2 gives 5, which puts the
        // leave time 7200 seconds later.
        r->hours += hours;
        pushRooms(r->code);
        return Reply::ok();
    }
    if (call == QLatin1String("/reSetRoomTime")) {
        r->start = now();
        pushRooms(r->code);
        return Reply::ok();
    }
    if (call == QLatin1String("/cancelRoom")) {
        // Checked before vacate, because that would take the room away from a technician who is
        // still serving. Those bound to the room without serving are released by it.
        for (const Staff &s : m_staff) {
            if (s.clockRoom == r->code && s.serving())
                return Reply::fail(QStringLiteral("1072"), QStringLiteral("房间内有技师上钟，不能撤销开房"));
        }
        vacate(*r, false);
        pushRooms(r->code);
        return Reply::ok();
    }
    if (call == QLatin1String("/cancelGroup")) {
        if (r->groupId.isEmpty())
            return Reply::fail(QStringLiteral("1073"), QStringLiteral("房间%1不在团内").arg(r->code));
        // the whole group is dissolved
        const QString group = r->groupId;
        for (Room &o : m_rooms) {
            if (o.groupId == group)
                o.groupId.clear();
        }
        pushRooms();
        return Reply::ok();
    }
    if (call == QLatin1String("/roomAddCard")) {
        QJsonArray errors;
        Room trial = *r;
        // Passing a list makes takeCards go on past the first conflict, so the reply can name the
        // other rooms' cards together. The list can be empty in a refusal, for example when the
        // first card does not exist.
        Reply taken = takeCards(trial, data.value(QStringLiteral("cards")).toArray(), &errors);
        if (taken.code != QLatin1String("0")) {
            taken.data = QJsonObject{{QStringLiteral("flg"), false}, {QStringLiteral("roomcard"), errors}};
            taken.hasData = true;
            return taken;
        }
        *r = trial;
        pushRooms(r->code);
        return Reply::ok(
            QJsonObject{{QStringLiteral("flg"), true}, {QStringLiteral("roomcard"), QJsonArray()}});
    }
    if (call == QLatin1String("/leaveRoom")) {
        const QStringList leaving = strings(data.value(QStringLiteral("cards")));
        if (leaving.isEmpty())
            return Reply::fail(QStringLiteral("1062"), QStringLiteral("请选择离房手牌"));
        if (r->status == QLatin1String("12") && str(data, "billCard").isEmpty())
            return Reply::fail(QStringLiteral("1074"), QStringLiteral("请选择挂账手牌"));
        for (const QString &c : leaving) {
            if (!r->cards.contains(c))
                return Reply::fail(QStringLiteral("1070"),
                                   QStringLiteral("手牌[%1]不在房间%2").arg(c, r->code));
        }
        // the room's time is booked on the charged card before the cards go
        const QString bill = str(data, "billCard").isEmpty() ? leaving.first() : str(data, "billCard");
        // Has to run before vacate, which clears the planNo needed to find the price. A room with
        // status "11" books nothing here.
        if (r->status == QLatin1String("12")) {
            for (const QJsonValue &p : m_plans) {
                const QJsonObject plan = p.toObject();
                if (plan.value(QStringLiteral("code")).toString() == r->planNo) {
                    // Charges the plan once as an item, quantity 1 at the plan's price. The line
                    // carries the card and no room number, so it is found through the card and
                    // stays with it after the room is vacated.
                    OrderLine l;
                    l.orderId = nextId(QStringLiteral("OD"));
                    l.lineId = nextId(QStringLiteral("OL"));
                    l.itemCode = plan.value(QStringLiteral("code")).toString();
                    l.itemName = plan.value(QStringLiteral("name")).toString();
                    l.qty = 1;
                    l.price = plan.value(QStringLiteral("price")).toDouble();
                    l.cardNo = bill;
                    l.departNo = QStringLiteral("D01");
                    l.staffNo = str(data, "operCode");
                    l.createTime = text(now());
                    l.deviceNo = t.deviceNo;
                    m_orders.append(l);
                }
            }
        }
        for (const QString &c : leaving)
            r->cards.removeAll(c);
        // Tells the caller whether the room was emptied. If cards remain, the room stays open with
        // its start, hours and plan unchanged.
        const bool all = r->cards.isEmpty();
        if (all)
            vacate(*r, true);
        pushRooms(r->code);
        return Reply::ok(QJsonObject{{QStringLiteral("allleave"), all}});
    }
    // Reached for a call that no branch knows, once the room was found and is in use; before that,
    // the errors for a missing or unopened room come first.
    return Reply::fail(QStringLiteral("404"), QStringLiteral("接口不存在"));
}

}   // namespace venue
