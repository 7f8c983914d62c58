/*
 * Builds an in-memory venue from a JSON seed (staff, rooms, hand cards, queues, stock) and answers
 * calls on it by path. load() fills the lists and their lookup maps, sets up the opening state and
 * last of all registers the handlers, so it has to succeed before call() can find one. The maps
 * hold positions in the lists, not copies, so a list must not be reordered without rebuilding its
 * map. Changes to report are gathered by push() and handed over in one go by takePushes(). Times
 * are taken from now(), which can be shifted or frozen.
 */
#include "VenueModel.h"
#include "VenueJson.h"

#include <QJsonDocument>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

namespace venue {

// An undefined value leaves hasData false, and the reply then has no "data" key. A JSON null is
// not undefined, so it counts as data and is sent.
Reply Reply::ok(const QJsonValue &data)
{
    Reply r;
    r.data = data;
    r.hasData = !data.isUndefined();
    return r;
}

// Takes data that is already JSON text. serialize() pastes it in without parsing, so it must be
// one complete JSON value; nothing here checks that.
Reply Reply::raw(const QByteArray &json)
{
    Reply r;
    r.rawData = json;
    r.hasData = true;
    return r;
}

QByteArray Reply::serialize() const
{
    // Without raw bytes the reply takes the ordinary route through toJson(). With them the
    // envelope is written by hand, which saves parsing a large body just to write it out again.
    if (rawData.isEmpty())
        return QJsonDocument(toJson()).toJson(QJsonDocument::Compact);
    QByteArray out;
    // The 64 extra bytes leave room for the envelope and a short code and message. A longer
    // message simply makes the array grow.
    out.reserve(rawData.size() + 64);
    // The keys go out as code, data, msg. QJsonObject keeps its keys sorted, so both routes give
    // the same order.
    out += "{\"code\":";
    JsonOut::string(out, code);
    out += ",\"data\":";
    out += rawData;
    out += ",\"msg\":";
    JsonOut::string(out, msg);
    out += '}';
    return out;
}

// Sets the code and message and supplies no data. Handlers report refusals this way, as call()
// does for an unknown path.
Reply Reply::fail(const QString &code, const QString &msg)
{
    Reply r;
    r.code = code;
    r.msg = msg;
    return r;
}

QJsonObject Reply::toJson() const
{
    QJsonObject o{{QStringLiteral("code"), code}, {QStringLiteral("msg"), msg}};
    // The brackets let a bare value parse, since a document must have an array or object at its
    // top: raw text 5 becomes [5], and first() gives back 5. If the text does not parse, first()
    // is undefined and inserting that leaves "data" out, whereas serialize() would send the text
    // as it is.
    if (!rawData.isEmpty())
        o.insert(QStringLiteral("data"), QJsonDocument::fromJson("[" + rawData + "]").array().first());
    else if (hasData)
        o.insert(QStringLiteral("data"), data);
    return o;
}

// ------------------------------------------------------------------------------------------
// seed

bool VenueModel::load(const QJsonObject &seed, QString *error)
{
    // Members are filled as the seed is read, so a false return leaves the model partly loaded:
    // when the terminals are missing, the store and version are already set. The lists are
    // appended to and never cleared first, so call it once on a fresh model.
    m_store = seed.value(QStringLiteral("store")).toObject();
    m_appid = str(m_store, "appid");
    m_pwdKey = str(m_store, "pwd_key");
    // The key length is counted in characters and must be exactly 32. The caller may pass a null
    // error pointer if it does not want the reason.
    if (m_appid.isEmpty() || m_pwdKey.size() != 32) {
        if (error)
            *error = QStringLiteral("the seed needs store.appid and a 32-character store.pwd_key");
        return false;
    }
    m_version = m_store.value(QStringLiteral("version")).toObject();
    m_qtParams = seed.value(QStringLiteral("qtParams")).toObject();

    for (const QJsonValue &v : seed.value(QStringLiteral("terminals")).toArray()) {
        const QJsonObject o = v.toObject();
        m_terminals.append({str(o, "deviceNo"), str(o, "deviceKey"), str(o, "terminalName"),
                            str(o, "pos_num"), strings(o.value(QStringLiteral("local_departments")))});
    }
    // A list without terminals ends the load, before rooms, staff or cards exist.
    if (m_terminals.isEmpty()) {
        if (error)
            *error = QStringLiteral("the seed lists no terminals");
        return false;
    }
    // The two names tell the helper which fields of this list play the part of code and name.
    // Lists passed without them use its defaults.
    m_modules = codeNameArray(seed.value(QStringLiteral("modules")).toArray(), "funcVal", "authName");
    m_departments = codeNameArray(seed.value(QStringLiteral("departments")).toArray());
    m_roomTypes = seed.value(QStringLiteral("roomTypes")).toArray();
    m_floors = seed.value(QStringLiteral("floors")).toArray();
    m_plans = seed.value(QStringLiteral("plans")).toArray();
    m_itemTypes = codeNameArray(seed.value(QStringLiteral("itemTypes")).toArray());
    m_occupyReasons = codeNameArray(seed.value(QStringLiteral("occupyReasons")).toArray());
    m_assessOptions = codeNameArray(seed.value(QStringLiteral("assessOptions")).toArray(), "id", "name");
    m_callKinds = codeNameArray(seed.value(QStringLiteral("callKinds")).toArray(), "callId", "callName");
    m_serviceItems = seed.value(QStringLiteral("serviceItems")).toArray();
    m_packageTickets = seed.value(QStringLiteral("packageTickets")).toArray();
    for (const QJsonValue &g : seed.value(QStringLiteral("tasteGroups")).toArray()) {
        QJsonObject o = g.toObject();
        QJsonArray sels;
        // The seed writes a choice as a pair with the code first, so ["01", "mild"] becomes code
        // "01" and name "mild". A pair that is too short gives empty strings, not an error.
        for (const QJsonValue &s : o.value(QStringLiteral("sels")).toArray())
            sels.append(QJsonObject{{QStringLiteral("name"), s.toArray().at(1).toString()},
                                    {QStringLiteral("code"), s.toArray().at(0).toString()}});
        m_tasteGroups.append(
            QJsonObject{{QStringLiteral("name"), o.value(QStringLiteral("name"))},
                        {QStringLiteral("mulFlg"), o.value(QStringLiteral("mulFlg")).toInt()},
                        {QStringLiteral("sels"), sels},
                        {QStringLiteral("code"), o.value(QStringLiteral("code"))}});
    }

    // item catalogue and stock
    for (const QJsonValue &v : seed.value(QStringLiteral("items")).toArray()) {
        const QJsonObject o = v.toObject();
        // size() is read before the append, so it is the position the item is about to take. If a
        // code occurs twice, both items stay in the list and the map points to the later one.
        m_itemIndex.insert(str(o, "code"), m_items.size());
        m_items.append(o);
        // Every department listed for the item starts with the full stock figure; the amount is
        // not shared out between them. Stock is looked up by department first and item code
        // second.
        for (const QString &d : strings(o.value(QStringLiteral("dep"))))
            m_stock[d][str(o, "code")] = o.value(QStringLiteral("stock")).toDouble();
    }

    // staff: operators written out, technicians generated from names
    const QJsonObject staffSeed = seed.value(QStringLiteral("staff")).toObject();
    const QStringList opRights = strings(staffSeed.value(QStringLiteral("operatorPermissions")));
    // One counter runs through operators and technicians, so ids stay unique across both groups:
    // with 5 operators, the first technician is ST0006.
    int sid = 1;
    for (const QJsonValue &v : staffSeed.value(QStringLiteral("operators")).toArray()) {
        const QJsonObject o = v.toObject();
        Staff s;
        s.id = QStringLiteral("ST%1").arg(sid++, 4, 10, QLatin1Char('0'));
        s.staffNo = str(o, "staffNo");
        s.name = str(o, "name");
        s.kindNo = QStringLiteral("QT");
        s.kindName = QStringLiteral("前厅");
        s.kind = str(o, "kind");
        s.sex = QStringLiteral("2");
        s.card = str(o, "card").toUpper();
        s.password = str(o, "password");
        // The test is whether the key is present. An operator with an empty permissions list
        // therefore has no rights, while one without the key gets the shared list.
        s.permissions = o.contains(QStringLiteral("permissions"))
            ? strings(o.value(QStringLiteral("permissions")))
            : opRights;
        s.departments = strings(o.value(QStringLiteral("departments")));
        s.supervisor = o.value(QStringLiteral("supervisor")).toBool();
        s.workStatus = QStringLiteral("0");
        m_staff.append(s);
    }
    const QJsonObject tech = staffSeed.value(QStringLiteral("technicians")).toObject();
    const int firstNo = num(tech, "firstNo", 801);
    const QStringList names = strings(tech.value(QStringLiteral("names")));
    const QStringList skills = strings(tech.value(QStringLiteral("skills")));
    // The same rule as for operators: a list in the seed replaces the default right, even when
    // that list is empty.
    const QStringList techRights = tech.contains(QStringLiteral("permissions"))
        ? strings(tech.value(QStringLiteral("permissions")))
        : QStringList{QStringLiteral("9902")};
    for (int i = 0; i < names.size(); ++i) {
        Staff s;
        s.id = QStringLiteral("ST%1").arg(sid++, 4, 10, QLatin1Char('0'));
        // Numbers follow the order of the names, so inserting a name in the middle of the seed
        // list renumbers everyone after it. The special and opening entries refer to these
        // numbers.
        s.staffNo = QString::number(firstNo + i);
        s.name = names.at(i);
        s.kindNo = str(tech, "kindNo");
        s.kindName = str(tech, "kindName");
        s.kind = str(tech, "kindName");
        // The code is derived from the name: those beginning with 阿 get "1" and the rest get "2".
        s.sex = names.at(i).startsWith(QStringLiteral("阿")) ? QStringLiteral("1") : QStringLiteral("2");
        // The card is the prefix followed by the staff number as four hex digits: 801 is 321 in
        // hex, so it ends in 0321. Upper case keeps it in line with the operators' cards.
        s.card = (str(tech, "cardPrefix") + QStringLiteral("%1").arg(firstNo + i, 4, 16, QLatin1Char('0')))
                     .toUpper();
        s.password = QStringLiteral("123456");
        s.permissions = techRights;
        s.departments = QStringList{QStringLiteral("D03")};
        s.technician = true;
        // every technician does the basics; the rest of the skills rotate
        s.skills = skills.mid(0, 2);
        // A skill is left out when i + k divides by 3. Technician 0 lacks skills 3 and 6,
        // technician 1 lacks 2 and 5, so some requests can be met by one technician but not by the
        // next.
        for (int k = 2; k < skills.size(); ++k) {
            if ((i + k) % 3 != 0)
                s.skills << skills.at(k);
        }
        m_staff.append(s);
    }
    // Built once both groups are in the list, because staff() works through this map and the steps
    // below depend on it. For a repeated number the later person is found.
    for (int i = 0; i < m_staff.size(); ++i)
        m_staffIndex.insert(m_staff.at(i).staffNo, i);
    for (const QJsonValue &v : tech.value(QStringLiteral("special")).toArray()) {
        const QJsonObject o = v.toObject();
        Staff *s = staff(str(o, "staffNo"));
        // An entry for an unknown number is skipped and does not fail the load. The other lists of
        // the seed that refer to staff or rooms treat unknown names the same way.
        if (!s)
            continue;
        if (o.contains(QStringLiteral("permissions")))
            s->permissions = strings(o.value(QStringLiteral("permissions")));
        if (o.contains(QStringLiteral("workStatus")))
            s->workStatus = str(o, "workStatus");
        // Unlike the two fields above, this one is set without a test, so an entry that does not
        // mention it makes the person not stopped.
        s->stopped = o.value(QStringLiteral("stopped")).toBool();
    }

    // rooms from the floors' ranges
    int rid = 1;
    for (const QJsonValue &fv : m_floors) {
        const QJsonObject f = fv.toObject();
        for (const QJsonValue &rv : f.value(QStringLiteral("rooms")).toArray()) {
            const QJsonObject range = rv.toObject();
            for (int n = num(range, "from"); n <= num(range, "to"); ++n) {
                Room r;
                r.id = QStringLiteral("R%1").arg(rid++, 4, 10, QLatin1Char('0'));
                r.code = QString::number(n);
                r.kind = str(range, "kind");
                // Looks the name up in m_roomTypes, so the room types have to be read before the
                // rooms.
                r.name = kindName(r.kind);
                r.floor = str(f, "code");
                m_roomIndex.insert(r.code, m_rooms.size());
                m_rooms.append(r);
            }
        }
    }

    // hand cards from compact ranges
    for (const QJsonValue &v : seed.value(QStringLiteral("handCards")).toArray()) {
        const QJsonObject o = v.toObject();
        // Read as hexadecimal. Text that is not valid hex gives 0, and the uids of that range then
        // start from zero.
        const quint32 base = str(o, "uidBase").toUInt(nullptr, 16);
        // numbers with letters ("A001") are kept in upper case and found in any case
        const QString prefix = str(o, "prefix").toUpper();
        for (int n = num(o, "from"); n <= num(o, "to"); ++n) {
            HandCard c;
            // The prefix takes its share of the four places: "A" and 1 give A001, no prefix and 1
            // give 0001. A number too long for its field is written in full, not cut.
            c.cardNo = prefix + QStringLiteral("%1").arg(n, 4 - prefix.size(), 10, QLatin1Char('0'));
            // The uid is the base plus the card's number as eight upper-case hex digits: base
            // A0000000 and card 12 give A000000C. Ranges sharing a base must not overlap in
            // number, or two cards would get the same uid.
            c.uid = QStringLiteral("%1").arg(base + quint32(n), 8, 16, QLatin1Char('0')).toUpper();
            c.kind = str(o, "kind");
            c.kindName = str(o, "kindName");
            c.child = o.value(QStringLiteral("child")).toBool();
            c.ticketNum = 1;
            // Both the printed number and the uid lead to the same position, so card() can take
            // either without being told which it has.
            m_cardIndex.insert(c.cardNo, m_cards.size());
            m_cardIndex.insert(c.uid, m_cards.size());
            m_cards.append(c);
        }
    }

    const QJsonObject auth = seed.value(QStringLiteral("authCalls")).toObject();
    for (auto it = auth.begin(); it != auth.end(); ++it) {
        // Keys without a leading slash are not call paths, so they are passed over.
        if (it.key().startsWith(QLatin1Char('/')))
            m_authCalls.insert(it.key(), it.value().toString());
    }

    // the state the day starts in
    const QJsonObject opening = seed.value(QStringLiteral("opening")).toObject();
    // Taken once, so all the ages below are counted back from the same moment and keep their
    // distances from each other.
    const QDateTime t0 = now();
    for (const QString &spec : strings(opening.value(QStringLiteral("cardsInUse")))) {
        for (const QString &no : expandRange(spec)) {
            if (HandCard *c = card(no)) {
                c->status = QStringLiteral("1");
                // Spreads the check-ins over a range instead of giving them one time: an hour plus
                // 37 seconds for each step of the number modulo 90. Card 0012 came in 4044 seconds
                // ago, and the longest stay is 6893 seconds. A number with letters does not
                // convert and counts as 0, so exactly an hour.
                c->checkinTime = text(t0.addSecs(-3600 - 37 * (no.toInt() % 90)));
            }
        }
    }
    // The key is the status and the value lists the cards that get it. Because this follows
    // cardsInUse, a card named in both ends with the status from here but keeps its check-in time.
    const QJsonObject cardStates = opening.value(QStringLiteral("cardStates")).toObject();
    for (auto it = cardStates.begin(); it != cardStates.end(); ++it) {
        for (const QString &spec : strings(it.value())) {
            for (const QString &no : expandRange(spec)) {
                if (HandCard *c = card(no))
                    c->status = it.key();
            }
        }
    }
    for (const QJsonValue &v : opening.value(QStringLiteral("rooms")).toArray()) {
        const QJsonObject o = v.toObject();
        Room *r = room(str(o, "code"));
        if (!r)
            continue;
        if (o.contains(QStringLiteral("isLock")))
            r->isLock = str(o, "isLock");
        r->remark = str(o, "remark");
        // An entry may just set a lock or a remark. Without a status the room keeps the one it was
        // created with, and the occupancy fields below are not touched.
        if (!o.contains(QStringLiteral("status")))
            continue;
        r->status = str(o, "status");
        // Just these two statuses get guests, a start time, a plan and an order id. Any other
        // status is stored by itself.
        if (r->status == QLatin1String("11") || r->status == QLatin1String("12")) {
            r->cards = strings(o.value(QStringLiteral("cards")));
            r->start = t0.addSecs(-60 * qint64(num(o, "startedMinutesAgo")));
            r->hours = num(o, "hours");
            r->planNo = str(o, "plan");
            // The plan's hours win over those written in the entry. If no plan has that code, the
            // entry's own hours stand.
            for (const QJsonValue &p : m_plans) {
                if (p.toObject().value(QStringLiteral("code")).toString() == r->planNo)
                    r->hours = p.toObject().value(QStringLiteral("hours")).toInt();
            }
            r->orderId = nextId(QStringLiteral("RO"));
            r->openedBy = QStringLiteral("0002");
            r->groupId = str(o, "groupId");
            if (o.contains(QStringLiteral("isSettle")))
                r->isSettle = str(o, "isSettle");
        }
    }
    for (const QJsonValue &v : opening.value(QStringLiteral("clocks")).toArray()) {
        const QJsonObject o = v.toObject();
        Staff *s = staff(str(o, "staffNo"));
        if (!s)
            continue;
        QJsonObject start{{QStringLiteral("itemCode"), str(o, "item")},
                          {QStringLiteral("cardNo"), str(o, "card")},
                          {QStringLiteral("roomNo"), str(o, "room")},
                          {QStringLiteral("pzMode"), str(o, "pzMode")}};
        startClock(*s, start, true);
        const QDateTime began = t0.addSecs(-60 * qint64(num(o, "startedMinutesAgo")));
        // The clock is started as of now and then moved back. The lines have to move with it, or
        // the technician's start and the lines' starts would disagree.
        s->clockStart = began;
        for (ClockLine &l : s->lines)
            l.start = began;
        // Comes after startClock() so that the seed's status stands over whatever was set there.
        if (o.contains(QStringLiteral("workStatus")))
            s->workStatus = str(o, "workStatus");
    }
    for (const QJsonValue &v : opening.value(QStringLiteral("assigned")).toArray()) {
        const QJsonObject o = v.toObject();
        if (Staff *s = staff(str(o, "staffNo"))) {
            // The guest has been given to the technician but work has not begun, so the line made
            // here gets no start time.
            s->workStatus = QStringLiteral("4");
            s->clockCard = str(o, "card");
            s->clockRoom = str(o, "room");
            s->pzMode = str(o, "pzMode");
            ClockLine l;
            l.orderId = nextId(QStringLiteral("SO"));
            l.itemCode = str(o, "item");
            // Name, price, length and unit are copied into the line. An unknown item code leaves a
            // line that has just the code.
            for (const QJsonValue &si : m_serviceItems) {
                const QJsonObject item = si.toObject();
                if (item.value(QStringLiteral("itemCode")).toString() == l.itemCode) {
                    l.itemName = str(item, "itemName");
                    l.price = item.value(QStringLiteral("price")).toDouble();
                    l.timeMins = num(item, "timeMins");
                    l.unit = str(item, "unit");
                }
            }
            l.pzMode = s->pzMode;
            // Replaces the lines the technician had, so he starts the day with this one
            // assignment.
            s->lines = {l};
            // the call that gave him the guest, kept as every call is
            for (const QString &p : terminalPositions())
                m_callInfo[QStringLiteral("CALL_V5_DATA_") + p][s->clockCard] += 1;
        }
    }
    for (const QJsonValue &v : opening.value(QStringLiteral("bathQueue")).toArray()) {
        const QJsonObject o = v.toObject();
        int k = 0;
        for (const QString &no : strings(o.value(QStringLiteral("cards")))) {
            QueueEntry e;
            e.orderId = nextId(QStringLiteral("BQ"));
            e.cardNo = no;
            // The first card has waited 12 minutes, the second 10 and so on, which makes the order
            // in the seed the order of arrival. The seventh card reaches the present moment.
            e.created = t0.addSecs(-60 * (12 - 2 * k++));
            e.high = o.value(QStringLiteral("high")).toBool();
            const HandCard *c = card(no);
            // An unknown card number still gets its place in the queue and is treated as not being
            // a child's.
            e.child = c && c->child;
            m_bath[str(o, "pos")].append(e);
        }
    }
    seedBathPassLog(opening.value(QStringLiteral("bathPassLog")).toArray(), t0);
    for (const QJsonValue &v : opening.value(QStringLiteral("ruvaQueue")).toArray()) {
        const QJsonObject o = v.toObject();
        int k = 0;
        for (const QString &no : strings(o.value(QStringLiteral("cards")))) {
            QueueEntry e;
            e.orderId = nextId(QStringLiteral("VQ"));
            e.cardNo = no;
            e.itemNo = str(o, "item");
            for (const QJsonValue &si : m_serviceItems) {
                if (si.toObject().value(QStringLiteral("itemCode")).toString() == e.itemNo)
                    e.itemName = si.toObject().value(QStringLiteral("itemName")).toString();
            }
            e.staffNum = str(o, "staffNo");
            // Naming a technician makes the entry type "1" and also gives it priority. Without one
            // it is type "0" with normal priority.
            e.type = e.staffNum.isEmpty() ? QStringLiteral("0") : QStringLiteral("1");
            e.high = !e.staffNum.isEmpty();
            // Steps of three minutes: 9, 6, 3, and the fourth card arrives now. The count starts
            // again with every seed entry.
            e.created = t0.addSecs(-60 * (9 - 3 * k++));
            m_ruva.append(e);
        }
    }
    // Drops whatever was queued while the opening state was built, so the first takePushes()
    // reports changes made after loading.
    m_pushes.clear();
    // Done on the successful path alone. After a failed load on a fresh model knowsCall() is false
    // for every path.
    registerCalls();
    return true;
}

void VenueModel::growRooms(int total)
{
    // Adds copies of existing rooms until there are total of them; a smaller total changes
    // nothing. At least one room and one hand card must exist, because both list sizes are used as
    // divisors.
    int n = 0;
    while (m_rooms.size() < total) {
        // The list grows in step with n, so n stays below its size and the source is simply room
        // n. Once the first rooms are used up, copies are copied in turn, and the mix of floors
        // and kinds repeats.
        Room r = m_rooms.at(n % m_rooms.size());
        r.id = QStringLiteral("R%1").arg(m_rooms.size() + 1, 4, 10, QLatin1Char('0'));
        // Floor code without its first character, then a number from 500 up: floor F2 with n = 7
        // gives 2507. The high numbers are meant to stay apart from those of the seed's ranges.
        r.code = QStringLiteral("%1%2").arg(r.floor.mid(1)).arg(500 + n, 3, 10, QLatin1Char('0'));
        // Idle, massage and rest take turns, so about a third of the added rooms fall into each
        // status.
        r.status = (n % 3 == 0) ? QStringLiteral("0")
                                : (n % 3 == 1 ? QStringLiteral("11") : QStringLiteral("12"));
        // Ages run from 0 to 179 minutes against the 2 hours set below, so some of the rooms are
        // over time. Idle copies get a start as well, but openMins() ignores it.
        r.start = now().addSecs(-60 * (n % 180));
        r.hours = 2;
        r.cards = QStringList{m_cards.at(n % m_cards.size()).cardNo};
        r.isLock = QStringLiteral("0");
        m_roomIndex.insert(r.code, m_rooms.size());
        m_rooms.append(r);
        ++n;
    }
}

// ------------------------------------------------------------------------------------------
// lookups and small helpers

QDateTime VenueModel::now() const
{
    // A frozen time wins and is returned as it is, without the offset. While it is set, all
    // readings agree, however long the work takes.
    if (m_frozenNow.isValid())
        return m_frozenNow;
    return QDateTime::currentDateTime().addSecs(m_offsetSecs);
}

void VenueModel::advanceMinutes(qint64 minutes)
{
    // Shifts add up, and a negative number moves the venue back. The tick follows at once so that
    // screens showing running times are told to refresh.
    m_offsetSecs += minutes * 60;
    clockTick();
}

// Returns null for an unknown device. The pointer leads into m_terminals, so it should not be kept
// across a change to that list.
const Terminal *VenueModel::terminal(const QString &deviceNo) const
{
    for (const Terminal &t : m_terminals) {
        if (t.deviceNo == deviceNo)
            return &t;
    }
    return nullptr;
}

// Each position appears once, in the order of the terminals, and terminals without one are left
// out. Several terminals at one position thus cause a single call entry in load().
QStringList VenueModel::terminalPositions() const
{
    QStringList out;
    for (const Terminal &t : m_terminals) {
        if (!t.posNum.isEmpty() && !out.contains(t.posNum))
            out << t.posNum;
    }
    return out;
}

const Staff *VenueModel::staffByNo(const QString &staffNo) const
{
    const auto it = m_staffIndex.constFind(staffNo);
    return it == m_staffIndex.constEnd() ? nullptr : &m_staff.at(*it);
}

// The pointer leads into m_staff and stops being valid if the list grows. Null means the number is
// unknown.
Staff *VenueModel::staff(const QString &staffNo)
{
    const auto it = m_staffIndex.constFind(staffNo);
    return it == m_staffIndex.constEnd() ? nullptr : &m_staff[*it];
}

// The staff number is tried first because it has a map; the id needs a walk through the list. If
// one text were both, the number would win.
Staff *VenueModel::staffById(const QString &idOrNo)
{
    if (Staff *s = staff(idOrNo))
        return s;
    for (Staff &s : m_staff) {
        if (s.id == idOrNo)
            return &s;
    }
    return nullptr;
}

Staff *VenueModel::staffByCard(const QString &uid)
{
    for (Staff &s : m_staff) {
        // An empty uid must find nobody, otherwise it would match the first person without a card.
        if (!uid.isEmpty() && s.card.compare(uid, Qt::CaseInsensitive) == 0)
            return &s;
    }
    return nullptr;
}

bool VenueModel::isSupervisor(const QString &staffIdOrNo) const
{
    for (const Staff &s : m_staff) {
        // Accepts either the number or the id. A supervisor who has been stopped no longer counts
        // as one.
        if ((s.staffNo == staffIdOrNo || s.id == staffIdOrNo) && s.supervisor && !s.stopped)
            return true;
    }
    return false;
}

Room *VenueModel::room(const QString &code)
{
    const auto it = m_roomIndex.constFind(code);
    return it == m_roomIndex.constEnd() ? nullptr : &m_rooms[*it];
}

// The text is tried as given and then in upper case, so a001 finds A001. That works because load()
// stores both numbers and uids in upper case.
HandCard *VenueModel::card(const QString &cardNoOrUid)
{
    auto it = m_cardIndex.constFind(cardNoOrUid);
    if (it == m_cardIndex.constEnd())
        it = m_cardIndex.constFind(cardNoOrUid.toUpper());
    return it == m_cardIndex.constEnd() ? nullptr : &m_cards[*it];
}

HandCard *VenueModel::cardFrom(const QJsonObject &data)
{
    // The first key with a value decides. If cardUid is filled in but unknown, the result is null
    // even when cardNo would have found a card.
    for (const char *key : {"cardUid", "cardNo", "cardno", "hardCardNo"}) {
        const QString v = str(data, key);
        if (!v.isEmpty())
            return card(v);
    }
    return nullptr;
}

QString VenueModel::roomOfCard(const QString &cardNo) const
{
    for (const Room &r : m_rooms) {
        // Card lists of rooms that are not in use are ignored, so a leftover list does not tie a
        // card to a room. If two rooms in use hold the card, the first in the list is returned.
        if (inUse(r) && r.cards.contains(cardNo))
            return r.code;
    }
    return QString();
}

QString VenueModel::nextId(const QString &prefix)
{
    // All prefixes share one counter, so RO000001 may be followed by SO000002. Six digits is the
    // least width, and a larger number is written in full.
    return QStringLiteral("%1%2").arg(prefix).arg(++m_seq, 6, 10, QLatin1Char('0'));
}

void VenueModel::push(const QString &topic, const QString &payload)
{
    // A message still waiting with the same topic and payload is not queued twice. Ten changes to
    // one room before the next takePushes() give one message, at the place of the first.
    for (const Push &p : m_pushes) {
        if (p.topic == topic && p.payload == payload)
            return;
    }
    m_pushes.append({topic, payload});
}

void VenueModel::pushRooms(const QString &roomNo)
{
    push(QStringLiteral("ROOMSTATUS"), roomNo);
}

void VenueModel::pushStaff(const QString &staffNo)
{
    push(QStringLiteral("STAFFSTATUS"), staffNo);
}

QVector<Push> VenueModel::takePushes()
{
    // Swapping with an empty list hands over the messages and clears the queue in one step, so
    // none is delivered twice.
    QVector<Push> out;
    out.swap(m_pushes);
    return out;
}

void VenueModel::clockTick()
{
    // Running times change without any call being made, so screens need a push to refresh. Nothing
    // is sent for a kind that has nothing running.
    const Instant at(*this);
    bool clocks = false;
    for (const Staff &s : m_staff)
        clocks = clocks || (s.technician && s.serving());
    bool rooms = false;
    for (const Room &r : m_rooms)
        rooms = rooms || inUse(r);
    if (clocks)
        pushStaff();
    if (rooms)
        pushRooms();
}

bool VenueModel::inUse(const Room &r) const
{
    // The three statuses that mean guests are inside. Being cleaned ("10") or specially occupied
    // ("6") does not count.
    return r.status == QLatin1String("11") || r.status == QLatin1String("12")
        || r.status == QLatin1String("1");
}

qint64 VenueModel::openMins(const Room &r) const
{
    // Whole minutes, with the remainder dropped: 119 seconds is 1. A room not in use or without a
    // start time gives 0.
    return inUse(r) && r.start.isValid() ? r.start.secsTo(now()) / 60 : 0;
}

qint64 VenueModel::surplus(const Room &r) const
{
    // Minutes left, negative once the time is over: 2 hours with 150 minutes gone is -30. A room
    // without set hours gives 0, the same as one whose time has just run out, so check hours to
    // tell them apart.
    return inUse(r) && r.hours > 0 ? r.hours * 60 - openMins(r) : 0;
}

QString VenueModel::statusVal(const QString &status) const
{
    static const QHash<QString, QString> names{
        {QStringLiteral("0"), QStringLiteral("空闲")},     {QStringLiteral("1"), QStringLiteral("在用")},
        {QStringLiteral("6"), QStringLiteral("特殊占用")}, {QStringLiteral("10"), QStringLiteral("清扫")},
        {QStringLiteral("11"), QStringLiteral("按摩")},    {QStringLiteral("12"), QStringLiteral("休息")}};
    // An unknown status gives an empty string.
    return names.value(status);
}

// Walks the seed's list and returns the first match, or an empty string if the kind is not listed.
// The floor and department lookups below work the same way.
QString VenueModel::kindName(const QString &kind) const
{
    for (const QJsonValue &v : m_roomTypes) {
        if (v.toObject().value(QStringLiteral("kind")).toString() == kind)
            return v.toObject().value(QStringLiteral("name")).toString();
    }
    return QString();
}

QString VenueModel::floorName(const QString &code) const
{
    for (const QJsonValue &v : m_floors) {
        if (v.toObject().value(QStringLiteral("code")).toString() == code)
            return v.toObject().value(QStringLiteral("name")).toString();
    }
    return QString();
}

QString VenueModel::departName(const QString &code) const
{
    for (const QJsonValue &v : m_departments) {
        if (v.toObject().value(QStringLiteral("code")).toString() == code)
            return v.toObject().value(QStringLiteral("name")).toString();
    }
    return QString();
}

// ------------------------------------------------------------------------------------------
// dispatch

bool VenueModel::knowsCall(const QString &path) const
{
    return m_calls.contains(path);
}

// An unknown path is answered with code 404 in the reply itself, not by an error the caller has to
// catch. Handlers get the device as well, because the same request can come from different
// terminals.
Reply VenueModel::call(const QString &path, const QJsonObject &data, const Terminal &device)
{
    const auto it = m_calls.constFind(path);
    if (it == m_calls.constEnd())
        return Reply::fail(QStringLiteral("404"), QStringLiteral("接口不存在"));
    const Instant at(*this);
    return (*it)(data, device);
}

void VenueModel::registerCalls()
{
    // Ties a list of call names to one member function. The name passed on is without the module,
    // so a function serving two modules, as staffCalls does, cannot tell which one was used.
    auto add = [this](const QString &module, const QStringList &calls,
                      Reply (VenueModel::*fn)(const QString &, const QJsonObject &, const Terminal &)) {
        for (const QString &c : calls) {
            // fn and c are captured by value because both are gone when the call arrives. The
            // model is captured by its address, so it must stay where it is: the table in a copied
            // or moved model would still act on the old one.
            m_calls.insert(module + c, [this, fn, c](const QJsonObject &d, const Terminal &t) {
                return (this->*fn)(c, d, t);
            });
        }
    };
    m_calls.insert(QStringLiteral("/baa00/getSysInitConfig"),
                   [this](const QJsonObject &d, const Terminal &t) { return sysInit(d, t); });
    // Answers without looking at the model or the device.
    m_calls.insert(QStringLiteral("/baa00/keepLogin"),
                   [](const QJsonObject &, const Terminal &) { return Reply::ok(); });
    m_calls.insert(QStringLiteral("/baa00/getClientVersion"), [this](const QJsonObject &, const Terminal &) {
        return Reply::ok(QJsonObject{{QStringLiteral("version"), str(m_version, "version")},
                                     {QStringLiteral("ext"), str(m_version, "ext")},
                                     {QStringLiteral("url"), str(m_version, "url")}});
    });
    m_calls.insert(QStringLiteral("/bea01/verifyStaff"),
                   [this](const QJsonObject &d, const Terminal &t) { return verifyStaff(d, t); });
    add(QStringLiteral("/bba01"), {QStringLiteral("/getRoomDetail"),       QStringLiteral("/getRoomList"),
                                   QStringLiteral("/getRoomScreenSum"),    QStringLiteral("/getRoomTypeSum"),
                                   QStringLiteral("/getOverTime"),         QStringLiteral("/openMassRoom"),
                                   QStringLiteral("/openRestRoom"),        QStringLiteral("/chgOccupyRoom"),
                                   QStringLiteral("/chgCleanRoom"),        QStringLiteral("/changeRoom"),
                                   QStringLiteral("/massToRestRoom"),      QStringLiteral("/restToMassRoom"),
                                   QStringLiteral("/chgFeePlan"),          QStringLiteral("/unpackRoom"),
                                   QStringLiteral("/mergeGroup"),          QStringLiteral("/restRoomAddTime"),
                                   QStringLiteral("/reSetRoomTime"),       QStringLiteral("/cancelRoom"),
                                   QStringLiteral("/splitRoom"),           QStringLiteral("/setCleanRoom"),
                                   QStringLiteral("/cancelGroup"),         QStringLiteral("/getPlanList"),
                                   QStringLiteral("/getOccTypeList"),      QStringLiteral("/roomAddCard"),
                                   QStringLiteral("/getEmptyRoomList"),    QStringLiteral("/leaveRoom"),
                                   QStringLiteral("/getCanMergeRoomList"), QStringLiteral("/getNearTime")},
        &VenueModel::rooms);
    add(QStringLiteral("/bda01"),
        {QStringLiteral("/dirStartServer"), QStringLiteral("/startServer"), QStringLiteral("/addServer"),
         QStringLiteral("/changeCard"), QStringLiteral("/changeServer"), QStringLiteral("/changeAssignType"),
         QStringLiteral("/chargeBack"), QStringLiteral("/updateStaffWorkStatus"),
         QStringLiteral("/endServer"), QStringLiteral("/getStaffInfo"), QStringLiteral("/getStaffWorkInfo"),
         QStringLiteral("/getStaffItemList"), QStringLiteral("/getCanAssignStaffList")},
        &VenueModel::clocks);
    add(QStringLiteral("/bea01"),
        {QStringLiteral("/getSysCode"), QStringLiteral("/cancelLock"), QStringLiteral("/getStaffList")},
        &VenueModel::staffCalls);
    add(QStringLiteral("/caa04"), {QStringLiteral("/callStaff")}, &VenueModel::staffCalls);
    add(QStringLiteral("/bca01"),
        {QStringLiteral("/getTypeList"),
         QStringLiteral("/getItemList"),
         QStringLiteral("/getTagList"),
         QStringLiteral("/getCardOrderInfo"),
         QStringLiteral("/saveHandCardOrder"),
         QStringLiteral("/saveHisRoomOrder"),
         QStringLiteral("/addWaitCallInfos"),
         QStringLiteral("/cacelWaitCall"),
         QStringLiteral("/crossCallInfo"),
         QStringLiteral("/repeatCallInfo"),
         QStringLiteral("/callNextHardCards"),
         QStringLiteral("/startServerCallInfo"),
         QStringLiteral("/assessHardCardOrders"),
         QStringLiteral("/getHardCardCallList"),
         QStringLiteral("/getMqttCallInfoDataByKey"),
         QStringLiteral("/completeWaitCall"),
         QStringLiteral("/getHardCardAssessOrders"),
         QStringLiteral("/getRePrintOrderList"),
         QStringLiteral("/getSellSumList"),
         QStringLiteral("/getHelpCallBashApiLogPageList"),
         QStringLiteral("/getDepartments"),
         QStringLiteral("/getHisRoomOrderInfo"),
         QStringLiteral("/getDepartStocks")},
        &VenueModel::orders);
    add(QStringLiteral("/baa01"),
        {QStringLiteral("/getHardCardInfo"),     QStringLiteral("/getCardSelfOrder"),
         QStringLiteral("/selfInput"),           QStringLiteral("/editPkgCards"),
         QStringLiteral("/saveHandCard"),        QStringLiteral("/cancelBathQueue"),
         QStringLiteral("/recallBathQueue"),     QStringLiteral("/crossBathQueue"),
         QStringLiteral("/finishBathQueue"),     QStringLiteral("/addBathQueue"),
         QStringLiteral("/callNextBathQueue"),   QStringLiteral("/sortBathQueue"),
         QStringLiteral("/cancelRuvaZ5Queue"),   QStringLiteral("/crossRuvaZ5Queue"),
         QStringLiteral("/callNextRuvaZ5Queue"), QStringLiteral("/addRuvaZ5Queue"),
         QStringLiteral("/sortRuvaZ5Queue"),     QStringLiteral("/reruvaZ5Queue"),
         QStringLiteral("/getTrmSelfOdrSum"),    QStringLiteral("/getTrmSelfOdrDetail"),
         QStringLiteral("/getPkgTktsList"),      QStringLiteral("/getBathQueueList"),
         QStringLiteral("/getBathQueuePassLog"), QStringLiteral("/getRuvaZ5QueueList"),
         QStringLiteral("/getRuvaZ5ItemList"),   QStringLiteral("/getWxBindQrcode")},
        &VenueModel::queues);
    // login is answered by the protocol layer, which opens the session
    m_calls.insert(QStringLiteral("/baa00/login"), [](const QJsonObject &, const Terminal &) {
        // Registered so that knowsCall() accepts the path. A login that does get this far is
        // answered with code 500.
        return Reply::fail(QStringLiteral("500"), QStringLiteral("登录由会话层处理"));
    });
}

// ------------------------------------------------------------------------------------------
// control interface views

QJsonObject VenueModel::stateSummary() const
{
    const Instant at(*this);
    // Just the statuses some room has appear in the summary; the others are absent, not zero.
    QMap<QString, int> byStatus;
    for (const Room &r : m_rooms)
        byStatus[r.status] += 1;
    QJsonObject rooms;
    for (auto it = byStatus.begin(); it != byStatus.end(); ++it)
        rooms.insert(it.key(), it.value());
    int cardsInUse = 0;
    for (const HandCard &c : m_cards)
        cardsInUse += c.status == QLatin1String("1") ? 1 : 0;
    // Goes by serving() alone, while clockTick() also asks for the technician flag.
    int onClock = 0;
    for (const Staff &s : m_staff)
        onClock += s.serving() ? 1 : 0;
    // Bath entries remain in their queue in other states too, so just the waiting ones are
    // counted. The service queue figure below is the plain length of its list.
    int bathWaiting = 0;
    for (const auto &q : m_bath) {
        for (const QueueEntry &e : q)
            bathWaiting += e.state == QueueEntry::Waiting ? 1 : 0;
    }
    // Quantity times price over all order lines held, whatever their state.
    double sales = 0;
    for (const OrderLine &l : m_orders)
        sales += l.qty * l.price;
    return QJsonObject{{QStringLiteral("store"), str(m_store, "name")},
                       {QStringLiteral("venueTime"), text(now())},
                       {QStringLiteral("rooms"), m_rooms.size()},
                       {QStringLiteral("roomsByStatus"), rooms},
                       {QStringLiteral("staff"), m_staff.size()},
                       {QStringLiteral("techniciansOnClock"), onClock},
                       {QStringLiteral("handCards"), m_cards.size()},
                       {QStringLiteral("handCardsInUse"), cardsInUse},
                       {QStringLiteral("orderLines"), m_orders.size()},
                       {QStringLiteral("salesAmount"), sales},
                       {QStringLiteral("bathQueueWaiting"), bathWaiting},
                       {QStringLiteral("serviceQueueWaiting"), m_ruva.size()}};
}

// The result has one key, named after the part asked for, with the list as its value. An unknown
// name gives an "error" key instead, so callers should look for that first.
QJsonObject VenueModel::stateDetail(const QString &part) const
{
    const Instant at(*this);
    QJsonArray out;
    if (part == QLatin1String("rooms")) {
        // Worked out once and shared by all rooms, so it is not computed again for each of them.
        const RoomContext x = roomContext();
        for (const Room &r : m_rooms) {
            // The room is written as bytes by writeRoom() and parsed back, so this view holds what
            // that writer produces and no second list of fields has to be kept in step.
            QByteArray one;
            writeRoom(one, r, x);
            out.append(QJsonDocument::fromJson(one).object());
        }
    } else if (part == QLatin1String("roomDetails")) {
        // what the room dialogs read: cards, plan, hours, group, remark
        for (const Room &r : m_rooms)
            out.append(roomDetailJson(r));
    } else if (part == QLatin1String("staff")) {
        for (const Staff &s : m_staff) {
            QJsonObject o = staffDetailJson(s);
            // These fields are added here and not in staffDetailJson(), so other users of that
            // function do not get card numbers and rights from this step.
            o.insert(QStringLiteral("card"), s.card);
            o.insert(QStringLiteral("supervisor"), s.supervisor);
            o.insert(QStringLiteral("permissions"), QJsonArray::fromStringList(s.permissions));
            out.append(o);
        }
    } else if (part == QLatin1String("cards")) {
        for (const HandCard &c : m_cards) {
            QJsonObject o = cardDetailJson(c);
            o.insert(QStringLiteral("uid"), c.uid);
            out.append(o);
        }
    } else if (part == QLatin1String("orders")) {
        for (const OrderLine &l : m_orders) {
            QJsonObject o = oldOrderJson(l);
            o.insert(QStringLiteral("cardNo"), l.cardNo);
            o.insert(QStringLiteral("roomNo"), l.roomNo);
            out.append(o);
        }
    } else if (part == QLatin1String("locks")) {
        out = locks();
    } else if (part == QLatin1String("stock")) {
        out = stockState();
    } else if (part == QLatin1String("queues")) {
        for (auto it = m_bath.begin(); it != m_bath.end(); ++it) {
            for (const QueueEntry &e : it.value()) {
                QJsonObject o = bathEntryJson(e);
                // All queues end up in one list, so each entry carries the name of its own: bath_
                // and the position, or "service".
                o.insert(QStringLiteral("queue"), QStringLiteral("bath_") + it.key());
                out.append(o);
            }
        }
        for (const QueueEntry &e : m_ruva) {
            QJsonObject o = ruvaEntryJson(e);
            o.insert(QStringLiteral("queue"), QStringLiteral("service"));
            out.append(o);
        }
    } else {
        return QJsonObject{
            {QStringLiteral("error"),
             QStringLiteral("unknown part; use rooms, staff, cards, orders, locks, stock or queues")}};
    }
    return QJsonObject{{part, out}};
}

}   // namespace venue
