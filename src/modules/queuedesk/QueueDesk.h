#pragma once

// The steps the two queue desks (bath assistance and RuvaZ5) and the add-to-queue dialog share:
// the staff check in front of a guarded action, the preparation of the hand-off of a hand card to
// consumption entry, the station number and the operator. QueueDeskVm builds the desks on them;
// the screens' side is qml/QueueDesk.

#include "app/pending/PendingOutcome.h"
#include "dto/system/VerifyStaff.h"
#include "net/ApiCall.h"

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QVector>

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>

namespace orv::queue {

// Asks the server whether it knows the staff member: {"cardUid"} after a swipe (the typed
// number and password are then ignored), else {"user", "passwd"} with the password enciphered
// under "pwd_key". Null when refused (the server's message was shown) or the view model died.
ResultPtr<VerifyStaff> verifyStaff(QObject *vm, const QString &user, const QString &pwd, const QString &staffUid);

// The staff check: it proves identity only and tests no right. A reply without the staff
// member counts as refused.
bool checkStaff(QObject *vm, const QString &user, const QString &pwd, const QString &staffUid);

struct ConsumeHandOff
{
    QString cardNo;   // as the server knows the card, whatever was typed or read
    QString staffNo;
    QString staffName;
};

// Looks the card up, checks that this terminal offers consumption entry, verifies the staff
// member and his right "9902". Empty (after its message) when any step refuses; `cardRead`, when
// given, says whether the card was looked up.
std::optional<ConsumeHandOff> prepareConsumeHandOff(QObject *vm, const QString &cardNo, const QString &rfid,
                                                    const QString &user, const QString &pwd,
                                                    const QString &staffUid,
                                                    bool *cardRead = nullptr);

// The station number the queue calls send as "posNo"; empty before the initial configuration.
QString stationNo();

// The operator every request names ("operCode") and his name; the hand-off makes the verified
// staff member the operator for the time of the consumption entry.
QString operName();
void setOperator(const QString &code, const QString &name);

// -- the check of a desk operation sent without an answer (app/pending/PendingOutcome.h)

enum ListKind { Normal, Priority, Passed, Called };

// Where one entry of a desk's lists stands at one reading.
struct EntryState
{
    QString orderId;
    QString cardNo;
    int list = Normal;   // ListKind
    int index = 0;        // its place in that list
    int callCount = 0;
    QString item;         // the service item it waits for (RuvaZ5 desk; "" on the bath desk)
};

// A desk's lists at one reading; on the RuvaZ5 desk also the technicians, each with the card of
// the call given to him ("" for none).
struct QueueState
{
    QVector<EntryState> entries;
    QHash<QString, QString> staffCards;

