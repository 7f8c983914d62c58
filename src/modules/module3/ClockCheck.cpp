#include "modules/module3/ClockCheck.h"

#include "dto/staff/StaffRecords.h"
#include "modules/module3/Module3Vm.h"
#include "services/Bda02Service.h"

#include <QJsonArray>
#include <QSet>

#include <algorithm>

namespace orv::clock {

Outcome clockCheck(const QString &staffNo, std::function<bool(const StaffDetailInfoDto &info)> effect)
{
    return Outcome(QStringLiteral("技师%1").arg(staffNo))
        .probedBy(probe(&Bda02Service::getStaffInfo, {{QStringLiteral("staffNo"), staffNo}},
                        [effect = std::move(effect)](GetStaffInfo &res) {
                            return res.data() && res.data()->staffInfo() && effect(*res.data());
                        }))
        .probedOnPush(topicIs(QStringLiteral("STAFFSTATUS")));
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

}   // namespace

Outcome changeCheck(const QString &staffNo, const QJsonObject &memo)
{
    return clockCheck(staffNo, effectOf(memo))
        .doneSays(memo.value(QStringLiteral("done")).toString(),
                  memo.value(QStringLiteral("receipt")).toString())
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
    return Outcome(QStringLiteral("技师%1").arg(staffNo))
        .probedBy(probe(&Bda02Service::getStaffWorkInfo,
                        {{QStringLiteral("staffId"), memo.value(QStringLiteral("staffId"))}},
                        [serverStatus](GetStaffWorkInfo &res) {
                            return res.data() && res.data()->serverStatus() == serverStatus;
                        }))
        .doneSays(memo.value(QStringLiteral("done")).toString(),
                  memo.value(QStringLiteral("receipt")).toString())
        .probedOnPush(topicIs(QStringLiteral("STAFFSTATUS")))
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
    QSet<QString> before;
    for (const QJsonValue &id : memo.value(QStringLiteral("before")).toArray())
        before.insert(id.toString());
    return clockCheck(staffNo,
                      [before, item, count](const StaffDetailInfoDto &info) {
                          int added = 0;
                          for (const OnServerItemDto *line : info.itemList())
                              added += !before.contains(line->orderId()) && line->itemCode() == item ? 1 : 0;
                          return added >= count;
                      })
        .doneSays(QStringLiteral("技师%1已加钟").arg(staffNo))
        .restorable(kAddCheck, memo);
}

}   // namespace orv::clock
