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

#include <memory>

namespace orv::queue {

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
    if (!res->data()) {
        MyMessage::getInstance()->ShowError(res->msg());
        return false;
    }
    return true;
}

std::optional<ConsumeHandOff> prepareConsumeHandOff(QObject *vm, const QString &cardNo, const QString &rfid,
                                                    const QString &user, const QString &pwd,
                                                    const QString &staffUid)
{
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
    ConsumeHandOff handOff;
    handOff.cardNo = card->data()->cardNo();

    bool offered = false;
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

bool waiting(const EntryState &e)
{
    return e.list == Normal || e.list == Priority;
}

int callsOf(const QueueState &state, const QString &orderId)
{
    const EntryState *e = state.find(orderId);
    return e ? e->callCount : 0;
}

QHash<QString, int> callCounts(const QueueState &state)
{
    QHash<QString, int> counts;
    for (const EntryState &e : state.entries)
        counts.insert(e.orderId, e.callCount);
    return counts;
}

Seen seenIf(bool effect)
{
    return effect ? Seen::Effect : Seen::NoEffect;
}

}   // namespace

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

const EntryState *QueueState::find(const QString &orderId) const
{
    for (const EntryState &e : entries) {
        if (e.orderId == orderId)
            return &e;
    }
    return nullptr;
}

Outcome queueCheck(const QString &label, QueueRead read, QueueEffect effect, const QString &topic)
{
    return Outcome(label)
        .probedBy([read = std::move(read), effect = std::move(effect)] {
            const std::optional<QueueState> now = read();
            if (!now)
                return Seen::Unread;
            return effect(*now);
        })
        .probedOnPush([topic](const QString &t) { return t.contains(topic); });
}

// How many are called depends on the guests waiting before the send; the counts, on the baseline.
QueueEffect callsMade(const QueueState &before, int count, const Baseline &base)
{
    int waitingBefore = 0;
    for (const EntryState &e : before.entries)
        waitingBefore += waiting(e) ? 1 : 0;
    const int needed = qMax(1, qMin(count, waitingBefore));
    return [base, needed](const QueueState &now) {
        const QHash<QString, int> counted = callCounts(base.lists());
        int once = 0;
        bool other = false;   // called more than once, or a count that went back
        for (const EntryState &e : now.entries) {
            const int more = e.callCount - counted.value(e.orderId);
            once += more == 1 ? 1 : 0;
            other = other || more > 1 || more < 0;
        }
        if (!other && once == needed)
            return Seen::Effect;
        if (!other && once == 0)
            return Seen::NoEffect;
        base.moveTo(now);
        return Seen::Elsewhere;
    };
}

QueueEffect calledAgain(const QString &orderId, const Baseline &base)
{
    return [orderId, base](const QueueState &now) {
        const EntryState *e = now.find(orderId);
        if (!e)
            return Seen::Elsewhere;   // gone from the lists
        const int before = callsOf(base.lists(), orderId);
        if (e->callCount == before + 1)
            return Seen::Effect;
        if (e->callCount == before)
            return Seen::NoEffect;
        base.moveTo(now);
        return Seen::Elsewhere;
    };
}

QueueEffect moved(const QueueState &before, const QString &orderId, int type)
{
    const EntryState *was = before.find(orderId);
    const EntryState at = was ? *was : EntryState();
    return [orderId, type, at](const QueueState &now) {
        const EntryState *e = now.find(orderId);
        if (!e)
            return Seen::NoEffect;
        switch (type) {
        case 1:
            return seenIf(e->list == at.list && e->index < at.index);
        case 2:
            return seenIf(e->list == at.list && e->index > at.index);
        case 3:
            return seenIf(e->list == Priority);
        case 4:
            return seenIf(e->list == Normal);
        }
        return Seen::NoEffect;
    };
}

QueueEffect gone(const QueueState &before, const QString &orderId)
{
    bool others = false;
    for (const EntryState &e : before.entries)
        others = others || e.orderId != orderId;
    return [orderId, others](const QueueState &now) {
        if (others && now.entries.isEmpty())
            return Seen::Unread;
        return seenIf(now.find(orderId) == nullptr);
    };
}

QueueEffect inList(const QString &orderId, int list)
{
    return [orderId, list](const QueueState &now) {
        const EntryState *e = now.find(orderId);
        return seenIf(e && e->list == list);
    };
}

QueueEffect added(const QString &cardNo, const Baseline &base)
{
    return [base, cardNo](const QueueState &now) {
        int added = 0;
        for (const EntryState &e : now.entries)
            added += !base.lists().find(e.orderId) && e.cardNo.compare(cardNo, Qt::CaseInsensitive) == 0 ? 1
                                                                                                         : 0;
        if (added <= 1)
            return seenIf(added == 1);
        base.moveTo(now);
        return Seen::Elsewhere;
    };
}

