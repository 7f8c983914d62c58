#pragma once

// The venue's side of the generated tests (SimSchedule.h): what the requests of the terminal name,
// what the schedule does to each (answered, refused, lost, held, dropped; reads that fail or answer
// another record) and another desk's calls on the same targets.

#include "SimSchedule.h"

#include "net/Libcurl.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <initializer_list>
#include <utility>

namespace sim {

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
            if (kind < 0) {
                fail("harness", QStringLiteral("a call to %1 for another target: %2")
                                    .arg(r.path, QString::fromUtf8(QJsonDocument(r.data).toJson(QJsonDocument::Compact))));
                return Fault::drop();
            }
            // the send it is, however late it arrives
            Sent sent;
            auto it = m_sent.find(kind);
            if (it != m_sent.end() && !it->arrived) {
                it->arrived = true;
                sent = *it;
            } else {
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
    if (!readKinds(r.path, r.data).isEmpty())
        return read(r);
    return Fault();
}

inline void Schedule::refused(const Request &r, const QString &why)
{
    fail("protocol", QStringLiteral("the venue refused %1 as it came: %2").arg(r.path, why));
}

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
            markApplied(call);
            note(QStringLiteral("answered: done"));
            resolved(call.kind, &call);
        } else {
            refusedCall(call);
            note(QStringLiteral("answered: refused by the venue (%1)").arg(code));
        }
        return;
    }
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
        if (call.kind == BathCall || call.kind == BathCallRow)
            m_ambiguousTick[call.kind == BathCall ? BathCallRow : BathCall] = m_tick;
        if (call.kind == V5Call || call.kind == V5CallRow)
            m_ambiguousTick[call.kind == V5Call ? V5CallRow : V5Call] = m_tick;
    }
}

// The order id of `card`'s entry in the first of the lists named that holds it; "" for none.
inline QString orderOf(const QJsonObject &lists, const QString &card, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        for (const QJsonValue &v : lists.value(QLatin1String(key)).toArray()) {
            if (v.toObject().value(QStringLiteral("cardNo")).toString() == card)
                return v.toObject().value(QStringLiteral("orderId")).toString();
        }
    }
    return QString();
}

