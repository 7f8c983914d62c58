/*
 * Answers calls about staff, system codes, locks, room calls and technicians' service clocks from
 * the lists the model holds in memory. staffCalls and clocks compare the call path with literals
 * and run the branch that matches, or end in a 404 reply. A technician goes from work status "1"
 * or "4" to "5" in startClock and collects ClockLine entries while serving. The status returns to
 * "1" when the last line is charged back, or when /endServer turns the lines into orders in
 * m_orders. Clock changes are announced through pushStaff and, if the technician has a room,
 * pushRooms.
 */
#include "VenueJson.h"
#include "VenueModel.h"

#include <QJsonDocument>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

namespace venue {

// ------------------------------------------------------------------------------------------
// staff, system codes, locks, room calls

Reply VenueModel::staffCalls(const QString &call, const QJsonObject &data, const Terminal &t)
{
    if (call == QLatin1String("/getStaffList")) {
        const QString no = str(data, "staffNo");
        QJsonArray out;
        for (const Staff &s : m_staff) {
            // Stopped staff are left out in either case. An empty staffNo lists everyone else, and
            // a given one is matched as a prefix, so "10" finds "100" and "1012" but not "210".
            if (!s.stopped && (no.isEmpty() || s.staffNo.startsWith(no)))
                out.append(QJsonObject{{QStringLiteral("staffNo"), s.staffNo},
                                       {QStringLiteral("staffName"), s.name}});
        }
        return Reply::ok(out);
    }
    if (call == QLatin1String("/getSysCode")) {
        // Only code "0049" has entries here. Another code gets a successful reply with an empty
        // array, not an error.
        if (str(data, "code") != QLatin1String("0049"))
            return Reply::ok(QJsonArray());
        QJsonArray out;
        // Code and name are picked out one by one, so other keys an entry may have do not reach
        // the terminal.
        for (const QJsonValue &v : m_occupyReasons)
            out.append(QJsonObject{{QStringLiteral("code"), v.toObject().value(QStringLiteral("code"))},
                                   {QStringLiteral("name"), v.toObject().value(QStringLiteral("name"))}});
        return Reply::ok(out);
    }
    if (call == QLatin1String("/cancelLock")) {
        // A lock is cleared only if the asking terminal holds it. Unknown cards and rooms and
        // locks held by other devices are passed over, and the reply is still ok, so the terminal
        // cannot tell from it which locks were released.
        for (const QString &c : strings(data.value(QStringLiteral("cardList")))) {
            if (HandCard *hc = card(c); hc && hc->lockedBy == t.deviceNo)
                hc->lockedBy.clear();
        }
        for (const QString &c : strings(data.value(QStringLiteral("roomList")))) {
            if (Room *r = room(c); r && r->lockedBy == t.deviceNo)
                r->lockedBy.clear();
        }
        return Reply::ok();
    }
    if (call == QLatin1String("/callStaff")) {
        const int n = num(data, "num");
        // The quantity is checked before the room, so a request with both wrong gets 1080.
        if (n <= 0)
            return Reply::fail(QStringLiteral("1080"), QStringLiteral("请输入需要呼叫的数量"));
        Room *r = room(str(data, "roomId"));
        // An unknown room and a room not in use give the same 1066 reply.
        if (!r || !inUse(*r))
            return Reply::fail(QStringLiteral("1066"), QStringLiteral("房间未开房"));
        // The stored call and the pushed event both take the code of the room that was found, not
        // the roomId text from the request.
        m_staffCalls.append(QJsonObject{{QStringLiteral("roomNo"), r->code},
                                        {QStringLiteral("contId"), str(data, "contId")},
                                        {QStringLiteral("num"), n},
                                        {QStringLiteral("time"), text(now())}});
        push(QStringLiteral("ROOMCALLSERVER"), r->code);
        return Reply::ok();
    }
    return Reply::fail(QStringLiteral("404"), QStringLiteral("接口不存在"));
}

// ------------------------------------------------------------------------------------------
// technicians' service clocks

QJsonObject VenueModel::staffDetailJson(const Staff &s) const
{
    // Booked minutes of the first service and the added ones together. Both the minutes left and
    // the end time are derived from this sum.
    qint64 total = 0;
    for (const ClockLine &l : s.lines)
        total += l.timeMins;
    // Elapsed seconds are cut to whole minutes: with 60 + 30 booked and 25 min 59 s gone, 1559 /
    // 60 is 25 and 65 remain. After 100 minutes the result is -10, so a negative value means the
    // service has overrun. Without a running clock the full total is returned.
    const qint64 left = s.serving() && s.clockStart.isValid() ? total - s.clockStart.secsTo(now()) / 60
                                                              : total;
    // Statuses "5", "6" and "7" share one label. A status that is not in the table yields an empty
    // string.
    static const QHash<QString, QString> work{
        {QStringLiteral("0"), QStringLiteral("非技师")}, {QStringLiteral("1"), QStringLiteral("空闲")},
        {QStringLiteral("4"), QStringLiteral("已派钟")}, {QStringLiteral("5"), QStringLiteral("上钟")},
        {QStringLiteral("6"), QStringLiteral("上钟")},   {QStringLiteral("7"), QStringLiteral("上钟")}};
    // The position in this list is the pzMode value, 0 to 3, so the order must not change.
    static const QStringList pz{QStringLiteral("轮钟"), QStringLiteral("点钟"), QStringLiteral("选钟"),
                                QStringLiteral("捡钟")};
    // toInt gives 0 for an empty string, so the label below also tests isEmpty. Otherwise staff
    // without a mode would show the label of mode 0.
    const int p = s.pzMode.toInt();
    // The shift fields (bcStart, bcEnd, bcNo), preStatus, the onKind fields and the round counts
    // are fixed values, the same for all staff. The end time is the start plus the booked total:
    // 90 minutes from 14:00 gives 15:30. Without a valid clockStart the three time fields are
    // empty strings.
    return QJsonObject{
        {QStringLiteral("staffNo"), s.staffNo},
        {QStringLiteral("name"), s.name},
        {QStringLiteral("kindNo"), s.kindNo},
        {QStringLiteral("kindName"), s.kindName},
        {QStringLiteral("sex"), s.sex},
        {QStringLiteral("sexVal"), s.sex == QLatin1String("1") ? QStringLiteral("男") : QStringLiteral("女")},
        {QStringLiteral("workStatus"), s.workStatus},
        {QStringLiteral("workStatusVal"), work.value(s.workStatus)},
        {QStringLiteral("roomNo"), s.clockRoom},
        {QStringLiteral("cardNo"), s.clockCard},
        {QStringLiteral("pzMode"), s.pzMode},
        {QStringLiteral("pzModeVal"), s.pzMode.isEmpty() || p < 0 || p > 3 ? QString() : pz.at(p)},
        {QStringLiteral("startTime"), s.clockStart.isValid() ? text(s.clockStart) : QString()},
        {QStringLiteral("endTime"),
         s.clockStart.isValid() ? text(s.clockStart.addSecs(60 * total)) : QString()},
        {QStringLiteral("createTime"), s.clockStart.isValid() ? text(s.clockStart) : QString()},
        {QStringLiteral("pushNo"), s.pushNo},
        {QStringLiteral("pushName"), staffByNo(s.pushNo) ? staffByNo(s.pushNo)->name : QString()},
        {QStringLiteral("bcStart"), QStringLiteral("10:00")},
        {QStringLiteral("bcEnd"), QStringLiteral("02:00")},
        {QStringLiteral("bcNo"), QStringLiteral("B1")},
        {QStringLiteral("preStatus"), QString()},
        {QStringLiteral("leftMins"), left},
        {QStringLiteral("onKindNo"), QString()},
        {QStringLiteral("onKindName"), QString()},
        {QStringLiteral("needFillRounds"), 0},
        {QStringLiteral("filledRounds"), 0},
        {QStringLiteral("isJsType"), s.technician ? 1 : 0},
        {QStringLiteral("isStoped"), s.stopped ? 1 : 0}};
}

// Starts a service after clocks() has checked the work status. All refusals come before the first
// write to s, so a failed start leaves the record as it was. With direct set, the room can be
// derived from the card and pushNo is taken from the request; otherwise the room falls back to the
// one on the record and pushNo stays.
Reply VenueModel::startClock(Staff &s, const QJsonObject &data, bool direct)
{
    const QString itemCode = str(data, "itemCode");
    QJsonObject item;
    // The loop does not stop at a match, so the last entry with this code counts. If none matches,
    // item stays empty and the start is refused.
    for (const QJsonValue &v : m_serviceItems) {
        if (v.toObject().value(QStringLiteral("itemCode")).toString() == itemCode)
            item = v.toObject();
    }
    if (item.isEmpty())
        return Reply::fail(QStringLiteral("1031"), QStringLiteral("服务项目不存在"));
    // The item must also be among this technician's own skills, not just exist in the service
    // list.
    if (!s.skills.contains(itemCode))
        return Reply::fail(QStringLiteral("1032"), QStringLiteral("技师%1不能做该项目").arg(s.staffNo));
    // A card named in the request wins; without one the card already on the staff record is used.
    const QString cardNo = str(data, "cardNo").isEmpty() ? s.clockCard : str(data, "cardNo");
    HandCard *c = card(cardNo);
    if (!c)
        return Reply::fail(QStringLiteral("1050"), QStringLiteral("手牌[%1]不存在").arg(cardNo));
    if (c->status == QLatin1String("0"))
        return Reply::fail(QStringLiteral("1051"), QStringLiteral("手牌[%1]未开牌").arg(c->cardNo));
    s.workStatus = QStringLiteral("5");
    // The number is copied from the card record, not from the request, so the stored value is the
    // card's own.
    s.clockCard = c->cardNo;
    // A roomNo in the request wins. Without it a direct start looks the room up from the card, and
    // the other kind keeps the room on the record. The result can be empty, which is why the room
    // push below is conditional.
    s.clockRoom = str(data, "roomNo").isEmpty() ? (direct ? roomOfCard(c->cardNo) : s.clockRoom)
                                                : str(data, "roomNo");
    s.pzMode = str(data, "pzMode");
    if (direct)
        s.pushNo = str(data, "pushNo");
    s.clockStart = now();
    ClockLine l;
    // If lines are already on the record, the order id of the first is carried over; only an empty
    // list draws a new one. This has to be read before s.lines is replaced below.
    l.orderId = s.lines.isEmpty() ? nextId(QStringLiteral("SO")) : s.lines.first().orderId;
    l.itemCode = itemCode;
    l.itemName = str(item, "itemName");
    l.unit = str(item, "unit");
    l.price = item.value(QStringLiteral("price")).toDouble();
    l.timeMins = num(item, "timeMins");
    l.pzMode = s.pzMode;
    l.start = s.clockStart;
    // The whole list is replaced, so a started clock begins with exactly one line. /addServer
    // appends to it later.
    s.lines = {l};
    pushStaff(s.staffNo);
    if (!s.clockRoom.isEmpty())
        pushRooms(s.clockRoom);
    return Reply::ok();
}

// The branches narrow step by step, so their order matters. The two lists need no staff member,
// the serverStatus calls look one up by staffId, and everything after that needs a known staffNo,
// then a technician, then a running clock. An unknown path therefore reaches the 404 only if all
// these checks pass; with an unknown staffNo it gets 1030.
Reply VenueModel::clocks(const QString &call, const QJsonObject &data, const Terminal &t)
{
    if (call == QLatin1String("/getStaffItemList")) {
        QJsonArray items;
        for (const QJsonValue &v : m_serviceItems) {
            const QJsonObject o = v.toObject();
            items.append(QJsonObject{{QStringLiteral("itemId"), o.value(QStringLiteral("itemCode"))},
                                     {QStringLiteral("name"), o.value(QStringLiteral("itemName"))},
                                     {QStringLiteral("typeName"), QStringLiteral("技师项目")},
                                     {QStringLiteral("times"), o.value(QStringLiteral("timeMins")).toInt()},
                                     {QStringLiteral("price"), o.value(QStringLiteral("price")).toDouble()}});
        }
        return Reply::ok(QJsonObject{{QStringLiteral("itemlist"), items}});
    }
    if (call == QLatin1String("/getCanAssignStaffList")) {
        const QString item = str(data, "itemNo");
        QJsonArray out;
        for (const Staff &s : m_staff) {
            if (!s.technician || s.stopped)
                continue;
            bool can = s.skills.contains(item);
            // With an itemNo this loop leaves can as the skill check set it. With an empty itemNo
            // the first service item turns it true, so all technicians who are not stopped are
            // listed, as long as m_serviceItems has an entry.
            for (const QJsonValue &v : m_serviceItems) {
                if (v.toObject().value(QStringLiteral("itemCode")).toString() == item || item.isEmpty())
                    can = can || item.isEmpty();
            }
            if (!can)
                continue;
            const QJsonObject d = staffDetailJson(s);
            // leftMins goes negative on overrun, so it is cut off at 0: 60 minutes booked and 75
            // gone gives -15, sent as 0. For technicians not serving, leftMins is just the booked
            // total and says nothing about waiting, hence the fixed 0.
            const qint64 wait = s.serving() ? qMax<qint64>(0, d.value(QStringLiteral("leftMins")).toInt())
                                            : 0;
            out.append(QJsonObject{{QStringLiteral("staffNo"), s.staffNo},
                                   {QStringLiteral("status"), s.workStatus},
                                   {QStringLiteral("statusVal"), d.value(QStringLiteral("workStatusVal"))},
                                   {QStringLiteral("roomNo"), s.clockRoom},
                                   {QStringLiteral("sex"), s.sex.toInt()},
                                   {QStringLiteral("waitMins"), wait},
                                   {QStringLiteral("eTime"), d.value(QStringLiteral("endTime"))},
                                   {QStringLiteral("preStatus"), QString()},
                                   {QStringLiteral("preStatusVal"), QString()}});
        }
        return Reply::ok(out);
    }
    if (call == QLatin1String("/getStaffWorkInfo") || call == QLatin1String("/updateStaffWorkStatus")) {
        // These two calls find the person by staffId, while the calls below use staffNo. They work
        // on serverStatus, which is separate from the workStatus of the clocks, and do not require
        // a technician.
        Staff *s = staffById(str(data, "staffId"));
        if (!s)
            return Reply::fail(QStringLiteral("1030"), QStringLiteral("员工不存在"));
        if (call == QLatin1String("/updateStaffWorkStatus")) {
            const int status = num(data, "serverStatus");
            // Setting the state the person is already in is refused, so a repeated start cannot
            // reset serverStart.
            if (status == 1 && s->serverStatus == 1)
                return Reply::fail(QStringLiteral("1033"), QStringLiteral("该员工已在服务中"));
            if (status == 0 && s->serverStatus == 0)
                return Reply::fail(QStringLiteral("1034"), QStringLiteral("该员工未在服务中"));
            s->serverStatus = status;
            // Only status 1 stamps a start time. Otherwise the time becomes invalid, which
            // /getStaffWorkInfo sends as an empty string.
            s->serverStart = status == 1 ? now() : QDateTime();
            pushStaff(s->staffNo);
            return Reply::ok();
        }
        return Reply::ok(QJsonObject{{QStringLiteral("id"), s->id},
                                     {QStringLiteral("name"), s->name},
                                     {QStringLiteral("code"), s->staffNo},
                                     {QStringLiteral("serverStatus"), s->serverStatus},
                                     {QStringLiteral("serverStartTime"),
                                      s->serverStart.isValid() ? text(s->serverStart) : QString()}});
    }

    Staff *s = staff(str(data, "staffNo"));
    if (!s)
        return Reply::fail(QStringLiteral("1030"), QStringLiteral("工号不存在"));
    // Comes before the technician check, so it answers for other staff too.
    if (call == QLatin1String("/getStaffInfo")) {
        QJsonArray running;
        for (const ClockLine &l : s->lines) {
            static const QStringList pz{QStringLiteral("轮钟"), QStringLiteral("点钟"),
                                        QStringLiteral("选钟"), QStringLiteral("捡钟")};
            const int p = l.pzMode.toInt();
            // The quantity is fixed at 1 because each ClockLine stands for one unit; /addServer
            // with num 3 makes three lines.
            running.append(QJsonObject{
                {QStringLiteral("orderId"), l.orderId},
                {QStringLiteral("itemCode"), l.itemCode},
                {QStringLiteral("itemName"), l.itemName},
                {QStringLiteral("qty"), 1.0},
                {QStringLiteral("price"), l.price},
                {QStringLiteral("orderStatus"), l.orderStatus},
                {QStringLiteral("unit"), l.unit},
                {QStringLiteral("pzMode"), l.pzMode},
                {QStringLiteral("pzModeVal"), p >= 0 && p <= 3 && !l.pzMode.isEmpty() ? pz.at(p) : QString()},
                {QStringLiteral("timeMins"), l.timeMins},
                {QStringLiteral("isAdd"), l.isAdd ? 1 : 0}});
        }
        QJsonArray doable;
        // Walks the service list and keeps what the technician can do, so the result has the
        // service list's order, and a skill without a service item does not appear.
        for (const QJsonValue &v : m_serviceItems) {
            const QJsonObject o = v.toObject();
            if (!s->skills.contains(o.value(QStringLiteral("itemCode")).toString()))
                continue;
            doable.append(
                QJsonObject{{QStringLiteral("itemCode"), o.value(QStringLiteral("itemCode"))},
                            {QStringLiteral("itemName"), o.value(QStringLiteral("itemName"))},
                            {QStringLiteral("unit"), o.value(QStringLiteral("unit"))},
                            {QStringLiteral("price"), o.value(QStringLiteral("price")).toDouble()},
                            {QStringLiteral("timeMins"), o.value(QStringLiteral("timeMins")).toInt()},
                            {QStringLiteral("timeMinsAdd"), o.value(QStringLiteral("timeMinsAdd")).toInt()}});
        }
        return Reply::ok(QJsonObject{{QStringLiteral("staffInfo"), staffDetailJson(*s)},
                                     {QStringLiteral("itemList"), running},
                                     {QStringLiteral("serverItem"), doable}});
    }
    if (!s->technician)
        return Reply::fail(QStringLiteral("1035"), QStringLiteral("%1不是技师").arg(s->staffNo));
    if (call == QLatin1String("/dirStartServer") || call == QLatin1String("/startServer")) {
        const bool direct = call == QLatin1String("/dirStartServer");
        // /dirStartServer needs status "1" and /startServer needs "4". Since startClock sets "5",
        // a second start on a running clock is refused by both.
        if (s->workStatus != (direct ? QLatin1String("1") : QLatin1String("4")))
            return Reply::fail(QStringLiteral("1036"),
                               QStringLiteral("技师%1当前状态不能上钟").arg(s->staffNo));
        // startClock sends its own pushes, so this returns at once and does not use the shared
        // ones at the end.
        return startClock(*s, data, direct);
    }
    const bool running = s->serving();
    // The calls below change or close a running clock, so they are refused unless one is running.
    if (!running)
        return Reply::fail(QStringLiteral("1037"), QStringLiteral("技师%1未上钟").arg(s->staffNo));
    // Returns a pointer into s->lines, or nullptr for an unknown id. Appending or erasing lines
    // can invalidate it, so use it before the list changes, as the branches below do.
    auto lineOf = [&](const QString &orderId) -> ClockLine * {
        for (ClockLine &l : s->lines) {
            if (l.orderId == orderId)
                return &l;
        }
        return nullptr;
    };
    // Gives the first service item with this code, or an empty object, which callers test with
    // isEmpty.
    auto itemOf = [&](const QString &code) {
        for (const QJsonValue &v : m_serviceItems) {
            if (v.toObject().value(QStringLiteral("itemCode")).toString() == code)
                return v.toObject();
        }
        return QJsonObject();
    };
    if (call == QLatin1String("/addServer")) {
        const QJsonObject item = itemOf(str(data, "itemCode"));
        if (item.isEmpty())
            return Reply::fail(QStringLiteral("1031"), QStringLiteral("服务项目不存在"));
        // A missing num counts as 1, and zero or a negative number is raised to 1.
        const int n = qMax(1, num(data, "num", 1));
        for (int i = 0; i < n; ++i) {
            ClockLine l;
            // Each added line draws its own order id, so /changeServer and /chargeBack can address
            // it separately.
            l.orderId = nextId(QStringLiteral("SO"));
            l.itemCode = str(item, "itemCode");
            l.itemName = str(item, "itemName");
            l.unit = str(item, "unit");
            l.price = item.value(QStringLiteral("price")).toDouble();
            // Added time uses timeMinsAdd and falls back to timeMins if the item has none. With
            // timeMins 60 and timeMinsAdd 30, num 2 moves the end time by 60 minutes.
            l.timeMins = num(item, "timeMinsAdd", num(item, "timeMins"));
            l.pzMode = s->pzMode;
            l.isAdd = true;
            l.start = now();
            s->lines.append(l);
        }
    } else if (call == QLatin1String("/changeCard")) {
        HandCard *c = card(str(data, "cardNo"));
        if (!c || c->status == QLatin1String("0"))
            return Reply::fail(QStringLiteral("1051"), QStringLiteral("手牌未开牌"));
        // Only the clock's card changes, the lines stay as they are. /endServer books everything
        // on the card set at that moment, so services begun under the old card go to the new one
        // as well.
        s->clockCard = c->cardNo;
        const QString roomNo = roomOfCard(c->cardNo);
        // If no room is found for the new card, the technician keeps the present room.
        if (!roomNo.isEmpty())
            s->clockRoom = roomNo;
    } else if (call == QLatin1String("/changeServer")) {
        ClockLine *l = lineOf(str(data, "orderId"));
        const QJsonObject item = itemOf(str(data, "itemCode"));
        if (!l || item.isEmpty())
            return Reply::fail(QStringLiteral("1038"), QStringLiteral("服务项目不存在"));
        // The line is edited in place and keeps its order id and pzMode. The end time is summed
        // from the lines, so going from a 60 to a 90 minute item moves it 30 minutes later.
        l->itemCode = str(item, "itemCode");
        l->itemName = str(item, "itemName");
        l->price = item.value(QStringLiteral("price")).toDouble();
        l->timeMins = num(item, "timeMins");
    } else if (call == QLatin1String("/changeAssignType")) {
        const QString type = str(data, "newType");
        // With the length fixed at one character, the string comparison works as a range check:
        // "2" passes, "4" fails on the range and "12" on the length. This keeps the value a valid
        // index into the four labels.
        if (type.size() != 1 || type < QLatin1String("0") || type > QLatin1String("3"))
            return Reply::fail(QStringLiteral("1039"), QStringLiteral("钟类型错误"));
        // Set on the staff record as well as on the lines, because /addServer copies the mode from
        // the record.
        s->pzMode = type;
        for (ClockLine &l : s->lines)
            l.pzMode = type;
    } else if (call == QLatin1String("/chargeBack")) {
        const QString orderId = str(data, "orderId");
        // A line with order status "2" cannot be taken back. An unknown id passes this test and is
        // caught by the size comparison below.
        if (const ClockLine *l = lineOf(orderId); l && l->orderStatus == QLatin1String("2"))
            return Reply::fail(QStringLiteral("1040"), QStringLiteral("该钟单已预结，不能退钟"));
        const int before = s->lines.size();
        s->lines.erase(std::remove_if(s->lines.begin(), s->lines.end(),
                                      [&](const ClockLine &l) { return l.orderId == orderId; }),
                       s->lines.end());
        if (s->lines.size() == before)
            return Reply::fail(QStringLiteral("1038"), QStringLiteral("未找到该钟单"));
        // Taking back the last line ends the clock: the technician is free again, and nothing is
        // added to m_orders.
        if (s->lines.isEmpty()) {
            s->workStatus = QStringLiteral("1");
            s->clockCard.clear();
            s->clockRoom.clear();
            s->clockStart = QDateTime();
        }
    } else if (call == QLatin1String("/endServer")) {
        qint64 total = 0;
        QJsonArray lines;
        static const QStringList pz{QStringLiteral("轮钟"), QStringLiteral("点钟"), QStringLiteral("选钟"),
                                    QStringLiteral("捡钟")};
        // The lines are laid end to end from the clock start, without using their own start times.
        // With 60 and 30 minutes from 14:00, the first runs to 15:00 and the second from 15:00 to
        // 15:30.
        QDateTime at = s->clockStart;
        for (const ClockLine &l : s->lines) {
            total += l.timeMins;
            // An empty mode becomes 0 here and gets that label, matching the "0" sent in its
            // place. /getStaffInfo leaves the label empty instead.
            const int p = l.pzMode.toInt();
            lines.append(
                QJsonObject{{QStringLiteral("itemCode"), l.itemCode},
                            {QStringLiteral("itemName"), l.itemName},
                            {QStringLiteral("qty"), 1.0},
                            {QStringLiteral("amount"), l.price},
                            {QStringLiteral("sTime"), text(at)},
                            {QStringLiteral("eTime"), text(at.addSecs(60 * l.timeMins))},
                            {QStringLiteral("pushNo"), s->pushNo},
                            {QStringLiteral("pushName"), QString()},
                            {QStringLiteral("pzMode"), l.pzMode.isEmpty() ? QStringLiteral("0") : l.pzMode},
                            {QStringLiteral("pzModeVal"), p >= 0 && p <= 3 ? pz.at(p) : QString()}});
            at = at.addSecs(60 * l.timeMins);
            // the service is booked on the guest's card
            OrderLine o;
            // The clock line's order id is kept, so the order can be traced to it, while the order
            // line draws a new id of its own.
            o.orderId = l.orderId;
            o.lineId = nextId(QStringLiteral("OL"));
            o.itemCode = l.itemCode;
            o.itemName = l.itemName;
            o.qty = 1;
            o.price = l.price;
            o.unit = l.unit;
            o.departNo = QStringLiteral("D03");
            o.staffNo = s->staffNo;
            // Reads the card from the staff record, so the booking must come before the reset
            // below clears it.
            o.cardNo = s->clockCard;
            o.isJsxm = QStringLiteral("1");
            o.pzMode = l.pzMode.isEmpty() ? QStringLiteral("0") : l.pzMode;
            o.workMode = l.isAdd ? QStringLiteral("1") : QStringLiteral("0");
            o.createTime = text(now());
            o.deviceNo = t.deviceNo;
            m_orders.append(o);
        }
        // Whole minutes since the start. The surplus is not cut off at 0: 90 booked and 80 used
        // gives 10, and 100 used gives -10.
        const qint64 elapsed = s->clockStart.isValid() ? s->clockStart.secsTo(now()) / 60 : 0;
        const QJsonObject summary{{QStringLiteral("staffNo"), s->staffNo},
                                  {QStringLiteral("roomNo"), s->clockRoom},
                                  {QStringLiteral("cardNo"), s->clockCard},
                                  {QStringLiteral("surplus"), int(total - elapsed)},
                                  {QStringLiteral("list"), lines}};
        // Copied because the reset clears clockRoom and the room push still needs it. The summary
        // above is built before the reset for the same reason.
        const QString roomNo = s->clockRoom;
        s->workStatus = QStringLiteral("1");
        s->lines.clear();
        s->clockCard.clear();
        s->clockRoom.clear();
        s->clockStart = QDateTime();
        pushStaff(s->staffNo);
        if (!roomNo.isEmpty())
            pushRooms(roomNo);
        return Reply::ok(summary);
    } else {
        return Reply::fail(QStringLiteral("404"), QStringLiteral("接口不存在"));
    }
    // Shared end of the branches that change a clock and do not return by themselves; refused
    // calls have returned earlier and push nothing.
    pushStaff(s->staffNo);
    if (!s->clockRoom.isEmpty())
        pushRooms(s->clockRoom);
    return Reply::ok();
}

}   // namespace venue
