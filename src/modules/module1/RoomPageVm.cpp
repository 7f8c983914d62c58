/*
 * Gives the room pages their common save sequence and plan loading, and helpers that read their
 * lists and judge whether an unanswered operation took effect. runSave checks, marks the page
 * busy, sends and reports. For a send without an answer, the operation describes its expected
 * effect in a JSON memo built by roomMemo; storedRoomCheck turns that memo into a read of the
 * room, a judge from judgeOf and the things the operation may have changed. Effect names and memo
 * keys are plain strings, so those who write them and those who read them must agree.
 */
#include "modules/module1/RoomPageVm.h"

#include "app/BusyScope.h"
#include "app/TargetRead.h"
#include "common/MyMessage.h"
#include "dto/rooms/RoomDetailRecords.h"
#include "dto/rooms/RoomOperationRecords.h"
#include "dto/system/UserDto.h"
#include "net/GlobalConfig.h"
#include "printing/PosPrint.h"
#include "services/Bba01Service.h"

#include <QDateTime>
#include <QSet>
#include <QVariant>

#include <algorithm>

RoomPageVm::RoomPageVm(QObject *parent)
    : QObject(parent)
{
}

RoomPageVm::~RoomPageVm() = default;

// Runs one save and returns true only after a send that succeeded. checks fills the request and
// returns "" or the message that refuses; a refusal, a page already busy or a failed send ends the
// run with false, without toast or afterToast.
bool RoomPageVm::runSave(const SaveRule &rule, const Checks &checks, const Send &send,
                         const std::function<void()> &afterToast)
{
    QJsonObject request;
    auto refused = [&] {
        const QString message = checks(request);
        if (message.isEmpty())
            return false;
        MyMessage::getInstance()->ShowError(message);
        return true;
    };
    // The order decides what a busy page does: with checksBeforeBusy the operator still gets the
    // message of a failed check, otherwise the run ends in silence.
    if (rule.checksBeforeBusy && refused())
        return false;
    // Holds the busy state through isEnabled until the function returns, so it also covers the
    // toast and afterToast.
    orv::BusyScope busy(this, &RoomPageVm::isEnabled, &RoomPageVm::setIsEnabled);
    if (!busy)
        return false;
    if (!rule.checksBeforeBusy && refused())
        return false;
    // The preparation added below refers to locals of this run, so it goes on a copy and not on
    // the caller's rule.
    orv::AskOptions ask = rule.ask;
    if (rule.watched) {
        // after the admission: the baseline, and after an answer of the operator's the request
        // again from the page as it is then
        ask.preparedBy([&] {
            // The baseline goes first, and its failure ends the preparation before the checks are
            // run again. Without a confirmed outcome for the target, the request gathered above
            // stands.
            if (rule.baseline && !rule.baseline())
                return false;
            return !rule.watched->confirmed(rule.watchedTarget) || !refused();
        });
    }
    MyMessage *message = MyMessage::getInstance();
    // The mark has to be taken before the send, so that errors raised during it count as newer
    // than the mark.
    const quint64 errorsBefore = message->errorMark();
    if (!send(request, ask))
        return false;
    if (rule.toast)
        message->showOkAfterErrorsSince(errorsBefore, QStringLiteral("操作成功"));
    if (afterToast)
        afterToast();
    return true;
}

bool RoomPageVm::loadPlans(const QString &roomNo, PlanListModel *plans)
{
    const QJsonObject query{{QStringLiteral("roomNo"), roomNo}, {QStringLiteral("planType"), 1}};
    return load(&Bba01Service::getRoomPlanNew, query, [plans](GetPlanListNew &res) {
        QList<plan_struct> rows;
        // Rows arrive unchecked, so a reload drops the earlier choice; a page that wants one
        // preselected marks it after this returns.
        for (const RoomPlanDto *plan : res.data())
            rows << plan_struct{plan->code(), plan->name(), 0, 0.0, false};
        plans->upate(rows);
    });
}

