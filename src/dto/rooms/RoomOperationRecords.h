#pragma once

#include "net/ApiRes.h"
#include "serializer/OrvRecord.h"

// Replies of the room operation pages: fee plans, empty and mergeable rooms, leaving, adding
// hand cards, occupancy kinds and rooms near the end of their time.

// A fee plan; code goes back as "planNo".
class RoomPlanDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, code, setCode)
    ORV_PROPERTY(QString, name, setName)
    ORV_RECORD(RoomPlanDto)
};
ORV_DECLARE_ARRAY(RoomPlanDto)

// A vacant room a room may move to; code goes back as "newRoomNo".
class EmptyRoomDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, code, setCode)
    ORV_PROPERTY(QString, vals, setVals)
    ORV_RECORD(EmptyRoomDto)
};
ORV_DECLARE_ARRAY(EmptyRoomDto)

// A room that may join the current one's group; an empty groupKey means it is in none.
class CanMergeRoomDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, roomNo, setRoomNo)
    ORV_PROPERTY(QString, kindName, setKindName)
    ORV_PROPERTY(QString, groupKey, setGroupKey)
    ORV_RECORD(CanMergeRoomDto)
};
ORV_DECLARE_ARRAY(CanMergeRoomDto)

// allleave: the leave emptied the room.
class LeaveRoomDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(bool, allleave, setAllleave)
    ORV_RECORD(LeaveRoomDto)
};

class RoomAddCardErrDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, cardNo, setCardNo)
    ORV_PROPERTY(QString, roomNo, setRoomNo)
    ORV_RECORD(RoomAddCardErrDto)
};
ORV_DECLARE_ARRAY(RoomAddCardErrDto)

class RoomAddCardDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(bool, flg, setFlg)
    ORV_LIST_PROPERTY(RoomAddCardErrDto *, roomcard, setRoomcard)
    ORV_RECORD(RoomAddCardDto)
};

// A kind of special occupancy.
class RoomOccupyDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, id, setId)
    ORV_PROPERTY(QString, type_name, setType_name)
    ORV_RECORD(RoomOccupyDto)
};
ORV_DECLARE_ARRAY(RoomOccupyDto)

// A room whose booked time runs out. The server spells minutes since opening "opemMins" here.
class RoomNearTimeDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, roomNo, setRoomNo)
    ORV_PROPERTY(QString, roomName, setRoomName)
    ORV_PROPERTY(QString, status, setStatus)
    ORV_PROPERTY(QString, statusVal, setStatusVal)
    ORV_PROPERTY(QString, ruleName, setRuleName)
    ORV_PROPERTY(QString, checkinTime, setCheckinTime)
    ORV_PROPERTY(QString, leaveTime, setLeaveTime)
    ORV_PROPERTY(QString, groupRoom, setGroupRoom)
    ORV_PROPERTY(qint64, hours, setHours)
    ORV_PROPERTY(qint64, opemMins, setOpemMins)
    ORV_PROPERTY(qint64, leftMins, setLeftMins)
    ORV_RECORD(RoomNearTimeDto)
};
ORV_DECLARE_ARRAY(RoomNearTimeDto)

// Named by the server's interface; carries nothing and nothing creates it.
class RoomCallDto : public QObject
{
    Q_OBJECT
public:
    explicit RoomCallDto(QObject *parent = nullptr) : QObject(parent) {}
};

class GetPlanListNew : public ApiRes
{
    Q_OBJECT
    ORV_RESULT_LIST(GetPlanListNew, RoomPlanDto)
};

class GetEmptyRoomList : public ApiRes
{
    Q_OBJECT
    ORV_RESULT_LIST(GetEmptyRoomList, EmptyRoomDto)
};

// Built only by the request road, so its constructor is not invokable.
class GetCanMergeRoomList : public ApiRes
{
    Q_OBJECT
    ORV_LIST_PROPERTY(CanMergeRoomDto *, data, setData)
public:
    explicit GetCanMergeRoomList(QObject *parent = nullptr) : ApiRes(parent) {}
    ~GetCanMergeRoomList() override { orv::deleteElements(m_data); }
    QJsonValue::Type expectedData() const override { return QJsonValue::Array; }
};

// Built only by the request road, so its constructor is not invokable.
class GetOccTypeList : public ApiRes
{
    Q_OBJECT
    ORV_LIST_PROPERTY(RoomOccupyDto *, data, setData)
public:
    explicit GetOccTypeList(QObject *parent = nullptr) : ApiRes(parent) {}
    ~GetOccTypeList() override { orv::deleteElements(m_data); }
};

class GetRoomNearTime : public ApiRes
{
    Q_OBJECT
    ORV_RESULT_LIST(GetRoomNearTime, RoomNearTimeDto)
};

class LeaveRoomNew : public ApiRes
{
    Q_OBJECT
    ORV_RESULT_RECORD(LeaveRoomNew, LeaveRoomDto)
};

class RoomAddCard : public ApiRes
{
    Q_OBJECT
    ORV_RESULT_RECORD(RoomAddCard, RoomAddCardDto)
};
