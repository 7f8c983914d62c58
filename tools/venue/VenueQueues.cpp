/*
 * Answers the terminals' requests about hand cards, self-service entry and two waiting queues: a
 * bath queue kept per station and one RuvaZ5 queue shared by the stations. queues() compares the
 * call name with one path after another, checks the card or entry, changes the model and returns a
 * Reply. Most queue changes are followed by a push, so that listening screens reload, and calling
 * a guest also pushes the card, room and item as compact JSON. Entries move between waiting,
 * called and passed, and the JSON builders at the top turn them, cards and technicians into reply
 * objects.
 */
#include "VenueJson.h"
#include "VenueModel.h"

#include <QJsonDocument>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

namespace venue {

// ------------------------------------------------------------------------------------------
// queues and hand cards

QJsonObject VenueModel::cardDetailJson(const HandCard &c) const
{
    // Stays an empty array when the card has no room; otherwise it holds exactly one room, so
    // clients can read a list either way.
    QJsonArray rooms;
    const QString r = roomOfCard(c.cardNo);
    if (!r.isEmpty())
        rooms.append(r);
    // Built once on first use. A status outside these three keys gives an empty statusVal, because
    // value() returns a default QString for a missing key.
    static const QHash<QString, QString> states{{QStringLiteral("0"), QStringLiteral("空闲")},
                                                {QStringLiteral("1"), QStringLiteral("在用")},
                                                {QStringLiteral("2"), QStringLiteral("结账中")}};
    return QJsonObject{{QStringLiteral("cardNo"), c.cardNo},
                       {QStringLiteral("name"), c.kindName},
                       {QStringLiteral("kind"), c.kind},
                       {QStringLiteral("kindName"), c.kindName},
                       {QStringLiteral("status"), c.status},
                       {QStringLiteral("statusVal"), states.value(c.status)},
                       {QStringLiteral("isChild"), c.child ? QStringLiteral("1") : QStringLiteral("0")},
                       {QStringLiteral("isLost"), QStringLiteral("0")},
                       {QStringLiteral("openid"), QString()},
                       {QStringLiteral("checkinTime"), c.checkinTime},
                       {QStringLiteral("groupId"), c.groupId},
                       {QStringLiteral("remark"), c.remark},
                       {QStringLiteral("consumeLimit"), 0.0},
                       {QStringLiteral("rooms"), rooms}};
}

QJsonObject VenueModel::bathEntryJson(const QueueEntry &e) const
{
    // The wait restarts at a call or a pass: a waiting entry counts from its creation, any other
    // from lastCall. An entry created at 10:00 and called at 10:20 shows 5 minutes at 10:25, not
    // 25. Whole minutes only, so 119 seconds give 1, and an invalid time gives 0.
    const QDateTime since = e.state == QueueEntry::Waiting ? e.created : e.lastCall;
    return QJsonObject{{QStringLiteral("cardNo"), e.cardNo},
                       {QStringLiteral("createTime"), text(e.created)},
                       {QStringLiteral("waitMins"), since.isValid() ? since.secsTo(now()) / 60 : 0},
                       {QStringLiteral("isHeigh"), e.high ? 1 : 0},
                       {QStringLiteral("callCount"), e.callCount},
                       {QStringLiteral("lastTime"), e.lastCall.isValid() ? text(e.lastCall) : QString()},
                       {QStringLiteral("orderId"), e.orderId},
                       {QStringLiteral("isChild"), e.child ? 1 : 0}};
}

QJsonObject VenueModel::ruvaEntryJson(const QueueEntry &e) const
{
    const QDateTime since = e.state == QueueEntry::Waiting ? e.created : e.lastCall;
    // Counts the waiting entries stored before this one, whatever their priority, and estimates 15
    // minutes for each. With waiting, passed, waiting and then this entry, ahead is 2 and
    // needWaitMins is 30. The entry is recognised by orderId, so ids must be unique within m_ruva,
    // and moving entries around changes the estimate.
    int ahead = 0;
    for (const QueueEntry &o : m_ruva) {
        if (o.orderId == e.orderId)
            break;
        ahead += o.state == QueueEntry::Waiting ? 1 : 0;
    }
    return QJsonObject{{QStringLiteral("orderId"), e.orderId},
                       {QStringLiteral("cardNo"), e.cardNo},
                       {QStringLiteral("createTime"), text(e.created)},
                       {QStringLiteral("lastTime"), e.lastCall.isValid() ? text(e.lastCall) : QString()},
                       {QStringLiteral("waitMins"), since.isValid() ? since.secsTo(now()) / 60 : 0},
                       {QStringLiteral("needWaitMins"), qint64(ahead) * 15},
                       {QStringLiteral("callCount"), e.callCount},
                       {QStringLiteral("itemNo"), e.itemNo},
                       {QStringLiteral("itemName"), e.itemName},
                       {QStringLiteral("staffNum"), e.staffNum},
                       {QStringLiteral("type"), e.type}};
}

QJsonObject VenueModel::ruvaStaffJson(const Staff &s) const
{
    // The display texts and the remaining minutes are taken from staffDetailJson, so both replies
    // show the same values for a technician.
    const QJsonObject d = staffDetailJson(s);
    // Only the first clock line is reported; a technician without lines gets an empty item number
    // and name. leftMins is filled only while serving, and waitMins only in status "4", the state
    // callNextRuvaZ5Queue sets together with clockStart, so it tells how long the dispatch has
    // been pending.
    const QString item = s.lines.isEmpty() ? QString() : s.lines.first().itemCode;
    return QJsonObject{
        {QStringLiteral("staffNo"), s.staffNo},
        {QStringLiteral("pzMode"), s.pzMode},
        {QStringLiteral("pzModeVal"), d.value(QStringLiteral("pzModeVal"))},
        {QStringLiteral("status"), s.workStatus},
        {QStringLiteral("statusVal"), d.value(QStringLiteral("workStatusVal"))},
        {QStringLiteral("itemNo"), item},
        {QStringLiteral("itemName"), s.lines.isEmpty() ? QString() : s.lines.first().itemName},
        {QStringLiteral("leftMins"), s.serving() ? d.value(QStringLiteral("leftMins")).toInt() : 0},
        {QStringLiteral("waitMins"),
         s.workStatus == QLatin1String("4") && s.clockStart.isValid() ? s.clockStart.secsTo(now()) / 60 : 0},
        {QStringLiteral("cardNo"), s.clockCard},
        {QStringLiteral("roomNo"), s.clockRoom}};
}

// Every change of a station's queue: the station's topic (unless switched off) and the topic
// without a station, which every bath-assistance desk listens to.
void VenueModel::pushBathChanged(const QString &pos)
{
    // With an empty pos both topic names would be identical, so this push is skipped and listeners
    // get a single notice.
    if (m_bathRules.stationPush && !pos.isEmpty())
        push(QStringLiteral("ZYCALL_QUEUE_") + pos);
    push(QStringLiteral("ZYCALL_QUEUE_"));
}

QJsonObject VenueModel::setBathRules(const QJsonObject &fields, QString *error)
{
    // Changes are collected in a copy and stored only after every field has passed its check. One
    // bad field therefore leaves m_bathRules as it was, even if earlier fields were valid. A
    // failure writes to *error, which must not be null, and returns an empty object; an empty
    // request succeeds and simply returns the current rules.
    BathRules rules = m_bathRules;
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        // Maps the field name to the member of the copy it controls, so one type check and one
        // assignment serve both flags. A null pointer marks an unknown name.
        bool *flag = it.key() == QLatin1String("noticeWhenWaiting") ? &rules.noticeWhenWaiting
            : it.key() == QLatin1String("stationPush")              ? &rules.stationPush
                                                                     : nullptr;
        if (!flag) {
            *error = QStringLiteral("unknown field \"%1\"; known: noticeWhenWaiting, stationPush").arg(it.key());
            return {};
        }
        if (!it.value().isBool()) {
            *error = QStringLiteral("field \"%1\" needs true or false").arg(it.key());
            return {};
        }
        *flag = it.value().toBool();
    }
    m_bathRules = rules;
    return QJsonObject{{QStringLiteral("noticeWhenWaiting"), rules.noticeWhenWaiting},
                       {QStringLiteral("stationPush"), rules.stationPush}};
}

