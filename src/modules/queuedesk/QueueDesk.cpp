/*
 * Holds what the queue desks share: the staff check, the hand-off of a card to consumption entry,
 * and the judging of queue operations that were sent without an answer. Such an operation is
 * described by a JSON memo, from which deskCheck builds a baseline (the lists it is counted from)
 * and an effect function. The effect compares freshly read lists with the baseline and answers
 * Effect, NoEffect, Elsewhere (something else explains the change) or Unread (the reading proves
 * nothing). The judge, the memo and the changed parts each hold a copy of one Baseline and rely on
 * seeing the same lists after moveTo. The names and keys written by effect() and stateJson() must
 * stay in step with the functions that read them back.
 */
#include "modules/queuedesk/QueueDesk.h"

#include "app/Ask.h"
#include "app/MainClass.h"
#include "common/MyMessage.h"
#include "dialogs/StaffCredentials.h"
#include "dto/orders/WaitCallRecords.h"
#include "dto/queues/HandCardRecords.h"
#include "dto/system/QtParamsDto.h"
#include "dto/system/UserDto.h"
#include "dto/system/VerifyStaffDto.h"
#include "net/FuncMenuModel.h"
#include "net/GlobalConfig.h"
#include "services/Baa00Service.h"
#include "services/Baa01Service.h"
#include "services/Bca01Service.h"

#include <QJsonArray>

#include <algorithm>

#include <memory>

namespace orv::queue {

// A result here means that the request succeeded, not that the staff member was accepted: data()
// can still be null, and both callers in this file test it.
ResultPtr<VerifyStaff> verifyStaff(QObject *vm, const QString &user, const QString &pwd, const QString &staffUid)
{
    const QJsonObject request = StaffCredentials::make(user, pwd, staffUid).request;
    return ask(vm, [&] { return Baa00Service::getInstance()->verifyStaff(request); });
}

bool checkStaff(QObject *vm, const QString &user, const QString &pwd, const QString &staffUid)
{
    const auto res = verifyStaff(vm, user, pwd, staffUid);
    if (!res)
        return false;
    // The request went through but brought no staff record, so the server's own text is shown as
    // the reason.
    if (!res->data()) {
        MyMessage::getInstance()->ShowError(res->msg());
        return false;
    }
    return true;
}

// Goes from the card to this machine's menu to the staff member's permission and stops at the
// first that fails, so no staff check is sent for an unknown card or a machine without the
// function.
std::optional<ConsumeHandOff> prepareConsumeHandOff(QObject *vm, const QString &cardNo, const QString &rfid,
                                                    const QString &user, const QString &pwd,
                                                    const QString &staffUid, bool *cardRead)
{
    // Cleared before the first early return, so the caller never reads a stale value. The pointer
    // may be null.
    if (cardRead)
        *cardRead = false;
    MyMessage *message = MyMessage::getInstance();
    QJsonObject query;
    if (!rfid.isEmpty())
        query.insert(QStringLiteral("cardUid"), rfid);
    if (!cardNo.isEmpty())
        query.insert(QStringLiteral("cardNo"), cardNo);
    const auto card = ask(vm, [&] { return Baa01Service::getInstance()->getHardCardDetail(query); });
    if (!card)
        return std::nullopt;
    if (!card->data()) {
        message->ShowError(QStringLiteral("未找到手牌信息"));
        return std::nullopt;
    }
    // Set before the menu and staff steps: an empty result with cardRead true means that the card
    // was found and a later step failed.
    if (cardRead)
        *cardRead = true;
    ConsumeHandOff handOff;
    // Taken from the server's record and not from the argument, which may be empty when the card
    // was given by rfid.
    handOff.cardNo = card->data()->cardNo();

    bool offered = false;
    // Without a menu `offered` stays false, which ends the same way as a menu lacking the
    // function.
    if (FuncMenuModel *menu = GlobalConfig::getInstance()->funcMenu()) {
        for (const Func_Menu_struct &f : menu->getAll())
            offered = offered || f.funcVal == QLatin1String("CONSUME_CTRL");
    }
    if (!offered) {
        message->ShowError(QStringLiteral("本机器未配置消费录入功能无法直接录入消费"));
        return std::nullopt;
    }

    const auto staff = verifyStaff(vm, user, pwd, staffUid);
    if (!staff)
        return std::nullopt;
    // A reply without a staff record and a record without the permission end with the same
    // message.
    if (!staff->data() || !staff->data()->permissions().contains(QStringLiteral("9902"))) {
        message->ShowError(QStringLiteral("无消费录入权限"));
        return std::nullopt;
    }
    handOff.staffNo = staff->data()->staffNo();
    handOff.staffName = staff->data()->staffName();
    return handOff;
}

QString stationNo()
{
    const QtParamsDto *params = GlobalConfig::getInstance()->qtParams();
    return params ? params->pos_num() : QString();
}

QString operName()
{
    const UserDto *user = GlobalConfig::getInstance()->userInfo();
    return user ? user->staffName() : QString();
}

// The code goes to the configuration and to the user record, and the name to the record alone,
// from where operName() reads it. Without a user record just the code is kept.
void setOperator(const QString &code, const QString &name)
{
    GlobalConfig *config = GlobalConfig::getInstance();
    config->setOperCode(code);
    if (UserDto *user = config->userInfo()) {
        user->setStaffNo(code);
        user->setStaffName(name);
    }
}

}   // namespace orv::queue

