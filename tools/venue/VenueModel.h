#pragma once

// The local venue's state: one bath house with its floors, rooms, staff, hand cards, item
// catalogue, orders and queues, and the calls of the terminal's server modules working on it.
//
// Replies are written key by key from the server's JSON key tables (never from the terminal's
// records), so a key the terminal misreads shows up as a failing end-to-end test.
//
// Not thread-safe: VenueServer serialises every call under one mutex.

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

namespace venue {

struct Reply
{
    QString code = QStringLiteral("0");
    QString msg = QStringLiteral("操作成功");
    QJsonValue data;   // undefined: no "data" member
    bool hasData = false;

    QByteArray rawData;   // "data" already written as JSON text (long lists)

    static Reply ok(const QJsonValue &data = QJsonValue(QJsonValue::Undefined));
    static Reply raw(const QByteArray &json);
    QByteArray serialize() const;
    static Reply fail(const QString &code, const QString &msg);
    QJsonObject toJson() const;
};

// AES-256-ECB (PKCS#7) of lower-case hexadecimal cipher text under the 32 UTF-8 bytes of key,
// as staff passwords travel. Empty on any error.
QByteArray decipherPassword(const QString &hexCipher, const QString &key);
// The counterpart, for tests and benchmarks.
QString encipherPassword(const QString &plain, const QString &key);

struct Terminal
{
    QString deviceNo;
    QString deviceKey;
    QString terminalName;
    QString posNum;
    QStringList localDepartments;
};

struct HandCard
{
    QString cardNo;   // printed number
    QString uid;      // chip number the readers deliver (8 upper-case hex digits)
    QString kind;
    QString kindName;
    QString status = QStringLiteral("0");   // "0" free, "1" in use, "2" settling
    QString checkinTime;
    QString remark;
    QString groupId;
    bool child = false;
    int ticketNum = 0;
    int selfNum = 0;
    QString lockedBy;   // deviceNo holding the order lock
};

struct OrderLine
{
    QString orderId;   // the placed order (one save)
    QString lineId;
    QString itemCode;
    QString itemName;
    QString departNo;
    QString staffNo;
    QString createTime;
    QString pkgCode;
    QString isJsxm = QStringLiteral("0");
    QString pzMode = QStringLiteral("0");
    QString workMode = QStringLiteral("0");
    QString unit;
    QString cardNo;   // hand card the line is booked on (empty for a room order)
    QString roomNo;
    QString deskNo;
    QString deviceNo;
    double qty = 0;
    double price = 0;
    bool isFree = false;
    bool assessed = false;
};

struct ClockLine
{
    QString orderId;
    QString itemCode;
    QString itemName;
    QString unit;
    QString pzMode;
    double price = 0;
    int timeMins = 0;
    bool isAdd = false;
    QDateTime start;
    QString orderStatus = QStringLiteral("1");   // "2": pre-settled
};

struct Staff
{
    QString id;
    QString staffNo;
    QString name;
    QString kindNo;
    QString kindName;
    QString kind;   // work kinds text the consumption screen tests
    QString sex = QStringLiteral("1");
    QString card;   // staff card uid
    QString password;
    QStringList permissions;
    QStringList departments;
    QStringList skills;   // service item codes a technician may do
    bool technician = false;
    bool supervisor = false;
    bool stopped = false;
    // service clock
    QString workStatus = QStringLiteral("1");
    QString clockCard;
    QString clockRoom;
    QString pzMode;
    QString pushNo;
    QDateTime clockStart;
    QVector<ClockLine> lines;
    // service without items
    int serverStatus = 0;
    QDateTime serverStart;

    // "5", "6" and "7" are the states of a running clock
    bool serving() const
    {
        return workStatus == QLatin1String("5") || workStatus == QLatin1String("6")
            || workStatus == QLatin1String("7");
    }
};

struct Room
{
    QString id;
    QString code;
    QString name;
    QString floor;
    QString kind;
    QString status = QStringLiteral("0");
    QString isLock = QStringLiteral("0");
    QString isSettle = QStringLiteral("0");
    QString remark;
    QString planNo;
    QString groupId;
    QString orderId;   // the room's open order
    QString openedBy;
    QString lockedBy;
    QDateTime start;
    qint64 hours = 0;
    QStringList cards;
};

struct QueueEntry
{
    QString orderId;
    QString cardNo;
    QString itemNo;
    QString itemName;
    QString staffNum;
    QString type;
    QString roomNo;
    QDateTime created;
    QDateTime lastCall;
    int callCount = 0;
    bool high = false;
    bool child = false;
    enum State { Waiting, Called, Passed } state = Waiting;
};

// A push the venue sends on its stream.
struct Push
{
    QString topic;
    QString payload;
};

class VenueModel
{
public:
    // Loads the seed; false with `error` set when it cannot be read.
    bool load(const QJsonObject &seed, QString *error);

