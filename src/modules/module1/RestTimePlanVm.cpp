#include "modules/module1/RestTimePlanVm.h"

#include "services/Bba01Service.h"

RestAddTimeVm::RestAddTimeVm(QObject *parent)
    : RoomPageVm(parent)
{
}

RestAddTimeVm::~RestAddTimeVm() = default;

void RestAddTimeVm::init(const QString &roomId)
{
    m_roomNo = roomId;
}

bool RestAddTimeVm::save()
{
    return submit(&Bba01Service::restRoomAddTime, [this](QJsonObject &request) {
        request = {{QStringLiteral("roomNo"), m_roomNo}, {QStringLiteral("hours"), hours()}};
        return QString();
    });
}

RestChgPlanVm::RestChgPlanVm(QObject *parent)
    : RoomPageVm(parent)
{
}

RestChgPlanVm::~RestChgPlanVm() = default;

void RestChgPlanVm::init(const QString &roomId)
{
    m_roomNo = roomId;
    loadPlans(m_roomNo, pPlanListModel());
}

void RestChgPlanVm::selectPlan(int index)
{
    pPlanListModel()->onChecked(index);
}

bool RestChgPlanVm::save()
{
    return submit(&Bba01Service::changeFeePlan, [this](QJsonObject &request) {
        const QString plan = roompage::checkedPlan(*pPlanListModel()).planId;
        if (plan.isEmpty())
            return QStringLiteral("请选择计费方案");
        request = {{QStringLiteral("roomNo"), m_roomNo}, {QStringLiteral("planNo"), plan}};
        return QString();
    });
}
