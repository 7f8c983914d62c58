#include "VenueModel.h"

#include <QJsonDocument>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

namespace venue {

namespace {

QString str(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isString())
        return v.toString();
    if (v.isDouble())
        return QString::number(v.toDouble(), 'g', 15);
    return QString();
}

int num(const QJsonObject &o, const char *key, int fallback = 0)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isDouble())
        return v.toInt(fallback);
    if (v.isString()) {
        bool ok = false;
        const int n = v.toString().toInt(&ok);
        return ok ? n : fallback;
    }
    return fallback;
}

QStringList strings(const QJsonValue &v)
{
    QStringList out;
    for (const QJsonValue &e : v.toArray())
        out << (e.isString()       ? e.toString()
                    : e.isDouble() ? QString::number(e.toDouble(), 'g', 15)
                                   : QString());
    return out;
}

QJsonArray codeNameArray(const QJsonArray &pairs, const char *codeKey = "code", const char *nameKey = "name")
{
    QJsonArray out;
    for (const QJsonValue &p : pairs) {
        const QJsonArray a = p.toArray();
        out.append(QJsonObject{{QLatin1String(codeKey), a.at(0).toString()},
                               {QLatin1String(nameKey), a.at(1).toString()}});
    }
    return out;
}

// "0001-0060" or "0007" -> the card numbers, keeping the width of the first.
QStringList expandRange(const QString &spec)
{
    QStringList out;
    const int dash = spec.indexOf(QLatin1Char('-'));
    if (dash < 0)
        return {spec};
    const QString a = spec.left(dash);
    const int from = a.toInt();
    const int to = spec.mid(dash + 1).toInt();
    for (int n = from; n <= to; ++n)
        out << QStringLiteral("%1").arg(n, a.size(), 10, QLatin1Char('0'));
    return out;
}

const QString kOk = QStringLiteral("操作成功");

// A small JSON text writer for the long lists (a board of hundreds of rooms): building them as
// QJsonObject trees costs more than the rest of the call.
class JsonOut
{
public:
    explicit JsonOut(QByteArray &out)
        : m_out(out)
    {
    }
    void key(const char *k)
    {
        m_out += m_first ? "\"" : ",\"";
        m_first = false;
        m_out += k;
        m_out += "\":";
    }
    void text(const char *k, const QString &v)
    {
        key(k);
        string(m_out, v);
    }
    void number(const char *k, qint64 v)
    {
        key(k);
        m_out += QByteArray::number(v);
    }
    void real(const char *k, double v)
    {
        key(k);
        m_out += QByteArray::number(v, 'g', 15);
    }
    void boolean(const char *k, bool v)
    {
        key(k);
        m_out += v ? "true" : "false";
    }
    void raw(const char *k, const QByteArray &v)
    {
        key(k);
        m_out += v;
    }
    static void string(QByteArray &out, const QString &v)
    {
        const QByteArray u = v.toUtf8();
        out += '"';
        for (const char ch : u) {
            const unsigned char c = static_cast<unsigned char>(ch);
            if (c == '"' || c == '\\') {
                out += '\\';
                out += ch;
            } else if (c < 0x20) {
                static const char hex[] = "0123456789abcdef";
                out += "\\u00";
                out += hex[c >> 4];
                out += hex[c & 15];
            } else {
                out += ch;
            }
        }
        out += '"';
    }

private:
    QByteArray &m_out;
    bool m_first = true;
};

}   // namespace

Reply Reply::ok(const QJsonValue &data)
{
    Reply r;
    r.data = data;
    r.hasData = !data.isUndefined();
    return r;
}

Reply Reply::raw(const QByteArray &json)
{
    Reply r;
    r.rawData = json;
    r.hasData = true;
    return r;
}

QByteArray Reply::serialize() const
{
    if (rawData.isEmpty())
        return QJsonDocument(toJson()).toJson(QJsonDocument::Compact);
    QByteArray out;
    out.reserve(rawData.size() + 64);
    out += "{\"code\":";
    JsonOut::string(out, code);
    out += ",\"data\":";
    out += rawData;
    out += ",\"msg\":";
    JsonOut::string(out, msg);
    out += '}';
    return out;
}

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
    m_store = seed.value(QStringLiteral("store")).toObject();
    m_appid = str(m_store, "appid");
    m_pwdKey = str(m_store, "pwd_key");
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
    if (m_terminals.isEmpty()) {
        if (error)
            *error = QStringLiteral("the seed lists no terminals");
        return false;
    }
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
        m_itemIndex.insert(str(o, "code"), m_items.size());
        m_items.append(o);
        for (const QString &d : strings(o.value(QStringLiteral("dep"))))
            m_stock[d][str(o, "code")] = o.value(QStringLiteral("stock")).toDouble();
    }

    // staff: operators written out, technicians generated from names
    const QJsonObject staffSeed = seed.value(QStringLiteral("staff")).toObject();
    const QStringList opRights = strings(staffSeed.value(QStringLiteral("operatorPermissions")));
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
        s.permissions = opRights;
        s.departments = strings(o.value(QStringLiteral("departments")));
        s.supervisor = o.value(QStringLiteral("supervisor")).toBool();
        s.workStatus = QStringLiteral("0");
        m_staff.append(s);
    }
    const QJsonObject tech = staffSeed.value(QStringLiteral("technicians")).toObject();
    const int firstNo = num(tech, "firstNo", 801);
    const QStringList names = strings(tech.value(QStringLiteral("names")));
    const QStringList skills = strings(tech.value(QStringLiteral("skills")));
    for (int i = 0; i < names.size(); ++i) {
        Staff s;
        s.id = QStringLiteral("ST%1").arg(sid++, 4, 10, QLatin1Char('0'));
        s.staffNo = QString::number(firstNo + i);
        s.name = names.at(i);
        s.kindNo = str(tech, "kindNo");
        s.kindName = str(tech, "kindName");
        s.kind = str(tech, "kindName");
        s.sex = names.at(i).startsWith(QStringLiteral("阿")) ? QStringLiteral("1") : QStringLiteral("2");
        s.card = (str(tech, "cardPrefix") + QStringLiteral("%1").arg(firstNo + i, 4, 16, QLatin1Char('0')))
                     .toUpper();
        s.password = QStringLiteral("123456");
        s.permissions = QStringList{QStringLiteral("9902")};
        s.departments = QStringList{QStringLiteral("D03")};
        s.technician = true;
        // every technician does the basics; the rest of the skills rotate
        s.skills = skills.mid(0, 2);
        for (int k = 2; k < skills.size(); ++k) {
            if ((i + k) % 3 != 0)
                s.skills << skills.at(k);
        }
        m_staff.append(s);
    }
    for (int i = 0; i < m_staff.size(); ++i)
        m_staffIndex.insert(m_staff.at(i).staffNo, i);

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
        const quint32 base = str(o, "uidBase").toUInt(nullptr, 16);
        for (int n = num(o, "from"); n <= num(o, "to"); ++n) {
            HandCard c;
            c.cardNo = QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0'));
            c.uid = QStringLiteral("%1").arg(base + quint32(n), 8, 16, QLatin1Char('0')).toUpper();
            c.kind = str(o, "kind");
            c.kindName = str(o, "kindName");
            c.child = o.value(QStringLiteral("child")).toBool();
            c.ticketNum = 1;
            m_cardIndex.insert(c.cardNo, m_cards.size());
            m_cardIndex.insert(c.uid, m_cards.size());
            m_cards.append(c);
        }
    }

    const QJsonObject auth = seed.value(QStringLiteral("authCalls")).toObject();
    for (auto it = auth.begin(); it != auth.end(); ++it) {
        if (it.key().startsWith(QLatin1Char('/')))
            m_authCalls.insert(it.key(), it.value().toString());
    }

    // the state the day starts in
    const QJsonObject opening = seed.value(QStringLiteral("opening")).toObject();
    const QDateTime t0 = now();
    for (const QString &spec : strings(opening.value(QStringLiteral("cardsInUse")))) {
        for (const QString &no : expandRange(spec)) {
            if (HandCard *c = card(no)) {
                c->status = QStringLiteral("1");
                c->checkinTime = text(t0.addSecs(-3600 - 37 * (no.toInt() % 90)));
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
        if (!o.contains(QStringLiteral("status")))
            continue;
        r->status = str(o, "status");
        r->remark = str(o, "remark");
        if (r->status == QLatin1String("11") || r->status == QLatin1String("12")) {
            r->cards = strings(o.value(QStringLiteral("cards")));
            r->start = t0.addSecs(-60 * qint64(num(o, "startedMinutesAgo")));
            r->hours = num(o, "hours");
            r->planNo = str(o, "plan");
            for (const QJsonValue &p : m_plans) {
                if (p.toObject().value(QStringLiteral("code")).toString() == r->planNo)
                    r->hours = p.toObject().value(QStringLiteral("hours")).toInt();
            }
            r->orderId = nextId(QStringLiteral("RO"));
            r->openedBy = QStringLiteral("0002");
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
        s->clockStart = began;
        for (ClockLine &l : s->lines)
            l.start = began;
    }
    for (const QJsonValue &v : opening.value(QStringLiteral("assigned")).toArray()) {
        const QJsonObject o = v.toObject();
        if (Staff *s = staff(str(o, "staffNo"))) {
            s->workStatus = QStringLiteral("4");
            s->clockCard = str(o, "card");
            s->clockRoom = str(o, "room");
            s->pzMode = str(o, "pzMode");
            ClockLine l;
            l.orderId = nextId(QStringLiteral("SO"));
            l.itemCode = str(o, "item");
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
            s->lines = {l};
        }
    }
    for (const QJsonValue &v : opening.value(QStringLiteral("bathQueue")).toArray()) {
        const QJsonObject o = v.toObject();
        int k = 0;
        for (const QString &no : strings(o.value(QStringLiteral("cards")))) {
            QueueEntry e;
            e.orderId = nextId(QStringLiteral("BQ"));
            e.cardNo = no;
            e.created = t0.addSecs(-60 * (12 - 2 * k++));
            e.high = o.value(QStringLiteral("high")).toBool();
            const HandCard *c = card(no);
            e.child = c && c->child;
            m_bath[str(o, "pos")].append(e);
        }
    }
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
            e.type = e.staffNum.isEmpty() ? QStringLiteral("0") : QStringLiteral("1");
            e.high = !e.staffNum.isEmpty();
            e.created = t0.addSecs(-60 * (9 - 3 * k++));
            m_ruva.append(e);
        }
    }
    m_pushes.clear();
    registerCalls();
    return true;
}

