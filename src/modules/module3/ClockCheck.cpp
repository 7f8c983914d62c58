#include "modules/module3/ClockCheck.h"

#include "app/TargetRead.h"
#include "dto/staff/StaffRecords.h"
#include "modules/module3/Module3Vm.h"
#include "services/Bda02Service.h"

#include <QJsonArray>
#include <QSet>

#include <algorithm>
#include <memory>

namespace orv::clock {

bool readsStaff(const StaffDetailInfoDto *info, const QString &staffNo)
{
    return info && info->staffInfo() && namesTarget(info->staffInfo()->staffNo(), staffNo);
}

ReadProbe staffRead(const QString &staffNo, std::function<Seen(const StaffDetailInfoDto &info)> judge)
{
    // his record names him by his number: a read of him by his card too is judged
    return probe(
        &Bda02Service::getStaffInfo, {{QStringLiteral("staffNo"), staffNo}},
        [staffNo, judge = std::move(judge)](const GetStaffInfo &res) {
            if (!readsStaff(res.data(), staffNo))
                return Seen::Unread;
            return judge(*res.data());
        },
        ReadsOf::Record);
}

Outcome clockJudged(const QString &staffNo, std::function<Seen(const StaffDetailInfoDto &info)> judge)
{
    return Outcome(QStringLiteral("技师%1").arg(staffNo))
        .probedBy(staffRead(staffNo, std::move(judge)))
        .probedOnPush(topicIs(QStringLiteral("STAFFSTATUS")), {staffNo});
}

Outcome clockCheck(const QString &staffNo, std::function<bool(const StaffDetailInfoDto &info)> effect)
{
    return clockJudged(staffNo, [effect = std::move(effect)](const StaffDetailInfoDto &info) {
        return effect(info) ? Seen::Effect : Seen::NoEffect;
    });
}

QJsonObject changeMemo(const char *effect, const QString &done, QJsonObject more)
{
    more.insert(QStringLiteral("effect"), QLatin1String(effect));
    more.insert(QStringLiteral("done"), done);
    return more;
}

namespace {

std::function<bool(const StaffDetailInfoDto &)> effectOf(const QJsonObject &memo)
{
    const QString name = memo.value(QStringLiteral("effect")).toString();
    const QString orderId = memo.value(QStringLiteral("orderId")).toString();
    const QString item = memo.value(QStringLiteral("item")).toString();
    const auto lineOf = [](const StaffDetailInfoDto &info, const QString &id) -> const OnServerItemDto * {
        for (const OnServerItemDto *line : info.itemList()) {
            if (line->orderId() == id)
                return line;
        }
        return nullptr;
    };
    if (name == QLatin1String("stopped"))
        return [](const StaffDetailInfoDto &info) { return !serving(info); };
    if (name == QLatin1String("started"))
        return [item](const StaffDetailInfoDto &info) {
            const QList<OnServerItemDto *> lines = info.itemList();
            return serving(info) && std::any_of(lines.begin(), lines.end(), [&](const OnServerItemDto *line) {
                       return line->itemCode() == item;
                   });
        };
    if (name == QLatin1String("changed"))
        return [lineOf, orderId, item](const StaffDetailInfoDto &info) {
            const OnServerItemDto *line = lineOf(info, orderId);
            return line && line->itemCode() == item;
        };
    if (name == QLatin1String("refunded"))
        return [lineOf, orderId](const StaffDetailInfoDto &info) { return !lineOf(info, orderId); };
    if (name == QLatin1String("card")) {
        const QString card = memo.value(QStringLiteral("cardNo")).toString();
        return [card](const StaffDetailInfoDto &info) {
            return serving(info) && info.staffInfo()->cardNo().compare(card, Qt::CaseInsensitive) == 0;
        };
    }
    if (name == QLatin1String("type")) {
        const QString type = memo.value(QStringLiteral("type")).toString();
        return [type](const StaffDetailInfoDto &info) {
            return serving(info) && info.staffInfo()->pzMode() == type;
        };
    }
    return [](const StaffDetailInfoDto &) { return false; };
}

// What of his clock a change's effect is seen in ("serving", "line:<orderId>", "card", "type"),
// and what else it may change: a start runs a line of its item, a refund may take his last line
// (the clock stops), a stop ends every line and books them on the guest's card ("bookCard").
QStringList partsOf(const QJsonObject &memo)
{
    const QString name = memo.value(QStringLiteral("effect")).toString();
    if (name == QLatin1String("stopped") || name == QLatin1String("started"))
        return {QStringLiteral("serving")};
    if (name == QLatin1String("changed") || name == QLatin1String("refunded"))
        return {QStringLiteral("line:") + memo.value(QStringLiteral("orderId")).toString()};
    if (name == QLatin1String("card") || name == QLatin1String("type"))
        return {name};
    return {};
}

Changes alsoChanged(const QString &staffNo, const QJsonObject &memo)
{
    const QString name = memo.value(QStringLiteral("effect")).toString();
    const QString clock = changes::staff(staffNo);
    Changes more;
    if (name == QLatin1String("stopped")) {
        more.in(clock, {QStringLiteral("line:*"), QStringLiteral("card"), QStringLiteral("type")});
        const QString card = memo.value(QStringLiteral("bookCard")).toString();
        if (!card.isEmpty())
            more.in(changes::order(QStringLiteral("card:") + card), {QStringLiteral("line:*")});
    } else if (name == QLatin1String("started")) {
        more.in(clock, {QStringLiteral("item:") + memo.value(QStringLiteral("item")).toString(),
                        QStringLiteral("card"), QStringLiteral("type")});
    } else if (name == QLatin1String("refunded")) {
        more.in(clock, {QStringLiteral("serving")});
    }
    return more;
}

}   // namespace

Outcome changeCheck(const QString &staffNo, const QJsonObject &memo)
{
    return clockCheck(staffNo, effectOf(memo))
        .doneSays(memo.value(QStringLiteral("done")).toString(),
                  memo.value(QStringLiteral("receipt")).toString())
        .changesIn(changes::staff(staffNo), partsOf(memo))
        .changes(alsoChanged(staffNo, memo))
        .restorable(kChangeCheck, memo);
}

QJsonObject serviceMemo(const QString &staffId, int serverStatus, const QString &done)
{
    return {{QStringLiteral("staffId"), staffId},
            {QStringLiteral("status"), serverStatus},
            {QStringLiteral("done"), done}};
}

Outcome serviceCheck(const QString &staffNo, const QJsonObject &memo)
{
    const int serverStatus = memo.value(QStringLiteral("status")).toInt();
    const QString staffId = memo.value(QStringLiteral("staffId")).toString();
    return Outcome(QStringLiteral("技师%1").arg(staffNo))
        .probedBy(probe(
            &Bda02Service::getStaffWorkInfo, {{QStringLiteral("staffId"), staffId}},
            [staffId, staffNo, serverStatus](const GetStaffWorkInfo &res) {
                // the work state names the staff member by his id and his number: either will do
                const StaffWorkInfoDto *info = res.data();
                if (!info || !(namesTarget(info->id(), staffId) || namesTarget(info->code(), staffNo)))
                    return Seen::Unread;
                return info->serverStatus() == serverStatus ? Seen::Effect : Seen::NoEffect;
            },
            ReadsOf::Record))
        .doneSays(memo.value(QStringLiteral("done")).toString(),
                  memo.value(QStringLiteral("receipt")).toString())
        .probedOnPush(topicIs(QStringLiteral("STAFFSTATUS")), {staffNo})
        // his service begun or ended: the clock's start and stop may change the same state
        .changesIn(changes::staff(staffNo), {QStringLiteral("serving")})
        .restorable(kServiceCheck, memo);
}

bool serving(const StaffDetailInfoDto &info)
{
    return info.staffInfo() && Module3Vm::isServing(info.staffInfo()->workStatus());
}

Outcome addCheck(const QString &staffNo, const QJsonObject &memo)
{
    const QString item = memo.value(QStringLiteral("item")).toString();
    const int count = memo.value(QStringLiteral("count")).toInt();
    auto before = std::make_shared<QSet<QString>>();
    for (const QJsonValue &id : memo.value(QStringLiteral("before")).toArray())
        before->insert(id.toString());
    // the lines of the item a confirmed repeat added that no read has shown yet
    auto repeated = std::make_shared<int>(memo.value(QStringLiteral("repeated")).toInt());
    const auto takeAll = [before, repeated](const StaffDetailInfoDto &info) {
        for (const OnServerItemDto *line : info.itemList())
            before->insert(line->orderId());
        *repeated = 0;
    };
    return clockJudged(staffNo,
                       [before, item, count, repeated, takeAll](const StaffDetailInfoDto &info) {
                           int added = 0;
                           for (const OnServerItemDto *line : info.itemList())
                               added += !before->contains(line->orderId()) && line->itemCode() == item ? 1
                                                                                                       : 0;
                           if (added == *repeated + count)
                               return Seen::Effect;
                           if (added == *repeated) {
                               // a repeat's lines shown (or none): they join the baseline
                               if (added > 0)
                                   takeAll(info);
                               return Seen::NoEffect;
                           }
                           if (added == 0)
                               return Seen::NoEffect;
                           // lines of the item that this add does not explain: another desk's;
                           // they join the baseline, so this add landing later still shows
                           takeAll(info);
                           return Seen::Elsewhere;
                       })
        .doneSays(QStringLiteral("技师%1已加钟").arg(staffNo))
        // a start of his clock with the item runs a new line of it too
        .changesIn(changes::staff(staffNo), {QStringLiteral("item:") + item},
                   staffRead(staffNo, [takeAll](const StaffDetailInfoDto &info) {
                       takeAll(info);
                       return Seen::Elsewhere;
                   }).judge)
        // a confirmed repeat's lines join the baseline once read: this add landing too still shows
        .repeatTakenIn([repeated](const QJsonObject &repeat, const QJsonObject &) {
            *repeated += repeat.value(QStringLiteral("count")).toInt();
        })
        .restorable(kAddCheck, memo)
        .memoFollows([before, repeated, given = *before, memo] {
            // the baseline rebased on another desk's lines is kept with the check, and the
            // repeat's lines not yet read
            if (*before == given && *repeated == memo.value(QStringLiteral("repeated")).toInt())
                return memo;
            QStringList ids(before->begin(), before->end());
            ids.sort();
            QJsonObject kept = memo;
            kept.insert(QStringLiteral("before"), QJsonArray::fromStringList(ids));
            if (*repeated > 0)
                kept.insert(QStringLiteral("repeated"), *repeated);
            else
                kept.remove(QStringLiteral("repeated"));
            return kept;
        });
}

}   // namespace orv::clock
