/*
 * Overwrites parts of the venue's live state from JSON, shifts or marks running services, and
 * lists what is locked. For a room, card or staff member, setFields() builds a table from JSON
 * names to members of a copy, and apply() checks and fills that copy before it replaces the
 * record. The changes to rooms and staff are pushed once the record holds its new state. A failure
 * found here writes its text through error and returns an empty object, so error must point to a
 * string.
 */
#include "VenueJson.h"
#include "VenueModel.h"

// What the control interface changes beside the calls: a test or a developer puts a room, a
// card, a staff member or the venue's settings into the state a screen needs.

namespace venue {

namespace {

// Reads one member into a text, a flag, a list or a number; false when its JSON type does not fit.
bool readText(const QJsonValue &v, QString *out)
{
    // A number is taken as text too, with up to 15 significant digits, so 7 gives "7" and 0.5
    // gives "0.5". For other types *out keeps its value.
    if (v.isString())
        *out = v.toString();
    else if (v.isDouble())
        *out = QString::number(v.toDouble(), 'g', 15);
    else
        return false;
    return true;
}

// Takes the numbers 1 and 0 as well as true and false. The text "true" is refused, and *out then
// keeps its value.
bool readFlag(const QJsonValue &v, bool *out)
{
    if (v.isBool())
        *out = v.toBool();
    else if (v.isDouble())
        *out = v.toInt() != 0;
    else
        return false;
    return true;
}

// Replaces the whole list instead of adding to it, so an empty array clears it. Number items
// become text in strings().
bool readList(const QJsonValue &v, QStringList *out)
{
    if (!v.isArray())
        return false;
    *out = strings(v);
    return true;
}

// One settable member: its kind and where its value goes. Just the pointer that matches kind is
// set. It leads into the caller's variables, so a Field must not be used after they are gone.
struct Field
{
    enum Kind { Text, Flag, List } kind = Text;
    QString *text = nullptr;
    bool *flag = nullptr;
    QStringList *list = nullptr;
};

// Applies `fields` to the members named in `known`; the first unknown or mistyped member ends it.
bool apply(const QJsonObject &fields, const QHash<QString, Field> &known, QString *error)
{
    // Names are checked in a pass of their own before anything is written, so an unknown name
    // leaves the targets untouched.
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        if (!known.contains(it.key())) {
            // QHash gives its keys in no fixed order; sorting keeps the message stable.
            QStringList names = known.keys();
            names.sort();
            *error = QStringLiteral("unknown field \"%1\"; known: %2")
                         .arg(it.key(), names.join(QStringLiteral(", ")));
            return false;
        }
    }
    // Values are written as they are read, so a mistyped member can leave earlier ones already
    // changed. That is why the callers here point the fields at a copy and drop it on false.
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        const Field f = known.value(it.key());
        // kind alone decides which pointer is followed, with List as the remaining case. A new
        // kind needs its own branch here and in the message below.
        const bool ok = f.kind == Field::Text ? readText(it.value(), f.text)
            : f.kind == Field::Flag           ? readFlag(it.value(), f.flag)
                                              : readList(it.value(), f.list);
        if (!ok) {
            *error = QStringLiteral("field \"%1\" needs %2")
                         .arg(it.key(),
                              f.kind == Field::Text       ? QStringLiteral("a string")
                                  : f.kind == Field::Flag ? QStringLiteral("true or false")
                                                          : QStringLiteral("an array"));
            return false;
        }
    }
    return true;
}

// These three makers keep kind and pointer in step, which apply() relies on: it follows the
// pointer without testing it for null.
Field textField(QString *p)
{
    return Field{Field::Text, p, nullptr, nullptr};
}
Field flagField(bool *p)
{
    return Field{Field::Flag, nullptr, p, nullptr};
}
Field listField(QStringList *p)
{
    return Field{Field::List, nullptr, nullptr, p};
}

}   // namespace