    const EntryState *find(const QString &orderId) const;
};

namespace detail {
// The item of a RuvaZ5 record or row; the bath desk's have none.
template<class Record>
auto itemOf(const Record &r, int) -> decltype(QString(r.itemNo()))
{
    return r.itemNo();
}
template<class Row>
auto itemOf(const Row &r, long) -> decltype(QString(r.itemNo))
{
    return r.itemNo;
}
template<class Any>
QString itemOf(const Any &, ...)
{
    return QString();
}
}   // namespace detail

// Adds one list's entries, in its order, as list `kind`: the server's records, or the rows a
// screen shows.
template<class Record>
void addRecords(QueueState &state, const QList<Record *> &records, int kind)
{
    for (int i = 0; i < records.size(); ++i) {
        if (const Record *e = records.at(i))
            state.entries.append({e->orderId(), e->cardNo(), kind, i, e->callCount(), detail::itemOf(*e, 0)});
    }
}
template<class Row>
void addRows(QueueState &state, const QList<Row> &rows, int kind)
{
    for (int i = 0; i < rows.size(); ++i) {
        const Row &r = rows.at(i);
        state.entries.append({r.orderId, r.cardNo, kind, i, r.callCount, detail::itemOf(r, 0)});
    }
}

// What a desk says when it cannot read the lists a repeat-add is judged against (nothing is sent).
inline const QString kQueueUnread = QStringLiteral("无法读取排队列表，请稍后再试");

// Whether a success is a read of a desk's lists: its "data" object holds one of the lists' keys
// `keys` at least (a list left out is empty). An empty record ("data": {}) maps to empty lists
// but is no read of them, as a baseline or a probe; nor is a success without its record.
bool holdsLists(const ApiRes &res, std::initializer_list<const char *> keys);

// What the lists read again show of an operation: its effect, not (yet), a change another desk
// made that this operation cannot explain (Seen::Elsewhere), or nothing to judge by (Seen::Unread).
using QueueEffect = std::function<Seen(const QueueState &now)>;
// A desk's lists as a check reads them: for the effect it looks for, the read of the station's
// lists and the judge of every read of them the terminal makes (the check's own, a road's baseline
// read, the desk's loads), each judged by that effect; a reply that holds no lists is Unread.
using QueueRead = std::function<ReadProbe(QueueEffect effect)>;

// The lists read by `call` with `query` (the station); `lists` gives what a reply holds, empty for
// no read of them (holdsLists).
template<class Service, class Result>
QueueRead listsRead(Result *(Service::*call)(const QJsonObject &), const QJsonObject &query,
                    std::optional<QueueState> (*lists)(const Result &))
{
    return [call, query, lists](QueueEffect effect) {
        return orv::probe(call, query, [lists, effect = std::move(effect)](const Result &res) {
            const std::optional<QueueState> now = lists(res);
            return now ? effect(*now) : Seen::Unread;
        });
    };
}

// Reads the lists once without a word (a baseline; every check of them judges the read as well);
// empty when they could not be read.
std::optional<QueueState> readLists(const QueueRead &read);

// The check: every read of the lists judged by `effect`, its own by `read`; a push whose topic
// contains `topic` reads again, at once when it is station `posNo`'s ("<topic>_<posNo>"). Messages
// name the queue `label`.
Outcome queueCheck(const QString &label, const QueueRead &read, QueueEffect effect, const QString &topic,
                   const QString &posNo);

// The lists a counting effect counts from: those read just before the send, moved to what a read
// found changed elsewhere, so that the operation landing later still shows. Copies share it; a
// desk's check keeps it with its memo ("base"), so a restart counts from it too.
class Baseline
{
public:
    explicit Baseline(QueueState before)
        : m_state(std::make_shared<QueueState>(std::move(before)))
    {
    }
    const QueueState &lists() const { return *m_state; }
    void moveTo(const QueueState &now) const { *m_state = now; }

private:
    std::shared_ptr<QueueState> m_state;
};

// Effects. An effect counts only in what the call could change: a change it could not have made is
// someone else's (Seen::Elsewhere), and one that tells nothing is none yet. A counting effect judges
// against a baseline (`base`: first the lists read just before the send), which a change made
// elsewhere moves to the lists it read, so this call landing later still shows; a read whose call
// counts went back is no read of these lists (Seen::Unread, a server's call count does not go back)
// and moves nothing.
//
// A call of the next `count` guests (one at least): exactly the first `count` entries waiting in
// the baseline, in the order a call takes them (the priority list first), called once more each and
// now in the called list, and no other call count risen. None risen, with the same guests first
// in line, is no effect yet; anything else was done elsewhere.
QueueEffect callsMade(int count, const Baseline &base);
// A call of one entry (a row's call, a repeated call): exactly that entry called once more; more was
// done elsewhere, and the entry gone from the lists too.
QueueEffect calledAgain(const QString &orderId, const Baseline &base);
// The entry moved up (type 1) or down (2): it swapped places with the entry next to it on that side
// in its list, so it now stands beyond it (a place that changed because others left is no move);
// any other change of that pair was made elsewhere. Into the priority (3) or the normal (4) list:
// it is there.
QueueEffect moved(const QString &orderId, int type, const Baseline &base);
// The entry is gone (a read without any entry while the baseline held others is no read of the
// lists; on the RuvaZ5 desk, gone into a room with a technician was a call made elsewhere, and a
// read that lists no technicians cannot tell; gone already in the baseline was made elsewhere), or
// it is in the list `list` (gone from the lists: changed elsewhere; there already in the baseline,
// rebased on another call's change, tells nothing of this one).
QueueEffect gone(const Baseline &base, const QString &orderId);
QueueEffect inList(const QString &orderId, int list, const Baseline &base);
// Exactly one entry of the card that was not there before: in the list `list` (or passed since) with
// the item `item` where they are given (a RuvaZ5 add; -1 and "" for any). More than one, or one the
// add could not have made, is another desk's doing.
QueueEffect added(const QString &cardNo, const Baseline &base, int list = -1, const QString &item = QString());
// On the RuvaZ5 desk a call takes the entry (the first waiting in the baseline when `orderId` is
// empty) out of the lists and gives its card to a technician: exactly that, with no other card newly
// given to a technician. The same guest still first in line (the same entry, unchanged) is no effect
// yet; a read that lists no technicians is no read of the call.
QueueEffect calledIntoRoom(const QString &orderId, const Baseline &base);
// The technician's call was released: he carries no card now, where he carried one in the baseline;
// a pass (`removes` 0) puts the guest back among the entries, a removal (1) does not (-1: either). A
// card he carries now that he did not was given elsewhere; a read that does not list him is no read
// of him.
QueueEffect released(const QString &staffNo, int removes, const Baseline &base);

// An operation's effect kept so that its check can be rebuilt after a restart: the memo
// {"effect": one of the names below, its arguments ("orderId", "count", "type", "list", "cardNo",
// "itemNo", "staffNo", "removes"), "before": the lists read before the send (stateJson), "posNo",
// "label", "done"}, and
// "base": the baseline a counting effect moved to (stored as it moves). effectFrom gives the
// effect the named function makes of them, counting from `base` (baselineOf the memo).
QJsonObject effect(const char *name, const QString &orderId, QJsonObject more = {});
QJsonObject stateJson(const QueueState &state);
QueueState stateFrom(const QJsonObject &json);
Baseline baselineOf(const QJsonObject &memo);
QueueEffect effectFrom(const QJsonObject &memo, const Baseline &base);
// The memo with the baseline as `base` holds it now (unchanged while it has not moved).
QJsonObject memoWith(const QJsonObject &memo, const Baseline &base);
// The check of a desk operation from its memo: the lists read again by `read`, judged by the kept
// effect, probed again on a push whose topic contains `topic`; rebuilt by the restorer of `kind`.
// The desk's other calls change the same lists (Outcome::sharesReads): a change one of them may
// have made on the entries this one may change is no effect of this one.
Outcome deskCheck(const QString &kind, const QJsonObject &memo, const QueueRead &read, const QString &topic);
// What of the lists the operation of `memo` may change, counted from `base`, by the kind of change:
// "calls:<orderId>" (called once more), "place:<orderId>" (swapped in its list), "list:<orderId>"
// (into another list), "gone:<orderId>" (out of the lists), "card:<cardNo>" (a new entry of the
// card), "staff:<staffNo>" (a technician's call released); empty for anything. Two calls whose
// parts meet in none may not be taken for each other.
QStringList partsChanged(const QJsonObject &memo, const QueueState &base);
// The check's lists shared with the desk's other calls (`kind` and the memo's "posNo" name them):
// the baseline `base` rebased by a read where another call may show, `parts` what this one changes.
void sharesLists(Outcome &check, const QString &kind, const QJsonObject &memo, const QueueRead &read,
                 const Baseline &base, std::function<QStringList()> parts);
// A read of the lists with a call count below the baseline's: no read of them (a server's count
// does not go back), so a repeat counted from it sends nothing.
bool countsBelow(const QueueState &base, const QueueState &now);

// How often the server has called the card on the RuvaZ5 desk of station `posNo`: the call
// information it keeps under the station's call topic. A repeated call changes no list, so its check
// reads this. The read of that record with the judge of every read of it, `test` judging the card's
// calls; a record that does not name the card tells nothing of it (Unread).
ReadProbe callRecordRead(const QString &posNo, const QString &cardNo, std::function<Seen(int calls)> test);
// The card's calls read once; empty when the record could not be read or does not name the card.
std::optional<int> callsKept(const QString &posNo, const QString &cardNo);

// The queue `queue` ("1", the station) with one guest of it: the key of a check on that guest.
QString guestTarget(const QString &queue, const QString &guest);

}   // namespace orv::queue
