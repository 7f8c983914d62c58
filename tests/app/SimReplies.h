/*
 * Turns each request of the terminal into a Fault that tells the venue how to treat it. decide
 * passes calls to call() and reads of followed targets to read(); both may run nested steps before
 * they draw the reply, and answered() records what the venue did with a call. m_changes counts the
 * changes of each group, and m_ambiguousTick marks when a change was made that the terminal could
 * mistake for its own; the promises are judged from both. foreign() acts as the other desk, with
 * whatever the rooms and queues allow at that moment.
 */
#pragma once

// The venue's side of the generated tests (SimSchedule.h): what the requests of the terminal name,
// what the schedule does to each (answered, refused, lost, held, dropped; reads that fail or answer
// another record) and another desk's calls on the same targets.

#include "SimSchedule.h"

#include "modules/module3/Module3Vm.h"
#include "net/Libcurl.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <initializer_list>
#include <utility>

namespace sim {

// Gives the reply for one request. While the scene is prepared the venue answers as it is; after a
// failure posts are dropped and reads answered with 500, so no further call lands while the run
// winds down.
inline Fault Schedule::decide(const Request &r)
{
    // the short limit was the request's that went out; the ones it waits for get the long one
    setTimeLimit(kLongLimitMs);
    releaseLost();
    catchPushes();
    if (m_preparing)
        return Fault();
    if (!m_failure.isEmpty())
        return r.method == "POST" ? Fault::drop() : Fault::fail(QStringLiteral("500"), QStringLiteral("忙"));
    if (r.method == "POST") {
        if (isCallPath(r.path)) {
            const int kind = callKind(r);
            // The path is one of a followed kind but the body fits none of them, so the test's own
            // picture of its targets is off; the call is not let through.
            if (kind < 0) {
                fail("harness", QStringLiteral("a call to %1 for another target: %2")
                                    .arg(r.path, QString::fromUtf8(QJsonDocument(r.data).toJson(QJsonDocument::Compact))));
                return Fault::drop();
            }
            // the send it is, however late it arrives
            Sent sent;
            // m_sent holds what was noted as the call was sent: its touch, its lines and whether
            // it times out. It serves one arrival only, since a second request of the kind must
            // not be judged by the first one's touch.
            auto it = m_sent.find(kind);
            if (it != m_sent.end() && !it->arrived) {
                it->arrived = true;
                sent = *it;
            } else {
                // No noted send is left, so the touch open now and the entry list as it is now are
                // used. Without a touch judgeSend gets null and fails the send.
                sent.touched = m_click != nullptr;
                if (m_click)
                    sent.click = *m_click;
                if (kind == Save || kind == Booking)
                    sent.lines = m_desk->lines(kind);
            }
            return call(kind, r, sent);
        }
        return Fault();
    }
    // A read that no followed kind is judged by goes through without a draw, so it moves neither
    // the read numbers nor the spells of failing reads.
    if (!readKinds(r.path, r.data).isEmpty())
        return read(r);
    return Fault();
}

inline void Schedule::refused(const Request &r, const QString &why)
{
    fail("protocol", QStringLiteral("the venue refused %1 as it came: %2").arg(r.path, why));
}

// Takes the venue's result code for a call, 0 meaning applied. Only an Answered call's result
// reaches the terminal; for the other fates the code tells the ledger alone what happened at the
// venue.
inline void Schedule::answered(const Request &r, const QString &code)
{
    const auto it = m_byRequest.constFind(r.id);
    if (it == m_byRequest.constEnd())
        return;
    Call &call = m_calls[*it];
    if (call.fate == Fate::Refused || call.fate == Fate::Dropped)
        return;   // the schedule's own refusal, or never applied
    const bool applied = code == QLatin1String("0");
    if (call.fate == Fate::Answered) {
        if (applied) {
            if (call.kind == ServiceEnd)
                m_desk->endWentThrough();
            markApplied(call);
            note(QStringLiteral("answered: done"));
            resolved(call.kind, &call);
        } else {
            // The terminal hears this refusal, so the call is settled as not done and leaves
            // m_dirty.
            refusedCall(call);
            note(QStringLiteral("answered: refused by the venue (%1)").arg(code));
        }
        return;
    }
    // The terminal does not hear this refusal, so the call stays in m_dirty and its target must go
    // on being guarded.
    if (!applied) {
        note(QStringLiteral("the venue refuses call #%1 as it lands (%2): nothing changes").arg(call.id).arg(code));
        return;
    }
    markApplied(call);
    note(QStringLiteral("venue applies call #%1").arg(call.id));
    // a call the terminal no longer holds (a day old, or a confirmed repeat's success took it
    // over) lands like another desk's change of the same size: nothing tells them apart (叫下一位
    // calling 0020 is 0020's row call too)
    if (!m_dirty[call.kind].contains(call.id)) {
        m_ambiguousTick[call.kind] = m_tick;
        for (int other : confusable(call.kind))
            m_ambiguousTick[other] = m_tick;
    }
}

// The order id of `card`'s entry in the first of the lists named that holds it; "" for none.
inline QString orderOf(const QJsonObject &lists, const QString &card, std::initializer_list<const char *> keys)
{
    // The lists are searched in the order the caller names them and the first entry of the card
    // wins. A card found without an orderId gives the same empty string as a card not found.
    for (const char *key : keys) {
        for (const QJsonValue &v : lists.value(QLatin1String(key)).toArray()) {
            if (v.toObject().value(QStringLiteral("cardNo")).toString() == card)
                return v.toObject().value(QStringLiteral("orderId")).toString();
        }
    }
    return QString();
}

// The bath lists with card 0023's calls gone back to none.
inline QJsonObject lowerCalls(QJsonObject lists)
{
    // lists is the function's own copy, so the caller's object keeps its counts. Values that are
    // not arrays are left alone.
    for (auto it = lists.begin(); it != lists.end(); ++it) {
        if (!it->isArray())
            continue;
        QJsonArray entries = it->toArray();
        for (int i = 0; i < entries.size(); ++i) {
            QJsonObject e = entries.at(i).toObject();
            if (e.value(QStringLiteral("cardNo")).toString() == kRecallCard) {
                e.insert(QStringLiteral("callCount"), 0);
                // The entry read above is a copy, so it is written back here, and the array is put
                // back into the object after the loop; without either step the change would be
                // lost.
                entries[i] = e;
            }
        }
        it.value() = entries;
    }
    return lists;
}

// The lines a booking sends, as item code and quantity, in order.
inline QStringList itemsOf(const QJsonObject &data)
{
    // The result is sorted, so two bookings compare equal whatever the order of their lines. One
    // piece of item 1002 becomes 1002x1.
    QStringList lines;
    for (const QJsonValue &v : data.value(QStringLiteral("items")).toArray()) {
        const QJsonObject line = v.toObject();
        // A line carries its code as itemCode or as id; accepting both makes lines from different
        // booking roads comparable.
        const QString code =
            line.value(line.contains(QStringLiteral("itemCode")) ? QStringLiteral("itemCode") : QStringLiteral("id"))
                .toString();
        lines << QStringLiteral("%1x%2").arg(code).arg(line.value(QStringLiteral("num")).toVariant().toString());
    }
    lines.sort();
    return lines;
}

// Maps a kind to the one that stands for its group. Changes are counted once per group, because
// its kinds alter what the same reads show: a Leave and an AddTime both raise m_changes[AddTime].
// A kind without a case is its own group.
inline int Schedule::groupOf(int kind)
{
    switch (kind) {
    case BathAdd:
    case BathCall:
    case BathRecall:
    case BathCancel:
    case BathCallRow:
    case BathUp:
    case BathDown:
        return BathAdd;
    case V5Call:
    case V5Recall:
    case V5Add:
    case V5CallRow:
        return V5Call;
    case AddTime:
    case ChangePlan:
    case Leave:
    case CancelRoom:
        return AddTime;
    case OpenRoom:
    case MoveRoom:
        return OpenRoom;
    case AddCards:
    case SplitRoom:
        return AddCards;
    case Save:
    case Booking:
        return Save;
    case ClockStop:
    case ClockRefund:
        return ClockStop;
    default:
        return kind;
    }
}

inline bool Schedule::isCallPath(const QString &path)
{
    for (int k = 0; k < kKinds; ++k) {
        if (info(k).call == path)
            return true;
    }
    return false;
}

// Finds the followed kind of a call, first by path, then by the fields that tell kinds apart, such
// as an empty orderId for BathCall and a filled one for BathCallRow. The first fit wins, so kinds
// that share a path need conditions that exclude each other. -1 means another target.
inline int Schedule::callKind(const Request &r) const
{
    const QString card = cardIn(r.data);
    const QString room = r.data.value(QStringLiteral("roomNo")).toString();
    const QString oldRoom = r.data.value(QStringLiteral("oldRoomNo")).toString();
    const QString pos = r.data.value(QStringLiteral("posNo")).toString();
    const QString staffNo = r.data.value(QStringLiteral("staffNo")).toString();
    const QString orderId = r.data.value(QStringLiteral("orderId")).toString();
    const int type = r.data.value(QStringLiteral("type")).toInt();
    for (int k = 0; k < kKinds; ++k) {
        if (info(k).call != r.path)
            continue;
        bool is = false;
        switch (k) {
        case AddTime:
        case Leave:
        case ChangePlan:
        case CancelRoom:
            is = room == kRestRoom;
            break;
        case OpenRoom:
            is = room == kOpenRoom;
            break;
        case AddCards:
            is = room == kCardsRoom;
            break;
        case MoveRoom:
            is = oldRoom == kMoveRoom;
            break;
        case SplitRoom:
            is = oldRoom == kSplitRoom;
            break;
        case Save:
        case Booking:
            // the end page's booking says how it books; consumption entry's does not
            is = card == kCard && r.data.contains(QStringLiteral("opType")) == (k == Booking);
            break;
        case ClockStop:
        case ClockRefund:
            is = staffNo == kBookTech;
            break;
        case ServiceEnd:
            is = r.data.value(QStringLiteral("staffId")).toString() == m_tech.id();
            break;
        case BathAdd:
            is = card == kGuest && pos == kStation;
            break;
        case BathCall:
            is = pos == kStation && orderId.isEmpty();
            break;
        case BathRecall:
        case BathCancel:
            is = pos == kStation;   // the entry of the row the desk showed (SimDesk clicks only that one)
            break;
        case BathCallRow:
            is = pos == kStation && !orderId.isEmpty();   // 0020's row, the only one SimDesk calls
            break;
        case BathUp:
        case BathDown:
            is = pos == kStation && type == (k == BathUp ? 1 : 2);   // 0021 up, 0020 down (SimDesk's only moves)
            break;
        case V5Call:
            is = orderId.isEmpty();
            break;
        case V5CallRow:
            is = !orderId.isEmpty();   // 0030's row, the only one SimDesk calls
            break;
        case V5Recall:
            is = card == kV5TechCard && pos == kStation;
            break;
        case V5Add:
            is = card == kV5Card;
            break;
        }
        if (is)
            return k;
    }
    return -1;
}

// Lists the kinds whose targets this read tells about; decide lets a read with an empty list pass
// untouched. One read can serve several kinds: the record of room 301 tells about four.
inline QList<int> Schedule::readKinds(const QString &path, const QJsonObject &query) const
{
    if (path == QLatin1String("/bba01/getRoomDetail")) {
        const QString room = query.value(QStringLiteral("roomNo")).toString();
        return room == kRestRoom    ? QList<int>{AddTime, ChangePlan, Leave, CancelRoom}
            : room == kOpenRoom     ? QList<int>{OpenRoom, MoveRoom}
            : room == kCardsRoom    ? QList<int>{AddCards, SplitRoom}
                                    : QList<int>{};
    }
    if (path == QLatin1String("/bca01/getCardOrderInfo"))
        return cardIn(query) == kCard ? QList<int>{Save, Booking} : QList<int>{};
    if (path == QLatin1String("/bda01/getStaffInfo"))
        return query.value(QStringLiteral("staffNo")).toString() == kBookTech ? QList<int>{ClockStop, ClockRefund}
                                                                               : QList<int>{};
    if (path == QLatin1String("/bda01/getStaffWorkInfo"))
        return query.value(QStringLiteral("staffId")).toString() == m_tech.id() ? QList<int>{ServiceEnd}
                                                                                 : QList<int>{};
    if (path == QLatin1String("/baa01/getBathQueueList"))
        return {BathAdd, BathCall, BathRecall, BathCancel, BathCallRow, BathUp, BathDown};
    if (path == QLatin1String("/baa01/getRuvaZ5QueueList"))
        return {V5Call, V5Add, V5CallRow};
    // V5Recall is judged by the call record of one key and not by the queue list, which is why the
    // list above leaves it out.
    if (path == QLatin1String("/bca01/getMqttCallInfoDataByKey")
        && query.value(QStringLiteral("key")).toString() == kCallRecord)
        return {V5Recall};
    return {};
}

// Records that the venue applied a call. The counters move first and appliedChange is taken after
// them, so it holds the number this change got: 5 if four came before it. cleanEffect compares
// that number with changesAtClick + 1.
inline void Schedule::markApplied(Call &call)
{
    for (int k = 0; k < kKinds; ++k) {
        if (k != call.kind && groupOf(k) == groupOf(call.kind) && guardedCalls(k))
            see("the terminal's own other call changes what a check reads");
    }
    call.applied = true;
    ++m_tick;
    ++m_changes[groupOf(call.kind)];
    // A recall is counted in the bath group and once more in a part of its own, so that it can
    // also be told apart from other changes of the queue.
    if (call.kind == BathRecall)
        ++m_changes[kRecallPart];
    call.appliedChange = m_changes[partOf(call.kind)];
    landedBeside(call);
}

// Makes another desk act on the target of kind, by chance with the same change as the terminal or
// a different one. The venue's records are read first; where the target is in no state to be acted
// on, the step only brings it back, so that a later step finds it usable.
inline void Schedule::foreign(int kind)
{
    ++m_tick;
    const Call *last = m_dirty[kind].isEmpty() ? nullptr : &m_calls[m_dirty[kind].last()];
    const bool same = chance(Foreign, 45);
    struct Act
    {
        QString what;
        const char *method = "POST";
        QString path;
        QJsonObject data;
        QList<int> sameAs;   // the kinds whose own effect it cannot be told from
    } act;
    const QString pos = kStation;
    // Fills in path and data of a queue action and adds the station number; act.what is set by the
    // caller.
    const auto posted = [&](const QString &path, QJsonObject data) {
        data.insert(QStringLiteral("posNo"), pos);
        act.path = path;
        act.data = data;
    };
    // a room as another desk reads it, its cards, and what it sends to a room
    const auto roomRecord = [&](const QString &roomNo) {
        return dataOf(m_venue.otherDesk("GET", QStringLiteral("/bba01/getRoomDetail"), {{QStringLiteral("roomNo"), roomNo}}))
            .toObject();
    };
    const auto cardsOf = [](const QJsonObject &room) {
        QStringList cards;
        for (const QJsonValue &v : room.value(QStringLiteral("cardList")).toArray())
            cards << v.toObject().value(QStringLiteral("cardNo")).toString();
        return cards;
    };
    // Status 11 and 12 count as in use, any other as closed.
    const auto open = [](const QJsonObject &room) {
        const QString status = room.value(QStringLiteral("status")).toString();
        return status == QLatin1String("11") || status == QLatin1String("12");
    };
    // Goes round 30 numbers, 0210 to 0239: serial 1 gives 0211, serial 30 gives 0210, then they
    // repeat.
    const auto newCard = [&] { return QStringLiteral("02%1").arg(10 + (++m_cardSerial % 30)); };
    const auto roomCall = [&](const QString &what, const char *call, const QJsonObject &data) {
        act.what = what;
        act.path = QLatin1String(call);
        act.data = data;
    };
    // a closed room made ready again: cleaned, or opened (a rest room on P01, else a massage room)
    const auto reopen = [&](const QString &roomNo, const QJsonObject &room, const QStringList &cards, bool rest) {
        // One action per step: a room at status 10 is only cleaned now, and a later step that
        // finds it closed with another status opens it.
        if (room.value(QStringLiteral("status")).toString() == QLatin1String("10")) {
            roomCall(QStringLiteral("has room %1 cleaned").arg(roomNo), "/bba01/chgCleanRoom",
                     {{QStringLiteral("roomNo"), roomNo}, {QStringLiteral("isClean"), 0}});
        } else if (rest) {
            roomCall(QStringLiteral("opens %1 again with card %2").arg(roomNo, cards.join(QLatin1Char(','))),
                     "/bba01/openRestRoom",
                     {{QStringLiteral("roomNo"), roomNo},
                      {QStringLiteral("cards"), QJsonArray::fromStringList(cards)},
                      {QStringLiteral("type"), 1},
                      {QStringLiteral("planNo"), QStringLiteral("P01")}});
        } else {
            roomCall(QStringLiteral("opens massage room %1 with %2").arg(roomNo, cards.join(QLatin1Char(','))),
                     "/bba01/openMassRoom",
                     {{QStringLiteral("roomNo"), roomNo},
                      {QStringLiteral("cards"), QJsonArray::fromStringList(cards)},
                      {QStringLiteral("hours"), 1}});
        }
    };
    // The first of the leaving cards is named as billCard; with no cards it is an empty string.
    const auto leaving = [&](const QString &roomNo, const QJsonObject &room, const QStringList &cards) {
        roomCall(QStringLiteral("lets %1 leave room %2").arg(cards.join(QLatin1Char(',')), roomNo), "/bba01/leaveRoom",
                 {{QStringLiteral("roomNo"), roomNo},
                  {QStringLiteral("status"), room.value(QStringLiteral("status")).toString()},
                  {QStringLiteral("cards"), QJsonArray::fromStringList(cards)},
                  {QStringLiteral("billCard"), cards.value(0)}});
    };
    switch (kind) {
    case AddTime:
    case ChangePlan:
    case Leave:
    case CancelRoom: {
        const QJsonObject room = roomRecord(kRestRoom);
        const QStringList cards = cardsOf(room);
        if (!open(room)) {
            // opened on P01: its hours and plan may be what the terminal's add or change looks for
            reopen(kRestRoom, room, {newCard()}, true);
            // The path tells opening from cleaning: a room that was only cleaned shows no new
            // hours or plan, so nothing becomes ambiguous.
            if (act.path.endsWith(QLatin1String("openRestRoom")))
                act.sameAs = {AddTime, ChangePlan};
        } else if (kind == AddTime) {
            // The same change takes the hours of the terminal's newest unresolved call, or 1
            // without one; a different change adds 3.
            const int hours = same ? (last ? last->data.value(QStringLiteral("hours")).toInt() : 1) : 3;
            roomCall(QStringLiteral("adds %1 hours to 301").arg(hours), "/bba01/restRoomAddTime",
                     {{QStringLiteral("roomNo"), kRestRoom}, {QStringLiteral("hours"), hours}});
            if (same)
                act.sameAs = {AddTime};
        } else if (kind == ChangePlan) {
            const QString shown = room.value(QStringLiteral("planNo")).toString();
            // P03 stands for a different change. The same change takes the plan of the terminal's
            // unresolved call; without one it picks P02 if the room shows P01, else P01.
            const QString plan = !same ? QStringLiteral("P03")
                : last                 ? last->data.value(QStringLiteral("planNo")).toString()
                                       : shown == QLatin1String("P01") ? QStringLiteral("P02") : QStringLiteral("P01");
            roomCall(QStringLiteral("puts 301 on plan %1").arg(plan), "/bba01/chgFeePlan",
                     {{QStringLiteral("roomNo"), kRestRoom}, {QStringLiteral("planNo"), plan}});
            // the venue sets the hours from the plan
            act.sameAs = same ? QList<int>{ChangePlan, AddTime} : QList<int>{AddTime};
        } else if (same && !cards.isEmpty() && kind == Leave) {
            QStringList gone;
            // The cards named by the terminal's unresolved leave go; without such a call all cards
            // in the room do.
            for (const QJsonValue &v : last ? last->data.value(QStringLiteral("cards")).toArray()
                                            : QJsonArray::fromStringList(cards))
                gone << v.toString();
            leaving(kRestRoom, room, gone);
            act.sameAs = {Leave, CancelRoom};   // every card gone closes the room
        } else if (same && kind == CancelRoom) {
            roomCall(QStringLiteral("cancels room 301's opening"), "/bba01/cancelRoom",
                     {{QStringLiteral("roomNo"), kRestRoom}, {QStringLiteral("authType"), 2}});
            act.sameAs = {CancelRoom, Leave};
        } else {
            // Also reached when a leave was drawn for a room without cards, so that the step still
            // does something.
            const QString b = newCard();
            roomCall(QStringLiteral("adds card %1 to 301").arg(b), "/bba01/roomAddCard",
                     {{QStringLiteral("roomNo"), kRestRoom}, {QStringLiteral("cards"), QJsonArray{b}}});
        }
        break;
    }
    case OpenRoom:
    case MoveRoom: {
        // 303 vacant for the terminal's opening or move, and 106 open with its card for the move
        const QJsonObject into = roomRecord(kOpenRoom);
        const QJsonObject from = roomRecord(kMoveRoom);
        const QStringList inside = cardsOf(into);
        // A move needs 106 open with its card. If the card still sits in 303, it leaves there
        // first and a later step opens 106 again, so that the card is not put into two rooms.
        if (kind == MoveRoom && !open(from)) {
            if (inside.contains(kMoveCard))
                leaving(kOpenRoom, into, {kMoveCard});
            else
                reopen(kMoveRoom, from, {kMoveCard}, false);
        } else if (!open(into) && into.value(QStringLiteral("status")).toString() == QLatin1String("10")) {
            reopen(kOpenRoom, into, {}, false);
        } else if (open(into)) {
            // Opening 303 and moving into it both need the room empty, so all its cards leave
            // together.
            leaving(kOpenRoom, into, inside);
        } else if (kind == OpenRoom) {
            const QString card = same ? kOpenCard : newCard();
            roomCall(QStringLiteral("opens 303 with card %1").arg(card), "/bba01/openRestRoom",
                     {{QStringLiteral("roomNo"), kOpenRoom},
                      {QStringLiteral("cards"), QJsonArray{card}},
                      {QStringLiteral("type"), 1},
                      {QStringLiteral("planNo"), QStringLiteral("P01")}});
            act.sameAs = same ? QList<int>{OpenRoom, MoveRoom} : QList<int>{MoveRoom};   // 303 in use
        } else if (same) {
            roomCall(QStringLiteral("moves 106 to 303"), "/bba01/changeRoom",
                     {{QStringLiteral("oldRoomNo"), kMoveRoom},
                      {QStringLiteral("status"), QStringLiteral("11")},
                      {QStringLiteral("newRoomNo"), kOpenRoom},
                      {QStringLiteral("isClean"), 0}});
            act.sameAs = {MoveRoom};
        } else {
            const QString card = newCard();
            roomCall(QStringLiteral("opens 303 with card %1").arg(card), "/bba01/openMassRoom",
                     {{QStringLiteral("roomNo"), kOpenRoom}, {QStringLiteral("cards"), QJsonArray{card}},
                      {QStringLiteral("hours"), 1}});
            act.sameAs = {MoveRoom};
        }
        break;
    }
    case AddCards:
    case SplitRoom: {
        // 103 and 104 open; card 0045 in 104 to split, or in no room to add
        const QJsonObject into = roomRecord(kCardsRoom);
        const QJsonObject from = roomRecord(kSplitRoom);
        // where is the room that holds card 0045, or empty when neither does. The branches below
        // that split, add or free the card depend on it.
        const QString where = cardsOf(into).contains(kRoomCard) ? kCardsRoom
            : cardsOf(from).contains(kRoomCard)                 ? kSplitRoom
                                                                : QString();
        if (!open(into)) {
            reopen(kCardsRoom, into, {kCardsRoomCard}, false);
        } else if (!open(from)) {
            // 0045 goes into 104 only when it is in neither room. If 103 holds it, 104 opens with
            // just the card that stays there.
            reopen(kSplitRoom, from, where.isEmpty() ? QStringList{kSplitStays, kRoomCard} : QStringList{kSplitStays},
                   false);
        } else if (kind == SplitRoom && where == kSplitRoom && same) {
            roomCall(QStringLiteral("splits 0045 off 104 into 103"), "/bba01/unpackRoom",
                     {{QStringLiteral("oldRoomNo"), kSplitRoom},
                      {QStringLiteral("newRoomNo"), kCardsRoom},
                      {QStringLiteral("cards"), QJsonArray{kRoomCard}}});
            act.sameAs = {SplitRoom, AddCards};   // 103 holds 0045
        } else if (kind == SplitRoom && where == kCardsRoom) {
            // Reverses the split, so that the terminal's split has a card to move again. It puts
            // nothing into 103, so sameAs stays empty.
            roomCall(QStringLiteral("splits 0045 off 103 back into 104"), "/bba01/unpackRoom",
                     {{QStringLiteral("oldRoomNo"), kCardsRoom},
                      {QStringLiteral("newRoomNo"), kSplitRoom},
                      {QStringLiteral("cards"), QJsonArray{kRoomCard}}});
        } else if (kind == SplitRoom && where.isEmpty()) {
            roomCall(QStringLiteral("adds 0045 to 104"), "/bba01/roomAddCard",
                     {{QStringLiteral("roomNo"), kSplitRoom}, {QStringLiteral("cards"), QJsonArray{kRoomCard}}});
        } else if (kind == AddCards && where.isEmpty() && same) {
            roomCall(QStringLiteral("adds 0045 to 103"), "/bba01/roomAddCard",
                     {{QStringLiteral("roomNo"), kCardsRoom}, {QStringLiteral("cards"), QJsonArray{kRoomCard}}});
            act.sameAs = {AddCards, SplitRoom};
        } else if (kind == AddCards && !where.isEmpty()) {
            leaving(where, where == kCardsRoom ? into : from, {kRoomCard});   // the card free again
        } else {
            const QString b = newCard();
            roomCall(QStringLiteral("adds card %1 to 103").arg(b), "/bba01/roomAddCard",
                     {{QStringLiteral("roomNo"), kCardsRoom}, {QStringLiteral("cards"), QJsonArray{b}}});
        }
        break;
    }
    case ClockStop:
    case ClockRefund: {
        const QJsonObject read =
            dataOf(m_venue.otherDesk("GET", QStringLiteral("/bda01/getStaffInfo"), {{QStringLiteral("staffNo"), kBookTech}}))
                .toObject();
        const QJsonObject staff = read.value(QStringLiteral("staffInfo")).toObject();
        const QJsonArray lines = read.value(QStringLiteral("itemList")).toArray();
        // Stopping and refunding both need a running clock with a line on it, so without these the
        // step starts the clock again, whatever change was drawn.
        if (!Module3Vm::isServing(staff.value(QStringLiteral("workStatus")).toString()) || lines.isEmpty()) {
            act.what = QStringLiteral("starts technician 806's clock again");
            act.path = QStringLiteral("/bda01/dirStartServer");
            act.data = {{QStringLiteral("staffNo"), kBookTech}, {QStringLiteral("itemCode"), kV5Item},
                        {QStringLiteral("cardNo"), kClockCard}, {QStringLiteral("pzMode"), QStringLiteral("0")},
                        {QStringLiteral("pushNo"), QString()}};
        } else if (same && kind == ClockStop) {
            act.what = QStringLiteral("stops technician 806's clock");
            act.path = info(ClockStop).call;
            act.data = {{QStringLiteral("staffNo"), kBookTech}};
            act.sameAs = {ClockStop, ClockRefund};
        } else if (same) {
            // Takes the line of the terminal's unresolved refund if there is one, else the last
            // line in the technician's list.
            const QString orderId = last ? last->data.value(QStringLiteral("orderId")).toString()
                                         : lines.last().toObject().value(QStringLiteral("orderId")).toString();
            act.what = QStringLiteral("refunds 806's line %1").arg(orderId);
            act.path = info(ClockRefund).call;
            act.data = {{QStringLiteral("staffNo"), kBookTech}, {QStringLiteral("orderId"), orderId}};
            act.sameAs = {ClockRefund, ClockStop};   // his only line: no clock runs
        } else {
            // Flips the type: 1 becomes 0 and anything else becomes 1, so the request asks for a
            // type other than the present one.
            const QString type = staff.value(QStringLiteral("pzMode")).toString() == QLatin1String("1")
                ? QStringLiteral("0")
                : QStringLiteral("1");
            act.what = QStringLiteral("changes 806's clock to type %1").arg(type);
            act.path = QStringLiteral("/bda01/changeAssignType");
            act.data = {{QStringLiteral("staffNo"), kBookTech}, {QStringLiteral("newType"), type}};
        }
        break;
    }
    case ServiceEnd: {
        const int status = dataOf(m_venue.otherDesk("GET", QStringLiteral("/bda01/getStaffWorkInfo"),
                                                    {{QStringLiteral("staffId"), kBookTech}}))
                               .toObject()
                               .value(QStringLiteral("serverStatus"))
                               .toInt();
        // Only a running service can be ended. At status 0 a new one is started even if the same
        // change was drawn, and for a different change a running one is started once more.
        if (status == 0 || !same) {
            act.what = status == 0 ? QStringLiteral("starts another service of technician 806")
                                   : QStringLiteral("starts 806's service once more (it runs already)");
            act.path = QStringLiteral("/bda01/updateStaffWorkStatus");
            act.data = {{QStringLiteral("staffId"), kBookTech}, {QStringLiteral("serverStatus"), 1}};
        } else {
            act.what = QStringLiteral("ends technician 806's service");
            act.path = QStringLiteral("/bda01/updateStaffWorkStatus");
            act.data = {{QStringLiteral("staffId"), kBookTech}, {QStringLiteral("serverStatus"), 0}};
            act.sameAs = {ServiceEnd};
        }
        break;
    }
    case Save:
    case Booking: {
        const QString card = kCard;
        if (kind == Booking
            && dataOf(m_venue.otherDesk("GET", QStringLiteral("/bda01/getStaffWorkInfo"),
                                        {{QStringLiteral("staffId"), kBookTech}}))
                       .toObject()
                       .value(QStringLiteral("serverStatus"))
                       .toInt()
                   == 0) {
            // the end page books only while 806 serves
            act.what = QStringLiteral("starts another service of technician 806");
            act.path = QStringLiteral("/bda01/updateStaffWorkStatus");
            act.data = {{QStringLiteral("staffId"), kBookTech}, {QStringLiteral("serverStatus"), 1}};
            break;
        }
        QJsonArray items;
        // Lines can be copied only from an unresolved call. Without one, the branch that books
        // item 1002 is taken even if the same change was drawn, and sameAs stays empty.
        if (same && last) {
            for (const QJsonValue &v : last->data.value(QStringLiteral("items")).toArray()) {
                const QJsonObject line = v.toObject();
                // Writes each line as itemCode and num, whichever name the terminal's call used
                // for the code, because this booking goes out on one fixed path.
                items.append(QJsonObject{
                    {QStringLiteral("itemCode"),
                     line.value(line.contains(QStringLiteral("itemCode")) ? QStringLiteral("itemCode")
                                                                           : QStringLiteral("id"))},
                    {QStringLiteral("num"), line.value(QStringLiteral("num"))}});
            }
            act.what = QStringLiteral("books the same lines on %1").arg(card);
            act.sameAs = {kind};
            // the other road's booking of the same lines looks the same
            const int other = kind == Save ? Booking : Save;
            // The other booking kind becomes ambiguous only if its newest unresolved call has
            // equal lines: 1002x1 against 1002x1 is a match, 1002x1 against 1002x2 is not.
            if (!m_dirty[other].isEmpty()
                && itemsOf(m_calls[m_dirty[other].last()].data) == itemsOf({{QStringLiteral("items"), items}}))
                act.sameAs << other;
        } else {
            items.append(QJsonObject{{QStringLiteral("itemCode"), QStringLiteral("1002")}, {QStringLiteral("num"), 1}});
            act.what = QStringLiteral("books another line on %1").arg(card);
        }
        act.path = QStringLiteral("/bca01/saveHandCardOrder");
        act.data = {{QStringLiteral("cardNo"), card}, {QStringLiteral("items"), items}};
        break;
    }
    case BathAdd:
    case BathCall:
    case BathRecall:
    case BathCancel:
    case BathCallRow:
    case BathUp:
    case BathDown: {
        const QJsonObject lists = dataOf(m_venue.otherDesk("GET", QStringLiteral("/baa01/getBathQueueList"),
                                                           {{QStringLiteral("posNo"), pos}}))
                                      .toObject();
        const auto entry = [&](const QString &card, bool waitingOnly) {
            return waitingOnly ? orderOf(lists, card, {"heighList", "normalList"})
                               : orderOf(lists, card, {"heighList", "normalList", "passList", "callList"});
        };
        // Goes round four cards, 0026 to 0029; serial 1 gives 0027. They serve the steps that
        // change the queue without touching the card the step was aimed at.
        const QString other = QStringLiteral("00%1").arg(26 + (++m_cardSerial % 4));
        const auto addOther = [&] {
            act.what = QStringLiteral("adds card %1 to the bath queue").arg(other);
            posted(info(BathAdd).call, {{QStringLiteral("cardNo"), other}, {QStringLiteral("isSame"), 1}});
        };
        if (kind == BathAdd) {
            // Only the two waiting lists are searched, so a guest already called or passed does
            // not count as waiting.
            const QString waiting = entry(kGuest, true);
            if (!waiting.isEmpty() && !same) {
                act.what = QStringLiteral("serves guest 0025 (its entry leaves the queue)");
                posted(QStringLiteral("/baa01/finishBathQueue"), {{QStringLiteral("orderId"), waiting}});
            } else if (same) {
                act.what = QStringLiteral("adds card 0025 to the bath queue");
                posted(info(BathAdd).call, {{QStringLiteral("cardNo"), kGuest}});
                act.sameAs = {BathAdd};
            } else {
                addOther();
            }
        } else if (kind == BathCall) {
            const QString called = entry(kRecallCard, false);
            if (same) {
                // Takes the count of the terminal's unresolved call, or 1 without one, so that
                // both calls advance the queue by the same number.
                const int count = last ? last->data.value(QStringLiteral("count")).toInt() : 1;
                act.what = QStringLiteral("calls the next %1 of the bath queue").arg(count);
                posted(info(BathCall).call, {{QStringLiteral("count"), count}, {QStringLiteral("orderId"), QString()}});
                act.sameAs = {BathCall, BathCallRow};   // 0020 may be the first waiting
            } else if (!called.isEmpty() && chance(Foreign, 60)) {
                // This step was aimed at BathCall but recalls 0023, so it is BathRecall that
                // becomes ambiguous and not the kind of the step.
                act.what = QStringLiteral("calls 0023 again (重叫)");
                posted(info(BathRecall).call, {{QStringLiteral("orderId"), called}});
                act.sameAs = {BathRecall};
            } else {
                addOther();
            }
        } else if (kind == BathRecall) {
            const QString called = entry(kRecallCard, false);
            if (same && !called.isEmpty()) {
                act.what = QStringLiteral("calls 0023 again (重叫)");
                posted(info(BathRecall).call, {{QStringLiteral("orderId"), called}});
                act.sameAs = {BathRecall};
            } else if (chance(Foreign, 50)) {
                act.what = QStringLiteral("calls the next one of the bath queue");
                posted(info(BathCall).call, {{QStringLiteral("count"), 1}, {QStringLiteral("orderId"), QString()}});
                act.sameAs = {BathCall, BathCallRow};
            } else {
                addOther();
            }
        } else if (kind == BathUp || kind == BathDown) {
            // 0021 waiting right below 0020 in the normal list
            const QString up = orderOf(lists, kUpCard, {"normalList"});
            const QString down = orderOf(lists, kRowCard, {"normalList"});
            // A move needs both cards in the normal list. A missing one is added back first, one
            // per step and 0021 before 0020.
            if (up.isEmpty() || down.isEmpty()) {
                const QString card = up.isEmpty() ? kUpCard : kRowCard;
                act.what = QStringLiteral("adds card %1 to the bath queue again").arg(card);
                posted(info(BathAdd).call, {{QStringLiteral("cardNo"), card}});
            } else if (same) {
                act.what = kind == BathUp ? QStringLiteral("moves 0021 up") : QStringLiteral("moves 0020 down");
                // Both moves go out on one path; the type tells them apart, 1 for up and 2 for
                // down, as callKind reads it.
                posted(info(BathUp).call, {{QStringLiteral("orderId"), kind == BathUp ? up : down},
                                           {QStringLiteral("type"), kind == BathUp ? 1 : 2}});
                act.sameAs = {BathUp, BathDown};   // the same two swapped, when they are neighbours
            } else {
                addOther();
            }
        } else if (kind == BathCallRow) {
            // 0020 can be called on its row only while it waits. Once it is gone the step adds it
            // again, even if the same change was drawn.
            const QString waiting = entry(kRowCard, true);
            if (same && !waiting.isEmpty()) {
                act.what = QStringLiteral("calls 0020 on its row");
                posted(info(BathCallRow).call, {{QStringLiteral("count"), 1}, {QStringLiteral("orderId"), waiting}});
                act.sameAs = {BathCallRow, BathCall};   // the first waiting one, maybe
            } else if (waiting.isEmpty()) {
                act.what = QStringLiteral("adds card 0020 to the bath queue again");
                posted(info(BathAdd).call, {{QStringLiteral("cardNo"), kRowCard}});
            } else {
                addOther();
            }
        } else {
            // All four lists are searched here, so an entry that was already called or passed can
            // be taken off too.
            const QString waiting = entry(kCancelCard, false);
            if (waiting.isEmpty()) {
                act.what = QStringLiteral("adds card 0022 to the bath queue again");
                posted(info(BathAdd).call, {{QStringLiteral("cardNo"), kCancelCard}});
            } else if (same) {
                act.what = QStringLiteral("takes 0022 off the bath queue");
                posted(info(BathCancel).call, {{QStringLiteral("orderId"), waiting}});
                act.sameAs = {BathCancel};
            } else {
                addOther();
            }
        }
        break;
    }
    case V5Call:
    case V5Recall:
    case V5Add:
    case V5CallRow: {
        const QJsonObject lists = dataOf(m_venue.otherDesk("GET", QStringLiteral("/baa01/getRuvaZ5QueueList"),
                                                           {{QStringLiteral("posNo"), pos}}))
                                      .toObject();
        const auto waiting = [&](const QString &card) {
            return orderOf(lists, card, {"heighList", "normalList", "passList"});
        };
        // Goes round five cards, 0034 to 0038; serial 1 gives 0035.
        const QString other = QStringLiteral("003%1").arg(4 + (++m_cardSerial % 5));
        const auto addOther = [&] {
            act.what = QStringLiteral("adds card %1 to the RuvaZ5 queue").arg(other);
            posted(info(V5Add).call, {{QStringLiteral("cardNo"), other},
                                      {QStringLiteral("type"), QStringLiteral("0")},
                                      {QStringLiteral("itemNo"), kV5Item}});
        };
        if (kind == V5Call) {
            QString busy;
            // Finds the first technician with status 4, leaving out kV5Tech so that this step does
            // not remove that one's call. busy stays empty when there is no other.
            for (const QJsonValue &v : lists.value(QStringLiteral("staffList")).toArray()) {
                const QJsonObject s = v.toObject();
                if (busy.isEmpty() && s.value(QStringLiteral("status")).toString() == QLatin1String("4")
                    && s.value(QStringLiteral("staffNo")).toString() != kV5Tech)
                    busy = s.value(QStringLiteral("staffNo")).toString();
            }
            if (same) {
                act.what = QStringLiteral("calls the next one of the RuvaZ5 queue");
                posted(info(V5Call).call, {{QStringLiteral("orderId"), QString()}, {QStringLiteral("roomNo"), QString()}});
                act.sameAs = {V5Call, V5CallRow};   // 0030 may be the first waiting
            } else if (!busy.isEmpty() && chance(Foreign, 50)) {
                act.what = QStringLiteral("removes technician %1's call").arg(busy);
                posted(QStringLiteral("/baa01/crossRuvaZ5Queue"),
                       {{QStringLiteral("staffNo"), busy}, {QStringLiteral("type"), 1}});
            } else {
                addOther();
            }
        } else if (kind == V5CallRow) {
            const QString row = waiting(kV5RowCard);
            if (same && !row.isEmpty()) {
                act.what = QStringLiteral("calls 0030 on its RuvaZ5 row");
                posted(info(V5CallRow).call, {{QStringLiteral("orderId"), row}, {QStringLiteral("roomNo"), QString()}});
                act.sameAs = {V5CallRow, V5Call};   // the first waiting one, maybe
            } else if (row.isEmpty()) {
                act.what = QStringLiteral("adds card 0030 to the RuvaZ5 queue again");
                posted(info(V5Add).call, {{QStringLiteral("cardNo"), kV5RowCard},
                                          {QStringLiteral("type"), QStringLiteral("0")},
                                          {QStringLiteral("itemNo"), kV5Item}});
            } else {
                addOther();
            }
        } else if (kind == V5Recall) {
            // The different change recalls 0030. It still counts as a change of the group, but it
            // names another card, so V5Recall does not become ambiguous.
            const QString card = same ? kV5TechCard : QStringLiteral("0030");
            act.what = QStringLiteral("calls card %1 again at station 1").arg(card);
            posted(info(V5Recall).call, {{QStringLiteral("cardNo"), card},
                                         {QStringLiteral("roomNo"), QString()},
                                         {QStringLiteral("itemName"), QStringLiteral("经典足疗")}});
            if (same)
                act.sameAs = {V5Recall};
        } else {
            // For a different change a waiting 0033 is taken off, so that a later add of the card
            // can show as a new entry.
            const QString mine = waiting(kV5Card);
            if (!mine.isEmpty() && !same) {
                act.what = QStringLiteral("takes 0033 off the RuvaZ5 queue");
                posted(QStringLiteral("/baa01/cancelRuvaZ5Queue"), {{QStringLiteral("orderId"), mine}});
            } else if (same) {
                act.what = QStringLiteral("adds card 0033 to the RuvaZ5 queue");
                posted(info(V5Add).call, {{QStringLiteral("cardNo"), kV5Card},
                                          {QStringLiteral("type"), QStringLiteral("0")},
                                          {QStringLiteral("itemNo"), kV5Item}});
                act.sameAs = {V5Add};
            } else {
                addOther();
            }
        }
        break;
    }
    }
    // A kind without a case above leaves the path empty; nothing is sent and nothing is counted.
    if (act.path.isEmpty())
        return;
    const QJsonObject reply = m_venue.otherDesk(act.method, act.path, act.data);
    const bool applied = reply.value(QStringLiteral("code")).toString() == QLatin1String("0");
    note(QStringLiteral("another desk %1%2")
             .arg(act.what, applied ? QString()
                                    : QStringLiteral(" (refused: %1)").arg(reply.value(QStringLiteral("msg")).toString())));
    // A refused action changed nothing at the venue, so neither the counters nor the ambiguity may
    // move. Otherwise a real effect of the terminal's call would stop counting as clean.
    if (!applied) {
        see("another desk refused by the venue");
        return;
    }
    // Different changes are counted as well, because cleanEffect asks that the terminal's call be
    // the single change since its touch.
    ++m_changes[groupOf(kind)];
    // The path decides here and not the kind, so a recall made in a step aimed at BathCall is
    // counted too.
    if (act.path == info(BathRecall).call)
        ++m_changes[kRecallPart];
    // 806's service started so that the end page books is the service 下钟 ends
    if (act.path == info(ServiceEnd).call && groupOf(kind) != groupOf(ServiceEnd))
        ++m_changes[groupOf(ServiceEnd)];
    // the terminal's call, sent or about to be, cannot be told from it
    for (int k : act.sameAs)
        m_ambiguousTick[k] = m_tick;
    see(act.sameAs.isEmpty() ? "another desk, other change" : "another desk, same change");
}

// Decides the fate of one read. Other steps may run before the reply is drawn, so a call sent
// after the read went out can already show in its answer. readSeen books the result before the
// Fault is returned.
inline Fault Schedule::read(const Request &r)
{
    // Spells and drops are kept by path, card and room, so failures of one target leave the others
    // alone. Reads that name neither card nor room share the key of their path.
    const QString key = r.path + QLatin1Char('|') + cardIn(r.data) + r.data.value(QStringLiteral("roomNo")).toString();
    const QList<int> kinds = readKinds(r.path, r.data);
    int &drops = m_drops[key];
    // The further attempts at a dropped read belong to the same read: they are dropped as well,
    // get no number and are not booked again.
    if (drops > 0) {
        --drops;
        return Fault::drop();   // the same read tried again
    }
    // numbered as it goes out, and the check whose own read it is (the innermost one fired in this
    // life: every read of its target while it runs, its deferred second read too)
    const int seq = ++m_readSeq;
    int owner = -1;
    // Searched from the end, because the newest entry is the innermost check running. Entries of
    // an earlier life are passed over.
    for (int i = m_firing.size() - 1; i >= 0 && owner < 0; --i) {
        if (m_click && m_click->id != m_firing[i].touch)
            break;   // a touch begun inside the read's wait: the read is the touch's
        if (kinds.contains(m_firing[i].kind) && m_firing[i].life == m_life) {
            m_firing[i].read = true;
            owner = m_firing[i].kind;
        }
    }
    const int world = m_life;
    // Without a touch, or while its question is open, the read is taken for a check's. Such reads
    // get a good reply less often, by weight 60 against 70.
    const bool probe = !m_click || m_click->openKind >= 0;
    // between the operator's yes and the send, the own check and late calls are as likely
    // as in the question
    const int callsBefore = m_calls.size();
    // m_depth bounds how far steps nest inside each other. A read of the touch's own with no
    // question open gets a nested step more often, 40 against 12.
    if (m_depth < 2 && chance(Nested, ownReads() && m_click->openKind < 0 ? 40 : 12)) {
        nestedStep(m_click ? m_click->ownKind() : -1, ownReads());
    } else if (m_depth < 2 && !m_click && owner >= 0 && chance(Reach, 10)) {
        // the operator works on the target while a check's read of it is out: the read may show
        // what his call did (seed 22056)
        ++m_depth;
        see("the operator touches while the program reads");
        // The kind is picked from those this read tells about, so the new touch works on the very
        // target being read.
        click(kinds.at(pick(Reach, kinds.size())));
        --m_depth;
    }
    // Only calls added during the nested step are looked at; a call of a kind this read tells
    // about may already show in its answer.
    for (int id = callsBefore; id < m_calls.size(); ++id) {
        if (kinds.contains(m_calls[id].kind)) {
            reached(Situation::ReadOverOwnCall);
            break;
        }
    }
    // After a failure or a stop the read gets a 500 without a draw. It is booked, as unread, only
    // if the program that sent it still runs.
    if (!m_failure.isEmpty() || world != m_life) {
        // the program that sent it stopped meanwhile: no check of this life takes its answer
        if (world == m_life)
            readSeen(kinds, false, seq, owner);
        return Fault::fail(QStringLiteral("500"), QStringLiteral("忙"));
    }
    const bool queue = r.path.contains(QLatin1String("Queue"));
    const bool record = r.path.endsWith(QLatin1String("getMqttCallInfoDataByKey"));
    const bool bath = r.path.endsWith(QLatin1String("getBathQueueList"));
    // a check of the bath lists that counts calls lives: its reads may find them gone back, and so
    // may the baseline read of its repeat (without a check, a lower count cannot be told from the truth)
    bool counting = false;
    // A check's read is offered a lower count only while BathCall or BathRecall is guarded; a
    // touch's read only when the touch itself repeats one of them.
    for (int k : {BathCall, BathRecall})
        counting = counting || guarded(k);
    const bool repeat = m_click && (m_click->kind == BathCall || m_click->kind == BathRecall) && guarded(m_click->kind);
    // a screen's own load (the order locked, the board's read of a room, a desk's lists) fails,
    // but never names another target: what the screen then shows is the server's word
    const bool load = m_desk->loading() || r.data.contains(QStringLiteral("lockMode"));
    // Each read of the key takes one off a running spell and fails without a draw, so the failures
    // come in a row.
    int &spell = m_spell[key];
    ReadReply how = ReadReply::Good;
    if (spell > 0) {
        --spell;
        how = ReadReply::Failed;
    } else {
        // The weights follow the order of ReadReply: good, failed, dropped, gateway, empty,
        // spoiled, other target, lower count. A weight of 0 rules a reply out: a screen's load
        // gets neither an empty answer nor another target's, and a queue list does not get another
        // target's.
        how = ReadReply(choose(Read, {probe ? 60 : 70, 8, 4, m_venue.gives(Fault::Gateway) ? 4 : 0, load ? 0 : 9, 5,
                                      queue || load ? 0 : 10,
                                      record ? (probe ? 8 : guarded(V5Recall) ? 25 : 0)
                                          : bath ? (probe ? (counting ? 4 : 0) : repeat ? 12 : 0)
                                                 : 0}));
    }
    // a repeat refused until its check or the other call's tells them apart: such a read comes
    // through more often (drawn after the reply, so that the Read stream keeps its draws)
    bool tellsApart = false;
    for (int k : kinds)
        tellsApart = tellsApart || (m_refusedTick[k] != 0 && m_refusalWaits[k]);
    // This can break into a spell as well, which has already lost one of its count above.
    if (tellsApart && how != ReadReply::Good && chance(Reach, 60))
        how = ReadReply::Good;
    const QString what = r.path.mid(r.path.lastIndexOf(QLatin1Char('/')) + 1);
    static const char *const names[] = {"read", "fails",   "times out",      "gateway page",
                                        "{}",   "spoiled", "another target", "a lower count"};
    if (how == ReadReply::Lower && !probe)
        see("a lower count at a baseline read while a check lives");
    if (how != ReadReply::Good) {
        see("read unread (failed, {}, another target...)");
        note(QStringLiteral("%1 %2").arg(what, QLatin1String(names[int(how)])));
    }
    if (how == ReadReply::Lower && bath) {
        // 0023's calls gone back: no read of what 叫下一位 and 重叫 count, a read of the rest
        QList<int> counted{BathCall, BathRecall};
        QList<int> rest = kinds;
        for (int k : counted)
            rest.removeAll(k);
        readSeen(counted, false, seq, owner);
        readSeen(rest, true, seq, owner);
    } else {
        readSeen(kinds, how == ReadReply::Good, seq, owner);
    }
    switch (how) {
    case ReadReply::Good:
        // after a read that succeeded, the next ones of the same target fail now and then
        if (chance(Read, 7)) {
            // pick gives 0 to 4, so the next two to six reads of this key fail.
            spell = 2 + pick(Read, 5);
            see("reads fail after one succeeded");
        }
        return Fault();
    case ReadReply::Failed:
        return Fault::fail(QStringLiteral("500"), QStringLiteral("服务器繁忙"));
    case ReadReply::Dropped:
        // The present attempt is the first one lost, so the count covers the rest. With three
        // attempts it would be 2, and the terminal would see one failed read.
        drops = libcurl::kGetAttempts - 1;
        return Fault::drop();
    case ReadReply::Gateway:
        return Fault::gateway(false);
    case ReadReply::Empty:
        return Fault::spoil(QJsonObject());
    case ReadReply::Spoiled:
        return Fault::spoil();
    case ReadReply::OtherTarget:
        return Fault::spoil(otherRecord(r));
    case ReadReply::Lower:
        // below what the check counted from: a check's own read, or any read while a check of the
        // record or lists lives (a repeat's baseline read among them; without a check it cannot be
        // told from the truth). Card 0023, called as the seed starts, is in every baseline.
        if (bath)
            return Fault::spoil(lowerCalls(
                dataOf(m_venue.otherDesk("GET", r.path, {{QStringLiteral("posNo"), kStation}})).toObject()));
        // The call record of the right card with its count at 0, built by hand instead of taken
        // from the venue.
        return Fault::spoil(QJsonArray{QJsonObject{{QStringLiteral("cardNo"), kV5TechCard},
                                                   {QStringLiteral("hardCardType"), QString()},
                                                   {QStringLiteral("callNum"), 0}}});
    }
    return Fault();
}

// Gives a readable record that is wrong only in whom it is about. For rooms, cards and technicians
// it is a real answer of the venue to another target.
inline QJsonValue Schedule::otherRecord(const Request &r)
{
    // Asks for one unless the terminal asked for just that, then for another. The two must differ,
    // or the terminal would get its own target back.
    const auto other = [&](const char *key, const QString &mine, const QString &one, const QString &another) {
        return dataOf(m_venue.otherDesk("GET", r.path, {{QLatin1String(key), mine == one ? another : one}}));
    };
    if (r.path.endsWith(QLatin1String("getRoomDetail"))) {
        // another checked room's record: a read of one room never counts for another's check
        const QString room = r.data.value(QStringLiteral("roomNo")).toString();
        // Goes round the followed rooms: 301 is answered with 303, 303 with 103, and any other
        // room with 301.
        const QString carried = room == kRestRoom ? kOpenRoom : room == kOpenRoom ? kCardsRoom : kRestRoom;
        return dataOf(m_venue.otherDesk("GET", r.path, {{QStringLiteral("roomNo"), carried}}));
    }
    if (r.path.endsWith(QLatin1String("getCardOrderInfo")))
        return other("cardNo", cardIn(r.data), kOtherCard, kCard);
    if (r.path.endsWith(QLatin1String("getStaffInfo")))
        return other("staffNo", r.data.value(QStringLiteral("staffNo")).toString(), kV5Tech, kBookTech);
    if (r.path.endsWith(QLatin1String("getStaffWorkInfo")))
        return other("staffId", r.data.value(QStringLiteral("staffId")).toString(), m_otherTechId, m_tech.id());
    // What is left is the call record, answered with card 0031 in place of the one asked about.
    return QJsonArray{QJsonObject{{QStringLiteral("cardNo"), QStringLiteral("0031")},
                                  {QStringLiteral("hardCardType"), QString()},
                                  {QStringLiteral("callNum"), 1}}};
}

// Asks the venue and not the desk, whose list may be out of date, and searches each list of the
// bath queue. call() needs it to spot a cancel of an entry that is already gone.
inline bool Schedule::entryWaits(const QString &orderId)
{
    const QJsonObject lists = dataOf(m_venue.otherDesk("GET", QStringLiteral("/baa01/getBathQueueList"),
                                                       {{QStringLiteral("posNo"), kStation}}))
                                  .toObject();
    for (auto it = lists.begin(); it != lists.end(); ++it) {
        for (const QJsonValue &v : it.value().toArray()) {
            if (v.toObject().value(QStringLiteral("orderId")).toString() == orderId)
                return true;
        }
    }
    return false;
}

// Tells whether a move can change anything. Type 1 needs an entry above, any other type one below:
// of three waiting, index 0 can only go down and index 2 only up. An order in neither waiting list
// gives false.
inline bool Schedule::entryMoves(const QString &orderId, int type)
{
    const QJsonObject lists = dataOf(m_venue.otherDesk("GET", QStringLiteral("/baa01/getBathQueueList"),
                                                       {{QStringLiteral("posNo"), kStation}}))
                                  .toObject();
    for (const char *key : {"heighList", "normalList"}) {
        const QJsonArray waiting = lists.value(QLatin1String(key)).toArray();
        for (int i = 0; i < waiting.size(); ++i) {
            if (waiting.at(i).toObject().value(QStringLiteral("orderId")).toString() == orderId)
                return type == 1 ? i > 0 : i < waiting.size() - 1;
        }
    }
    return false;
}

// Books a call and chooses its fate, in a fixed order: judgeSend sees the ledger without this
// call, then the call is added, then nested steps may run with it in doubt, and the reply is drawn
// last.
inline Fault Schedule::call(int kind, const Request &r, const Sent &sent)
{
    const bool timesOut = sent.timesOut;
    const Click *click = sent.touched ? &sent.click : nullptr;
    Call c;
    // The id is the index in m_calls, and the ledger looks calls up by it. Entries may be added
    // but not removed or reordered.
    c.id = m_calls.size();
    c.request = r.id;
    c.kind = kind;
    c.data = r.data;
    // This tick and the change count below date from the touch and not from the arrival, so
    // another desk's change between the two is seen as one the terminal could mistake for its own.
    c.clickTick = click ? click->tick : m_tick;
    c.changesAtClick = click ? click->changes[partOf(kind)] : m_changes[partOf(kind)];
    c.lines = sent.lines;
    note(QStringLiteral("sent: call #%1 %2").arg(c.id).arg(nameOf(kind)));
    judgeSend(c, click);
    // A call that gets out shows that the terminal no longer refuses this kind.
    refusalEnds(kind);
    if (click && click->asked.value(kind).answer == 1 && countsRepeats(kind)) {
        c.repeat = true;
        repeatSent(c);
    }
    if (kind == BathCancel && !entryWaits(r.data.value(QStringLiteral("orderId")).toString())) {
        // the desk showed an entry the venue no longer has: its "gone" is there before the call
        // lands, and nothing tells the two apart
        note(QStringLiteral("(the entry is already gone at the venue)"));
        // The raised tick is later than the touch, so onDone accepts a done message even if this
        // call does not land.
        m_ambiguousTick[kind] = ++m_tick;
    }
    if (kind == BathUp || kind == BathDown) {
        // at that end of its list it changes nothing: no read can show it (nothing else changes the
        // lists before a clean effect, so they are as they are now when it lands)
        c.changes = entryMoves(r.data.value(QStringLiteral("orderId")).toString(),
                               r.data.value(QStringLiteral("type")).toInt());
    }
    m_calls.append(c);
    m_byRequest.insert(r.id, c.id);
    m_dirty[kind].append(c.id);
    m_lastCall[kind] = c.id;
    // Kept so that refusedCall can put them back: after a refusal the check of an earlier call is
    // again judged by the read it had.
    m_calls.last().lastReadBefore = m_lastRead[kind];
    m_calls.last().lastReadSeqBefore = m_lastReadSeq[kind];
    m_lastRead[kind] = LastRead::None;   // the check of this call reads afresh
    // Reads already out have numbers up to m_readSeq and must not count for the new call. At 12,
    // read 12 fails the test for a greater number in readSeen and read 13 passes.
    m_lastReadSeq[kind] = m_readSeq;
    if (!m_failure.isEmpty())
        return Fault::drop();
    const int world = m_life;
    // while it is sent, its check takes no read; a call on the time-out road has no wait to speak
    // of (the terminal may have given up before it arrived)
    if (!timesOut && m_depth < 2 && chance(Nested, 20)) {
        // Makes readSeen skip this kind for reads inside the nested step. It must be cleared
        // afterwards, or later reads of the kind would not be booked either.
        m_sending[kind] = true;
        nestedStep(kind, false);
        m_sending[kind] = false;
    }
    if (!m_failure.isEmpty())
        return Fault::drop();
    // Taken after the nested step and not before it: that step may append to m_calls, and growing
    // the list can move the entries a reference points to.
    Call &call = m_calls[c.id];
    // No terminal is left to take an answer, so only lost, held and dropped are drawn here.
    if (world != m_life) {
        // the program stopped during the wait: the venue took the call all the same
        return unanswered(call, choose(Reply, {30, 40, 30}));
    }
    if (timesOut) {
        // the venue keeps the connection open past the terminal's time limit
        see("a call runs into the terminal's time limit");
        // Like unanswered(), but the connection is stalled for the first two, and the third is an
        // answer that comes too late instead of a dropped call.
        switch (choose(Late, {35, 40, 25})) {
        case 0:
            return lost(call, true);
        case 1:
            return held(call, true);
        default:
            return slow(call);
        }
    }
    // a confirmed repeat over a first call the venue still holds lands in time more often: the
    // first call is then watched on, and may land too
    bool firstHeld = false;
    // late is set by held(), so this finds an earlier call of the kind that the venue held and
    // that is not aged. The present call is already in m_dirty and must be left out.
    for (int id : qAsConst(m_dirty[kind]))
        firstHeld = firstHeld || (id != call.id && m_calls[id].late && !m_calls[id].aged);
    if (click && click->asked.value(kind).answer == 1 && countsRepeats(kind) && firstHeld && chance(Reply, 50)) {
        see("a confirmed repeat answered while its first call is held");
        // Only the fate is set here; answered() resolves the kind once the venue's result code is
        // there.
        call.fate = Fate::Answered;
        return Fault();
    }
    // ... and as often as not the server is still slow: the repeat's outcome is unknown too, and
    // the first call may land before it, while it is out, or after it
    if (call.repeat && !call.firsts.isEmpty() && chance(Reach, 55)) {
        see("a confirmed repeat goes unanswered too");
        // The weights are for lost, held and dropped. Held gets the most, since a held repeat can
        // land on either side of its first call.
        return unanswered(call, choose(Reach, {25, 60, 15}));
    }
    // a first call of a counted kind is held more often: its repeat, and its landing beside it
    if (countsRepeats(kind) && !call.repeat && chance(Reach, 30))
        return held(call);
    // The present booking is already in m_dirty, so a sum above 1 means that at least one other
    // booking of the card is unresolved.
    if ((kind == Save || kind == Booking) && m_venue.gives(Fault::Bare)
        && m_dirty[Save].size() + m_dirty[Booking].size() > 1 && chance(Reach, 50)) {
        // answered in time without the booking's time: nothing tells its lines from another own
        // booking's in doubt on the card
        call.fate = Fate::Answered;
        note(QStringLiteral("(its answer without the booking's time)"));
        reached(Situation::NoIdentity);
        return Fault::bare();
    }
    // The weights are for answered, refused, lost, held, dropped and gateway page, in the order of
    // the cases. The last is 0 when the venue does not give a gateway page.
    switch (choose(Reply, {30, 12, 14, 24, 15, m_venue.gives(Fault::Gateway) ? 5 : 0})) {
    case 0:   // answered in time, as the venue answers
        call.fate = Fate::Answered;
        return Fault();
    case 1:
        // With this fate answered() leaves the call alone. The terminal hears the refusal, so
        // refusedCall takes the call out of doubt at once.
        call.fate = Fate::Refused;
        refusedCall(call);
        note(QStringLiteral("answered: refused"));
        return Fault::fail(QStringLiteral("1060"), QStringLiteral("操作失败"));
    case 2:
        return lost(call);
    case 3:
        return held(call);
    case 4:
        return dropped(call);
    default: {
        call.fate = Fate::Gateway;
        // Drawn evenly and handed to the venue. The terminal gets an error page either way, so the
        // call is booked as unknown whatever was drawn.
        const bool acts = chance(Reply, 50);
        note(QStringLiteral("answered by a gateway's error page"));
        unknown(call);
        return Fault::gateway(acts);
    }
    }
}

// Takes back what call() entered for a call the terminal knows was refused. Earlier unresolved
// calls of the kind stay in doubt, and the last read from before the refused call counts for them
// again.
inline void Schedule::refusedCall(const Call &call)
{
    m_dirty[call.kind].removeAll(call.id);
    // Only the newest call may put the read back. After a later call of the kind, these fields
    // belong to that one.
    if (m_lastCall[call.kind] == call.id) {
        m_lastRead[call.kind] = call.lastReadBefore;
        m_lastReadSeq[call.kind] = call.lastReadSeqBefore;
    }
}

// how is the index of a draw: 0 is lost, 1 held, anything else dropped. The lists of weights in
// call() must keep this order.
inline Fault Schedule::unanswered(Call &call, int how)
{
    switch (how) {
    case 0:
        return lost(call);
    case 1:
        return held(call);
    default:
        return dropped(call);
    }
}

// The venue applies the call but the terminal does not learn of it, so it sits in m_dirty as
// applied until something resolves it. stalled picks the reply for a call that runs into the
// terminal's time limit.
inline Fault Schedule::lost(Call &call, bool stalled)
{
    call.fate = Fate::Lost;
    call.lost = true;
    note(stalled ? QStringLiteral("the venue keeps the connection open past the terminal's limit (it applies the call as "
                                  "the terminal gives up)")
                 : QStringLiteral("the answer is lost (the venue applies it as the terminal gives up)"));
    unknown(call);
    return stalled ? Fault::stall() : Fault::hold();
}
// Unlike a lost call, this one does not land as the terminal gives up; it may land in a later
// step, and answered() books it then. late lets call() see that a first call is still with the
// venue.
inline Fault Schedule::held(Call &call, bool stalled)
{
    call.fate = Fate::Held;
    call.late = true;
    note(stalled ? QStringLiteral("held by the venue past the terminal's limit, the terminal gives up")
                 : QStringLiteral("held by the venue, the terminal gives up"));
    unknown(call);
    return stalled ? Fault::stall() : Fault::hold();
}
// An answer does come, but the terminal has stopped waiting by then, so the outcome is as unknown
// to it as with a lost call.
inline Fault Schedule::slow(Call &call)
{
    call.fate = Fate::Slow;
    call.slow = true;
    note(QStringLiteral("the venue answers after the terminal's limit (applied as the terminal gives up)"));
    unknown(call);
    return Fault::slow();
}
// The ledger knows that this call does not land, the terminal does not. It stays in m_dirty
// without applied, so a done message that rests on it alone fails in onDone, unless the change was
// ambiguous.
inline Fault Schedule::dropped(Call &call)
{
    call.fate = Fate::Dropped;
    note(QStringLiteral("dropped by the venue, never applied"));
    unknown(call);
    return Fault::drop();
}

}   // namespace sim