// For room, card and staff, id names the record, and an unknown id ends the call before any field
// is read. The other targets do not use id.
QJsonObject VenueModel::setFields(const QString &what, const QString &id, const QJsonObject &fields,
                                  QString *error)
{
    const Instant at(*this);
    if (what == QLatin1String("config1")) {
        // The given members are laid over the stored object: the same names are replaced, new ones
        // added, the rest kept. Names and types are not checked here, unlike for the records
        // below.
        QJsonObject c1 = m_store.value(QStringLiteral("config1")).toObject();
        for (auto it = fields.begin(); it != fields.end(); ++it)
            c1.insert(it.key(), it.value());
        m_store.insert(QStringLiteral("config1"), c1);
        return c1;
    }
    if (what == QLatin1String("room")) {
        Room *r = room(id);
        if (!r) {
            *error = QStringLiteral("no room %1").arg(id);
            return {};
        }
        // apply() may stop halfway, so it fills a copy, and the room itself changes in one
        // assignment after the last check.
        Room copy = *r;
        // hours is a number in the room but passes through text, which lets the caller send 3 or
        // "3". Starting from the present value keeps it when the field is not given.
        QString hours = QString::number(copy.hours);
        // Not a member of the room but a way to set start relative to now: 90 puts it 5400 seconds
        // back. Left empty, it does not touch start.
        QString startedMinutesAgo;
        const QHash<QString, Field> known{
            {QStringLiteral("status"), textField(&copy.status)},
            {QStringLiteral("isLock"), textField(&copy.isLock)},
            {QStringLiteral("isSettle"), textField(&copy.isSettle)},
            {QStringLiteral("remark"), textField(&copy.remark)},
            {QStringLiteral("planNo"), textField(&copy.planNo)},
            {QStringLiteral("groupId"), textField(&copy.groupId)},
            {QStringLiteral("openedBy"), textField(&copy.openedBy)},
            {QStringLiteral("lockedBy"), textField(&copy.lockedBy)},
            {QStringLiteral("hours"), textField(&hours)},
            {QStringLiteral("startedMinutesAgo"), textField(&startedMinutesAgo)},
            {QStringLiteral("cards"), listField(&copy.cards)}};
        if (!apply(fields, known, error))
            return {};
        copy.hours = hours.toLongLong();
        if (!startedMinutesAgo.isEmpty())
            copy.start = now().addSecs(-60 * startedMinutesAgo.toLongLong());
        // A room in status "11" or "12" must have a start time. This comes after startedMinutesAgo
        // is applied, so a start given in this call or stored earlier wins, and now is the
        // fallback.
        if ((copy.status == QLatin1String("11") || copy.status == QLatin1String("12"))
            && !copy.start.isValid())
            copy.start = now();
        // The same two statuses need an order id. An id the room already has is kept, and a new
        // one is drawn only after apply() has accepted the fields, so a refused call uses none up.
        if ((copy.status == QLatin1String("11") || copy.status == QLatin1String("12"))
            && copy.orderId.isEmpty())
            copy.orderId = nextId(QStringLiteral("RO"));
        *r = copy;
        // pushRooms() is given just the room's code, so the copy has to be stored before this
        // call.
        pushRooms(r->code);
        return roomDetailJson(*r);
    }
    if (what == QLatin1String("card")) {
        HandCard *c = card(id);
        if (!c) {
            *error = QStringLiteral("no hand card %1").arg(id);
            return {};
        }
        HandCard copy = *c;
        // What is missing from this table cannot be set; uid, for one, is refused as an unknown
        // field although the answer shows it.
        const QHash<QString, Field> known{{QStringLiteral("status"), textField(&copy.status)},
                                          {QStringLiteral("remark"), textField(&copy.remark)},
                                          {QStringLiteral("kind"), textField(&copy.kind)},
                                          {QStringLiteral("kindName"), textField(&copy.kindName)},
                                          {QStringLiteral("groupId"), textField(&copy.groupId)},
                                          {QStringLiteral("checkinTime"), textField(&copy.checkinTime)},
                                          {QStringLiteral("lockedBy"), textField(&copy.lockedBy)},
                                          {QStringLiteral("child"), flagField(&copy.child)}};
        if (!apply(fields, known, error))
            return {};
        // Any status but "0" gets a check-in time if the card has none, even when this call did
        // not change the status. Going back to "0" does not clear the time; that takes an empty
        // checkinTime in the same call.
        if (copy.status != QLatin1String("0") && copy.checkinTime.isEmpty())
            copy.checkinTime = text(now());
        *c = copy;
        QJsonObject o = cardDetailJson(*c);
        o.insert(QStringLiteral("uid"), c->uid);
        return o;
    }
    if (what == QLatin1String("staff")) {
        Staff *s = staff(id);
        if (!s) {
            *error = QStringLiteral("no staff number %1").arg(id);
            return {};
        }
        Staff copy = *s;
        // The JSON names cardNo and roomNo set clockCard and clockRoom, while card sets the
        // separate member of that name.
        const QHash<QString, Field> known{{QStringLiteral("name"), textField(&copy.name)},
                                          {QStringLiteral("workStatus"), textField(&copy.workStatus)},
                                          {QStringLiteral("password"), textField(&copy.password)},
                                          {QStringLiteral("card"), textField(&copy.card)},
                                          {QStringLiteral("pzMode"), textField(&copy.pzMode)},
                                          {QStringLiteral("cardNo"), textField(&copy.clockCard)},
                                          {QStringLiteral("roomNo"), textField(&copy.clockRoom)},
                                          {QStringLiteral("stopped"), flagField(&copy.stopped)},
                                          {QStringLiteral("technician"), flagField(&copy.technician)},
                                          {QStringLiteral("supervisor"), flagField(&copy.supervisor)},
                                          {QStringLiteral("permissions"), listField(&copy.permissions)},
                                          {QStringLiteral("departments"), listField(&copy.departments)},
                                          {QStringLiteral("skills"), listField(&copy.skills)}};
        if (!apply(fields, known, error))
            return {};
        // Done on each accepted call, even when card was not among the fields: "a1b2" is stored as
        // "A1B2".
        copy.card = copy.card.toUpper();
        *s = copy;
        pushStaff(s->staffNo);
        QJsonObject o = staffDetailJson(*s);
        o.insert(QStringLiteral("card"), s->card);
        o.insert(QStringLiteral("supervisor"), s->supervisor);
        o.insert(QStringLiteral("permissions"), QJsonArray::fromStringList(s->permissions));
        return o;
    }
    if (what == QLatin1String("queues"))
        return setBathRules(fields, error);
    if (what == QLatin1String("answers"))
        return setAnswerForms(fields, error);
    *error = QStringLiteral("set what? room, card, staff, config1, queues or answers");
    return {};
}

