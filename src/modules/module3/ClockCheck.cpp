#include "modules/module3/ClockCheck.h"

#include "dto/staff/StaffRecords.h"
#include "modules/module3/Module3Vm.h"
#include "services/Bda02Service.h"

#include <QJsonArray>
#include <QSet>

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

Outcome serviceCheck(const QString &staffId, const QString &staffNo, int serverStatus)
{
    return Outcome(QStringLiteral("技师%1").arg(staffNo))
        .probedBy(probe(&Bda02Service::getStaffWorkInfo, {{QStringLiteral("staffId"), staffId}},
                        [serverStatus](GetStaffWorkInfo &res) {
                            return res.data() && res.data()->serverStatus() == serverStatus;
                        }))
        .probedOnPush(topicIs(QStringLiteral("STAFFSTATUS")));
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