void VenueModel::growRooms(int total)
{
    int n = 0;
    while (m_rooms.size() < total) {
        Room r = m_rooms.at(n % m_rooms.size());
        r.id = QStringLiteral("R%1").arg(m_rooms.size() + 1, 4, 10, QLatin1Char('0'));
        r.code = QStringLiteral("%1%2").arg(r.floor.mid(1)).arg(500 + n, 3, 10, QLatin1Char('0'));
        r.status = (n % 3 == 0) ? QStringLiteral("0")
                                : (n % 3 == 1 ? QStringLiteral("11") : QStringLiteral("12"));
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
    if (m_frozenNow.isValid())
        return m_frozenNow;
    return QDateTime::currentDateTime().addSecs(m_offsetSecs);
}

void VenueModel::advanceMinutes(qint64 minutes)
{
    m_offsetSecs += minutes * 60;
    clockTick();
}

const Terminal *VenueModel::terminal(const QString &deviceNo) const
{
    for (const Terminal &t : m_terminals) {
        if (t.deviceNo == deviceNo)
            return &t;
    }
    return nullptr;
}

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

Staff *VenueModel::staff(const QString &staffNo)
{
    const auto it = m_staffIndex.constFind(staffNo);
    return it == m_staffIndex.constEnd() ? nullptr : &m_staff[*it];
}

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
        if (!uid.isEmpty() && s.card.compare(uid, Qt::CaseInsensitive) == 0)
            return &s;
    }
    return nullptr;
}

bool VenueModel::isSupervisor(const QString &staffIdOrNo) const
{
    for (const Staff &s : m_staff) {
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

HandCard *VenueModel::card(const QString &cardNoOrUid)
{
    auto it = m_cardIndex.constFind(cardNoOrUid);
    if (it == m_cardIndex.constEnd())
        it = m_cardIndex.constFind(cardNoOrUid.toUpper());
    return it == m_cardIndex.constEnd() ? nullptr : &m_cards[*it];
}

HandCard *VenueModel::cardFrom(const QJsonObject &data)
{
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
        if (inUse(r) && r.cards.contains(cardNo))
            return r.code;
    }
    return QString();
}

QString VenueModel::nextId(const QString &prefix)
{
    return QStringLiteral("%1%2").arg(prefix).arg(++m_seq, 6, 10, QLatin1Char('0'));
}

void VenueModel::push(const QString &topic, const QString &payload)
{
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
    QVector<Push> out;
    out.swap(m_pushes);
    return out;
}

void VenueModel::clockTick()
{
    const Instant at(*this);
    bool clocks = false;
    for (const Staff &s : m_staff)
        clocks = clocks || (s.technician && s.workStatus == QLatin1String("5"));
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
    return r.status == QLatin1String("11") || r.status == QLatin1String("12")
        || r.status == QLatin1String("1");
}

qint64 VenueModel::openMins(const Room &r) const
{
    return inUse(r) && r.start.isValid() ? r.start.secsTo(now()) / 60 : 0;
}

qint64 VenueModel::surplus(const Room &r) const
{
    return inUse(r) && r.hours > 0 ? r.hours * 60 - openMins(r) : 0;
}

QString VenueModel::statusVal(const QString &status) const
{
    static const QHash<QString, QString> names{
        {QStringLiteral("0"), QStringLiteral("空闲")},     {QStringLiteral("1"), QStringLiteral("在用")},
        {QStringLiteral("6"), QStringLiteral("特殊占用")}, {QStringLiteral("10"), QStringLiteral("清扫")},
        {QStringLiteral("11"), QStringLiteral("按摩")},    {QStringLiteral("12"), QStringLiteral("休息")}};
    return names.value(status);
}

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
    auto add = [this](const QString &module, const QStringList &calls,
                      Reply (VenueModel::*fn)(const QString &, const QJsonObject &, const Terminal &)) {
        for (const QString &c : calls) {
            m_calls.insert(module + c, [this, fn, c](const QJsonObject &d, const Terminal &t) {
                return (this->*fn)(c, d, t);
            });
        }
    };
    m_calls.insert(QStringLiteral("/baa00/getSysInitConfig"),
                   [this](const QJsonObject &d, const Terminal &t) { return sysInit(d, t); });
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
        return Reply::fail(QStringLiteral("500"), QStringLiteral("登录由会话层处理"));
    });
}

// ------------------------------------------------------------------------------------------
// system module

Reply VenueModel::sysInit(const QJsonObject &, const Terminal &t)
{
    QJsonArray localDeps;
    for (const QString &code : t.localDepartments)
        localDeps.append(
            QJsonObject{{QStringLiteral("code"), code}, {QStringLiteral("name"), departName(code)}});
    QJsonObject qt;
    for (const char *key : {"is_zz_not_leave", "is_print_zz_bill", "is_print_js_bill", "is_func_xfll",
                            "bill_pages_xfd", "is_show_room_amount", "is_sort_v4_no_prior",
                            "is_input_close_after_save", "is_input_bill_show_remark"})
        qt.insert(QLatin1String(key), num(m_qtParams, key));
    qt.insert(QStringLiteral("local_departments"), localDeps);
    qt.insert(QStringLiteral("terminalName"), t.terminalName);
    qt.insert(QStringLiteral("pos_num"), t.posNum);

    const QJsonObject c1 = m_store.value(QStringLiteral("config1")).toObject();
    const QJsonObject jc = m_store.value(QStringLiteral("jspzConfig")).toObject();
    QJsonObject data{{QStringLiteral("terminalName"), t.terminalName},
                     {QStringLiteral("storeName"), str(m_store, "name")},
                     {QStringLiteral("sysConfig"),
                      QJsonObject{{QStringLiteral("jspzMode"), num(m_store, "jspzMode")},
                                  {QStringLiteral("startTime"), str(m_store, "startTime")},
                                  {QStringLiteral("lockType"), str(m_store, "lockType")}}},
                     {QStringLiteral("modAuth"), m_modules},
                     {QStringLiteral("qtParams"), qt},
                     {QStringLiteral("jspzConfig"),
                      QJsonObject{{QStringLiteral("is_pz_need_input_pzr"), num(jc, "is_pz_need_input_pzr")}}},
                     {QStringLiteral("config1"),
                      QJsonObject{{QStringLiteral("bf_open_hours"), num(c1, "bf_open_hours", 1)},
                                  {QStringLiteral("is_open_free_box_when_open_room"),
                                   num(c1, "is_open_free_box_when_open_room")},
                                  {QStringLiteral("is_new_his_mode"), num(c1, "is_new_his_mode")}}}};
    return Reply::ok(data);
}

Reply VenueModel::login(const QJsonObject &data, const Staff **who)
{
    *who = nullptr;
    const QString uid = str(data, "cardUid");
    const Staff *s = nullptr;
    if (!uid.isEmpty()) {
        s = staffByCard(uid);
        if (!s)
            return Reply::fail(QStringLiteral("1011"), QStringLiteral("员工卡未登记"));
    } else {
        const QString user = str(data, "user");
        const QString passwd = str(data, "passwd");
        if (user.isEmpty() || passwd.isEmpty())
            return Reply::fail(QStringLiteral("1012"), QStringLiteral("用户名或密码不能为空"));
        s = staff(user);
        if (!s || QString::fromUtf8(decipherPassword(passwd, m_pwdKey)) != s->password)
            return Reply::fail(QStringLiteral("1010"), QStringLiteral("用户名或密码错误"));
    }
    if (s->stopped)
        return Reply::fail(QStringLiteral("1013"), QStringLiteral("该员工已停用"));
    *who = s;
    return Reply::ok();
}

QJsonObject VenueModel::userInfoJson(const Staff &s) const
{
    QJsonArray deps;
    for (const QString &code : s.departments)
        deps.append(QJsonObject{{QStringLiteral("code"), code}, {QStringLiteral("name"), departName(code)}});
    return QJsonObject{{QStringLiteral("staffNo"), s.staffNo},
                       {QStringLiteral("staffName"), s.name},
                       {QStringLiteral("kind"), s.kind},
                       {QStringLiteral("departments"), deps}};
}

Reply VenueModel::verifyStaff(const QJsonObject &data, const Terminal &)
{
    const Staff *s = nullptr;
    Reply r = login(data, &s);
    if (!s)
        return r;
    QJsonArray perms;
    for (const QString &p : s->permissions)
        perms.append(p);
    return Reply::ok(QJsonObject{{QStringLiteral("staffNo"), s->staffNo},
                                 {QStringLiteral("staffName"), s->name},
                                 {QStringLiteral("permissions"), perms}});
}