inline int Schedule::groupOf(int kind)
{
    switch (kind) {
    case BathAdd:
    case BathCall:
    case BathRecall:
    case BathCancel:
    case BathCallRow:
        return BathAdd;
    case V5Call:
    case V5Recall:
    case V5Add:
    case V5CallRow:
        return V5Call;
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

inline int Schedule::callKind(const Request &r)
{
    const QString card = cardIn(r.data);
    const QString room = r.data.value(QStringLiteral("roomNo")).toString();
    const QString pos = r.data.value(QStringLiteral("posNo")).toString();
    for (int k = 0; k < kKinds; ++k) {
        if (info(k).call != r.path)
            continue;
        switch (k) {
        case AddTime:
            if (room == kAddRoom)
                return k;
            break;
        case Leave:
            if (room == kLeaveRoom)
                return k;
            break;
        case Save:
            if (card == kCard)
                return k;
            break;
        case Booking:
            if (card == kBookCard)
                return k;
            break;
        case BathAdd:
            if (card == kGuest && pos == kStation)
                return k;
            break;
        case BathCall:
            if (pos == kStation && r.data.value(QStringLiteral("orderId")).toString().isEmpty())
                return k;
            break;
        case BathRecall:
        case BathCancel:
            if (pos == kStation)
                return k;   // the entry of the row the desk showed (SimDesk clicks only that one)
            break;
        case BathCallRow:
            if (pos == kStation && !r.data.value(QStringLiteral("orderId")).toString().isEmpty())
                return k;   // 0020's row, the only one SimDesk calls
            break;
        case V5Call:
            if (r.data.value(QStringLiteral("orderId")).toString().isEmpty())
                return k;
            break;
        case V5CallRow:
            if (!r.data.value(QStringLiteral("orderId")).toString().isEmpty())
                return k;   // 0030's row, the only one SimDesk calls
            break;
        case V5Recall:
            if (card == kV5TechCard && pos == kStation)
                return k;
            break;
        case V5Add:
            if (card == kV5Card)
                return k;
            break;
        }
    }
    return -1;
}

inline QList<int> Schedule::readKinds(const QString &path, const QJsonObject &query)
{
    if (path == QLatin1String("/bba01/getRoomDetail")) {
        const QString room = query.value(QStringLiteral("roomNo")).toString();
        return room == kAddRoom ? QList<int>{AddTime} : room == kLeaveRoom ? QList<int>{Leave} : QList<int>{};
    }
    if (path == QLatin1String("/bca01/getCardOrderInfo")) {
        const QString card = cardIn(query);
        return card == kCard ? QList<int>{Save} : card == kBookCard ? QList<int>{Booking} : QList<int>{};
    }
    if (path == QLatin1String("/baa01/getBathQueueList"))
        return {BathAdd, BathCall, BathRecall, BathCancel, BathCallRow};
    if (path == QLatin1String("/baa01/getRuvaZ5QueueList"))
        return {V5Call, V5Add, V5CallRow};
    if (path == QLatin1String("/bca01/getMqttCallInfoDataByKey")
        && query.value(QStringLiteral("key")).toString() == kCallRecord)
        return {V5Recall};
    return {};
}

inline void Schedule::markApplied(Call &call)
{
    for (int k = 0; k < kKinds; ++k) {
        if (k != call.kind && groupOf(k) == groupOf(call.kind) && guardedCalls(k))
            see("the terminal's own other call changes what a check reads");
    }
    call.applied = true;
    ++m_tick;
    ++m_changes[groupOf(call.kind)];
    call.appliedChange = m_changes[groupOf(call.kind)];
}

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
    const auto posted = [&](const QString &path, QJsonObject data) {
        data.insert(QStringLiteral("posNo"), pos);
        act.path = path;
        act.data = data;
    };
    switch (kind) {
    case AddTime: {
        const int hours = same ? (last ? last->data.value(QStringLiteral("hours")).toInt() : 1) : 3;
        act.what = QStringLiteral("adds %1 hours to 301").arg(hours);
        act.path = info(AddTime).call;
        act.data = {{QStringLiteral("roomNo"), kAddRoom}, {QStringLiteral("hours"), hours}};
        if (same)
            act.sameAs = {AddTime};
        break;
    }
    case Leave: {
        const QJsonObject room = dataOf(m_venue.otherDesk("GET", QStringLiteral("/bba01/getRoomDetail"),
                                                          {{QStringLiteral("roomNo"), kLeaveRoom}}))
                                     .toObject();
        QStringList cards;
        for (const QJsonValue &v : room.value(QStringLiteral("cardList")).toArray())
            cards << v.toObject().value(QStringLiteral("cardNo")).toString();
        const QString status = room.value(QStringLiteral("status")).toString();
        if (status == QLatin1String("10")) {
            act.what = QStringLiteral("has room 302 cleaned");
            act.path = QStringLiteral("/bba01/chgCleanRoom");
            act.data = {{QStringLiteral("roomNo"), kLeaveRoom}, {QStringLiteral("isClean"), 0}};
            act.sameAs = {Leave};
        } else if (status == QLatin1String("0")) {
            const QString a = QStringLiteral("02%1").arg(10 + (++m_cardSerial % 30));
            act.what = QStringLiteral("opens 302 again with card %1").arg(a);
            act.path = QStringLiteral("/bba01/openRestRoom");
            act.data = {{QStringLiteral("roomNo"), kLeaveRoom},
                        {QStringLiteral("cards"), QJsonArray{a}},
                        {QStringLiteral("planNo"), QStringLiteral("P01")}};
            act.sameAs = {Leave};
        } else if (same && !cards.isEmpty()) {
            QJsonArray leaving;
            for (const QJsonValue &v : last ? last->data.value(QStringLiteral("cards")).toArray()
                                            : QJsonArray::fromStringList(cards))
                leaving.append(v);
            act.what = QStringLiteral("lets the cards of the last leave go from 302");
            act.path = info(Leave).call;
            act.data = {{QStringLiteral("roomNo"), kLeaveRoom},
                        {QStringLiteral("status"), status},
                        {QStringLiteral("cards"), leaving},
                        {QStringLiteral("billCard"), leaving.first().toString()}};
            act.sameAs = {Leave};
        } else {
            const QString b = QStringLiteral("02%1").arg(10 + (++m_cardSerial % 30));
            act.what = QStringLiteral("adds card %1 to 302").arg(b);
            act.path = QStringLiteral("/bba01/roomAddCard");
            act.data = {{QStringLiteral("roomNo"), kLeaveRoom}, {QStringLiteral("cards"), QJsonArray{b}}};
        }
        break;
    }
    case Save:
    case Booking: {
        const QString card = kind == Save ? kCard : kBookCard;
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
        if (same && last) {
            for (const QJsonValue &v : last->data.value(QStringLiteral("items")).toArray()) {
                const QJsonObject line = v.toObject();
                items.append(QJsonObject{
                    {QStringLiteral("itemCode"),
                     line.value(line.contains(QStringLiteral("itemCode")) ? QStringLiteral("itemCode")
                                                                           : QStringLiteral("id"))},
                    {QStringLiteral("num"), line.value(QStringLiteral("num"))}});
            }
            act.what = QStringLiteral("books the same lines on %1").arg(card);
            act.sameAs = {kind};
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
    case BathCallRow: {
        const QJsonObject lists = dataOf(m_venue.otherDesk("GET", QStringLiteral("/baa01/getBathQueueList"),
                                                           {{QStringLiteral("posNo"), pos}}))
                                      .toObject();
        const auto entry = [&](const QString &card, bool waitingOnly) {
            return waitingOnly ? orderOf(lists, card, {"heighList", "normalList"})
                               : orderOf(lists, card, {"heighList", "normalList", "passList", "callList"});
        };
        const QString other = QStringLiteral("00%1").arg(26 + (++m_cardSerial % 4));
        const auto addOther = [&] {
            act.what = QStringLiteral("adds card %1 to the bath queue").arg(other);
            posted(info(BathAdd).call, {{QStringLiteral("cardNo"), other}, {QStringLiteral("isSame"), 1}});
        };
        if (kind == BathAdd) {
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
                const int count = last ? last->data.value(QStringLiteral("count")).toInt() : 1;
                act.what = QStringLiteral("calls the next %1 of the bath queue").arg(count);
                posted(info(BathCall).call, {{QStringLiteral("count"), count}, {QStringLiteral("orderId"), QString()}});
                act.sameAs = {BathCall, BathCallRow};   // 0020 may be the first waiting
            } else if (!called.isEmpty() && chance(Foreign, 60)) {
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
        } else if (kind == BathCallRow) {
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
        const QString other = QStringLiteral("003%1").arg(4 + (++m_cardSerial % 5));
        const auto addOther = [&] {
            act.what = QStringLiteral("adds card %1 to the RuvaZ5 queue").arg(other);
            posted(info(V5Add).call, {{QStringLiteral("cardNo"), other},
                                      {QStringLiteral("type"), QStringLiteral("0")},
                                      {QStringLiteral("itemNo"), kV5Item}});
        };
        if (kind == V5Call) {
            QString busy;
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
            const QString card = same ? kV5TechCard : QStringLiteral("0030");
            act.what = QStringLiteral("calls card %1 again at station 1").arg(card);
            posted(info(V5Recall).call, {{QStringLiteral("cardNo"), card},
                                         {QStringLiteral("roomNo"), QString()},
                                         {QStringLiteral("itemName"), QStringLiteral("经典足疗")}});
            if (same)
                act.sameAs = {V5Recall};
        } else {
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
    const QJsonObject reply = m_venue.otherDesk(act.method, act.path, act.data);
    const bool applied = reply.value(QStringLiteral("code")).toString() == QLatin1String("0");
    note(QStringLiteral("another desk %1%2")
             .arg(act.what, applied ? QString()
                                    : QStringLiteral(" (refused: %1)").arg(reply.value(QStringLiteral("msg")).toString())));
    if (!applied) {
        see("another desk refused by the venue");
        return;
    }
    ++m_changes[groupOf(kind)];
    // the terminal's call, sent or about to be, cannot be told from it
    for (int k : act.sameAs)
        m_ambiguousTick[k] = m_tick;
    see(act.sameAs.isEmpty() ? "another desk, other change" : "another desk, same change");
}

inline Fault Schedule::read(const Request &r)
{
    const QString key = r.path + QLatin1Char('|') + cardIn(r.data) + r.data.value(QStringLiteral("roomNo")).toString();
    const QList<int> kinds = readKinds(r.path, r.data);
    int &drops = m_drops[key];
    if (drops > 0) {
        --drops;
        return Fault::drop();   // the same read tried again
    }
    // numbered as it goes out, and the check whose own read it is (the innermost one fired in this
    // life: every read of its target while it runs, its deferred second read too)
    const int seq = ++m_readSeq;
    int owner = -1;
    for (int i = m_firing.size() - 1; i >= 0 && owner < 0; --i) {
        if (kinds.contains(m_firing[i].kind) && m_firing[i].life == m_life) {
            m_firing[i].read = true;
            owner = m_firing[i].kind;
        }
    }
    const int world = m_life;
    const bool probe = !m_click || m_click->open;
    // between the operator's yes and the send, the own check and late calls are as likely
    // as in the question
    if (m_depth < 2 && chance(Nested, ownReads() && m_click->answer == 1 ? 40 : 12))
        nestedStep(m_click ? m_click->kind : -1, ownReads());
    if (!m_failure.isEmpty() || world != m_life) {
        // the program that sent it stopped meanwhile: no check of this life takes its answer
        if (world == m_life)
            readSeen(kinds, false, seq, owner);
        return Fault::fail(QStringLiteral("500"), QStringLiteral("忙"));
    }
    const bool queue = r.path.contains(QLatin1String("Queue"));
    const bool record = r.path.endsWith(QLatin1String("getMqttCallInfoDataByKey"));
    // a screen's own load (the order locked, the board's read of a room, a desk's lists) fails,
    // but never names another target: what the screen then shows is the server's word
    const bool load = m_desk->loading() || r.data.contains(QStringLiteral("lockMode"));
    int &spell = m_spell[key];
    ReadReply how = ReadReply::Good;
    if (spell > 0) {
        --spell;
        how = ReadReply::Failed;
    } else {
        how = ReadReply(choose(Read, {probe ? 60 : 70, 8, 4, m_venue.gives(Fault::Gateway) ? 4 : 0, load ? 0 : 9, 5,
                                      queue || load ? 0 : 10,
                                          record ? (probe ? 8 : guarded(V5Recall) ? 25 : 0) : 0}));
    }
    const QString what = r.path.mid(r.path.lastIndexOf(QLatin1Char('/')) + 1);
    static const char *const names[] = {"read", "fails",   "times out",      "gateway page",
                                        "{}",   "spoiled", "another target", "a lower count"};
    if (how == ReadReply::Lower && !probe)
        see("a lower count at a baseline read while a check lives");
    if (how != ReadReply::Good) {
        see("read unread (failed, {}, another target...)");
        note(QStringLiteral("%1 %2").arg(what, QLatin1String(names[int(how)])));
    }
    readSeen(kinds, how == ReadReply::Good, seq, owner);
    switch (how) {
    case ReadReply::Good:
        // after a read that succeeded, the next ones of the same target fail now and then
        if (chance(Read, 7)) {
            spell = 2 + pick(Read, 5);
            see("reads fail after one succeeded");
        }
        return Fault();
    case ReadReply::Failed:
        return Fault::fail(QStringLiteral("500"), QStringLiteral("服务器繁忙"));
    case ReadReply::Dropped:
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
        // record lives (a repeat's baseline read among them; without a check it cannot be told
        // from the truth)
        return Fault::spoil(QJsonArray{QJsonObject{{QStringLiteral("cardNo"), kV5TechCard},
                                                   {QStringLiteral("hardCardType"), QString()},
                                                   {QStringLiteral("callNum"), 0}}});
    }
    return Fault();
}

inline QJsonValue Schedule::otherRecord(const Request &r)
{
    if (r.path.endsWith(QLatin1String("getRoomDetail")))
        return dataOf(m_venue.otherDesk("GET", r.path,
                                        {{QStringLiteral("roomNo"),
                                          r.data.value(QStringLiteral("roomNo")).toString() == kAddRoom ? kLeaveRoom
                                                                                                      : kAddRoom}}));
    if (r.path.endsWith(QLatin1String("getCardOrderInfo")))
        return dataOf(m_venue.otherDesk("GET", r.path, {{QStringLiteral("cardNo"), cardIn(r.data) == kCard ? kBookCard : kCard}}));
    return QJsonArray{QJsonObject{{QStringLiteral("cardNo"), QStringLiteral("0031")},
                                  {QStringLiteral("hardCardType"), QString()},
                                  {QStringLiteral("callNum"), 1}}};
}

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

inline Fault Schedule::call(int kind, const Request &r, const Sent &sent)
{
    const bool timesOut = sent.timesOut;
    const Click *click = sent.touched ? &sent.click : nullptr;
    Call c;
    c.id = m_calls.size();
    c.request = r.id;
    c.kind = kind;
    c.data = r.data;
    c.clickTick = click ? click->tick : m_tick;
    c.changesAtClick = click ? click->changes : m_changes[groupOf(kind)];
    c.lines = sent.lines;
    note(QStringLiteral("sent: call #%1 %2").arg(c.id).arg(nameOf(kind)));
    judgeSend(c, click);
    if (kind == BathCancel && !entryWaits(r.data.value(QStringLiteral("orderId")).toString())) {
        // the desk showed an entry the venue no longer has: its "gone" is there before the call
        // lands, and nothing tells the two apart
        note(QStringLiteral("(the entry is already gone at the venue)"));
        m_ambiguousTick[kind] = ++m_tick;
    }
    m_calls.append(c);
    m_byRequest.insert(r.id, c.id);
    m_dirty[kind].append(c.id);
    m_lastCall[kind] = c.id;
    m_calls.last().lastReadBefore = m_lastRead[kind];
    m_calls.last().lastReadSeqBefore = m_lastReadSeq[kind];
    m_lastRead[kind] = LastRead::None;   // the check of this call reads afresh
    m_lastReadSeq[kind] = m_readSeq;
    if (!m_failure.isEmpty())
        return Fault::drop();
    const int world = m_life;
    // while it is sent, its check takes no read; a call on the time-out road has no wait to speak
    // of (the terminal may have given up before it arrived)
    if (!timesOut && m_depth < 2 && chance(Nested, 20)) {
        m_sending[kind] = true;
        nestedStep(kind, false);
        m_sending[kind] = false;
    }
    if (!m_failure.isEmpty())
        return Fault::drop();
    Call &call = m_calls[c.id];
    if (world != m_life) {
        // the program stopped during the wait: the venue took the call all the same
        switch (choose(Reply, {30, 40, 30})) {
        case 0:
            return lost(call);
        case 1:
            return held(call);
        default:
            return dropped(call);
        }
    }
    if (timesOut) {
        // the venue keeps the connection open past the terminal's time limit
        see("a call runs into the terminal's time limit");
        switch (choose(Late, {35, 40, 25})) {
        case 0:
            return lost(call, true);
        case 1:
            return held(call, true);
        default:
            return slow(call);
        }
    }
    switch (choose(Reply, {30, 12, 14, 24, 15, m_venue.gives(Fault::Gateway) ? 5 : 0})) {
    case 0:   // answered in time, as the venue answers
        call.fate = Fate::Answered;
        return Fault();
    case 1:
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
        const bool acts = chance(Reply, 50);
        note(QStringLiteral("answered by a gateway's error page"));
        unknown(call);
        return Fault::gateway(acts);
    }
    }
}

inline void Schedule::refusedCall(const Call &call)
{
    m_dirty[call.kind].removeAll(call.id);
    if (m_lastCall[call.kind] == call.id) {
        m_lastRead[call.kind] = call.lastReadBefore;
        m_lastReadSeq[call.kind] = call.lastReadSeqBefore;
    }
}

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
inline Fault Schedule::held(Call &call, bool stalled)
{
    call.fate = Fate::Held;
    call.late = true;
    note(stalled ? QStringLiteral("held by the venue past the terminal's limit, the terminal gives up")
                 : QStringLiteral("held by the venue, the terminal gives up"));
    unknown(call);
    return stalled ? Fault::stall() : Fault::hold();
}
inline Fault Schedule::slow(Call &call)
{
    call.fate = Fate::Slow;
    call.slow = true;
    note(QStringLiteral("the venue answers after the terminal's limit (applied as the terminal gives up)"));
    unknown(call);
    return Fault::slow();
}
inline Fault Schedule::dropped(Call &call)
{
    call.fate = Fate::Dropped;
    note(QStringLiteral("dropped by the venue, never applied"));
    unknown(call);
    return Fault::drop();
}

}   // namespace sim
