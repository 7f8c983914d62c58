#pragma once

#include "modules/module1/RoomPageVm.h"

#include <QJsonObject>
#include <QString>

// Moving a room in use, with its guests, to a vacant room: the targets the venue offers (all
// at first, then those matching a typed number), one of them chosen, whether the old room
// needs cleaning. A rest room also goes on a fee plan of its new room.
class MassChgRoomVm : public RoomPageVm
{
    Q_OBJECT
    ORV_PROPERTY(bool, isNeedClean, setIsNeedClean)
    ORV_MODEL(TempDataModel, pEmptyRoomModel)
    ORV_PROPERTY(QString, roomId, setRoomId)
    ORV_PENDING(pending, "changeRoom", "更换房间")

public:
    Q_INVOKABLE explicit MassChgRoomVm(QObject *parent = nullptr);

    Q_INVOKABLE void init(const QString &roomId);
    // The targets whose number holds `roomNo` ("" for all).
    Q_INVOKABLE void getRoomInfo(const QString &roomNo);
    Q_INVOKABLE virtual void selectRoom(int index);
    Q_INVOKABLE bool save();

protected:
    // After a target load that answered: the rest room drops its plans first.
    virtual void targetsLoaded(int count);
    // The room's state as the move sends it; what the move adds to its request ("" when the
    // page is ready, else the message).
    virtual QString status() const { return QStringLiteral("11"); }
    virtual QString addToMove(QJsonObject &) const { return QString(); }
};

class RestChgRoomVm : public MassChgRoomVm
{
    Q_OBJECT
    ORV_MODEL(PlanListModel, pPlanListModel)

public:
    Q_INVOKABLE explicit RestChgRoomVm(QObject *parent = nullptr);

    // The target's plans replace the list; the previous target's plans and choice are gone at
    // once, so a failed load leaves no plan to send with the new room.
    void selectRoom(int index) override;
    Q_INVOKABLE void checkPlan(int index);

protected:
    void targetsLoaded(int count) override;
    QString status() const override { return QStringLiteral("12"); }
    QString addToMove(QJsonObject &request) const override;

private:
    void getRoomPlan(const QString &roomNo);
};