// {"cardNo", "operNo", "daysAgo", "time"}: a pass of that day at that time.
void VenueModel::seedBathPassLog(const QJsonArray &entries, const QDateTime &t0)
{
    for (const QJsonValue &v : entries) {
        const QJsonObject o = v.toObject();
        // The date is counted back from t0 and the clock time comes from the entry: with t0 on the
        // 10th, daysAgo 2 and time 09:30:00 the pass is logged for the 8th at 09:30.
        const QDateTime at(t0.date().addDays(-num(o, "daysAgo")),
                           QTime::fromString(str(o, "time"), QStringLiteral("hh:mm:ss")));
        // Seeded passes are attributed to the first terminal, so m_terminals must already be
        // filled when there are entries to seed.
        logPass(str(o, "cardNo"), str(o, "operNo"), m_terminals.first().terminalName, at);
    }
}

// Appends one pass record with the names as they are at this moment, so later changes to the card
// or staff member don't alter the log. An unknown card keeps the number passed in and gets an
// empty name, and an unknown operator also gets an empty name. getBathQueuePassLog later selects
// records by the date at the start of createTime.
void VenueModel::logPass(const QString &cardNo, const QString &operNo, const QString &deviceName,
                         const QDateTime &at)
{
    const HandCard *c = card(cardNo);
    const Staff *op = staffByNo(operNo);
    m_passLog.append(QJsonObject{{QStringLiteral("cardNo"), c ? c->cardNo : cardNo},
                                 {QStringLiteral("cardName"), c ? c->kindName : QString()},
                                 {QStringLiteral("ext"), QStringLiteral("过号")},
                                 {QStringLiteral("operNo"), operNo},
                                 {QStringLiteral("operName"), op ? op->name : QString()},
                                 {QStringLiteral("deviceName"), deviceName},
                                 {QStringLiteral("createTime"), text(at)}});
}