// Makes a running service look as if it had begun earlier, without waiting for the time to pass.
QJsonObject VenueModel::moveServiceStart(const QString &staffNo, qint64 minutes, QString *error)
{
    const Instant at(*this);
    Staff *s = staff(staffNo);
    if (!s) {
        *error = QStringLiteral("no staff number %1").arg(staffNo);
        return {};
    }
    // Minutes become a backward shift in seconds: 30 gives -1800. A negative count moves the start
    // later.
    const qint64 secs = -60 * minutes;
    // A running clock is tried first; only without one does serverStatus 1 with a valid
    // serverStart count. With neither, nothing moves and the call fails.
    if (s->serving() && s->clockStart.isValid()) {
        // The clock and its lines move by the same amount, which keeps the distances between their
        // start times.
        s->clockStart = s->clockStart.addSecs(secs);
        for (ClockLine &l : s->lines)
            l.start = l.start.addSecs(secs);
    } else if (s->serverStatus == 1 && s->serverStart.isValid()) {
        s->serverStart = s->serverStart.addSecs(secs);
    } else {
        *error = QStringLiteral("no service runs on %1").arg(staffNo);
        return {};
    }
    pushStaff(s->staffNo);
    return staffDetailJson(*s);
}

// Puts one line of a running clock into orderStatus "2". An empty orderId means the last line; any
// other must match a line, or nothing changes.
QJsonObject VenueModel::presettleLine(const QString &staffNo, const QString &orderId, QString *error)
{
    const Instant at(*this);
    Staff *s = staff(staffNo);
    if (!s || !s->serving() || s->lines.isEmpty()) {
        *error = QStringLiteral("no clock runs on %1").arg(staffNo);
        return {};
    }
    // last() needs a list that is not empty, which the check above ensures. The pointer leads into
    // s->lines, so the list must not be resized before the status is written.
    ClockLine *line = orderId.isEmpty() ? &s->lines.last() : nullptr;
    // The loop does not stop at a match, so of several lines with the same order id the last one
    // is taken.
    for (ClockLine &l : s->lines) {
        if (!orderId.isEmpty() && l.orderId == orderId)
            line = &l;
    }
    if (!line) {
        *error = QStringLiteral("no line %1 on %2").arg(orderId, staffNo);
        return {};
    }
    line->orderStatus = QStringLiteral("2");
    pushStaff(s->staffNo);
    QJsonObject o = staffDetailJson(*s);
    // Collected after the change, so the answer shows the new status beside those of the other
    // lines.
    QJsonArray lines;
    for (const ClockLine &l : s->lines)
        lines.append(QJsonObject{{QStringLiteral("orderId"), l.orderId},
                                 {QStringLiteral("orderStatus"), l.orderStatus}});
    o.insert(QStringLiteral("lines"), lines);
    return o;
}

// Cards and rooms share one array, cards first; an entry has either cardNo or roomNo, which tells
// them apart. An empty lockedBy means not locked.
QJsonArray VenueModel::locks() const
{
    QJsonArray out;
    for (const HandCard &c : m_cards) {
        if (!c.lockedBy.isEmpty())
            out.append(
                QJsonObject{{QStringLiteral("cardNo"), c.cardNo}, {QStringLiteral("deviceNo"), c.lockedBy}});
    }
    for (const Room &r : m_rooms) {
        if (!r.lockedBy.isEmpty())
            out.append(
                QJsonObject{{QStringLiteral("roomNo"), r.code}, {QStringLiteral("deviceNo"), r.lockedBy}});
    }
    return out;
}

// Checks the members before setting anything, so a refused call changes nothing. Without members
// it just returns the form in force.
QJsonObject VenueModel::setAnswerForms(const QJsonObject &fields, QString *error)
{
    static const QStringList kForms{QString(),
                                    QStringLiteral("ms"),
                                    QStringLiteral("iso"),
                                    QStringLiteral("epoch"),
                                    QStringLiteral("absent"),
                                    QStringLiteral("blank"),
                                    QStringLiteral("garbled")};
    // toString() gives an empty string for a value that is not a string, and the empty form is in
    // the list, so null is accepted like "".
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        if (it.key() != QLatin1String("orderDate") || !kForms.contains(it->toString())) {
            *error = QStringLiteral("answers: orderDate=ms|iso|epoch|absent|blank|garbled (or empty, as the lines)");
            return {};
        }
    }
    if (fields.contains(QStringLiteral("orderDate")))
        m_orderDateForm = fields.value(QStringLiteral("orderDate")).toString();
    return {{QStringLiteral("orderDate"), m_orderDateForm}};
}

}   // namespace venue

