/*
 * Declares a room detail as a tree: the reply holds one RoomDetailDto, which lists its cards and
 * its staff, and each staff entry lists its own service items. The classes run from the innermost
 * to the outermost, because each list property names an element class that must already be
 * declared. The card element is shared with the room board through RoomListRecords.h, so a change
 * to RoomCardsDto affects both.
 */
#pragma once

#include "dto/rooms/RoomListRecords.h"
#include "net/ApiRes.h"
#include "serializer/OrvRecord.h"

// One room's detail ("/bba01/getRoomDetail"): the room, who opened it, its hand cards and the
// staff serving in it with their service items. Screens keep deep copies.

class RoomStaffItemDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, itemCode, setItemCode)
    ORV_PROPERTY(QString, itemName, setItemName)
    ORV_PROPERTY(QString, status, setStatus)
    ORV_PROPERTY(QString, startTime, setStartTime)
    ORV_PROPERTY(QString, endTime, setEndTime)
    ORV_PROPERTY(double, count, setCount)
    ORV_RECORD(RoomStaffItemDto)
};
ORV_DECLARE_ARRAY(RoomStaffItemDto)

class RoomStaffDetailDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, cardNo, setCardNo)
    ORV_PROPERTY(QString, staffNo, setStaffNo)
    ORV_PROPERTY(QString, pzMode, setPzMode)
    ORV_PROPERTY(QString, pzModeVal, setPzModeVal)
    ORV_PROPERTY(QString, status, setStatus)
    ORV_PROPERTY(QString, statusVal, setStatusVal)
    ORV_PROPERTY(QString, pushNo, setPushNo)
    ORV_PROPERTY(QString, pushName, setPushName)
    ORV_PROPERTY(QString, pzTime, setPzTime)
    ORV_PROPERTY(QString, startTime, setStartTime)
    ORV_PROPERTY(QString, endTime, setEndTime)
    ORV_LIST_PROPERTY(RoomStaffItemDto *, itemList, setItemList)
    ORV_RECORD(RoomStaffDetailDto)
};
// The staff entry here is a different class from the board's RoomStaffInfoDto: it adds times, push
// fields and the item list, so copyStaff() does not apply to it.
ORV_DECLARE_ARRAY(RoomStaffDetailDto)

class RoomDetailDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, roomNo, setRoomNo)
    ORV_PROPERTY(QString, roomName, setRoomName)
    ORV_PROPERTY(QString, status, setStatus)
    ORV_PROPERTY(QString, statusVal, setStatusVal)
    ORV_PROPERTY(QString, screenName, setScreenName)
    ORV_PROPERTY(QString, kindNo, setKindNo)
    ORV_PROPERTY(QString, kindName, setKindName)
    ORV_PROPERTY(QString, planNo, setPlanNo)
    ORV_PROPERTY(QString, planName, setPlanName)
    ORV_PROPERTY(QString, groupId, setGroupId)
    ORV_PROPERTY(QString, groupRoom, setGroupRoom)
    ORV_PROPERTY(QString, remark, setRemark)
    ORV_PROPERTY(QString, lockNo, setLockNo)
    ORV_PROPERTY(qint64, hours, setHours)
    ORV_PROPERTY(qint64, openMins, setOpenMins)
    ORV_PROPERTY(qint64, surplus, setSurplus)   // negative: minutes over time
    ORV_PROPERTY(QString, startTime, setStartTime)
    ORV_PROPERTY(QString, staffNo, setStaffNo)   // who opened the room
    ORV_PROPERTY(QString, staffName, setStaffName)
    ORV_LIST_PROPERTY(RoomCardsDto *, cardList, setCardList)
    ORV_LIST_PROPERTY(RoomStaffDetailDto *, staffList, setStaffList)
    ORV_RECORD(RoomDetailDto)
};

// The result is a single record, unlike GetRoomListDto, whose result is a list of rooms.
class GetRoomDetailNew : public ApiRes
{
    Q_OBJECT
    ORV_RESULT_RECORD(GetRoomDetailNew, RoomDetailDto)
};