// ---------------------------------------------------------------------------------------------
// the check of a desk operation sent without an answer

namespace orv::queue {

namespace {

// An entry the lists do not hold counts as never called, so one added after the baseline and
// called once shows a rise of 1.
int callsOf(const QueueState &state, const QString &orderId)
{
    const EntryState *e = state.find(orderId);
    return e ? e->callCount : 0;
}

// An empty number matches nothing, not even another empty one; otherwise entries without a card
// would pass for the same guest.
bool sameCard(const QString &a, const QString &b)
{
    return !a.isEmpty() && a.compare(b, Qt::CaseInsensitive) == 0;
}

Seen seenIf(bool effect)
{
    return effect ? Seen::Effect : Seen::NoEffect;
}

// The first `count` entries waiting, in the order a call takes them: the priority list first, each
// list in its order.
QStringList firstWaiting(const QueueState &state, int count)
{
    QStringList ids;
    // Called and passed entries are left out. With P1 and P2 in the priority list and N1 in the
    // normal one, a count of 2 gives P1, P2 and a count of 5 gives P1, P2, N1: the result may be
    // shorter than asked.
    for (const int kind : {Priority, Normal}) {
        QVector<const EntryState *> list;
        for (const EntryState &e : state.entries) {
            if (e.list == kind)
                list << &e;
        }
        // The place in a list is the entry's index, not its position in `entries`.
        std::sort(list.begin(), list.end(),
                  [](const EntryState *a, const EntryState *b) { return a->index < b->index; });
        for (const EntryState *e : list) {
            if (ids.size() < count)
                ids << e->orderId;
        }
    }
    return ids;
}

// The entry next to `orderId` in its list, before it (type 1) or after it (2); "" for none.
QString neighbour(const QueueState &state, const QString &orderId, int type)
{
    const EntryState *e = state.find(orderId);
    if (!e)
        return QString();
    // From index 3, type 1 looks for index 2 and type 2 for index 4. At the end of a list no entry
    // has that index and the result is empty.
    const int at = type == 1 ? e->index - 1 : e->index + 1;
    for (const EntryState &o : state.entries) {
        if (o.list == e->list && o.index == at)
            return o.orderId;
    }
    return QString();
}

// The cards of `was`'s entries that technicians carry in `now` and did not carry in `was` (a card
// that never waited in the lists, on a technician whose service another desk started, is no call).
QStringList newlyCarried(const QueueState &was, const QueueState &now)
{
    QStringList cards;
    for (auto it = now.staffCards.begin(); it != now.staffCards.end(); ++it) {
        const QString &card = it.value();
        // An empty card is a technician without a guest. A technician the earlier lists do not
        // know reads as carrying none, so his card counts as new.
        if (card.isEmpty() || was.staffCards.value(it.key()).compare(card, Qt::CaseInsensitive) == 0)
            continue;
        if (std::any_of(was.entries.begin(), was.entries.end(),
                        [&card](const EntryState &e) { return sameCard(e.cardNo, card); }))
            cards << card;
    }
    return cards;
}

}   // namespace

// Tells an empty queue from a reply without lists: one of the keys being present is enough,
// whatever it holds. Taking a reply without lists for an empty queue would make waiting entries
// look gone.
bool holdsLists(const ApiRes &res, std::initializer_list<const char *> keys)
{
    if (res.code() != ResultCode::Ok || res.isSpoiled())
        return false;
    for (const char *key : keys) {
        if (res.dataHolds(QLatin1String(key)))
            return true;
    }
    return false;
}

// The pointer leads into `entries` and is valid only while that list is left unchanged; null when
// no entry has the id.
const EntryState *QueueState::find(const QString &orderId) const
{
    for (const EntryState &e : entries) {
        if (e.orderId == orderId)
            return &e;
    }
    return nullptr;
}

// Borrows the probe of a check to fetch the lists: the judge copies them out and its answer is
// dropped. The judge holds `lists` by reference, so the probe is run here at once and must not be
// kept. If the judge is not called, the result stays empty.
std::optional<QueueState> readLists(const QueueRead &read)
{
    std::optional<QueueState> lists;
    read([&lists](const QueueState &now) {
        lists = now;
        return Seen::NoEffect;
    })();
    return lists;
}

Outcome queueCheck(const QString &label, const QueueRead &read, QueueEffect effect, const QString &topic,
                   const QString &posNo)
{
    // the station's own topic concerns its lists; the one of every station may
    return Outcome(label)
        .probedBy(read(std::move(effect)))
        .probedOnPush([topic](const QString &t) { return t.contains(topic); }, {topic + QLatin1Char('_') + posNo});
}

// The call is taken as made when the entries that stood first in the baseline, and no others, rose
// by exactly one call and are now in the called list. With P1 and N1 waiting and a count of 1, P1
// called once is Effect; N1 called as well is Elsewhere.
QueueEffect callsMade(int count, const Baseline &base)
{
    // A memo without a count gives 0, which is judged as a single call.
    const int calls = qMax(1, count);
    return [base, calls](const QueueState &now) {
        const QueueState &was = base.lists();
        const QStringList next = firstWaiting(was, calls);
        QStringList rose;
        for (const EntryState &e : now.entries) {
            const int more = e.callCount - callsOf(was, e.orderId);
            // A count below the baseline's cannot come from a call, so the reading is left
            // undecided and the baseline stays.
            if (more < 0)
                return Seen::Unread;
            if (more > 0)
                rose << e.orderId;
        }
        // Equal sizes together with the loop's test that each expected entry rose mean that
        // nothing else was called. With nobody waiting in the baseline there is no expected entry,
        // and the call cannot be confirmed.
        bool ours = !next.isEmpty() && rose.size() == next.size();
        for (const QString &id : next) {
            const EntryState *e = now.find(id);
            ours = ours && e && e->list == Called && e->callCount == callsOf(was, id) + 1;
        }
        if (ours)
            return Seen::Effect;
        // No count rising is not enough: if the first entry was removed meanwhile, a call would
        // now take another one, so the expected entries have to be worked out again.
        if (rose.isEmpty() && firstWaiting(now, calls) == next)
            return Seen::NoEffect;
        // Later readings are counted from these lists. Otherwise the foreign change would show in
        // each of them and hide this call when it lands.
        base.moveTo(now);
        return Seen::Elsewhere;
    };
}

// Counted from 2 calls, a reading of 3 is Effect, 2 is NoEffect, 1 is Unread, and 4 is Elsewhere,
// after which the count goes on from 4. The list the entry stands in plays no part.
QueueEffect calledAgain(const QString &orderId, const Baseline &base)
{
    return [orderId, base](const QueueState &now) {
        const EntryState *e = now.find(orderId);
        if (!e)
            return Seen::Elsewhere;   // gone from the lists
        const int before = callsOf(base.lists(), orderId);
        if (e->callCount < before)
            return Seen::Unread;
        if (e->callCount == before + 1)
            return Seen::Effect;
        if (e->callCount == before)
            return Seen::NoEffect;
        base.moveTo(now);
        return Seen::Elsewhere;
    };
}

// Types 1 and 2 swap the entry with the one before or after it; types 3 and 4 put it into the
// priority or normal list and are judged by inList.
QueueEffect moved(const QString &orderId, int type, const Baseline &base)
{
    return [orderId, type, base](const QueueState &now) {
        const EntryState *e = now.find(orderId);
        if (!e)
            return Seen::Elsewhere;   // gone: the move can no longer land
        if (type == 3 || type == 4)
            return inList(orderId, type == 3 ? Priority : Normal, base)(now);
        // The entry is compared with its old neighbour and not by its own index, because an entry
        // leaving the head shifts the indexes behind it. From A, B, C with C moved up, A, C, B is
        // Effect; if A was called away instead, B, C still has C right behind B and is NoEffect.
        const QueueState &was = base.lists();
        const EntryState *b = was.find(orderId);
        const QString before = neighbour(was, orderId, type);
        const EntryState *n = before.isEmpty() ? nullptr : now.find(before);
        if (b && e->list == b->list && n && n->list == b->list) {
            // it swapped with the entry next to it: it now stands beyond it
            if (type == 1 ? e->index < n->index : e->index > n->index)
                return Seen::Effect;
            if (neighbour(now, orderId, type) == before)
                return Seen::NoEffect;
        } else if (b && e->list == b->list && before.isEmpty() && neighbour(now, orderId, type).isEmpty()) {
            return Seen::NoEffect;   // at that end of its list: a move changes nothing
        }
        base.moveTo(now);
        return Seen::Elsewhere;
    };
}

// Three things can explain a missing entry: a reading without lists, a call into a room, or the
// removal asked for. The first two are ruled out before Effect is given. The baseline is not moved
// here.
QueueEffect gone(const Baseline &base, const QString &orderId)
{
    return [base, orderId](const QueueState &now) {
        const QueueState &before = base.lists();
        bool others = false;
        for (const EntryState &e : before.entries)
            others = others || e.orderId != orderId;
        // Other entries vanishing together with this one is not believed. With E1 and E2 in the
        // baseline an empty reading is Unread; with E1 alone it can be the removal.
        if (others && now.entries.isEmpty())
            return Seen::Unread;
        if (now.find(orderId))
            return Seen::NoEffect;
        const EntryState *was = before.find(orderId);
        if (!was)
            return Seen::Elsewhere;   // gone already in the lists counted from
        // gone into a room or removed: only the technicians tell
        if (now.staffCards.isEmpty() && !before.staffCards.isEmpty())
            return Seen::Unread;
        for (const QString &c : newlyCarried(before, now)) {
            if (sameCard(was->cardNo, c))
                return Seen::Elsewhere;   // called into a room, not removed
        }
        return Seen::Effect;
    };
}

QueueEffect inList(const QString &orderId, int list, const Baseline &base)
{
    return [orderId, list, base](const QueueState &now) {
        const EntryState *e = now.find(orderId);
        if (!e)
            return Seen::Elsewhere;   // gone: the move can no longer land
        if (e->list != list)
            return Seen::NoEffect;
        // there already in the lists counted from: nothing here tells this call's doing
        const EntryState *was = base.lists().find(orderId);
        // An entry the baseline does not hold at all counts as moved when it is found in the
        // wanted list.
        return was && was->list == list ? Seen::NoEffect : Seen::Effect;
    };
}

// Looks for entries of the card that the baseline does not hold, so a guest who was already queued
// is not mistaken for the new entry. One that fits is Effect, none is NoEffect. Two, or one with
// another list or item, is Elsewhere, since the one added by this call cannot be told.
QueueEffect added(const QString &cardNo, const Baseline &base, int list, const QString &item)
{
    return [base, cardNo, list, item](const QueueState &now) {
        int ours = 0;
        int others = 0;
        for (const EntryState &e : now.entries) {
            if (base.lists().find(e.orderId) || !sameCard(e.cardNo, cardNo))
                continue;
            // A negative list accepts every list and an empty item every item. An entry already in
            // the passed list also fits, whichever list was asked for.
            const bool fits = (list < 0 || e.list == list || e.list == Passed) && (item.isEmpty() || e.item == item);
            (fits ? ours : others) += 1;
        }
        if (others == 0 && ours <= 1)
            return seenIf(ours == 1);
        base.moveTo(now);
        return Seen::Elsewhere;
    };
}

QueueEffect calledIntoRoom(const QString &orderId, const Baseline &base)
{
    return [orderId, base](const QueueState &now) {
        const QueueState &was = base.lists();
        // Readings without technicians, where the baseline had some, cannot show who went into a
        // room.
        if (now.staffCards.isEmpty() && !was.staffCards.isEmpty())
            return Seen::Unread;
        // Without an orderId the server picks, and the expected entry is the one first in line in
        // the baseline.
        const QStringList first = orderId.isEmpty() ? firstWaiting(was, 1) : QStringList{orderId};
        const EntryState *c = first.isEmpty() ? nullptr : was.find(first.first());
        const QStringList given = newlyCarried(was, now);
        const EntryState *e = c ? now.find(c->orderId) : nullptr;
        // Leaving the lists is not enough, as a removal does that too: the entry's card must also
        // be the single one newly on a technician. If two cards went into rooms between the
        // readings, it is not settled which call was this one.
        if (c && !e && given.size() == 1 && sameCard(c->cardNo, given.first()))
            return Seen::Effect;
        const bool unchanged = !c || (e && e->list == c->list && e->callCount == c->callCount);
        // When the server picks, the head of the line must be the same as well, since a new first
        // entry changes whom the call would take.
        if (given.isEmpty() && unchanged && (!orderId.isEmpty() || firstWaiting(now, 1) == first))
            return Seen::NoEffect;
        base.moveTo(now);
        return Seen::Elsewhere;
    };
}

// `removes` is 1 for a removal, 0 for a pass and -1 when the memo does not say, in which case an
// emptied technician is enough.
QueueEffect released(const QString &staffNo, int removes, const Baseline &base)
{
    return [staffNo, removes, base](const QueueState &now) {
        // A technician missing from the reading is not the same as one listed with an empty card,
        // which means he was released.
        if (!now.staffCards.contains(staffNo))
            return Seen::Unread;
        const QueueState &was = base.lists();
        const QString card = was.staffCards.value(staffNo);
        const QString carries = now.staffCards.value(staffNo);
        if (carries.compare(card, Qt::CaseInsensitive) == 0)
            return Seen::NoEffect;
        if (carries.isEmpty()) {
            // a pass puts the guest back among the entries, a removal does not
            bool back = false;
            for (const EntryState &e : now.entries)
                back = back || (!was.find(e.orderId) && sameCard(e.cardNo, card));
            // If technician 21 carried card 8 and now carries none, a new entry with card 8
            // confirms a pass and its absence confirms a removal. The opposite pairing falls
            // through to Elsewhere, as does another card on him.
            if (removes < 0 || back == (removes == 0))
                return Seen::Effect;
        }
        base.moveTo(now);
        return Seen::Elsewhere;
    };
}

// The name has to be one that effectFrom() compares with; an unknown one gives a check that never
// reports Effect.
QJsonObject effect(const char *name, const QString &orderId, QJsonObject more)
{
    more.insert(QStringLiteral("effect"), QLatin1String(name));
    more.insert(QStringLiteral("orderId"), orderId);
    return more;
}

QJsonObject stateJson(const QueueState &state)
{
    QJsonArray entries;
    for (const EntryState &e : state.entries) {
        QJsonObject entry{{QStringLiteral("orderId"), e.orderId},
                          {QStringLiteral("cardNo"), e.cardNo},
                          {QStringLiteral("list"), e.list},
                          {QStringLiteral("index"), e.index},
                          {QStringLiteral("callCount"), e.callCount}};
        if (!e.item.isEmpty())
            entry.insert(QStringLiteral("item"), e.item);
        entries.append(entry);
    }
    QJsonObject staff;
    for (auto it = state.staffCards.begin(); it != state.staffCards.end(); ++it)
        staff.insert(it.key(), it.value());
    return {{QStringLiteral("entries"), entries}, {QStringLiteral("staffCards"), staff}};
}

// Reverses stateJson(). Absent keys read as empty texts and zeros, which is why an empty item can
// be left out there. The entry is filled by position, in the member order of EntryState.
QueueState stateFrom(const QJsonObject &json)
{
    QueueState state;
    for (const QJsonValue &v : json.value(QStringLiteral("entries")).toArray()) {
        const QJsonObject e = v.toObject();
        state.entries.append(
            {e.value(QStringLiteral("orderId")).toString(), e.value(QStringLiteral("cardNo")).toString(),
             e.value(QStringLiteral("list")).toInt(), e.value(QStringLiteral("index")).toInt(),
             e.value(QStringLiteral("callCount")).toInt(), e.value(QStringLiteral("item")).toString()});
    }
    const QJsonObject staff = json.value(QStringLiteral("staffCards")).toObject();
    for (auto it = staff.begin(); it != staff.end(); ++it)
        state.staffCards.insert(it.key(), it.value().toString());
    return state;
}

// "before" holds the lists the memo started with and "base" those the baseline has moved to since;
// "base" wins, so a restored check does not count foreign changes again.
Baseline baselineOf(const QJsonObject &memo)
{
    const QString key = memo.contains(QStringLiteral("base")) ? QStringLiteral("base")
                                                              : QStringLiteral("before");
    return Baseline(stateFrom(memo.value(key).toObject()));
}

QJsonObject memoWith(const QJsonObject &memo, const Baseline &base)
{
    const QJsonObject now = stateJson(base.lists());
    const QString key = memo.contains(QStringLiteral("base")) ? QStringLiteral("base")
                                                              : QStringLiteral("before");
    // Unmoved lists give back the memo as it was; moved ones are added under "base", and "before"
    // is left alone.
    if (now == memo.value(key).toObject())
        return memo;
    QJsonObject kept = memo;
    kept.insert(QStringLiteral("base"), now);
    return kept;
}

QueueEffect effectFrom(const QJsonObject &memo, const Baseline &base)
{
    const QString name = memo.value(QStringLiteral("effect")).toString();
    const QString orderId = memo.value(QStringLiteral("orderId")).toString();
    if (name == QLatin1String("callsMade"))
        return callsMade(memo.value(QStringLiteral("count")).toInt(), base);
    if (name == QLatin1String("calledAgain"))
        return calledAgain(orderId, base);
    if (name == QLatin1String("moved"))
        return moved(orderId, memo.value(QStringLiteral("type")).toInt(), base);
    if (name == QLatin1String("gone"))
        return gone(base, orderId);
    if (name == QLatin1String("inList"))
        return inList(orderId, memo.value(QStringLiteral("list")).toInt(), base);
    // A memo without a list reads as -1, which accepts an entry in whichever list it appears.
    if (name == QLatin1String("added"))
        return added(memo.value(QStringLiteral("cardNo")).toString(), base, memo.value(QStringLiteral("list")).toInt(-1),
                     memo.value(QStringLiteral("itemNo")).toString());
    if (name == QLatin1String("calledIntoRoom"))
        return calledIntoRoom(orderId, base);
    if (name == QLatin1String("released"))
        return released(memo.value(QStringLiteral("staffNo")).toString(),
                        memo.contains(QStringLiteral("removes")) ? int(memo.value(QStringLiteral("removes")).toBool())
                                                                 : -1,
                        base);
    // An effect name not known here is never confirmed.
    return [](const QueueState &) { return Seen::NoEffect; };
}

namespace {

// One kind of change of some entries: "calls:E1" (called once more), "place:E1" (its place in its
// list), "list:E1" (into another list), "gone:E1" (out of the lists), "recall:E1" (a called entry
// called once more); "calls:*" an entry not known yet.
QStringList changeOf(const char *kind, QStringList orderIds)
{
    // neighbour() gives an empty id at the end of a list; without this it would become a bare
    // "place:".
    orderIds.removeAll(QString());
    for (QString &id : orderIds)
        id.prepend(QLatin1String(kind) + QLatin1Char(':'));
    return orderIds;
}

}   // namespace

QStringList partsChanged(const QJsonObject &memo, const QueueState &base)
{
    const QString name = memo.value(QStringLiteral("effect")).toString();
    const QString orderId = memo.value(QStringLiteral("orderId")).toString();
    if (name == QLatin1String("callsMade")) {
        // fewer waiting than it calls: it may call entries added after its baseline ("calls:*")
        const int count = qMax(1, memo.value(QStringLiteral("count")).toInt());
        // A count of 3 with P1 and N1 waiting gives "calls:P1", "calls:N1" and "calls:*".
        QStringList ids = firstWaiting(base, count);
        if (ids.size() < count)
            ids << QStringLiteral("*");
        return changeOf("calls", ids);
    }
    if (name == QLatin1String("calledAgain")) {
        // a called entry called again is no change a call of the waiting ones makes
        const EntryState *e = base.find(orderId);
        return changeOf(e && e->list == Called ? "recall" : "calls", {orderId});
    }
    if (name == QLatin1String("calledIntoRoom")) {
        QStringList ids = orderId.isEmpty() ? firstWaiting(base, 1) : QStringList{orderId};
        return changeOf("gone", ids.isEmpty() ? QStringList{QStringLiteral("*")} : ids);
    }
    if (name == QLatin1String("gone"))
        return changeOf("gone", {orderId});
    if (name == QLatin1String("inList"))
        return changeOf("list", {orderId});
    if (name == QLatin1String("moved")) {
        const int type = memo.value(QStringLiteral("type")).toInt();
        // A swap changes the place of both entries, so the neighbour is named too.
        if (type == 1 || type == 2)
            return changeOf("place", {orderId, neighbour(base, orderId, type)});
        return changeOf("list", {orderId});
    }
    if (name == QLatin1String("released"))
        return {QStringLiteral("staff:") + memo.value(QStringLiteral("staffNo")).toString()};
    // an add: a new entry of the card
    const QString card = memo.value(QStringLiteral("cardNo")).toString();
    // Upper case, because sameCard() ignores case: "a01" and "A01" have to give the same part.
    return card.isEmpty() ? QStringList() : QStringList{QStringLiteral("card:") + card.toUpper()};
}

void sharesLists(Outcome &check, const QString &kind, const QJsonObject &memo, const QueueRead &read,
                 const Baseline &base, std::function<QStringList()> parts)
{
    check.sharesReads(kind + QLatin1Char(':') + memo.value(QStringLiteral("posNo")).toString(),
                      read([base](const QueueState &now) {
                          // Takes the lists read as the new baseline without looking for this
                          // operation's effect; only the judge of this probe is used, the probe
                          // itself is not run here.
                          base.moveTo(now);
                          return Seen::Elsewhere;
                      }).judge,
                      std::move(parts));
}

// Everything but the reader and the topic comes from the memo, so a check restored after a restart
// is the same as the one first made.
Outcome deskCheck(const QString &kind, const QJsonObject &memo, const QueueRead &read, const QString &topic)
{
    const Baseline base = baselineOf(memo);
    Outcome check = queueCheck(memo.value(QStringLiteral("label")).toString(), read, effectFrom(memo, base), topic,
                               memo.value(QStringLiteral("posNo")).toString())
                        .doneSays(memo.value(QStringLiteral("done")).toString())
                        .restorable(kind, memo)
                        .memoFollows([memo, base] { return memoWith(memo, base); });
    // The parts are worked out when asked for, from the baseline as it then stands, because the
    // entries first in line change with it.
    sharesLists(check, kind, memo, read, base, [memo, base] { return partsChanged(memo, base.lists()); });
    if (memo.value(QStringLiteral("effect")).toString() == QLatin1String("calledAgain")) {
        // a confirmed repeat's call joins the entry's count: this call landing too still shows
        const QString orderId = memo.value(QStringLiteral("orderId")).toString();
        check.repeatTakenIn([base, orderId](const QJsonObject &, const QJsonObject &) {
            QueueState lists = base.lists();
            for (EntryState &e : lists.entries) {
                if (e.orderId == orderId)
                    ++e.callCount;
            }
            // With 2 calls in the baseline a confirmed repeat makes it 3, so a later reading of 4
            // is this call's Effect; counted from 2 it would be Elsewhere.
            base.moveTo(lists);
        });
    }
    return check;
}

// Compares only entries found in both lists; new and vanished ones say nothing about the order of
// two readings.
bool countsBelow(const QueueState &base, const QueueState &now)
{
    for (const EntryState &e : now.entries) {
        const EntryState *was = base.find(e.orderId);
        if (was && e.callCount < was->callCount)
            return true;
    }
    return false;
}

ReadProbe callRecordRead(const QString &posNo, const QString &cardNo, std::function<Seen(int calls)> test)
{
    return probe(&Bca01Service::getMqttCallInfoDataByKey, {{QStringLiteral("key"), QStringLiteral("CALL_V5_DATA_") + posNo}},
                 [cardNo, test = std::move(test)](const GetMqttCallInfoDataByKey &record) {
                     for (const CallInfoDataDto *call : record.data()) {
                         if (call && sameCard(call->cardNo(), cardNo))
                             return test(call->callNum());
                     }
                     // No record of the card is not taken as zero calls: `test` is not run and the
                     // reading stays undecided.
                     return Seen::Unread;
                 });
}

// Works like readLists(): the test copies the number out while the probe runs, and the result is
// empty when the card has no record.
std::optional<int> callsKept(const QString &posNo, const QString &cardNo)
{
    std::optional<int> kept;
    callRecordRead(posNo, cardNo, [&kept](int calls) {
        kept = calls;
        return Seen::NoEffect;
    })();
    return kept;
}

QString guestTarget(const QString &queue, const QString &guest)
{
    // the guest after the colon: the log masks it to its last four characters
    return queue + QLatin1Char(':') + guest;
}

}   // namespace orv::queue