namespace roompage {

QJsonArray cardNumbers(const CardListModel &cards)
{
    QJsonArray numbers;
    for (const card_struct &card : cards.getAll())
        numbers.append(card.cardNo);
    return numbers;
}

QJsonArray selectedCardNumbers(const CardListModel &cards)
{
    QJsonArray numbers;
    for (const card_struct &card : cards.getAll()) {
        if (card.isSelected)
            numbers.append(card.cardNo);
    }
    return numbers;
}

QString checkedCardNo(const CardListModel &cards)
{
    // No early exit: with several cards checked the last one wins, with none the result is empty
    // and the caller refuses.
    QString number;
    for (const card_struct &card : cards.getAll()) {
        if (card.isChecked)
            number = card.cardNo;
    }
    return number;
}

plan_struct checkedPlan(const PlanListModel &plans)
{
    for (const plan_struct &plan : plans.getAll()) {
        if (plan.isChecked)
            return plan;
    }
    return {};
}

QString checkedTempId(const TempDataModel &rooms)
{
    for (const temp_struct &room : rooms.getAll()) {
        if (room.isChecked)
            return room.tempId;
    }
    return {};
}

QList<card_struct> roomCardRows(const RoomDetailDto *dto, bool keyed)
{
    QList<card_struct> rows;
    if (!dto)
        return rows;
    // A card listed twice in the detail gives one row at its first place: 101, 102, 101 becomes
    // 101, 102.
    QSet<QString> taken;
    const QList<RoomCardsDto *> cards = dto->cardList();
    for (const RoomCardsDto *card : cards) {
        if (taken.contains(card->cardNo()))
            continue;
        taken.insert(card->cardNo());
        card_struct row;
        row.cardNo = card->cardNo();
        if (keyed)
            row.cardId = card->cardNo();
        rows << row;
    }
    return rows;
}

// A reply counts as a read of the room only if it has a record, names the room asked for and
// carries a status. Without this, a blank record or one of another room could be judged as a
// closed room.
bool readsRoom(const RoomDetailDto *room, const QString &roomNo)
{
    return room && orv::namesTarget(room->roomNo(), roomNo) && !room->status().isEmpty();
}

orv::ResultPtr<GetRoomDetailNew> readRoom(QObject *vm, const QString &roomNo, const QString &unread)
{
    QPointer<QObject> self(vm);
    auto res = orv::ask(
        vm,
        [&] {
            return Bba01Service::getInstance()->getRoomDetailNew1({{QStringLiteral("roomNo"), roomNo}});
        },
        orv::AskOptions().withoutMessage());
    // vm may be destroyed while ask waits; the function then leaves without a message.
    if (!self)
        return {};
    if (!res || !readsRoom(res->data(), roomNo)) {
        MyMessage::getInstance()->ShowError(unread);
        return {};
    }
    return res;
}

bool occupied(const RoomDetailDto &room)
{
    return room.status() == QLatin1String("11") || room.status() == QLatin1String("12");
}

// roomKey goes into the request, roomNo is what the reply must name; the two may differ. The
// lambda owns its copies because the probe is used after this function has returned.
orv::ReadProbe roomRead(const QString &roomKey, const QString &roomNo,
                        std::function<orv::Seen(const RoomDetailDto &room)> judge)
{
    // the detail names the room by its number: a read of it by any key is judged
    return orv::probe(
        &Bba01Service::getRoomDetailNew1, {{QStringLiteral("roomNo"), roomKey}},
        [roomNo, judge = std::move(judge)](const GetRoomDetailNew &res) {
            if (!readsRoom(res.data(), roomNo))
                return orv::Seen::Unread;
            return judge(*res.data());
        },
        orv::ReadsOf::Record);
}

orv::Outcome roomJudged(const QString &roomKey, const QString &roomNo,
                        std::function<orv::Seen(const RoomDetailDto &room)> judge)
{
    return orv::Outcome(QStringLiteral("房间%1").arg(roomNo))
        .probedBy(roomRead(roomKey, roomNo, std::move(judge)))
        .probedOnPush(orv::topicIs(QStringLiteral("ROOMSTATUS")), {roomNo});
}

QStringList roomCards(const RoomDetailDto &room)
{
    QStringList cards;
    for (const card_struct &row : roomCardRows(&room, false))
        cards << row.cardNo;
    return cards;
}

bool holdsAll(const RoomDetailDto &room, const QStringList &cards)
{
    const QStringList in = roomCards(room);
    // all_of over an empty list is true, so "holds" tests for empty cards itself; for "opened" the
    // status alone then decides.
    return std::all_of(cards.begin(), cards.end(), [&](const QString &c) { return in.contains(c); });
}

orv::Outcome openingCheck(const QString &roomKey, const QString &roomNo, const QString &status,
                          const QStringList &cards)
{
    QJsonObject memo = roomMemo(
        "opened", roomKey, roomNo, QStringLiteral("房间%1已开房").arg(roomNo),
        {{QStringLiteral("status"), status}, {QStringLiteral("cards"), QJsonArray::fromStringList(cards)}});
    // The note on the unprinted receipt goes in only where opening receipts are printed at all;
    // storedRoomCheck passes it to doneSays.
    if (PosPrint::getInstance()->isOpenRoomPrint())
        memo.insert(QStringLiteral("receipt"), QStringLiteral("开房单未打印"));
    return storedRoomCheck(roomKey, memo);
}

QJsonObject roomMemo(const char *effect, const QString &roomKey, const QString &roomNo, const QString &done,
                     QJsonObject more)
{
    // Inserted after the caller's extras, so these four keys override entries of the same name in
    // `more`.
    more.insert(QStringLiteral("effect"), QLatin1String(effect));
    more.insert(QStringLiteral("room"), roomKey);
    more.insert(QStringLiteral("roomNo"), roomNo);
    more.insert(QStringLiteral("done"), done);
    return more;
}

namespace {

QStringList stringsOf(const QJsonValue &v)
{
    QStringList out;
    for (const QJsonValue &s : v.toArray())
        out << s.toString();
    return out;
}

// Builds the function that compares a room read with the effect the memo names. The values are
// taken out of the memo once and captured by copy, because the function is kept and called later.
std::function<orv::Seen(const RoomDetailDto &)> judgeOf(const QJsonObject &memo)
{
    using orv::Seen;
    const auto seenIf = [](bool effect) { return effect ? Seen::Effect : Seen::NoEffect; };
    const QString name = memo.value(QStringLiteral("effect")).toString();
    const QString status = memo.value(QStringLiteral("status")).toString();
    const QStringList cards = stringsOf(memo.value(QStringLiteral("cards")));
    if (name == QLatin1String("status"))
        return [=](const RoomDetailDto &room) { return seenIf(room.status() == status); };
    if (name == QLatin1String("opened"))
        return [=](const RoomDetailDto &room) {
            return seenIf(room.status() == status && holdsAll(room, cards));
        };
    // Cards must be named: an empty list would otherwise count as held by whatever room is read.
    if (name == QLatin1String("holds"))
        return [=](const RoomDetailDto &room) { return seenIf(!cards.isEmpty() && holdsAll(room, cards)); };
    if (name == QLatin1String("left"))
        return [=](const RoomDetailDto &room) {
            // a room without cards shows the leave only by its status (there: an empty one is no
            // read of the room and never reaches a judge)
            if (!occupied(room))
                return Seen::Effect;
            // Cards 101 and 102 left: a room still open with 103 alone shows the effect, one that
            // still lists 102 does not. Without named cards an open room shows none.
            const QStringList in = roomCards(room);
            return seenIf(!cards.isEmpty() && std::none_of(cards.begin(), cards.end(), [&](const QString &c) {
                return in.contains(c);
            }));
        };
    if (name == QLatin1String("plan")) {
        const QString plan = memo.value(QStringLiteral("plan")).toString();
        return [=](const RoomDetailDto &room) { return seenIf(room.planNo() == plan); };
    }
    if (name == QLatin1String("inUse"))
        return [=](const RoomDetailDto &room) { return seenIf(occupied(room)); };
    if (name == QLatin1String("merged")) {
        const QStringList rooms = stringsOf(memo.value(QStringLiteral("rooms")));
        return [=](const RoomDetailDto &room) {
            // Split into whole numbers, so room 30 is not found in "301,302" as it would be in a
            // substring search.
            const QStringList group = room.groupRoom().split(QLatin1Char(','));
            return seenIf(!room.groupId().isEmpty()
                          && std::all_of(rooms.begin(), rooms.end(),
                                         [&](const QString &r) { return group.contains(r); }));
        };
    }
    if (name == QLatin1String("closed"))
        return [=](const RoomDetailDto &room) { return seenIf(!occupied(room)); };
    if (name == QLatin1String("ungrouped"))
        return [=](const RoomDetailDto &room) { return seenIf(room.groupId().isEmpty()); };
    if (name == QLatin1String("restarted")) {
        // The memo's start time is the baseline: a different one in the room read means the clock
        // was started again. A room no longer occupied cannot show this either way, hence
        // Elsewhere.
        const QString started = memo.value(QStringLiteral("started")).toString();
        return [=](const RoomDetailDto &room) {
            if (!occupied(room))
                return Seen::Elsewhere;
            return seenIf(room.startTime() != started);
        };
    }
    return [](const RoomDetailDto &) { return Seen::NoEffect; };
}

// What of the room read (`roomNo`) an operation's effect is seen in, and what else it may change
// there and elsewhere (`from`: the room the operation started in, when another). Each names what a
// call may change that another room operation's check could take for its own effect.
QStringList effectParts(const QJsonObject &memo)
{
    const QString name = memo.value(QStringLiteral("effect")).toString();
    // The part names must match those in alsoChanged, or one operation's change would not be seen
    // to touch another's effect. "opened" with cards 101 and 102 gives both cards and "status".
    QStringList parts;
    if (name == QLatin1String("opened") || name == QLatin1String("holds") || name == QLatin1String("left")) {
        for (const QString &card : stringsOf(memo.value(QStringLiteral("cards"))))
            parts << orv::changes::card(card);
    }
    if (name == QLatin1String("status") || name == QLatin1String("opened") || name == QLatin1String("left")
        || name == QLatin1String("closed") || name == QLatin1String("inUse"))
        parts << QStringLiteral("status");
    if (name == QLatin1String("plan"))
        parts << QStringLiteral("plan");
    if (name == QLatin1String("merged") || name == QLatin1String("ungrouped"))
        parts << QStringLiteral("group");
    if (name == QLatin1String("restarted"))
        parts << QStringLiteral("start");
    return parts;
}

// What an operation changes only where its effect shows too: a plan sets the hours.
orv::Changes changedWithEffect(const QString &roomNo, const QJsonObject &memo)
{
    orv::Changes with;
    if (memo.value(QStringLiteral("effect")).toString() == QLatin1String("plan"))
        with.in(orv::changes::room(roomNo), {QStringLiteral("hours")});
    return with;
}

orv::Changes alsoChanged(const QString &roomNo, const QString &from, const QJsonObject &memo)
{
    const QString name = memo.value(QStringLiteral("effect")).toString();
    const QString room = orv::changes::room(roomNo);
    // what an opening sets, and what a room that closes loses (a closed room's hours, plan and
    // start show no other operation's effect: those checks read a room no longer open otherwise)
    const QStringList opening{QStringLiteral("status"), QStringLiteral("hours"), QStringLiteral("plan"),
                              QStringLiteral("start")};
    const QStringList closing{QStringLiteral("status"), QStringLiteral("card:*"), QStringLiteral("group")};
    orv::Changes more;
    if (name == QLatin1String("status")) {
        // to a massage or rest room: the kind's plan, hours, start and the cards sent
        const QString status = memo.value(QStringLiteral("status")).toString();
        if (status == QLatin1String("11") || status == QLatin1String("12"))
            more.in(room, opening).in(room, {QStringLiteral("card:*")});
    } else if (name == QLatin1String("opened")) {
        more.in(room, opening);
    } else if (name == QLatin1String("holds")) {
        // cards split off into a vacant room open it; the room they left closes without them
        if (!from.isEmpty()) {
            // `from` is set when the cards come out of another room; cards added without one open
            // and close nothing.
            more.in(room, opening);
            more.in(orv::changes::room(from), closing);
        }
    } else if (name == QLatin1String("left") || name == QLatin1String("closed")) {
        // the cards that leave (all, for a cancel) go; the last one closes the room
        more.in(room, name == QLatin1String("left") ? QStringList{QStringLiteral("group")} : closing);
        // a rest room's time is booked on the card that pays
        const QString bill = memo.value(QStringLiteral("bill")).toString();
        if (!bill.isEmpty())
            more.in(orv::changes::order(QStringLiteral("card:") + bill), {QStringLiteral("line:*")});
    } else if (name == QLatin1String("inUse")) {
        // the room moved into takes the other's state, cards and order; the other closes
        more.in(room, opening).in(room, closing);
        if (!from.isEmpty()) {
            more.in(orv::changes::room(from), closing);
            more.in(orv::changes::order(QStringLiteral("room:") + from), {QStringLiteral("line:*")});
        }
        more.in(orv::changes::order(QStringLiteral("room:") + roomNo), {QStringLiteral("line:*")});
    } else if (name == QLatin1String("merged")) {
        // The room read is covered by effectParts; here the other rooms of the merge are named, as
        // their group changes too.
        for (const QString &other : stringsOf(memo.value(QStringLiteral("rooms"))))
            more.in(orv::changes::room(other), {QStringLiteral("group")});
    }
    return more;
}

}   // namespace

orv::Outcome storedRoomCheck(const QString &target, const QJsonObject &memo)
{
    // The memo may lack "room" or "roomNo": the key falls back to the target, the number to the
    // key.
    const QString key = memo.value(QStringLiteral("room")).toString(target);
    const QString roomNo = memo.value(QStringLiteral("roomNo")).toString(key);
    // the page that sent it may name the room it started in (a move, a split)
    const QString from = target != key && target != roomNo ? target : QString();
    // A move from 301 to 305 has target 301 and memo room 305, so `from` is 301; a change of kind
    // has one room for both and `from` stays empty. Nothing but the target and the memo goes in,
    // and restorable gets that memo, so whatever a judge needs has to be written there.
    return roomJudged(key, roomNo, judgeOf(memo))
        .doneSays(memo.value(QStringLiteral("done")).toString(),
                  memo.value(QStringLiteral("receipt")).toString())
        .changesIn(orv::changes::room(roomNo), effectParts(memo))
        .changes(alsoChanged(roomNo, from, memo))
        .changesWithEffect(changedWithEffect(roomNo, memo))
        .restorable(kRoomCheck, memo);
}

QString nowText()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

void printOpenRoom(const QString &roomNo, const QString &planText, const QString &mainCard,
                   double presetHours, double estimatedFee)
{
    // userInfo may give null; the receipt then goes out with empty operator fields.
    const UserDto *user = GlobalConfig::getInstance()->userInfo();
    open_room_print_struct receipt;
    receipt.roomNo = roomNo;
    receipt.feeMode = 0;
    receipt.planName = planText;
    receipt.mainCardNo = mainCard;
    receipt.presetHours = presetHours;
    receipt.estimatedFee = estimatedFee;
    receipt.operNo = user ? user->staffNo() : QString();
    receipt.operName = user ? user->staffName() : QString();
    receipt.openTime = nowText();
    PosPrint::getInstance()->print(PosPrint::OpenRoom, QVariant::fromValue(receipt), QString(), QString());
}

}   // namespace roompage