    // The venue's clock: real time moved by advanceMinutes().
    QDateTime now() const;
    void advanceMinutes(qint64 minutes);
    // Holds the venue's clock at one instant until the returned guard is released.
    struct Instant
    {
        explicit Instant(const VenueModel &m)
            : model(m)
            , outer(m.m_frozenNow.isValid())
        {
            if (!outer)
                model.m_frozenNow = model.now();
        }
        ~Instant()
        {
            if (!outer)
                model.m_frozenNow = QDateTime();
        }
        const VenueModel &model;
        const bool outer;
    };

    // One call of the terminal, path without "/api" ("/bba01/getRoomList"). `device` is the
    // calling terminal; `operCode` the operator code it sent.
    Reply call(const QString &path, const QJsonObject &data, const Terminal &device);
    bool knowsCall(const QString &path) const;
    // A strict server's type check of the request members: the message naming the first member
    // whose JSON type the call does not take, empty when all are fine.
    static QString keyTypeFault(const QString &path, const QJsonObject &data);

    // Pushes produced by the calls since the last take.
    QVector<Push> takePushes();
    // The events clocks that run produce each minute.
    void clockTick();

    // Identity and security settings from the seed.
    QString appid() const { return m_appid; }
    QString pwdKey() const { return m_pwdKey; }
    const Terminal *terminal(const QString &deviceNo) const;
    QStringList terminalPositions() const;
    const Staff *staffByNo(const QString &staffNo) const;
    bool isSupervisor(const QString &staffIdOrNo) const;
    // Calls that need a supervisor: path -> member that must be present for the rule to apply
    // (empty: always).
    QMap<QString, QString> authCalls() const { return m_authCalls; }
    void setAuthCall(const QString &path, const QString &whenMember) { m_authCalls.insert(path, whenMember); }
    void removeAuthCall(const QString &path) { m_authCalls.remove(path); }

    // Login for the protocol layer: the staff member a card or user + deciphered password names.
    Reply login(const QJsonObject &data, const Staff **who);
    // "userInfo" of the login reply and the staff member's permission codes.
    QJsonObject userInfoJson(const Staff &s) const;

    QJsonObject stateSummary() const;
    // Control: sets members of a room, a hand card, a staff member (by number) or the "config1"
    // settings; the record as it now stands, or an empty object with `error` set.
    QJsonObject setFields(const QString &what, const QString &id, const QJsonObject &fields, QString *error);
    // Control: how answers are written ("orderDate": "", "ms", "iso", "epoch", "absent", "blank" or
    // "garbled"); the forms as they
    // now stand, or an empty object with `error` set.
    QJsonObject setAnswerForms(const QJsonObject &fields, QString *error);
    // Control: the bath-assistance queue's rules ("noticeWhenWaiting", "stationPush"); the rules
    // as they now stand, or an empty object with `error` set.
    QJsonObject setBathRules(const QJsonObject &fields, QString *error);
    // Control: moves the start of the service running on a staff member `minutes` back.
    QJsonObject moveServiceStart(const QString &staffNo, qint64 minutes, QString *error);
    // Control: pre-settles ("2") a line of the clock running on a staff member, the line
    // `orderId` or, without one, the last line; the staff record with its lines.
    QJsonObject presettleLine(const QString &staffNo, const QString &orderId, QString *error);
    // Order locks the terminals hold: {"cardNo" or "roomNo", "deviceNo"}.
    QJsonArray locks() const;
    QJsonObject stateDetail(const QString &part) const;
    // Stock per department and item: {"departNo", "itemCode", "num"}.
    QJsonArray stockState() const;
    int roomCount() const { return m_rooms.size(); }
    // Extra rooms for load tests: fills floors up to `total` rooms.
    void growRooms(int total);

private:
    using Handler = std::function<Reply(VenueModel *, const QJsonObject &, const Terminal &)>;
    void registerCalls();