// ------------------------------------------------------------------------------------------
// rooms

VenueModel::RoomContext VenueModel::roomContext() const
{
    RoomContext x;
    for (const QJsonValue &v : m_roomTypes) {
        const QJsonObject o = v.toObject();
        x.kindNames.insert(o.value(QStringLiteral("kind")).toString(),
                           o.value(QStringLiteral("name")).toString());
        x.beds.insert(o.value(QStringLiteral("kind")).toString(), o.value(QStringLiteral("beds")).toInt(1));
    }
    for (const QJsonValue &v : m_floors)
        x.floorNames.insert(v.toObject().value(QStringLiteral("code")).toString(),
                            v.toObject().value(QStringLiteral("name")).toString());
    QHash<QString, QString> roomOfCard;
    for (const Room &r : m_rooms) {
        if (!r.groupId.isEmpty())
            x.groups[r.groupId] << r.code;
        if (inUse(r)) {
            for (const QString &c : r.cards)
                roomOfCard.insert(c, r.code);
        }
    }
    for (const OrderLine &l : m_orders) {
        const QString room = !l.cardNo.isEmpty() ? roomOfCard.value(l.cardNo) : l.roomNo;
        if (!room.isEmpty())
            x.due[room] += l.qty * l.price;
    }
    for (const Staff &s : m_staff) {
        if (s.technician && !s.clockRoom.isEmpty()
            && (s.workStatus == QLatin1String("5") || s.workStatus == QLatin1String("4")))
            x.staff[s.clockRoom].append(&s);
    }
    return x;
}

