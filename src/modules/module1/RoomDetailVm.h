#pragma once

#include "app/pending/PendingOutcome.h"
#include "dto/rooms/RoomDetailRecords.h"
#include "modules/module1/MenuModel.h"
#include "serializer/OrvProperty.h"

#include <QJsonObject>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

// The room-detail dialog of a massage or rest room: the room's detail, the operations its state
// and the operator's rights allow, and the two that run in the dialog itself (cancel the
// opening, leave the group). The pages the dialog loads read its copy of the detail.
class RoomDetailVm : public QObject
{
    Q_OBJECT
    ORV_MODEL(MenuModel, pMenuModel)
    // Set by init without a change signal; pages read it when they are loaded.
    Q_PROPERTY(RoomDetailDto *pRoomDetail READ pRoomDetail NOTIFY pRoomDetailChanged FINAL)
    ORV_PROPERTY(QString, roomId, setRoomId)
    ORV_PROPERTY(QString, roomNo, setRoomNo)
    ORV_PROPERTY(QString, roomType, setRoomType)
    ORV_PROPERTY(QString, roomFloor, setRoomFloor)
    ORV_PROPERTY(QString, planName, setPlanName)
    ORV_PROPERTY(QString, openHours, setOpenHours)
    ORV_PROPERTY(QString, openTime, setOpenTime)
    ORV_PROPERTY(QString, usedHours, setUsedHours)
    ORV_PROPERTY(QString, leftHours, setLeftHours)
    ORV_PROPERTY(QString, overHours, setOverHours)
    ORV_PROPERTY(QString, remark, setRemark)
    ORV_PROPERTY(QString, staffNo, setStaffNo)
    ORV_PROPERTY(QString, groupRoom, setGroupRoom)
    ORV_PROPERTY(QString, statusStr, setStatusStr)
    ORV_PROPERTY_INIT(bool, isEnabled, setIsEnabled, true)
    // Its operations' unknown outcomes: each is checked on the room before it is sent again.
    ORV_PENDING(pendingCancel, "cancelRoom", "取消开房")
    ORV_PENDING(pendingTeam, "cancelGroup", "取消团体")
    ORV_PENDING(pendingReset, "resetTime", "重置计时")

public:
    Q_INVOKABLE explicit RoomDetailVm(QObject *parent = nullptr);
    ~RoomDetailVm() override;

    RoomDetailDto *pRoomDetail() const { return m_detail.get(); }

    Q_INVOKABLE bool init(const QString &roomId);
    Q_INVOKABLE bool cancelRoom();
    Q_INVOKABLE bool cancelTeam();
    // --- named by the system, not called yet ----------------------------------------------
    Q_INVOKABLE bool resetTime();
    // --- end of named, not called yet ------------------------------------------------------

    // "%1时%2分" of a number of minutes.
    static QString hoursAndMinutes(qint64 minutes);

signals:
    void pRoomDetailChanged();

private:
    void initMenu();
    // One operation on the room: busy while it runs, "操作成功" on success; without an answer, the
    // room is judged by the stored room check's `effect` (with `more` in its memo, and what
    // `readFirst` reads into it after the admission, just before the send).
    template<class Call>
    bool operate(orv::PendingWatch &watch, Call call, const char *effect, const QString &done,
                 const QJsonObject &more = {}, const std::function<bool(QJsonObject &more)> &readFirst = {});

    struct ReleaseLater
    {
        void operator()(QObject *o) const { o->deleteLater(); }
    };
    std::unique_ptr<RoomDetailDto, ReleaseLater> m_detail;
};
