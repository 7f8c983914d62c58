#pragma once

#include "net/ApiRes.h"
#include "serializer/OrvRecord.h"

// The board's floor chips ("/bba01/getRoomScreenSum"), room-type chips ("/bba01/getRoomTypeSum")
// and over-time list ("/bba01/getOverTime"). The board keeps copies and updates them with
// refresh(): each property that really differs is assigned and signalled, equal ones emit nothing.

// A floor chip; isChecked is the operator's selection in the floor filter.
class RoomFloorDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(bool, isChecked, setIsChecked)
    ORV_PROPERTY(QString, code, setCode)
    ORV_PROPERTY(QString, name, setName)
    ORV_PROPERTY(qint64, allSum, setAllSum)
    ORV_PROPERTY(qint64, usedSum, setUsedSum)
    ORV_RECORD(RoomFloorDto)

public:
    void refresh(const RoomFloorDto *other);
};
ORV_DECLARE_ARRAY(RoomFloorDto)

// A room-type chip; kind matches RoomDto::kind.
class RoomTypeDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, name, setName)
    ORV_PROPERTY(bool, isChecked, setIsChecked)
    ORV_PROPERTY(QString, kind, setKind)
    ORV_PROPERTY(qint64, allSum, setAllSum)
    ORV_PROPERTY(qint64, usedSum, setUsedSum)
    ORV_RECORD(RoomTypeDto)

public:
    void refresh(const RoomTypeDto *other);
};
ORV_DECLARE_ARRAY(RoomTypeDto)

// A room past its time; overtimes in minutes.
class RoomOverTimeDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, code, setCode)
    ORV_PROPERTY(QString, id, setId)
    ORV_PROPERTY(QString, name, setName)
    ORV_PROPERTY(qint64, overtimes, setOvertimes)
    ORV_RECORD(RoomOverTimeDto)

public:
    void refresh(const RoomOverTimeDto *other);
};
ORV_DECLARE_ARRAY(RoomOverTimeDto)

// Lists of chips as the server's interface names them; no call returns them.
class RoomFloorListDto : public QObject
{
    Q_OBJECT
    ORV_LIST_PROPERTY(RoomFloorDto *, floorList, setFloorList)
    ORV_RECORD(RoomFloorListDto)
};

class RoomTypeListDto : public QObject
{
    Q_OBJECT
    ORV_LIST_PROPERTY(RoomTypeDto *, roomTypeList, setRoomTypeList)
    ORV_RECORD(RoomTypeListDto)
};

class GetRoomFloorSum : public ApiRes
{
    Q_OBJECT
    ORV_RESULT_LIST(GetRoomFloorSum, RoomFloorDto)
};

class GetRoomTypeSum : public ApiRes
{
    Q_OBJECT
    ORV_RESULT_LIST(GetRoomTypeSum, RoomTypeDto)
};

class GetOverTimeDto : public ApiRes
{
    Q_OBJECT
    ORV_RESULT_LIST(GetOverTimeDto, RoomOverTimeDto)
};