// Calls guests from a station's queue, either one entry by orderId or the next count waiting ones.
// Called entries stay in the queue with state Called until they are finished or cancelled, so they
// can be called again. The queue is that of posNo, or of the terminal's own station when posNo is
// empty.
Reply VenueModel::callBathNext(const QJsonObject &data, const Terminal &t)
{
    const QString pos = str(data, "posNo").isEmpty() ? t.posNum : str(data, "posNo");
    QVector<QueueEntry> &q = bathQueue(pos);
    const QString orderId = str(data, "orderId");
    int count = num(data, "count");
    QVector<int> picked;
    // Selection by id ignores the state, which lets a called or passed entry be called again. A
    // request with neither an orderId nor a count also lands here, matches nothing and gets the
    // "choose a card" error.
    if (!orderId.isEmpty() || count == 0) {
        for (int i = 0; i < q.size(); ++i) {
            if (q.at(i).orderId == orderId)
                picked << i;
        }
        if (picked.isEmpty())
            return Reply::fail(QStringLiteral("1100"), QStringLiteral("请选择需要叫号的手牌"));
    } else {
        // The first pass takes priority entries and the second the normal ones, each in queue
        // order, until count is reached. For a waiting queue N1, H1, N2, H2 and count 3 the picked
        // indexes are 1, 3, 0. Fewer waiting entries than count is fine; none at all, or a
        // negative count, gives error 1101.
        for (int pass = 0; pass < 2 && picked.size() < count; ++pass) {
            for (int i = 0; i < q.size() && picked.size() < count; ++i) {
                if (q.at(i).state == QueueEntry::Waiting && q.at(i).high == (pass == 0))
                    picked << i;
            }
        }
        if (picked.isEmpty())
            return Reply::fail(QStringLiteral("1101"), QStringLiteral("没有等待叫号的手牌"));
    }
    QJsonArray calls;
    // The stored indexes stay valid because this loop changes entries in place and neither adds
    // nor removes any. The calls go out in the order they were picked, priority guests first.
    for (int i : picked) {
        QueueEntry &e = q[i];
        e.state = QueueEntry::Called;
        e.callCount += 1;
        e.lastCall = now();
        calls.append(QJsonObject{{QStringLiteral("cardNo"), e.cardNo},
                                 {QStringLiteral("roomNo"), roomOfCard(e.cardNo)},
                                 {QStringLiteral("itemName"), QStringLiteral("助浴")}});
    }
    pushBathChanged(pos);
    // All cards called by this request travel in one message to this station only, unlike the
    // queue notice before it, which also goes to the topic without a station.
    push(QStringLiteral("ZYCALL_DATA_") + pos,
         QString::fromUtf8(QJsonDocument(calls).toJson(QJsonDocument::Compact)));
    return Reply::ok();
}

