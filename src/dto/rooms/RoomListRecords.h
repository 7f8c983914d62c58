#pragma once

#include "net/ApiRes.h"
#include "serializer/OrvRecord.h"

// The room list of the board ("/bba01/getRoomList") and its grouped form ("sortType" 1).

// A hand card in a room; also the card element of the room detail.
class RoomCardsDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, cardNo, setCardNo)
    ORV_PROPERTY(QString, info, setInfo)
    ORV_PROPERTY(QString, info1, setInfo1)
    ORV_RECORD(RoomCardsDto)
};
ORV_DECLARE_ARRAY(RoomCardsDto)

// A staff member serving in a room.
class RoomStaffInfoDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, staffNo, setStaffNo)
    ORV_PROPERTY(QString, pzMode, setPzMode)
    ORV_PROPERTY(QString, pzModeVal, setPzModeVal)
    ORV_PROPERTY(QString, status, setStatus)
    ORV_PROPERTY(QString, info, setInfo)
    ORV_PROPERTY(QString, info1, setInfo1)
    ORV_RECORD(RoomStaffInfoDto)
};
ORV_DECLARE_ARRAY(RoomStaffInfoDto)

// One room tile. The board keeps deep copies and updates them in place with reFresh().
class RoomDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, id, setId)
    ORV_PROPERTY(QString, name, setName)
    ORV_PROPERTY(QString, code, setCode)
    ORV_PROPERTY_INIT(QString, status, setStatus, QStringLiteral("0"))
    ORV_PROPERTY(QString, statusVal, setStatusVal)
    ORV_PROPERTY(QString, kind, setKind)
    ORV_PROPERTY(QString, kindName, setKindName)
    ORV_PROPERTY(QString, cardnos, setCardnos)
    ORV_PROPERTY(QString, groupId, setGroupId)
    ORV_PROPERTY(QString, groupRoom, setGroupRoom)
    ORV_PROPERTY(int, num, setNum)
    ORV_PROPERTY(int, inNum, setInNum)
    ORV_PROPERTY(QString, needClear, setNeedClear)
    ORV_PROPERTY_INIT(QString, isSettle, setIsSettle, QStringLiteral("0"))
    ORV_PROPERTY(QString, startTime, setStartTime)
    ORV_PROPERTY(qint64, openMins, setOpenMins)
    ORV_PROPERTY(qint64, surplus, setSurplus)
    ORV_PROPERTY(QString, remark, setRemark)
    ORV_PROPERTY(double, needPayAmount, setNeedPayAmount)
    ORV_PROPERTY(qint64, callCount, setCallCount)
    ORV_PROPERTY(qint64, serviceCount, setServiceCount)
    ORV_PROPERTY(qint64, orderCount, setOrderCount)
    ORV_LIST_PROPERTY(RoomCardsDto *, cardList, setCardList)
    ORV_PROPERTY(QString, screen, setScreen)
    ORV_PROPERTY_INIT(QString, isLock, setIsLock, QStringLiteral("0"))
    ORV_LIST_PROPERTY(RoomStaffInfoDto *, staffList, setStaffList)
    ORV_RECORD(RoomDto)

public:
    // Takes other's values in place: each scalar that really differs is assigned and signalled,
    // equal ones emit nothing; both lists are replaced by fresh copies of other's, without a list
    // signal (the board's model announces its rows itself). other stays as it was.
    void reFresh(const RoomDto *other);
};
ORV_DECLARE_ARRAY(RoomDto)

// One named group of the grouped board.
class RoomSortDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, name, setName)
    ORV_LIST_PROPERTY(RoomDto *, roomList, setRoomList)
    ORV_PROPERTY(QString, code, setCode)
    ORV_RECORD(RoomSortDto)
};
ORV_DECLARE_ARRAY(RoomSortDto)

class GetRoomListDto : public ApiRes
{
    Q_OBJECT
    ORV_RESULT_LIST(GetRoomListDto, RoomDto)
};

class GetRoomSortDto : public ApiRes
{
    Q_OBJECT
    ORV_RESULT_LIST(GetRoomSortDto, RoomSortDto)
};