QueueEffect calledIntoRoom(const QueueState &before, const QString &orderId)
{
    QVector<EntryState> candidates;
    for (const EntryState &e : before.entries) {
        if (orderId.isEmpty() ? waiting(e) : e.orderId == orderId)
            candidates << e;
    }
    return [before, candidates](const QueueState &now) {
        for (const EntryState &c : candidates) {
            const EntryState *e = now.find(c.orderId);
            if (e && e->callCount > c.callCount)
                return Seen::Effect;
            if (e)
                continue;
            for (auto it = now.staffCards.begin(); it != now.staffCards.end(); ++it) {
                if (!c.cardNo.isEmpty() && it.value() == c.cardNo && before.staffCards.value(it.key()) != c.cardNo)
                    return Seen::Effect;
            }
        }
        return Seen::NoEffect;
    };
}

QueueEffect released(const QString &staffNo, const QString &cardBefore)
{
    return [staffNo, cardBefore](const QueueState &now) {
        if (!now.staffCards.contains(staffNo))
            return Seen::Unread;
        return seenIf(now.staffCards.value(staffNo) != cardBefore);
    };
}

QJsonObject effect(const char *name, const QString &orderId, QJsonObject more)
{
    more.insert(QStringLiteral("effect"), QLatin1String(name));
    more.insert(QStringLiteral("orderId"), orderId);
    return more;
}

QJsonObject stateJson(const QueueState &state)
{
    QJsonArray entries;
    for (const EntryState &e : state.entries)
        entries.append(QJsonObject{{QStringLiteral("orderId"), e.orderId},
                                   {QStringLiteral("cardNo"), e.cardNo},
                                   {QStringLiteral("list"), e.list},
                                   {QStringLiteral("index"), e.index},
                                   {QStringLiteral("callCount"), e.callCount}});
    QJsonObject staff;
    for (auto it = state.staffCards.begin(); it != state.staffCards.end(); ++it)
        staff.insert(it.key(), it.value());
    return {{QStringLiteral("entries"), entries}, {QStringLiteral("staffCards"), staff}};
}

QueueState stateFrom(const QJsonObject &json)
{
    QueueState state;
    for (const QJsonValue &v : json.value(QStringLiteral("entries")).toArray()) {
        const QJsonObject e = v.toObject();
        state.entries.append(
            {e.value(QStringLiteral("orderId")).toString(), e.value(QStringLiteral("cardNo")).toString(),
             e.value(QStringLiteral("list")).toInt(), e.value(QStringLiteral("index")).toInt(),
             e.value(QStringLiteral("callCount")).toInt()});
    }
    const QJsonObject staff = json.value(QStringLiteral("staffCards")).toObject();
    for (auto it = staff.begin(); it != staff.end(); ++it)
        state.staffCards.insert(it.key(), it.value().toString());
    return state;
}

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
    if (now == memo.value(key).toObject())
        return memo;
    QJsonObject kept = memo;
    kept.insert(QStringLiteral("base"), now);
    return kept;
}

QueueEffect effectFrom(const QJsonObject &memo, const Baseline &base)
{
    const QString name = memo.value(QStringLiteral("effect")).toString();
    const QueueState before = stateFrom(memo.value(QStringLiteral("before")).toObject());
    const QString orderId = memo.value(QStringLiteral("orderId")).toString();
    if (name == QLatin1String("callsMade"))
        return callsMade(before, memo.value(QStringLiteral("count")).toInt(), base);
    if (name == QLatin1String("calledAgain"))
        return calledAgain(orderId, base);
    if (name == QLatin1String("moved"))
        return moved(before, orderId, memo.value(QStringLiteral("type")).toInt());
    if (name == QLatin1String("gone"))
        return gone(before, orderId);
    if (name == QLatin1String("inList"))
        return inList(orderId, memo.value(QStringLiteral("list")).toInt());
    if (name == QLatin1String("added"))
        return added(memo.value(QStringLiteral("cardNo")).toString(), base);
    if (name == QLatin1String("calledIntoRoom"))
        return calledIntoRoom(before, orderId);
    if (name == QLatin1String("released"))
        return released(memo.value(QStringLiteral("staffNo")).toString(),
                        memo.value(QStringLiteral("cardNo")).toString());
    return [](const QueueState &) { return Seen::NoEffect; };
}

Outcome deskCheck(const QString &kind, const QJsonObject &memo, QueueRead read, const QString &topic)
{
    const Baseline base = baselineOf(memo);
    return queueCheck(memo.value(QStringLiteral("label")).toString(), std::move(read), effectFrom(memo, base),
                      topic)
        .doneSays(memo.value(QStringLiteral("done")).toString())
        .restorable(kind, memo)
        .memoFollows([memo, base] { return memoWith(memo, base); });
}

std::optional<int> callsKept(const QString &posNo, const QString &cardNo)
{
    ResultPtr<GetMqttCallInfoDataByKey> res(Bca01Service::getInstance()->getMqttCallInfoDataByKey(
        {{QStringLiteral("key"), QStringLiteral("CALL_V5_DATA_") + posNo}}));
    if (!res || res->code() != ResultCode::Ok || res->isSpoiled())
        return std::nullopt;
    for (const CallInfoDataDto *call : res->data()) {
        if (call && call->cardNo().compare(cardNo, Qt::CaseInsensitive) == 0)
            return call->callNum();
    }
    return 0;
}

QString guestTarget(const QString &queue, const QString &guest)
{
    // the guest after the colon: the log masks it to its last four characters
    return queue + QLatin1Char(':') + guest;
}

}   // namespace orv::queue