void VenueModel::writeRoom(QByteArray &out, const Room &r, const RoomContext &x) const
{
    const bool used = inUse(r);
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
    const QVector<const Staff *> serving = used ? x.staff.value(r.code) : QVector<const Staff *>();
    o.number("serviceCount", serving.size());
    o.number("orderCount", 0);
    o.key("cardList");
    out += '[';
    for (int i = 0; i < r.cards.size(); ++i) {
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

QJsonObject VenueModel::roomDetailJson(const Room &r) const
{
    QJsonArray cards;
    for (const QString &c : r.cards)
        cards.append(QJsonObject{{QStringLiteral("cardNo"), c},
                                 {QStringLiteral("info"), QString()},
                                 {QStringLiteral("info1"), QString()}});
    QJsonArray staffList;
    for (const Staff &s : m_staff) {
        if (!s.technician || s.clockRoom != r.code || s.lines.isEmpty() || !inUse(r))
            continue;
        QJsonArray items;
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

Reply VenueModel::takeCards(Room &r, const QJsonArray &cards, QJsonArray *errors)
{
    for (const QJsonValue &v : cards) {
        const QString no = v.toString();
        HandCard *c = card(no);
        if (!c)
            return Reply::fail(QStringLiteral("1050"), QStringLiteral("手牌[%1]不存在").arg(no));
        if (c->status == QLatin1String("0"))
            return Reply::fail(QStringLiteral("1051"), QStringLiteral("手牌[%1]未开牌").arg(c->cardNo));
        const QString other = roomOfCard(c->cardNo);
        if (!other.isEmpty() && other != r.code) {
            if (errors)
                errors->append(
                    QJsonObject{{QStringLiteral("cardNo"), c->cardNo}, {QStringLiteral("roomNo"), other}});
            return Reply::fail(QStringLiteral("1052"),
                               QStringLiteral("手牌[%1]已在房间%2").arg(c->cardNo, other));
        }
    }
    for (const QJsonValue &v : cards) {
        const QString no = card(v.toString())->cardNo;
        if (!r.cards.contains(no))
            r.cards << no;
    }
    return Reply::ok();
}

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
    trial.cards.clear();
    Reply taken = takeCards(trial, cards, nullptr);
    if (taken.code != QLatin1String("0"))
        return taken;
    trial.start = now();
    trial.orderId = nextId(QStringLiteral("RO"));
    trial.openedBy = str(data, "operCode");
    if (status == QLatin1String("11")) {
        trial.hours = qMax(1, num(data, "hours", 1));
        trial.planNo.clear();
    } else {
        trial.planNo = str(data, "planNo");
        trial.hours = 0;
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
    for (Staff &s : m_staff) {
        if (s.clockRoom == r.code)
            s.clockRoom.clear();
    }
}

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
        auto wanted = [&](const Room &r) {
            if (!status.isEmpty()) {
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
        out.reserve(700 * m_rooms.size() + 64);
        out += '[';
        bool firstGroup = true;
        if (num(data, "sortType") == 1) {
            for (const QJsonValue &tv : m_roomTypes) {
                const QString kind = tv.toObject().value(QStringLiteral("kind")).toString();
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
        QJsonArray out;
        for (const QJsonValue &p : m_plans)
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
        const QStringList list = strings(data.value(QStringLiteral("roomList")));
        if (list.size() < 2)
            return Reply::fail(QStringLiteral("1065"), QStringLiteral("请选择需要合并的房间"));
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
        for (const QString &c : list)
            need(c)->groupId = group;
        pushRooms();
        return Reply::ok();
    }
    Room *r = need(code);
    if (!r) {
        // set-clean takes the room id as well
        for (Room &o : m_rooms) {
            if (o.id == code)
                r = &o;
        }
        if (!r)
            return missing(code);
    }

    if (call == QLatin1String("/getRoomDetail"))
        return Reply::ok(roomDetailJson(*r));
    if (call == QLatin1String("/openMassRoom"))
        return openRoom(*r, QStringLiteral("11"), data, t);
    if (call == QLatin1String("/openRestRoom"))
        return openRoom(*r, QStringLiteral("12"), data, t);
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
    if (!inUse(*r))
        return Reply::fail(QStringLiteral("1066"), QStringLiteral("房间%1未开房").arg(r->code));

    if (call == QLatin1String("/changeRoom")) {
        Room *target = need(str(data, "newRoomNo"));
        if (!target)
            return missing(str(data, "newRoomNo"));
        if (target->status != QLatin1String("0") || target->isLock == QLatin1String("1"))
            return Reply::fail(QStringLiteral("1060"), QStringLiteral("房间%1不是空闲房").arg(target->code));
        const Room old = *r;
        const QString newStatus = str(data, "status").isEmpty() ? old.status : str(data, "status");
        target->status = newStatus;
        target->cards = old.cards;
        target->start = old.start;
        target->hours = old.hours;
        target->orderId = old.orderId;
        target->openedBy = old.openedBy;
        target->groupId = old.groupId;
        target->planNo = newStatus == QLatin1String("12") ? str(data, "planNo") : QString();
        if (newStatus == QLatin1String("12")) {
            for (const QJsonValue &p : m_plans) {
                if (p.toObject().value(QStringLiteral("code")).toString() == target->planNo)
                    target->hours = p.toObject().value(QStringLiteral("hours")).toInt();
            }
        }
        for (Staff &s : m_staff) {
            if (s.clockRoom == old.code)
                s.clockRoom = target->code;
        }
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
        if (r->status != (toRest ? QLatin1String("11") : QLatin1String("12")))
            return Reply::fail(QStringLiteral("1069"), QStringLiteral("房间状态已改变，请刷新"));
        QJsonArray cards = data.value(QStringLiteral("cards")).toArray();
        Room trial = *r;
        if (!cards.isEmpty()) {
            trial.cards.clear();
            Reply taken = takeCards(trial, cards, nullptr);
            if (taken.code != QLatin1String("0"))
                return taken;
        }
        if (toRest) {
            trial.planNo = str(data, "planNo");
            trial.hours = 0;
            for (const QJsonValue &p : m_plans) {
                if (p.toObject().value(QStringLiteral("code")).toString() == trial.planNo)
                    trial.hours = p.toObject().value(QStringLiteral("hours")).toInt();
            }
        } else {
            trial.planNo.clear();
            trial.hours = qMax(1, num(data, "hours", 1));
        }
        trial.status = toRest ? QStringLiteral("12") : QStringLiteral("11");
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
        for (const QString &c : moving) {
            if (!r->cards.contains(c))
                return Reply::fail(QStringLiteral("1070"),
                                   QStringLiteral("手牌[%1]不在房间%2").arg(c, r->code));
        }
        if (target->status == QLatin1String("0")) {
            target->status = r->status;
            target->start = now();
            target->hours = r->hours;
            target->planNo = r->planNo;
            target->orderId = nextId(QStringLiteral("RO"));
            target->openedBy = str(data, "operCode");
        } else if (!inUse(*target)) {
            return Reply::fail(QStringLiteral("1060"), QStringLiteral("房间%1不可用").arg(target->code));
        }
        for (const QString &c : moving) {
            r->cards.removeAll(c);
            if (!target->cards.contains(c))
                target->cards << c;
        }
        if (r->cards.isEmpty())
            vacate(*r, true);
        pushRooms();
        return Reply::ok();
    }
    if (call == QLatin1String("/restRoomAddTime")) {
        const int hours = num(data, "hours");
        if (hours <= 0)
            return Reply::fail(QStringLiteral("1071"), QStringLiteral("请输入续钟时长"));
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
        for (const Staff &s : m_staff) {
            if (s.clockRoom == r->code && s.workStatus == QLatin1String("5"))
                return Reply::fail(QStringLiteral("1072"), QStringLiteral("房间内有技师上钟，不能撤销开房"));
        }
        vacate(*r, false);
        pushRooms(r->code);
        return Reply::ok();
    }
    if (call == QLatin1String("/cancelGroup")) {
        if (r->groupId.isEmpty())
            return Reply::fail(QStringLiteral("1073"), QStringLiteral("房间%1不在团内").arg(r->code));
        const QString group = r->groupId;
        r->groupId.clear();
        int left = 0;
        for (const Room &o : m_rooms)
            left += o.groupId == group ? 1 : 0;
        if (left == 1) {
            for (Room &o : m_rooms) {
                if (o.groupId == group)
                    o.groupId.clear();
            }
        }
        pushRooms();
        return Reply::ok();
    }
    if (call == QLatin1String("/roomAddCard")) {
        QJsonArray errors;
        Room trial = *r;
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
        if (r->status == QLatin1String("12")) {
            for (const QJsonValue &p : m_plans) {
                const QJsonObject plan = p.toObject();
                if (plan.value(QStringLiteral("code")).toString() == r->planNo) {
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
        const bool all = r->cards.isEmpty();
        if (all)
            vacate(*r, true);
        pushRooms(r->code);
        return Reply::ok(QJsonObject{{QStringLiteral("allleave"), all}});
    }
    return Reply::fail(QStringLiteral("404"), QStringLiteral("接口不存在"));
}

// ------------------------------------------------------------------------------------------
// staff, system codes, locks, room calls

Reply VenueModel::staffCalls(const QString &call, const QJsonObject &data, const Terminal &t)
{
    if (call == QLatin1String("/getStaffList")) {
        const QString no = str(data, "staffNo");
        QJsonArray out;
        for (const Staff &s : m_staff) {
            if (!s.stopped && (no.isEmpty() || s.staffNo.startsWith(no)))
                out.append(QJsonObject{{QStringLiteral("staffNo"), s.staffNo},
                                       {QStringLiteral("staffName"), s.name}});
        }
        return Reply::ok(out);
    }
    if (call == QLatin1String("/getSysCode")) {
        if (str(data, "code") != QLatin1String("0049"))
            return Reply::ok(QJsonArray());
        QJsonArray out;
        for (const QJsonValue &v : m_occupyReasons)
            out.append(QJsonObject{{QStringLiteral("code"), v.toObject().value(QStringLiteral("code"))},
                                   {QStringLiteral("name"), v.toObject().value(QStringLiteral("name"))}});
        return Reply::ok(out);
    }
    if (call == QLatin1String("/cancelLock")) {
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
        if (n <= 0)
            return Reply::fail(QStringLiteral("1080"), QStringLiteral("请输入需要呼叫的数量"));
        Room *r = room(str(data, "roomId"));
        if (!r || !inUse(*r))
            return Reply::fail(QStringLiteral("1066"), QStringLiteral("房间未开房"));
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
    qint64 total = 0;
    for (const ClockLine &l : s.lines)
        total += l.timeMins;
    const qint64 left = s.workStatus == QLatin1String("5") && s.clockStart.isValid()
        ? total - s.clockStart.secsTo(now()) / 60
        : total;
    static const QHash<QString, QString> work{{QStringLiteral("0"), QStringLiteral("非技师")},
                                              {QStringLiteral("1"), QStringLiteral("空闲")},
                                              {QStringLiteral("4"), QStringLiteral("已派钟")},
                                              {QStringLiteral("5"), QStringLiteral("上钟")}};
    static const QStringList pz{QStringLiteral("轮钟"), QStringLiteral("点钟"), QStringLiteral("选钟"),
                                QStringLiteral("捡钟")};
    const int p = s.pzMode.toInt();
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

Reply VenueModel::startClock(Staff &s, const QJsonObject &data, bool direct)
{
    const QString itemCode = str(data, "itemCode");
    QJsonObject item;
    for (const QJsonValue &v : m_serviceItems) {
        if (v.toObject().value(QStringLiteral("itemCode")).toString() == itemCode)
            item = v.toObject();
    }
    if (item.isEmpty())
        return Reply::fail(QStringLiteral("1031"), QStringLiteral("服务项目不存在"));
    if (!s.skills.contains(itemCode))
        return Reply::fail(QStringLiteral("1032"), QStringLiteral("技师%1不能做该项目").arg(s.staffNo));
    const QString cardNo = str(data, "cardNo").isEmpty() ? s.clockCard : str(data, "cardNo");
    HandCard *c = card(cardNo);
    if (!c)
        return Reply::fail(QStringLiteral("1050"), QStringLiteral("手牌[%1]不存在").arg(cardNo));
    if (c->status == QLatin1String("0"))
        return Reply::fail(QStringLiteral("1051"), QStringLiteral("手牌[%1]未开牌").arg(c->cardNo));
    s.workStatus = QStringLiteral("5");
    s.clockCard = c->cardNo;
    s.clockRoom = str(data, "roomNo").isEmpty() ? (direct ? roomOfCard(c->cardNo) : s.clockRoom)
                                                : str(data, "roomNo");
    s.pzMode = str(data, "pzMode");
    if (direct)
        s.pushNo = str(data, "pushNo");
    s.clockStart = now();
    ClockLine l;
    l.orderId = s.lines.isEmpty() ? nextId(QStringLiteral("SO")) : s.lines.first().orderId;
    l.itemCode = itemCode;
    l.itemName = str(item, "itemName");
    l.unit = str(item, "unit");
    l.price = item.value(QStringLiteral("price")).toDouble();
    l.timeMins = num(item, "timeMins");
    l.pzMode = s.pzMode;
    l.start = s.clockStart;
    s.lines = {l};
    pushStaff(s.staffNo);
    if (!s.clockRoom.isEmpty())
        pushRooms(s.clockRoom);
    return Reply::ok();
}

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
            for (const QJsonValue &v : m_serviceItems) {
                if (v.toObject().value(QStringLiteral("itemCode")).toString() == item || item.isEmpty())
                    can = can || item.isEmpty();
            }
            if (!can)
                continue;
            const QJsonObject d = staffDetailJson(s);
            const qint64 wait = s.workStatus == QLatin1String("5")
                ? qMax<qint64>(0, d.value(QStringLiteral("leftMins")).toInt())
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
        Staff *s = staffById(str(data, "staffId"));
        if (!s)
            return Reply::fail(QStringLiteral("1030"), QStringLiteral("员工不存在"));
        if (call == QLatin1String("/updateStaffWorkStatus")) {
            const int status = num(data, "serverStatus");
            if (status == 1 && s->serverStatus == 1)
                return Reply::fail(QStringLiteral("1033"), QStringLiteral("该员工已在服务中"));
            if (status == 0 && s->serverStatus == 0)
                return Reply::fail(QStringLiteral("1034"), QStringLiteral("该员工未在服务中"));
            s->serverStatus = status;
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
    if (call == QLatin1String("/getStaffInfo")) {
        QJsonArray running;
        for (const ClockLine &l : s->lines) {
            static const QStringList pz{QStringLiteral("轮钟"), QStringLiteral("点钟"),
                                        QStringLiteral("选钟"), QStringLiteral("捡钟")};
            const int p = l.pzMode.toInt();
            running.append(QJsonObject{
                {QStringLiteral("orderId"), l.orderId},
                {QStringLiteral("itemCode"), l.itemCode},
                {QStringLiteral("itemName"), l.itemName},
                {QStringLiteral("qty"), 1.0},
                {QStringLiteral("price"), l.price},
                {QStringLiteral("orderStatus"), QStringLiteral("1")},
                {QStringLiteral("unit"), l.unit},
                {QStringLiteral("pzMode"), l.pzMode},
                {QStringLiteral("pzModeVal"), p >= 0 && p <= 3 && !l.pzMode.isEmpty() ? pz.at(p) : QString()},
                {QStringLiteral("timeMins"), l.timeMins},
                {QStringLiteral("isAdd"), l.isAdd ? 1 : 0}});
        }
        QJsonArray doable;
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
        if (s->workStatus != (direct ? QLatin1String("1") : QLatin1String("4")))
            return Reply::fail(QStringLiteral("1036"),
                               QStringLiteral("技师%1当前状态不能上钟").arg(s->staffNo));
        return startClock(*s, data, direct);
    }
    const bool running = s->workStatus == QLatin1String("5");
    if (!running)
        return Reply::fail(QStringLiteral("1037"), QStringLiteral("技师%1未上钟").arg(s->staffNo));
    auto lineOf = [&](const QString &orderId) -> ClockLine * {
        for (ClockLine &l : s->lines) {
            if (l.orderId == orderId)
                return &l;
        }
        return nullptr;
    };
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
        const int n = qMax(1, num(data, "num", 1));
        for (int i = 0; i < n; ++i) {
            ClockLine l;
            l.orderId = nextId(QStringLiteral("SO"));
            l.itemCode = str(item, "itemCode");
            l.itemName = str(item, "itemName");
            l.unit = str(item, "unit");
            l.price = item.value(QStringLiteral("price")).toDouble();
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
        s->clockCard = c->cardNo;
        const QString roomNo = roomOfCard(c->cardNo);
        if (!roomNo.isEmpty())
            s->clockRoom = roomNo;
    } else if (call == QLatin1String("/changeServer")) {
        ClockLine *l = lineOf(str(data, "orderId"));
        const QJsonObject item = itemOf(str(data, "itemCode"));
        if (!l || item.isEmpty())
            return Reply::fail(QStringLiteral("1038"), QStringLiteral("服务项目不存在"));
        l->itemCode = str(item, "itemCode");
        l->itemName = str(item, "itemName");
        l->price = item.value(QStringLiteral("price")).toDouble();
        l->timeMins = num(item, "timeMins");
    } else if (call == QLatin1String("/changeAssignType")) {
        const QString type = str(data, "newType");
        if (type.size() != 1 || type < QLatin1String("0") || type > QLatin1String("3"))
            return Reply::fail(QStringLiteral("1039"), QStringLiteral("钟类型错误"));
        s->pzMode = type;
        for (ClockLine &l : s->lines)
            l.pzMode = type;
    } else if (call == QLatin1String("/chargeBack")) {
        const QString orderId = str(data, "orderId");
        const int before = s->lines.size();
        s->lines.erase(std::remove_if(s->lines.begin(), s->lines.end(),
                                      [&](const ClockLine &l) { return l.orderId == orderId; }),
                       s->lines.end());
        if (s->lines.size() == before)
            return Reply::fail(QStringLiteral("1038"), QStringLiteral("未找到该钟单"));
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
        QDateTime at = s->clockStart;
        for (const ClockLine &l : s->lines) {
            total += l.timeMins;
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
            o.orderId = l.orderId;
            o.lineId = nextId(QStringLiteral("OL"));
            o.itemCode = l.itemCode;
            o.itemName = l.itemName;
            o.qty = 1;
            o.price = l.price;
            o.unit = l.unit;
            o.departNo = QStringLiteral("D03");
            o.staffNo = s->staffNo;
            o.cardNo = s->clockCard;
            o.isJsxm = QStringLiteral("1");
            o.pzMode = l.pzMode.isEmpty() ? QStringLiteral("0") : l.pzMode;
            o.workMode = l.isAdd ? QStringLiteral("1") : QStringLiteral("0");
            o.createTime = text(now());
            o.deviceNo = t.deviceNo;
            m_orders.append(o);
        }
        const qint64 elapsed = s->clockStart.isValid() ? s->clockStart.secsTo(now()) / 60 : 0;
        const QJsonObject summary{{QStringLiteral("staffNo"), s->staffNo},
                                  {QStringLiteral("roomNo"), s->clockRoom},
                                  {QStringLiteral("cardNo"), s->clockCard},
                                  {QStringLiteral("surplus"), int(total - elapsed)},
                                  {QStringLiteral("list"), lines}};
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
    pushStaff(s->staffNo);
    if (!s->clockRoom.isEmpty())
        pushRooms(s->clockRoom);
    return Reply::ok();
}

// ------------------------------------------------------------------------------------------
// items and orders

QJsonObject VenueModel::itemJson(const QJsonObject &o) const
{
    QJsonArray deps;
    for (const QString &d : strings(o.value(QStringLiteral("dep"))))
        deps.append(d);
    auto flag = [&](const char *key) {
        return o.value(QLatin1String(key)).toBool() ? QStringLiteral("1") : QStringLiteral("0");
    };
    return QJsonObject{
        {QStringLiteral("code"), str(o, "code")},
        {QStringLiteral("name"), str(o, "name")},
        {QStringLiteral("price"), o.value(QStringLiteral("price")).toDouble()},
        {QStringLiteral("itemType"), str(o, "type")},
        {QStringLiteral("unit"), str(o, "unit")},
        {QStringLiteral("isJsxm"),
         o.contains(QStringLiteral("jsxm")) ? QStringLiteral("1") : QStringLiteral("0")},
        {QStringLiteral("isTemp"), flag("temp")},
        {QStringLiteral("isMethod"),
         o.value(QStringLiteral("tastes")).toArray().isEmpty() ? QStringLiteral("0") : QStringLiteral("1")},
        {QStringLiteral("kind"), str(o, "kind")},
        {QStringLiteral("onType"), str(o, "type")},
        {QStringLiteral("isDeskNo"), flag("deskNo")},
        {QStringLiteral("departments"), deps},
        {QStringLiteral("isWeighed"), flag("weighed")},
        {QStringLiteral("img"), QString()}};
}

QJsonObject VenueModel::oldOrderJson(const OrderLine &l) const
{
    const Staff *s = staffByNo(l.staffNo);
    return QJsonObject{{QStringLiteral("itemCode"), l.itemCode},
                       {QStringLiteral("itemName"), l.itemName},
                       {QStringLiteral("qty"), l.qty},
                       {QStringLiteral("price"), l.price},
                       {QStringLiteral("orderId"), l.orderId},
                       {QStringLiteral("departNo"), l.departNo},
                       {QStringLiteral("departName"), departName(l.departNo)},
                       {QStringLiteral("staffNo"), l.staffNo},
                       {QStringLiteral("staffName"), s ? s->name : QString()},
                       {QStringLiteral("createTime"), l.createTime},
                       {QStringLiteral("amount"), l.qty * l.price},
                       {QStringLiteral("isFree"), l.isFree ? QStringLiteral("1") : QStringLiteral("0")},
                       {QStringLiteral("isBasicItem"), QStringLiteral("0")},
                       {QStringLiteral("pkgCode"), l.pkgCode},
                       {QStringLiteral("isJsxm"), l.isJsxm},
                       {QStringLiteral("pzMode"), l.pzMode},
                       {QStringLiteral("isAdd"), l.workMode},
                       {QStringLiteral("workMode"), l.workMode},
                       {QStringLiteral("overworkMode"), QStringLiteral("0")}};
}

QJsonArray VenueModel::linesOf(const QString &cardNo, const QString &roomNo, double *amount) const
{
    QJsonArray out;
    double sum = 0;
    for (const OrderLine &l : m_orders) {
        if ((!cardNo.isEmpty() && l.cardNo == cardNo)
            || (!roomNo.isEmpty() && l.roomNo == roomNo && l.cardNo.isEmpty())) {
            out.append(oldOrderJson(l));
            sum += l.qty * l.price;
        }
    }
    if (amount)
        *amount = sum;
    return out;
}

Reply VenueModel::saveOrder(const QJsonObject &data, const Terminal &t, HandCard *c, Room *r)
{
    const QJsonArray items = data.value(QStringLiteral("items")).toArray();
    if (items.isEmpty())
        return Reply::fail(QStringLiteral("1090"), QStringLiteral("请录入消费项目"));
    const QString orderId = nextId(QStringLiteral("OD"));
    const QString stamp = text(now());
    QVector<OrderLine> added;
    QVector<int> refunds;
    for (const QJsonValue &v : items) {
        const QJsonObject line = v.toObject();
        const int status = num(line, "status", 1);
        const QString code = str(line, "itemCode").isEmpty() ? str(line, "id") : str(line, "itemCode");
        if (status == 2) {
            const QString refOrder = str(line, "orderId");
            int found = -1;
            for (int i = 0; i < m_orders.size() && found < 0; ++i) {
                const OrderLine &o = m_orders.at(i);
                if (o.orderId == refOrder && o.itemCode == code && o.qty > 0 && !refunds.contains(i))
                    found = i;
            }
            if (found < 0)
                return Reply::fail(QStringLiteral("1091"), QStringLiteral("未找到需要退单的项目"));
            if (!m_orders.at(found).pkgCode.isEmpty())
                return Reply::fail(QStringLiteral("1092"), QStringLiteral("套票项目不能退单"));
            refunds.append(found);
            continue;
        }
        const auto it = m_itemIndex.constFind(code);
        if (it == m_itemIndex.constEnd())
            return Reply::fail(QStringLiteral("1093"), QStringLiteral("项目[%1]不存在").arg(code));
        const QJsonObject item = m_items.at(*it);
        OrderLine l;
        l.orderId = orderId;
        l.lineId = nextId(QStringLiteral("OL"));
        l.itemCode = code;
        l.itemName = str(item, "name");
        l.unit = str(item, "unit");
        l.qty = line.value(QStringLiteral("num")).toDouble(1);
        if (l.qty <= 0)
            return Reply::fail(QStringLiteral("1094"), QStringLiteral("数量必须大于0"));
        l.price = status == 3
            ? 0
            : (item.value(QStringLiteral("temp")).toBool() || line.contains(QStringLiteral("price"))
                   ? line.value(QStringLiteral("price")).toDouble()
                   : item.value(QStringLiteral("price")).toDouble());
        l.isFree = status == 3;
        l.departNo = str(line, "departNo").isEmpty() ? strings(item.value(QStringLiteral("dep"))).value(0)
                                                     : str(line, "departNo");
        l.staffNo = str(line, "staffNo").isEmpty()
            ? (str(line, "achiNo").isEmpty() ? str(data, "operCode") : str(line, "achiNo"))
            : str(line, "staffNo");
        l.createTime = stamp;
        l.isJsxm = item.contains(QStringLiteral("jsxm")) ? QStringLiteral("1") : QStringLiteral("0");
        l.pzMode = str(line, "pzMode").isEmpty()
            ? (str(line, "type").isEmpty() ? QStringLiteral("0") : str(line, "type"))
            : str(line, "pzMode");
        l.workMode = num(line, "isAdd") == 1 ? QStringLiteral("1") : QStringLiteral("0");
        l.cardNo = c ? c->cardNo : QString();
        l.roomNo = r ? r->code : (c ? roomOfCard(c->cardNo) : QString());
        l.deskNo = str(line, "deskNo");
        l.deviceNo = t.deviceNo;
        added.append(l);
    }
    std::sort(refunds.begin(), refunds.end(), std::greater<int>());
    for (int i : refunds) {
        const OrderLine gone = m_orders.at(i);
        m_stock[gone.departNo][gone.itemCode] += gone.qty;
        m_orders.remove(i);
    }
    for (const OrderLine &l : added) {
        if (m_stock.contains(l.departNo) && m_stock[l.departNo].contains(l.itemCode)
            && l.isJsxm != QLatin1String("1"))
            m_stock[l.departNo][l.itemCode] -= l.qty;
        m_orders.append(l);
    }
    QString roomNo = r ? r->code : (c ? roomOfCard(c->cardNo) : QString());
    if (!roomNo.isEmpty())
        pushRooms(roomNo);
    QString area;
    for (const OrderLine &l : added)
        area = departName(l.departNo);
    return Reply::ok(QJsonObject{{QStringLiteral("orderArea"), area},
                                 {QStringLiteral("orderDate"), stamp},
                                 {QStringLiteral("workNo"), str(data, "operCode")},
                                 {QStringLiteral("roomNo"), roomNo},
                                 {QStringLiteral("deskNo"), QString()},
                                 {QStringLiteral("mode"), num(data, "mode")}});
}

Reply VenueModel::orders(const QString &call, const QJsonObject &data, const Terminal &t)
{
    if (call == QLatin1String("/getTypeList"))
        return Reply::ok(m_itemTypes);
    if (call == QLatin1String("/getDepartments"))
        return Reply::ok(m_departments);
    if (call == QLatin1String("/getItemList")) {
        QStringList departs = strings(data.value(QStringLiteral("departList")));
        if (!str(data, "selAreaId").isEmpty())
            departs = QStringList{str(data, "selAreaId")};
        const QString type = str(data, "onType").isEmpty() ? str(data, "typeId") : str(data, "onType");
        const QString plu = str(data, "plu").isEmpty() ? str(data, "plucode") : str(data, "plu");
        const QString bar = str(data, "barCode");
        QJsonArray out;
        for (const QJsonObject &o : m_items) {
            if (!type.isEmpty() && str(o, "type") != type)
                continue;
            if (!plu.isEmpty() && !str(o, "code").startsWith(plu))
                continue;
            if (!bar.isEmpty() && str(o, "code") != bar)
                continue;
            if (!departs.isEmpty()) {
                bool any = false;
                for (const QString &d : strings(o.value(QStringLiteral("dep"))))
                    any = any || departs.contains(d);
                if (!any)
                    continue;
            }
            out.append(itemJson(o));
        }
        return Reply::ok(out);
    }
    if (call == QLatin1String("/getTagList")) {
        const auto it = m_itemIndex.constFind(str(data, "itemCode"));
        QJsonArray out;
        if (it != m_itemIndex.constEnd()) {
            const QStringList groups = strings(m_items.at(*it).value(QStringLiteral("tastes")));
            for (const QJsonValue &g : m_tasteGroups) {
                if (groups.contains(g.toObject().value(QStringLiteral("code")).toString()))
                    out.append(g);
            }
        }
        return Reply::ok(out);
    }
    if (call == QLatin1String("/getCardOrderInfo")) {
        HandCard *c = cardFrom(data);
        if (!c) {
            if (str(data, "cardUid").isEmpty() && str(data, "cardNo").isEmpty()
                && str(data, "cardno").isEmpty())
                return Reply::fail(QStringLiteral("1055"), QStringLiteral("请输入手牌号"));
            return Reply::ok(
                QJsonObject{{QStringLiteral("amount"), 0}, {QStringLiteral("orderList"), QJsonArray()}});
        }
        if (num(data, "lockMode") == 1) {
            if (!c->lockedBy.isEmpty() && c->lockedBy != t.deviceNo)
                return Reply::fail(QStringLiteral("1056"),
                                   QStringLiteral("手牌[%1]正在其他终端操作").arg(c->cardNo));
            c->lockedBy = t.deviceNo;
        }
        double amount = 0;
        const QJsonArray lines = linesOf(c->cardNo, QString(), &amount);
        return Reply::ok(QJsonObject{{QStringLiteral("cardInfo"),
                                      QJsonObject{{QStringLiteral("cardNo"), c->cardNo},
                                                  {QStringLiteral("kind"), c->kind},
                                                  {QStringLiteral("status"), c->status},
                                                  {QStringLiteral("remark"), c->remark}}},
                                     {QStringLiteral("amount"), amount},
                                     {QStringLiteral("orderList"), lines}});
    }
    if (call == QLatin1String("/getHisRoomOrderInfo")) {
        Room *r = room(str(data, "roomNo"));
        if (!r || !inUse(*r))
            return Reply::ok(
                QJsonObject{{QStringLiteral("amount"), 0}, {QStringLiteral("orderList"), QJsonArray()}});
        if (num(data, "lockMode") == 1) {
            if (!r->lockedBy.isEmpty() && r->lockedBy != t.deviceNo)
                return Reply::fail(QStringLiteral("1056"),
                                   QStringLiteral("房间%1正在其他终端操作").arg(r->code));
            r->lockedBy = t.deviceNo;
        }
        double amount = 0;
        const QJsonArray lines = linesOf(QString(), r->code, &amount);
        return Reply::ok(QJsonObject{{QStringLiteral("amount"), amount},
                                     {QStringLiteral("orderList"), lines},
                                     {QStringLiteral("roomInfo"),
                                      QJsonObject{{QStringLiteral("roomNo"), r->code},
                                                  {QStringLiteral("status"), r->status},
                                                  {QStringLiteral("orderId"), r->orderId}}}});
    }
    if (call == QLatin1String("/saveHandCardOrder")) {
        HandCard *c = str(data, "hardCardId").isEmpty() ? card(str(data, "cardNo"))
                                                        : card(str(data, "hardCardId"));
        if (!c)
            return Reply::fail(QStringLiteral("1050"), QStringLiteral("手牌不存在"));
        if (c->status == QLatin1String("0"))
            return Reply::fail(QStringLiteral("1051"), QStringLiteral("手牌[%1]未开牌").arg(c->cardNo));
        if (!c->lockedBy.isEmpty() && c->lockedBy != t.deviceNo)
            return Reply::fail(QStringLiteral("1056"),
                               QStringLiteral("手牌[%1]正在其他终端操作").arg(c->cardNo));
        return saveOrder(data, t, c, nullptr);
    }
    if (call == QLatin1String("/saveHisRoomOrder")) {
        Room *r = nullptr;
        for (Room &o : m_rooms) {
            if (!o.orderId.isEmpty() && o.orderId == str(data, "roomUid"))
                r = &o;
        }
        if (!r)
            return Reply::fail(QStringLiteral("1066"), QStringLiteral("房间未开房"));
        return saveOrder(data, t, nullptr, r);
    }
    if (call == QLatin1String("/getRePrintOrderList")) {
        QJsonArray out;
        const QString orderId = str(data, "orderId");
        for (const OrderLine &l : m_orders) {
            if (l.orderId != orderId)
                continue;
            out.append(QJsonObject{{QStringLiteral("itemName"), l.itemName},
                                   {QStringLiteral("staffNo"), l.staffNo},
                                   {QStringLiteral("qty"), l.qty},
                                   {QStringLiteral("amount"), l.qty * l.price},
                                   {QStringLiteral("itemCode"), l.itemCode},
                                   {QStringLiteral("createTime"), l.createTime},
                                   {QStringLiteral("cardNo"), l.cardNo},
                                   {QStringLiteral("pzMode"), l.pzMode},
                                   {QStringLiteral("isAdd"), l.workMode},
                                   {QStringLiteral("workMode"), l.workMode},
                                   {QStringLiteral("overworkMode"), QStringLiteral("0")},
                                   {QStringLiteral("num"), l.cardNo.isEmpty() ? l.roomNo : l.cardNo}});
        }
        return Reply::ok(out);
    }
    if (call == QLatin1String("/getDepartStocks")) {
        const QStringList departs = strings(data.value(QStringLiteral("departs")));
        if (departs.isEmpty())
            return Reply::fail(QStringLiteral("1095"), QStringLiteral("请先选择部门"));
        const bool zeros = num(data, "type") == 1;
        QJsonArray out;
        for (const QString &d : departs) {
            QJsonArray lines;
            const QMap<QString, double> stock = m_stock.value(d);
            for (auto it = stock.begin(); it != stock.end(); ++it) {
                const QJsonObject item = m_items.at(m_itemIndex.value(it.key()));
                if (item.contains(QStringLiteral("jsxm")) || (!zeros && qFuzzyIsNull(it.value())))
                    continue;
                lines.append(QJsonObject{
                    {QStringLiteral("code"), it.key()},
                    {QStringLiteral("name"), str(item, "name")},
                    {QStringLiteral("num"), it.value()},
                    {QStringLiteral("amount"),
                     QString::number(it.value() * item.value(QStringLiteral("price")).toDouble(), 'f', 2)},
                    {QStringLiteral("unit"), str(item, "unit")}});
            }
            out.append(QJsonObject{{QStringLiteral("departNo"), d},
                                   {QStringLiteral("departName"), departName(d)},
                                   {QStringLiteral("list"), lines}});
        }
        return Reply::ok(out);
    }
    if (call == QLatin1String("/getSellSumList")) {
        const QDateTime from =
            QDateTime::fromString(str(data, "startTime"), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        const QDateTime to =
            QDateTime::fromString(str(data, "endTime"), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        const QString staffNo = str(data, "staffNo");
        const QString depart = str(data, "departNo");
        const bool local = data.value(QStringLiteral("selectLocal")).toBool();
        const bool oneItem = num(data, "isOneItem") == 1;
        QMap<QString, QJsonArray> byDept;
        QMap<QString, QPair<double, double>> totals;
        for (const OrderLine &l : m_orders) {
            const QDateTime at = QDateTime::fromString(l.createTime, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
            if ((from.isValid() && at < from) || (to.isValid() && at > to))
                continue;
            if ((!staffNo.isEmpty() && l.staffNo != staffNo) || (!depart.isEmpty() && l.departNo != depart))
                continue;
            if (local && l.deviceNo != t.deviceNo)
                continue;
            const Staff *s = staffByNo(l.staffNo);
            QJsonArray &list = byDept[l.departNo];
            bool merged = false;
            if (oneItem) {
                for (int i = 0; i < list.size(); ++i) {
                    QJsonObject o = list.at(i).toObject();
                    if (o.value(QStringLiteral("itemNo")).toString() == l.itemCode) {
                        o.insert(QStringLiteral("num"), o.value(QStringLiteral("num")).toDouble() + l.qty);
                        o.insert(QStringLiteral("amount"),
                                 o.value(QStringLiteral("amount")).toDouble() + l.qty * l.price);
                        list[i] = o;
                        merged = true;
                    }
                }
            }
            if (!merged)
                list.append(QJsonObject{
                    {QStringLiteral("itemNo"), l.itemCode},
                    {QStringLiteral("itemName"), l.itemName},
                    {QStringLiteral("num"), l.qty},
                    {QStringLiteral("price"), l.price},
                    {QStringLiteral("unit"), l.unit},
                    {QStringLiteral("amount"), l.qty * l.price},
                    {QStringLiteral("createTime"), l.createTime},
                    {QStringLiteral("statusVal"), l.isFree ? QStringLiteral("赠送") : QStringLiteral("正常")},
                    {QStringLiteral("isParent"), false},
                    {QStringLiteral("cardNo"), oneItem ? QString() : l.cardNo},
                    {QStringLiteral("roomNo"), oneItem ? QString() : l.roomNo},
                    {QStringLiteral("staffNo"), l.staffNo},
                    {QStringLiteral("staffName"), s ? s->name : QString()}});
            totals[l.departNo].first += l.qty;
            totals[l.departNo].second += l.qty * l.price;
        }
        QJsonArray out;
        for (auto it = byDept.begin(); it != byDept.end(); ++it)
            out.append(QJsonObject{{QStringLiteral("departNo"), it.key()},
                                   {QStringLiteral("departName"), departName(it.key())},
                                   {QStringLiteral("totalNum"), totals.value(it.key()).first},
                                   {QStringLiteral("totalAmount"), totals.value(it.key()).second},
                                   {QStringLiteral("list"), it.value()},
                                   {QStringLiteral("parentList"), QJsonArray()}});
        return Reply::ok(out);
    }
    if (call == QLatin1String("/getHardCardAssessOrders")) {
        HandCard *c = cardFrom(data);
        if (!c)
            return Reply::fail(QStringLiteral("1050"), QStringLiteral("手牌不存在"));
        QJsonArray pending;
        QString techNo;
        for (const OrderLine &l : m_orders) {
            if (l.cardNo == c->cardNo && l.isJsxm == QLatin1String("1") && !l.assessed) {
                pending.append(QJsonObject{{QStringLiteral("hardOrderId"), l.lineId},
                                           {QStringLiteral("name"), l.itemName},
                                           {QStringLiteral("num"), int(l.qty)}});
                techNo = l.staffNo;
            }
        }
        if (pending.isEmpty())
            return Reply::fail(QStringLiteral("1096"), QStringLiteral("该手牌没有待评价的服务"));
        const Staff *s = staffByNo(techNo);
        return Reply::ok(QJsonObject{
            {QStringLiteral("assessInfos"), m_assessOptions},
            {QStringLiteral("assessOrders"), pending},
            {QStringLiteral("hardCardInfo"),
             QJsonObject{{QStringLiteral("cardNo"), c->cardNo}, {QStringLiteral("hardCardId"), c->uid}}},
            {QStringLiteral("staffUserInfo"),
             QJsonObject{{QStringLiteral("id"), s ? s->id : QString()}, {QStringLiteral("code"), techNo}}}});
    }
    if (call == QLatin1String("/assessHardCardOrders")) {
        const QJsonArray marks = data.value(QStringLiteral("hardOrderAssess")).toArray();
        if (marks.isEmpty())
            return Reply::fail(QStringLiteral("1097"), QStringLiteral("请选择评价"));
        for (const QJsonValue &m : marks) {
            const QString id = m.toObject().value(QStringLiteral("hardOrderId")).toString();
            for (OrderLine &l : m_orders) {
                if (l.lineId == id)
                    l.assessed = true;
            }
        }
        return Reply::ok();
    }
    if (call == QLatin1String("/getHardCardCallList"))
        return Reply::ok(QJsonObject{{QStringLiteral("waitCallInfos"), QJsonArray()},
                                     {QStringLiteral("callInfos"), QJsonArray()}});
    if (call == QLatin1String("/getMqttCallInfoDataByKey"))
        return Reply::ok(QJsonArray());
    if (call == QLatin1String("/completeWaitCall"))
        return Reply::ok(QJsonObject{
            {QStringLiteral("staffUserInfo"),
             QJsonObject{{QStringLiteral("id"), QString()}, {QStringLiteral("code"), QString()}}},
            {QStringLiteral("hardCardInfo"),
             QJsonObject{{QStringLiteral("cardNo"), QString()}, {QStringLiteral("hardCardId"), QString()}}}});
    if (call == QLatin1String("/getHelpCallBashApiLogPageList"))
        return Reply::ok(QJsonObject{{QStringLiteral("total"), 0}, {QStringLiteral("list"), QJsonArray()}});
    // the wait-call operations and the start of a bath-assistance service
    return Reply::ok();
}

// ------------------------------------------------------------------------------------------
// queues and hand cards

QJsonObject VenueModel::cardDetailJson(const HandCard &c) const
{
    QJsonArray rooms;
    const QString r = roomOfCard(c.cardNo);
    if (!r.isEmpty())
        rooms.append(r);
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
    const QJsonObject d = staffDetailJson(s);
    const QString item = s.lines.isEmpty() ? QString() : s.lines.first().itemCode;
    return QJsonObject{
        {QStringLiteral("staffNo"), s.staffNo},
        {QStringLiteral("pzMode"), s.pzMode},
        {QStringLiteral("pzModeVal"), d.value(QStringLiteral("pzModeVal"))},
        {QStringLiteral("status"), s.workStatus},
        {QStringLiteral("statusVal"), d.value(QStringLiteral("workStatusVal"))},
        {QStringLiteral("itemNo"), item},
        {QStringLiteral("itemName"), s.lines.isEmpty() ? QString() : s.lines.first().itemName},
        {QStringLiteral("leftMins"),
         s.workStatus == QLatin1String("5") ? d.value(QStringLiteral("leftMins")).toInt() : 0},
        {QStringLiteral("waitMins"),
         s.workStatus == QLatin1String("4") && s.clockStart.isValid() ? s.clockStart.secsTo(now()) / 60 : 0},
        {QStringLiteral("cardNo"), s.clockCard},
        {QStringLiteral("roomNo"), s.clockRoom}};
}

Reply VenueModel::callBathNext(const QJsonObject &data, const Terminal &t)
{
    const QString pos = str(data, "posNo").isEmpty() ? t.posNum : str(data, "posNo");
    QVector<QueueEntry> &q = bathQueue(pos);
    const QString orderId = str(data, "orderId");
    int count = num(data, "count");
    QVector<int> picked;
    if (!orderId.isEmpty() || count == 0) {
        for (int i = 0; i < q.size(); ++i) {
            if (q.at(i).orderId == orderId)
                picked << i;
        }
        if (picked.isEmpty())
            return Reply::fail(QStringLiteral("1100"), QStringLiteral("请选择需要叫号的手牌"));
    } else {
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
    for (int i : picked) {
        QueueEntry &e = q[i];
        e.state = QueueEntry::Called;
        e.callCount += 1;
        e.lastCall = now();
        calls.append(QJsonObject{{QStringLiteral("cardNo"), e.cardNo},
                                 {QStringLiteral("roomNo"), roomOfCard(e.cardNo)},
                                 {QStringLiteral("itemName"), QStringLiteral("助浴")}});
    }
    push(QStringLiteral("ZYCALL_QUEUE_") + pos);
    push(QStringLiteral("ZYCALL_DATA_") + pos,
         QString::fromUtf8(QJsonDocument(calls).toJson(QJsonDocument::Compact)));
    return Reply::ok();
}

Reply VenueModel::queues(const QString &call, const QJsonObject &data, const Terminal &t)
{
    const QString pos = str(data, "posNo").isEmpty() ? t.posNum : str(data, "posNo");
    auto bathChanged = [&] { push(QStringLiteral("ZYCALL_QUEUE_") + pos); };
    auto ruvaChanged = [&] {
        for (const QString &p : terminalPositions())
            push(QStringLiteral("CALL_V5_QUEUE_") + p);
    };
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
        return Reply::ok(QJsonObject{{QStringLiteral("cardno"), c->cardNo},
                                     {QStringLiteral("ticketNum"), c->ticketNum},
                                     {QStringLiteral("selfNum"), c->selfNum},
                                     {QStringLiteral("id"), QStringLiteral("SF") + c->uid}});
    }
    if (call == QLatin1String("/selfInput")) {
        const QString id = str(data, "id");
        HandCard *c = id.startsWith(QLatin1String("SF")) ? card(id.mid(2)) : nullptr;
        if (!c)
            return Reply::fail(QStringLiteral("1050"), QStringLiteral("手牌不存在"));
        c->selfNum += 1;
        m_selfEntries.append(QJsonObject{{QStringLiteral("cardNo"), c->cardNo},
                                         {QStringLiteral("itemName"), QStringLiteral("自助入场")},
                                         {QStringLiteral("createtime"), text(now())},
                                         {QStringLiteral("deviceNo"), t.deviceNo},
                                         {QStringLiteral("cardType"), c->kind},
                                         {QStringLiteral("cardTypeName"), c->kindName}});
        return Reply::ok();
    }
    if (call == QLatin1String("/getTrmSelfOdrSum")) {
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
        return Reply::ok(QJsonObject{{QStringLiteral("cardNo"), c->cardNo},
                                     {QStringLiteral("checkinTime"), c->checkinTime},
                                     {QStringLiteral("qrcode"),
                                      QStringLiteral("https://wx.example.invalid/bind?store=%1&card=%2&t=%3")
                                          .arg(m_appid, c->uid)
                                          .arg(now().toSecsSinceEpoch())}});
    }

    // bath-assistance queue
    if (call == QLatin1String("/getBathQueueList")) {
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
        const QDate day = now().date().addDays(num(data, "dateType", 1) == 2 ? -1 : 0);
        QJsonArray list;
        for (const QJsonValue &v : m_passLog) {
            if (v.toObject()
                    .value(QStringLiteral("createTime"))
                    .toString()
                    .startsWith(day.toString(QStringLiteral("yyyy-MM-dd"))))
                list.append(v);
        }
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
        for (const QueueEntry &e : bathQueue(pos)) {
            if (e.cardNo == c->cardNo && e.state != QueueEntry::Called && num(data, "isSame") != 1)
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
        const int i = findBath(str(data, "orderId"));
        if (i < 0)
            return gone();
        QVector<QueueEntry> &q = bathQueue(pos);
        if (call == QLatin1String("/cancelBathQueue") || call == QLatin1String("/finishBathQueue")) {
            q.remove(i);
        } else if (call == QLatin1String("/recallBathQueue")) {
            QJsonObject d = data;
            d.insert(QStringLiteral("count"), 0);
            return callBathNext(d, t);
        } else if (call == QLatin1String("/crossBathQueue")) {
            q[i].state = QueueEntry::Passed;
            q[i].lastCall = now();
            const Staff *op = staffByNo(str(data, "operCode"));
            const HandCard *c = card(q[i].cardNo);
            m_passLog.append(QJsonObject{{QStringLiteral("cardNo"), q[i].cardNo},
                                         {QStringLiteral("cardName"), c ? c->kindName : QString()},
                                         {QStringLiteral("ext"), QStringLiteral("过号")},
                                         {QStringLiteral("operNo"), str(data, "operCode")},
                                         {QStringLiteral("operName"), op ? op->name : QString()},
                                         {QStringLiteral("deviceName"), t.terminalName},
                                         {QStringLiteral("createTime"), text(now())}});
        } else {
            const int type = num(data, "type");
            if (type == 3 || type == 4) {
                q[i].high = type == 3;
            } else if (type == 1 || type == 2) {
                const int step = type == 1 ? -1 : 1;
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
        for (const QJsonValue &v : m_serviceItems) {
            if (v.toObject().value(QStringLiteral("itemCode")).toString() == e.itemNo)
                e.itemName = v.toObject().value(QStringLiteral("itemName")).toString();
        }
        if (e.itemName.isEmpty())
            return Reply::fail(QStringLiteral("1031"), QStringLiteral("请选择服务项目"));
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
        const QJsonArray calls{QJsonObject{{QStringLiteral("cardNo"), str(data, "cardNo")},
                                           {QStringLiteral("roomNo"), str(data, "roomNo")},
                                           {QStringLiteral("itemName"), str(data, "itemName")}}};
        push(QStringLiteral("CALL_V5_DATA_") + pos,
             QString::fromUtf8(QJsonDocument(calls).toJson(QJsonDocument::Compact)));
        return Reply::ok();
    }
    if (call == QLatin1String("/callNextRuvaZ5Queue")) {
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
        Staff *tech = e.staffNum.isEmpty() ? nullptr : staff(e.staffNum);
        if (!tech) {
            for (Staff &s : m_staff) {
                if (!tech && s.technician && !s.stopped && s.workStatus == QLatin1String("1")
                    && s.skills.contains(e.itemNo))
                    tech = &s;
            }
        }
        if (!tech || tech->workStatus != QLatin1String("1"))
            return Reply::fail(QStringLiteral("1104"), QStringLiteral("暂无空闲技师"));
        const QString roomNo = str(data, "roomNo").isEmpty() ? roomOfCard(e.cardNo) : str(data, "roomNo");
        tech->workStatus = QStringLiteral("4");
        tech->clockCard = e.cardNo;
        tech->clockRoom = roomNo;
        tech->pzMode = e.type == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("0");
        tech->clockStart = now();
        ClockLine l;
        l.orderId = nextId(QStringLiteral("SO"));
        l.itemCode = e.itemNo;
        l.itemName = e.itemName;
        for (const QJsonValue &v : m_serviceItems) {
            if (v.toObject().value(QStringLiteral("itemCode")).toString() == e.itemNo) {
                l.price = v.toObject().value(QStringLiteral("price")).toDouble();
                l.timeMins = v.toObject().value(QStringLiteral("timeMins")).toInt();
                l.unit = v.toObject().value(QStringLiteral("unit")).toString();
            }
        }
        l.pzMode = tech->pzMode;
        tech->lines = {l};
        const QJsonArray calls{QJsonObject{{QStringLiteral("cardNo"), e.cardNo},
                                           {QStringLiteral("roomNo"), roomNo},
                                           {QStringLiteral("itemName"), e.itemName}}};
        m_ruva.remove(i);
        ruvaChanged();
        pushStaff(tech->staffNo);
        for (const QString &p : terminalPositions())
            push(QStringLiteral("CALL_V5_DATA_") + p,
                 QString::fromUtf8(QJsonDocument(calls).toJson(QJsonDocument::Compact)));
        return Reply::ok();
    }
    if (call == QLatin1String("/crossRuvaZ5Queue") && str(data, "orderId").isEmpty()) {
        Staff *s = staff(str(data, "staffNo"));
        if (!s || !s->technician)
            return Reply::fail(QStringLiteral("1030"), QStringLiteral("技师不存在"));
        if (s->workStatus != QLatin1String("4"))
            return Reply::fail(QStringLiteral("1036"),
                               QStringLiteral("技师%1当前没有待上钟的派单").arg(s->staffNo));
        // pass or remove a technician's call: the guest goes back to the head of the queue
        if (num(data, "type") != 1 && !s->clockCard.isEmpty()) {
            QueueEntry e;
            e.orderId = nextId(QStringLiteral("VQ"));
            e.cardNo = s->clockCard;
            e.itemNo = s->lines.isEmpty() ? QString() : s->lines.first().itemCode;
            e.itemName = s->lines.isEmpty() ? QString() : s->lines.first().itemName;
            e.type = QStringLiteral("0");
            e.created = now();
            m_ruva.prepend(e);
        }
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
            m_ruva[i].state = QueueEntry::Passed;
            m_ruva[i].lastCall = now();
            m_ruva[i].callCount += 1;
        } else {
            const int type = num(data, "type");
            if (type != 1 && type != 2)
                return Reply::fail(QStringLiteral("1103"), QStringLiteral("排序类型错误"));
            const int step = type == 1 ? -1 : 1;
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
    return Reply::fail(QStringLiteral("404"), QStringLiteral("接口不存在"));
}

// ------------------------------------------------------------------------------------------
// control interface views

QJsonObject VenueModel::stateSummary() const
{
    const Instant at(*this);
    QMap<QString, int> byStatus;
    for (const Room &r : m_rooms)
        byStatus[r.status] += 1;
    QJsonObject rooms;
    for (auto it = byStatus.begin(); it != byStatus.end(); ++it)
        rooms.insert(it.key(), it.value());
    int cardsInUse = 0;
    for (const HandCard &c : m_cards)
        cardsInUse += c.status == QLatin1String("1") ? 1 : 0;
    int onClock = 0;
    for (const Staff &s : m_staff)
        onClock += s.workStatus == QLatin1String("5") ? 1 : 0;
    int bathWaiting = 0;
    for (const auto &q : m_bath) {
        for (const QueueEntry &e : q)
            bathWaiting += e.state == QueueEntry::Waiting ? 1 : 0;
    }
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

QJsonObject VenueModel::stateDetail(const QString &part) const
{
    const Instant at(*this);
    QJsonArray out;
    if (part == QLatin1String("rooms")) {
        const RoomContext x = roomContext();
        for (const Room &r : m_rooms) {
            QByteArray one;
            writeRoom(one, r, x);
            out.append(QJsonDocument::fromJson(one).object());
        }
    } else if (part == QLatin1String("staff")) {
        for (const Staff &s : m_staff) {
            QJsonObject o = staffDetailJson(s);
            o.insert(QStringLiteral("card"), s.card);
            o.insert(QStringLiteral("supervisor"), s.supervisor);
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
    } else if (part == QLatin1String("queues")) {
        for (auto it = m_bath.begin(); it != m_bath.end(); ++it) {
            for (const QueueEntry &e : it.value()) {
                QJsonObject o = bathEntryJson(e);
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
        return QJsonObject{{QStringLiteral("error"),
                            QStringLiteral("unknown part; use rooms, staff, cards, orders or queues")}};
    }
    return QJsonObject{{part, out}};
}

}   // namespace venue
