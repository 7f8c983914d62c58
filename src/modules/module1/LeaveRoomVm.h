#pragma once

#include "dto/rooms/RoomDetailRecords.h"
#include "modules/module1/RoomPageVm.h"
#include "printing/PrintRecords.h"

// Checking hand cards out of a massage or rest room: the cards that leave and, in a rest room,
// the card the room's consumption goes to. When the room empties, the leave receipt is printed.
class LeaveRoomVm : public RoomPageVm
{
    Q_OBJECT
    ORV_MODEL(CardListModel, pCardListModel)
    ORV_PROPERTY(QString, status, setStatus)
    ORV_PROPERTY(bool, usedRoomMod, setUsedRoomMod)
    ORV_PENDING(pending, "leaveRoom", "离开房间")

public:
    Q_INVOKABLE explicit LeaveRoomVm(QObject *parent = nullptr);
    ~LeaveRoomVm() override;

    Q_INVOKABLE bool init(RoomDetailDto *detail);
    Q_INVOKABLE void selectCard(int index);
    Q_INVOKABLE void selectConsumer(int index);
    Q_INVOKABLE bool save();

private:
    QString m_roomNo;
    leave_room_print_struct m_receipt;
};
