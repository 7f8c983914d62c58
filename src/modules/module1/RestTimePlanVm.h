#pragma once

#include "modules/module1/RoomPageVm.h"

// Further hours for a rest room. Added twice they are billed twice: the room's hours are read
// before each send, and an unknown outcome is checked for exactly these hours more. `roomHours`
// is what the last read of the room showed (-1 before any): the dialog shows it, so hours changed
// elsewhere during a check are seen as they are, not as read before the send.
class RestAddTimeVm : public RoomPageVm
{
    Q_OBJECT
    ORV_PROPERTY_INIT(int, hours, setHours, 1)
    ORV_PROPERTY_INIT(qint64, roomHours, setRoomHours, -1)
    ORV_PENDING(pending, "addTime", "房间加时")

public:
    Q_INVOKABLE explicit RestAddTimeVm(QObject *parent = nullptr);
    ~RestAddTimeVm() override;

    Q_INVOKABLE void init(const QString &roomId);
    Q_INVOKABLE bool save();

    // The check of an add without an answer on room `roomNo`, from its memo {"before": hours read
    // before the send, "added": hours sent}: at send time and after a restart alike. Hours that are
    // neither the baseline nor the baseline and this add were changed elsewhere, and become the
    // baseline (so this add, landing later, is still seen). `read` hears the hours of every read;
    // the memo keeps the last as "read", so every page of the room shows them (memoMoved).
    static const QString kCheckKind;
    static orv::Outcome addTimeCheck(const QString &roomNo, const QJsonObject &memo,
                                     std::function<void(qint64 hours)> read = {});

private:
    void showBaseline(const QJsonObject &memo);

    QString m_roomNo;
};

// Another fee plan for a rest room (a repeat sets the same plan again).
class RestChgPlanVm : public RoomPageVm
{
    Q_OBJECT
    ORV_MODEL(PlanListModel, pPlanListModel)
    ORV_PENDING(pending, "changePlan", "更改方案")

public:
    Q_INVOKABLE explicit RestChgPlanVm(QObject *parent = nullptr);
    ~RestChgPlanVm() override;

    Q_INVOKABLE void init(const QString &roomId);
    Q_INVOKABLE void selectPlan(int index);
    Q_INVOKABLE bool save();

private:
    QString m_roomNo;
};
