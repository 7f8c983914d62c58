#pragma once

#include "app/BaseObject.h"
#include "app/CardListening.h"
#include "app/pending/PendingOutcome.h"
#include "modules/module1/RoomFilterModels.h"
#include "modules/module1/RoomListModel.h"
#include "modules/module1/RoomSortListModel.h"
#include "serializer/OrvProperty.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>

namespace orv {
class PushRefresh;
}

// The room board ("ROOMINFO_CTRL"): loads the rooms with the operator's filters, the floor and
// type chips and the rooms over their time, once when it opens and then one tick after each
// "ROOMSTATUS" push. It sits on the staff-card stack and ignores the cards it is given.
class Module1Vm : public BaseObject
{
    Q_OBJECT
    ORV_MODEL(RoomListModel, pRoomModel)
    ORV_MODEL(RoomSortListModel, pRoomSortModel)
    ORV_MODEL(RoomStatusModel, pRoomStatusModel)
    ORV_MODEL(RoomFloorModel, pRoomFloorModel)
    ORV_MODEL(RoomTypeModel, pRoomTypeModel)
    ORV_MODEL(RoomOverTimeModel, pRoomOverTimeModel)
    ORV_PROPERTY(bool, isGroupMode, setIsGroupMode)
    ORV_PROPERTY_INIT(int, itemColumns, setItemColumns, 8)
    ORV_PROPERTY_INIT(bool, isEnabled, setIsEnabled, true)
    ORV_PROPERTY(bool, usedRoomMod, setUsedRoomMod)   // true hides the hand-card search
    // A room turned vacant from the board (cleaned, or its special occupancy ended).
    ORV_PENDING(pendingVacant, "vacateRoom", "转空闲房")
    // --- named by the system, not called yet ----------------------------------------------
    ORV_PROPERTY(bool, isCleaning, setIsCleaning)
    // --- end of named, not called yet ------------------------------------------------------

public:
    Q_INVOKABLE explicit Module1Vm(QObject *parent = nullptr);
    ~Module1Vm() override;

    void readingExec(QString number) override;

    Q_INVOKABLE void onSelectStatus(const QString &code);
    Q_INVOKABLE void onChgMode();
    Q_INVOKABLE void onChgFloor(const QString &id);
    Q_INVOKABLE void onChgType(const QString &id);
    Q_INVOKABLE void cleanRoom(const QString &id, bool dirtyFlg);
    // Says the rooms the card is in; false when the card was not found (the prompt asks again).
    // While the board is busy the search runs once it is not, and counts as found.
    Q_INVOKABLE bool queryCard(const QString &cardNo, const QString &rfid);
    Q_INVOKABLE void queryRoom(const QString &roomNo);
    // --- named by the system, not called yet ----------------------------------------------
    Q_INVOKABLE void setCleanFlg(const QString &id, int status);
    // --- end of named, not called yet ------------------------------------------------------

    // The reload tick of boards made from now on (tests and benchmarks shorten it).
    static void setTickInterval(int msec);
    orv::PushRefresh *pushRefresh() const { return m_push; }

signals:
    void selectRoomSignal(QString roomNo, QString status, bool dirtyFlg, bool roomLock, int cleanFlg);

public slots:
    void timeEvent();
    void mqttEvent(QString topic, QString msg);

private:
    void initRoomStatus();
    void reload();
    void updateRoomList();
    void getRoomFloors();
    void getRoomTypes();
    void getOverTime();
    QJsonObject roomFilter() const;
    bool laterIfBusy(std::function<void()> action);
    void runWaiting();

    orv::CardListening m_cards{this, orv::CardListening::Staff};
    orv::PushRefresh *m_push = nullptr;
    QString m_status;   // the selected state tab's code, "" for all states
    QList<std::function<void()>> m_waiting;   // confirmed actions that found the board busy
};
