#pragma once

#include "modules/module1/RoomPageVm.h"

// Further hours for a rest room.
class RestAddTimeVm : public RoomPageVm
{
    Q_OBJECT
    ORV_PROPERTY_INIT(int, hours, setHours, 1)

public:
    Q_INVOKABLE explicit RestAddTimeVm(QObject *parent = nullptr);
    ~RestAddTimeVm() override;

    Q_INVOKABLE void init(const QString &roomId);
    Q_INVOKABLE bool save();

private:
    QString m_roomNo;
};

// Another fee plan for a rest room.
class RestChgPlanVm : public RoomPageVm
{
    Q_OBJECT
    ORV_MODEL(PlanListModel, pPlanListModel)

public:
    Q_INVOKABLE explicit RestChgPlanVm(QObject *parent = nullptr);
    ~RestChgPlanVm() override;

    Q_INVOKABLE void init(const QString &roomId);
    Q_INVOKABLE void selectPlan(int index);
    Q_INVOKABLE bool save();

private:
    QString m_roomNo;
};