Reply VenueModel::queues(const QString &call, const QJsonObject &data, const Terminal &t)
{
    // Bath calls work on the queue of this station: the posNo in the request, or the terminal's
    // own station when it is empty. The lambdas below capture pos by reference and are used only
    // during this call.
    const QString pos = str(data, "posNo").isEmpty() ? t.posNum : str(data, "posNo");
    auto bathChanged = [&] { pushBathChanged(pos); };
    // m_ruva is one queue for the whole venue, so a change must be announced to each terminal
    // position and not just to the one that sent the request.
    auto ruvaChanged = [&] {
        for (const QString &p : terminalPositions())
            push(QStringLiteral("CALL_V5_QUEUE_") + p);
    };
    // Returns an index, or -1 when the id isn't in this station's queue. The index holds only
    // until the queue is next added to, removed from or reordered.
    auto findBath = [&](const QString &id) -> int {
        const QVector<QueueEntry> &q = bathQueue(pos);
        for (int i = 0; i < q.size(); ++i) {
            if (q.at(i).orderId == id)
                return i;
        }
        return -1;
    };
    auto findRuva = [&](const QString &id) -> int {
        for (int i = 0; i < m_ruva.size(); ++i) {
            if (m_ruva.at(i).orderId == id)
                return i;
        }
        return -1;
    };
    auto gone = [] { return Reply::fail(QStringLiteral("1102"), QStringLiteral("排队记录不存在，请刷新")); };

    if (call == QLatin1String("/getHardCardInfo")) {
        HandCard *c = cardFrom(data);
        if (!c)
            return Reply::fail(QStringLiteral("1050"), QStringLiteral("手牌不存在"));
        return Reply::ok(cardDetailJson(*c));
    }
    if (call == QLatin1String("/saveHandCard")) {
        HandCard *c = cardFrom(data);
        if (!c)
            return Reply::fail(QStringLiteral("1050"), QStringLiteral("手牌不存在"));
        // Only a free card, status "0", can be opened. Cards in use or checking out are refused,
        // so their check-in time is not overwritten.
        if (c->status != QLatin1String("0"))
            return Reply::fail(QStringLiteral("1053"), QStringLiteral("手牌[%1]已开牌").arg(c->cardNo));
        c->status = QStringLiteral("1");
        c->checkinTime = text(now());
        return Reply::ok();
    }
    if (call == QLatin1String("/getCardSelfOrder")) {
        HandCard *c = cardFrom(data);
        if (!c)
            return Reply::fail(QStringLiteral("1050"), QStringLiteral("手牌不存在"));
        if (c->status == QLatin1String("0"))
            return Reply::fail(QStringLiteral("1051"), QStringLiteral("手牌[%1]未开牌").arg(c->cardNo));
        // The id is the card's uid behind the prefix "SF". selfInput takes it back, checks the
        // prefix and strips it, so both places must change together.
        return Reply::ok(QJsonObject{{QStringLiteral("cardno"), c->cardNo},
                                     {QStringLiteral("ticketNum"), c->ticketNum},
                                     {QStringLiteral("selfNum"), c->selfNum},
                                     {QStringLiteral("id"), QStringLiteral("SF") + c->uid}});
    }
    if (call == QLatin1String("/selfInput")) {
        const QString id = str(data, "id");
        // mid(2) drops the two prefix characters and leaves the uid for the lookup. An id without
        // the prefix is treated like an unknown card.
        HandCard *c = id.startsWith(QLatin1String("SF")) ? card(id.mid(2)) : nullptr;
        if (!c)
            return Reply::fail(QStringLiteral("1050"), QStringLiteral("手牌不存在"));
        c->selfNum += 1;
        // The device number is stored with the entry because the two self-entry reports below
        // filter on it: a terminal sees only the entries it recorded itself.
        m_selfEntries.append(QJsonObject{{QStringLiteral("cardNo"), c->cardNo},
                                         {QStringLiteral("itemName"), QStringLiteral("自助入场")},
                                         {QStringLiteral("createtime"), text(now())},
                                         {QStringLiteral("deviceNo"), t.deviceNo},
                                         {QStringLiteral("cardType"), c->kind},
                                         {QStringLiteral("cardTypeName"), c->kindName}});
        Reply recorded = Reply::ok();
        recorded.code = QStringLiteral("200");   // this call alone answers success so
        return recorded;
    }
    if (call == QLatin1String("/getTrmSelfOdrSum")) {
        // Groups this terminal's entries by card type; the map keeps the rows sorted by type key.
        // A new slot starts at zero, so two entries of type A and one of type B give rows of 2 and
        // 1 and a total of 3. The type name shown is the one from the last entry of that type.
        QMap<QString, QPair<QString, int>> perType;
        int total = 0;
        for (const QJsonValue &v : m_selfEntries) {
            const QJsonObject o = v.toObject();
            if (o.value(QStringLiteral("deviceNo")).toString() != t.deviceNo)
                continue;
            ++total;
            auto &slot = perType[o.value(QStringLiteral("cardType")).toString()];
            slot.first = o.value(QStringLiteral("cardTypeName")).toString();
            slot.second += 1;
        }
        QJsonArray types;
        for (auto it = perType.begin(); it != perType.end(); ++it)
            types.append(QJsonObject{{QStringLiteral("cardTypeName"), it.value().first},
                                     {QStringLiteral("cardType"), it.key()},
                                     {QStringLiteral("itemName"), QStringLiteral("自助入场")},
                                     {QStringLiteral("sumNum"), it.value().second}});
        return Reply::ok(QJsonObject{{QStringLiteral("sumInfo"),
                                      QJsonObject{{QStringLiteral("itemName"), QStringLiteral("自助入场")},
                                                  {QStringLiteral("sumNum"), total},
                                                  {QStringLiteral("sumAmount"), 0.0}}},
                                     {QStringLiteral("cardTypeSumInfo"), types}});
    }
    if (call == QLatin1String("/getTrmSelfOdrDetail")) {
        QJsonArray out;
        for (const QJsonValue &v : m_selfEntries) {
            const QJsonObject o = v.toObject();
            if (o.value(QStringLiteral("deviceNo")).toString() == t.deviceNo)
                out.append(
                    QJsonObject{{QStringLiteral("cardNo"), o.value(QStringLiteral("cardNo"))},
                                {QStringLiteral("itemName"), o.value(QStringLiteral("itemName"))},
                                {QStringLiteral("createtime"), o.value(QStringLiteral("createtime"))}});
        }
        return Reply::ok(out);
    }
    if (call == QLatin1String("/getPkgTktsList")) {
        QJsonArray out;
        const QString type = str(data, "cardType");
        for (const QJsonValue &v : m_packageTickets) {
            const QJsonObject o = v.toObject();
            const QString only = o.value(QStringLiteral("cardType")).toString();
            // A ticket without a cardType is offered for every card; one with a cardType only when
            // it equals the requested type.
            if (only.isEmpty() || only == type)
                out.append(QJsonObject{
                    {QStringLiteral("id"), o.value(QStringLiteral("id"))},
                    {QStringLiteral("name"), o.value(QStringLiteral("name"))},
                    {QStringLiteral("isPackTicket"), o.value(QStringLiteral("isPackTicket")).toInt()},
                    {QStringLiteral("price"), o.value(QStringLiteral("price")).toDouble()}});
        }
        return Reply::ok(out);
    }
    if (call == QLatin1String("/editPkgCards")) {
        const QString orderId = str(data, "orderId");
        // Every line of the order gets the package code, so the loop doesn't stop at the first
        // match. An orderId that matches no line changes nothing and is still answered with
        // success.
        for (OrderLine &l : m_orders) {
            if (l.orderId == orderId)
                l.pkgCode = str(data, "pkgTktId");
        }
        return Reply::ok();
    }
    if (call == QLatin1String("/getWxBindQrcode")) {
        HandCard *c = cardFrom(data);
        if (!c)
            return Reply::fail(QStringLiteral("1050"), QStringLiteral("手牌不存在"));
        if (c->status == QLatin1String("0"))
            return Reply::fail(QStringLiteral("1051"), QStringLiteral("手牌[%1]未开牌").arg(c->cardNo));
        // The two-argument arg() fills in the app id and card uid together, and the second arg()
        // adds the current time in seconds, so codes requested in different seconds differ.
        return Reply::ok(QJsonObject{{QStringLiteral("cardNo"), c->cardNo},
                                     {QStringLiteral("checkinTime"), c->checkinTime},
                                     {QStringLiteral("qrcode"),
                                      QStringLiteral("https://wx.example.invalid/bind?store=%1&card=%2&t=%3")
                                          .arg(m_appid, c->uid)
                                          .arg(now().toSecsSinceEpoch())}});
    }

    // bath-assistance queue
    if (call == QLatin1String("/getBathQueueList")) {
        // Priority only splits the waiting entries; passed and called ones go to their own lists
        // whatever their priority. Within each list the queue order is kept.
        QJsonArray normal, high, passed, called;
        for (const QueueEntry &e : bathQueue(pos)) {
            const QJsonObject o = bathEntryJson(e);
            if (e.state == QueueEntry::Waiting)
                (e.high ? high : normal).append(o);
            else
                (e.state == QueueEntry::Passed ? passed : called).append(o);
        }
        return Reply::ok(QJsonObject{{QStringLiteral("normalList"), normal},
                                     {QStringLiteral("heighList"), high},
                                     {QStringLiteral("passList"), passed},
                                     {QStringLiteral("callList"), called}});
    }
    if (call == QLatin1String("/getBathQueuePassLog")) {
        // dateType 2 selects yesterday, any other value today. Records are matched by comparing
        // the start of createTime with yyyy-MM-dd, so this relies on text() writing dates in that
        // form.
        const QDate day = now().date().addDays(num(data, "dateType", 1) == 2 ? -1 : 0);
        QJsonArray list;
        for (const QJsonValue &v : m_passLog) {
            if (v.toObject()
                    .value(QStringLiteral("createTime"))
                    .toString()
                    .startsWith(day.toString(QStringLiteral("yyyy-MM-dd"))))
                list.append(v);
        }
        // Limit and page are raised to at least 1, which keeps the start index from going
        // negative. Page 3 with limit 10 starts at index 20 and returns at most ten records; a
        // page past the end returns an empty list. total counts the whole day, not the slice.
        const int limit = qMax(1, num(data, "limit", 150));
        const int page = qMax(1, num(data, "page", 1));
        QJsonArray slice;
        for (int i = (page - 1) * limit; i < list.size() && slice.size() < limit; ++i)
            slice.append(list.at(i));
        return Reply::ok(
            QJsonObject{{QStringLiteral("total"), list.size()}, {QStringLiteral("list"), slice}});
    }
    if (call == QLatin1String("/addBathQueue")) {
        HandCard *c = cardFrom(data);
        if (!c)
            return Reply::fail(QStringLiteral("1050"), QStringLiteral("手牌不存在"));
        if (c->status == QLatin1String("0"))
            return Reply::fail(QStringLiteral("1051"), QStringLiteral("手牌[%1]未开牌").arg(c->cardNo));
        // A card already waiting or passed at this station is refused with 10174 while
        // noticeWhenWaiting is on. Sending isSame 1 adds it anyway, so one card may hold several
        // entries, which is why the other calls address entries by orderId and not by card. An
        // entry that has been called doesn't block a new one.
        for (const QueueEntry &e : bathQueue(pos)) {
            if (m_bathRules.noticeWhenWaiting && e.cardNo == c->cardNo && e.state != QueueEntry::Called
                && num(data, "isSame") != 1)
                return Reply::fail(QStringLiteral("10174"),
                                   QStringLiteral("手牌[%1]已在排队中").arg(c->cardNo));
        }
        QueueEntry e;
        e.orderId = nextId(QStringLiteral("BQ"));
        e.cardNo = c->cardNo;
        e.created = now();
        e.high = num(data, "type") == 1;
        e.child = c->child;
        bathQueue(pos).append(e);
        bathChanged();
        return Reply::ok();
    }
    if (call == QLatin1String("/callNextBathQueue"))
        return callBathNext(data, t);
    if (call == QLatin1String("/cancelBathQueue") || call == QLatin1String("/recallBathQueue")
        || call == QLatin1String("/crossBathQueue") || call == QLatin1String("/finishBathQueue")
        || call == QLatin1String("/sortBathQueue")) {
        // These five calls act on one existing entry, so a stale or unknown orderId is rejected
        // once here, before anything changes.
        const int i = findBath(str(data, "orderId"));
        if (i < 0)
            return gone();
        QVector<QueueEntry> &q = bathQueue(pos);
        if (call == QLatin1String("/cancelBathQueue") || call == QLatin1String("/finishBathQueue")) {
            q.remove(i);
        } else if (call == QLatin1String("/recallBathQueue")) {
            // A count of zero, together with the orderId, keeps callBathNext on its selection by
            // id. It sends its own notices, so returning directly avoids a second queue push.
            QJsonObject d = data;
            d.insert(QStringLiteral("count"), 0);
            return callBathNext(d, t);
        } else if (call == QLatin1String("/crossBathQueue")) {
            // A passed entry stays in the queue and can be recalled later. lastCall is set to the
            // time of the pass, so the waiting minutes shown start again from here.
            q[i].state = QueueEntry::Passed;
            q[i].lastCall = now();
            logPass(q[i].cardNo, str(data, "operCode"), t.terminalName, now());
        } else {
            const int type = num(data, "type");
            // Types 3 and 4 turn priority on and off without moving the entry in the stored queue.
            if (type == 3 || type == 4) {
                q[i].high = type == 3;
            } else if (type == 1 || type == 2) {
                const int step = type == 1 ? -1 : 1;
                // Types 1 and 2 swap the entry with the nearest waiting one of the same priority,
                // before or after it. In N1, H1, N2, moving N2 up skips H1 and gives N2, H1, N1,
                // so the priority guest keeps its place. Without such a neighbour nothing moves,
                // yet the call succeeds.
                for (int j = i + step; j >= 0 && j < q.size(); j += step) {
                    if (q.at(j).state == QueueEntry::Waiting && q.at(j).high == q.at(i).high) {
                        std::swap(q[i], q[j]);
                        break;
                    }
                }
            } else {
                return Reply::fail(QStringLiteral("1103"), QStringLiteral("排序类型错误"));
            }
        }
        bathChanged();
        return Reply::ok();
    }

    // RuvaZ5 service queue
    if (call == QLatin1String("/getRuvaZ5QueueList")) {
        QJsonArray normal, high, passed, staffList;
        // Entries that are neither passed nor waiting are left out: calling a guest here removes
        // the entry from m_ruva and shows the card with the technician in staffList instead.
        for (const QueueEntry &e : m_ruva) {
            if (e.state == QueueEntry::Passed)
                passed.append(ruvaEntryJson(e));
            else if (e.state == QueueEntry::Waiting)
                (e.high ? high : normal).append(ruvaEntryJson(e));
        }
        for (const Staff &s : m_staff) {
            if (s.technician && !s.stopped)
                staffList.append(ruvaStaffJson(s));
        }
        return Reply::ok(QJsonObject{{QStringLiteral("normalList"), normal},
                                     {QStringLiteral("heighList"), high},
                                     {QStringLiteral("passList"), passed},
                                     {QStringLiteral("staffList"), staffList}});
    }
    if (call == QLatin1String("/getRuvaZ5ItemList")) {
        QJsonArray out;
        for (const QJsonValue &v : m_serviceItems) {
            const QJsonObject o = v.toObject();
            out.append(
                QJsonObject{{QStringLiteral("id"), o.value(QStringLiteral("itemCode"))},
                            {QStringLiteral("code"), o.value(QStringLiteral("itemCode"))},
                            {QStringLiteral("name"), o.value(QStringLiteral("itemName"))},
                            {QStringLiteral("price"), o.value(QStringLiteral("price")).toDouble()},
                            {QStringLiteral("unit"), o.value(QStringLiteral("unit"))},
                            {QStringLiteral("timeMins"), o.value(QStringLiteral("timeMins")).toInt()}});
        }
        return Reply::ok(out);
    }
    if (call == QLatin1String("/addRuvaZ5Queue")) {
        HandCard *c = cardFrom(data);
        if (!c)
            return Reply::fail(QStringLiteral("1050"), QStringLiteral("手牌不存在"));
        if (c->status != QLatin1String("1") && c->status != QLatin1String("2"))
            return Reply::fail(QStringLiteral("1051"), QStringLiteral("手牌非在用状态"));
        QueueEntry e;
        e.orderId = nextId(QStringLiteral("VQ"));
        e.cardNo = c->cardNo;
        e.itemNo = str(data, "itemNo");
        // Looking up the name also validates the item: if itemNo isn't in m_serviceItems, the name
        // stays empty and the request is refused.
        for (const QJsonValue &v : m_serviceItems) {
            if (v.toObject().value(QStringLiteral("itemCode")).toString() == e.itemNo)
                e.itemName = v.toObject().value(QStringLiteral("itemName")).toString();
        }
        if (e.itemName.isEmpty())
            return Reply::fail(QStringLiteral("1031"), QStringLiteral("请选择服务项目"));
        // Type "1" means the guest asked for a particular technician: staffNo must then exist and
        // the entry gets priority. For any other type staffNo is ignored, and a missing type
        // becomes "0".
        e.type = str(data, "type").isEmpty() ? QStringLiteral("0") : str(data, "type");
        e.staffNum = e.type == QLatin1String("1") ? str(data, "staffNo") : QString();
        if (e.type == QLatin1String("1") && !staffByNo(e.staffNum))
            return Reply::fail(QStringLiteral("1030"), QStringLiteral("请选择技师"));
        e.high = e.type == QLatin1String("1");
        e.created = now();
        m_ruva.append(e);
        ruvaChanged();
        return Reply::ok();
    }
    if (call == QLatin1String("/reruvaZ5Queue")) {
        // Repeats an announcement from the request's own card, room and item. It raises the call
        // counter and pushes for this station only, without looking at or changing the queue.
        m_callInfo[QStringLiteral("CALL_V5_DATA_") + pos][str(data, "cardNo")] += 1;
        const QJsonArray calls{QJsonObject{{QStringLiteral("cardNo"), str(data, "cardNo")},
                                           {QStringLiteral("roomNo"), str(data, "roomNo")},
                                           {QStringLiteral("itemName"), str(data, "itemName")}}};
        push(QStringLiteral("CALL_V5_DATA_") + pos,
             QString::fromUtf8(QJsonDocument(calls).toJson(QJsonDocument::Compact)));
        return Reply::ok();
    }
    if (call == QLatin1String("/callNextRuvaZ5Queue")) {
        // A given orderId picks that entry in any state, so a passed guest can be called again.
        // Without one, the first waiting priority entry is taken, then the first normal one. In
        // both cases i is a valid index after these checks.
        int i = str(data, "orderId").isEmpty() ? -1 : findRuva(str(data, "orderId"));
        if (str(data, "orderId").isEmpty()) {
            for (int pass = 0; pass < 2 && i < 0; ++pass) {
                for (int j = 0; j < m_ruva.size() && i < 0; ++j) {
                    if (m_ruva.at(j).state == QueueEntry::Waiting && m_ruva.at(j).high == (pass == 0))
                        i = j;
                }
            }
            if (i < 0)
                return Reply::fail(QStringLiteral("1101"), QStringLiteral("没有等待叫号的手牌"));
        } else if (i < 0) {
            return gone();
        }
        QueueEntry &e = m_ruva[i];
        // A requested technician is used as is: if that one is busy the call fails with 1104 and
        // no substitute is sought. Only when none was requested, or the number isn't found, does
        // the search take the first active, idle technician with the skill for this item.
        Staff *tech = e.staffNum.isEmpty() ? nullptr : staff(e.staffNum);
        if (!tech) {
            for (Staff &s : m_staff) {
                if (!tech && s.technician && !s.stopped && s.workStatus == QLatin1String("1")
                    && s.skills.contains(e.itemNo))
                    tech = &s;
            }
        }
        // Refused before anything has been changed, so the guest keeps the place in the queue and
        // can be called again later.
        if (!tech || tech->workStatus != QLatin1String("1"))
            return Reply::fail(QStringLiteral("1104"), QStringLiteral("暂无空闲技师"));
        const QString roomNo = str(data, "roomNo").isEmpty() ? roomOfCard(e.cardNo) : str(data, "roomNo");
        // Status "4" marks a technician who has been dispatched but hasn't started.
        // crossRuvaZ5Queue accepts only this state when it withdraws a dispatch, and clockStart
        // feeds the waiting minutes in ruvaStaffJson.
        tech->workStatus = QStringLiteral("4");
        tech->clockCard = e.cardNo;
        tech->clockRoom = roomNo;
        tech->pzMode = e.type == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("0");
        tech->clockStart = now();
        ClockLine l;
        l.orderId = nextId(QStringLiteral("SO"));
        l.itemCode = e.itemNo;
        l.itemName = e.itemName;
        // Price, duration and unit are copied into the clock line, so later changes to the service
        // item don't affect this dispatch.
        for (const QJsonValue &v : m_serviceItems) {
            if (v.toObject().value(QStringLiteral("itemCode")).toString() == e.itemNo) {
                l.price = v.toObject().value(QStringLiteral("price")).toDouble();
                l.timeMins = v.toObject().value(QStringLiteral("timeMins")).toInt();
                l.unit = v.toObject().value(QStringLiteral("unit")).toString();
            }
        }
        l.pzMode = tech->pzMode;
        tech->lines = {l};
        // Must be built before the removal below: e refers to an element of m_ruva and is no
        // longer valid once that element is removed. For the same reason the code after it reads
        // the card number from tech->clockCard.
        const QJsonArray calls{QJsonObject{{QStringLiteral("cardNo"), e.cardNo},
                                           {QStringLiteral("roomNo"), roomNo},
                                           {QStringLiteral("itemName"), e.itemName}}};
        m_ruva.remove(i);
        ruvaChanged();
        pushStaff(tech->staffNo);
        // Any station may show the guest's call, so each position gets the announcement and its
        // own counter for the card.
        for (const QString &p : terminalPositions()) {
            m_callInfo[QStringLiteral("CALL_V5_DATA_") + p][tech->clockCard] += 1;
            push(QStringLiteral("CALL_V5_DATA_") + p,
                 QString::fromUtf8(QJsonDocument(calls).toJson(QJsonDocument::Compact)));
        }
        return Reply::ok();
    }
    // Without an orderId this call withdraws a technician's pending dispatch. It has to come
    // before the shared block below, which would look up the empty id and answer that the entry is
    // gone.
    if (call == QLatin1String("/crossRuvaZ5Queue") && str(data, "orderId").isEmpty()) {
        Staff *s = staff(str(data, "staffNo"));
        if (!s || !s->technician)
            return Reply::fail(QStringLiteral("1030"), QStringLiteral("技师不存在"));
        if (s->workStatus != QLatin1String("4"))
            return Reply::fail(QStringLiteral("1036"),
                               QStringLiteral("技师%1当前没有待上钟的派单").arg(s->staffNo));
        // pass or remove a technician's call: the guest goes back to the head of the queue; a
        // pass goes into the pass log
        if (num(data, "type") != 1 && !s->clockCard.isEmpty()) {
            // Reached for any type except 1, which drops the guest without a log record or a new
            // entry. The guest gets a fresh orderId, since the original entry was removed when
            // called, and type "0", so no particular technician is tied to it. All this reads the
            // clock fields and lines, so it must run before they are cleared below.
            logPass(s->clockCard, str(data, "operCode"), t.terminalName, now());
            QueueEntry e;
            e.orderId = nextId(QStringLiteral("VQ"));
            e.cardNo = s->clockCard;
            e.itemNo = s->lines.isEmpty() ? QString() : s->lines.first().itemCode;
            e.itemName = s->lines.isEmpty() ? QString() : s->lines.first().itemName;
            e.type = QStringLiteral("0");
            e.created = now();
            m_ruva.prepend(e);
        }
        // The technician is idle again and can be picked by the next call; clearing the card,
        // room, lines and start time removes what was left of the dispatch.
        s->workStatus = QStringLiteral("1");
        s->clockCard.clear();
        s->clockRoom.clear();
        s->lines.clear();
        s->clockStart = QDateTime();
        ruvaChanged();
        pushStaff(s->staffNo);
        return Reply::ok();
    }
    if (call == QLatin1String("/cancelRuvaZ5Queue") || call == QLatin1String("/crossRuvaZ5Queue")
        || call == QLatin1String("/sortRuvaZ5Queue")) {
        const int i = findRuva(str(data, "orderId"));
        if (i < 0)
            return gone();
        if (call == QLatin1String("/cancelRuvaZ5Queue")) {
            m_ruva.remove(i);
        } else if (call == QLatin1String("/crossRuvaZ5Queue")) {
            // The entry stays in place as passed: it no longer counts as ahead of others in
            // ruvaEntryJson and is skipped by the automatic choice, but can still be called by
            // orderId.
            m_ruva[i].state = QueueEntry::Passed;
            m_ruva[i].lastCall = now();
            m_ruva[i].callCount += 1;
            logPass(m_ruva[i].cardNo, str(data, "operCode"), t.terminalName, now());
        } else {
            const int type = num(data, "type");
            // Only moving up or down is supported here; other types return before anything is
            // changed or pushed.
            if (type != 1 && type != 2)
                return Reply::fail(QStringLiteral("1103"), QStringLiteral("排序类型错误"));
            const int step = type == 1 ? -1 : 1;
            // Same swap as in sortBathQueue: the nearest waiting entry of equal priority trades
            // places, and entries between them stay put. The new order also changes the estimated
            // wait of the guests concerned.
            for (int j = i + step; j >= 0 && j < m_ruva.size(); j += step) {
                if (m_ruva.at(j).state == QueueEntry::Waiting && m_ruva.at(j).high == m_ruva.at(i).high) {
                    std::swap(m_ruva[i], m_ruva[j]);
                    break;
                }
            }
        }
        ruvaChanged();
        return Reply::ok();
    }
    // Reached only when no call name above matched.
    return Reply::fail(QStringLiteral("404"), QStringLiteral("接口不存在"));
}

}   // namespace venue