    // lookups
    Staff *staff(const QString &staffNo);
    Staff *staffById(const QString &idOrNo);
    Staff *staffByCard(const QString &uid);
    Room *room(const QString &code);
    HandCard *card(const QString &cardNoOrUid);
    HandCard *cardFrom(const QJsonObject &data);   // "cardUid", "cardNo", "cardno", "hardCardNo"
    QString roomOfCard(const QString &cardNo) const;
    QString text(const QDateTime &t) const { return t.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")); }
    QString orderDateAnswered(const QString &stamp) const;
    QString nextId(const QString &prefix);
    void push(const QString &topic, const QString &payload = QString());
    void pushRooms(const QString &roomNo = QString());
    void pushStaff(const QString &staffNo = QString());
    qint64 openMins(const Room &r) const;
    qint64 surplus(const Room &r) const;
    bool inUse(const Room &r) const;
    QString statusVal(const QString &status) const;
    QString kindName(const QString &kind) const;
    QString floorName(const QString &code) const;
    QString departName(const QString &code) const;

    // record writers (key tables)
    // what a room's record needs of the rest of the venue, gathered once per list
    struct RoomContext
    {
        QHash<QString, QString> kindNames;
        QHash<QString, int> beds;
        QHash<QString, QString> floorNames;
        QHash<QString, QStringList> groups;
        QHash<QString, double> due;
        QHash<QString, QVector<const Staff *>> staff;
    };
    RoomContext roomContext() const;
    void writeRoom(QByteArray &out, const Room &r, const RoomContext &x) const;
    QJsonObject roomDetailJson(const Room &r) const;
    QJsonObject staffDetailJson(const Staff &s) const;
    QJsonObject oldOrderJson(const OrderLine &l) const;
    QJsonObject itemJson(const QJsonObject &item) const;
    QJsonObject cardDetailJson(const HandCard &c) const;
    QJsonObject bathEntryJson(const QueueEntry &e) const;
    QJsonObject ruvaEntryJson(const QueueEntry &e) const;
    QJsonObject ruvaStaffJson(const Staff &s) const;
    QJsonArray linesOf(const QString &cardNo, const QString &roomNo, double *amount) const;

    // modules
    Reply sysInit(const QJsonObject &, const Terminal &);
    Reply verifyStaff(const QJsonObject &, const Terminal &);
    Reply rooms(const QString &call, const QJsonObject &, const Terminal &);
    Reply clocks(const QString &call, const QJsonObject &, const Terminal &);
    Reply orders(const QString &call, const QJsonObject &, const Terminal &);
    Reply queues(const QString &call, const QJsonObject &, const Terminal &);
    Reply staffCalls(const QString &call, const QJsonObject &, const Terminal &);

    Reply openRoom(Room &r, const QString &status, const QJsonObject &data, const Terminal &t);
    Reply takeCards(Room &r, const QJsonArray &cards, QJsonArray *errors);
    // The fee plans a room's type offers (a type without a "plans" list offers every plan), and
    // the one of them named `planNo` (empty when the type does not offer it).
    QJsonArray plansOf(const Room &r) const;
    QJsonObject planOf(const Room &r, const QString &planNo) const;
    void vacate(Room &r, bool clean);
    Reply saveOrder(const QJsonObject &data, const Terminal &t, HandCard *c, Room *r);
    Reply startClock(Staff &s, const QJsonObject &data, bool direct);
    Reply callBathNext(const QJsonObject &data, const Terminal &t);
    void pushBathChanged(const QString &pos);
    void seedBathPassLog(const QJsonArray &entries, const QDateTime &t0);
    // One pass of a card, by operator `operNo` at terminal `deviceName`, into the pass log that
    // both queue desks read.
    void logPass(const QString &cardNo, const QString &operNo, const QString &deviceName,
                 const QDateTime &at);
    QVector<QueueEntry> &bathQueue(const QString &pos) { return m_bath[pos]; }

    QString m_appid;
    QString m_pwdKey;
    QJsonObject m_store;
    QJsonObject m_qtParams;
    QVector<Terminal> m_terminals;
    QJsonArray m_modules;
    QJsonArray m_departments;
    QJsonArray m_floors;
    QJsonArray m_roomTypes;
    QJsonArray m_plans;
    QJsonArray m_itemTypes;
    QVector<QJsonObject> m_items;
    QHash<QString, int> m_itemIndex;
    QJsonArray m_tasteGroups;
    QJsonArray m_serviceItems;
    QJsonArray m_occupyReasons;
    QJsonArray m_assessOptions;
    QJsonArray m_packageTickets;
    QJsonArray m_callKinds;
    QJsonObject m_version;
    QMap<QString, QString> m_authCalls;
    // How a save's answer writes "orderDate" (control "answers"): "" as its lines' "createTime",
    // "ms" with ".000" appended, "iso" with a 'T', "epoch" as milliseconds since the epoch; no
    // identity at all: "absent" (the member left out), "blank" (""), "garbled" (no time).
    QString m_orderDateForm;
    QMap<QString, QMap<QString, double>> m_stock;   // department -> item -> quantity

    QVector<Staff> m_staff;
    QHash<QString, int> m_staffIndex;
    QVector<Room> m_rooms;
    QHash<QString, int> m_roomIndex;
    QVector<HandCard> m_cards;
    QHash<QString, int> m_cardIndex;   // cardNo and uid
    QVector<OrderLine> m_orders;
    QMap<QString, QVector<QueueEntry>> m_bath;   // per station
    QVector<QueueEntry> m_ruva;
    // the calls each station's call push carried, per card: key "CALL_V5_DATA_<pos>"
    QHash<QString, QHash<QString, int>> m_callInfo;
    QJsonArray m_passLog;   // passes of both queues, in order
    // How the bath-assistance queue answers: "10174" with a notice for a card already waiting
    // (else it is queued once more); "ZYCALL_QUEUE_<pos>" on a station's change besides
    // "ZYCALL_QUEUE_" (else that one alone).
    struct BathRules
    {
        bool noticeWhenWaiting = true;
        bool stationPush = true;
    } m_bathRules;
    QJsonArray m_selfEntries;
    QJsonArray m_staffCalls;

    qint64 m_offsetSecs = 0;
    // The venue's time, read once per call: local-time conversion is slow, and one call sees
    // one instant.
    mutable QDateTime m_frozenNow;
    qint64 m_seq = 0;
    QVector<Push> m_pushes;
    QHash<QString, std::function<Reply(const QJsonObject &, const Terminal &)>> m_calls;
};

}   // namespace venue
