#pragma once

#include "dto/staff/ServiceItemRecords.h"
#include "net/ApiRes.h"
#include "serializer/OrvRecord.h"

// Staff replies: a technician's clock state with its items, a staff member's work state, the
// technicians assignable to an item and the staff list.
//
// Work states (workStatus here, status of CanAssignStaffDto): "1" waiting, "4" waiting on a hand
// card, "5"/"6"/"7" on the clock. Clock types (pzMode): "0" rotation, "1" requested, "2" chosen,
// "3" picked.

// One technician's state. isJsType 1 marks a technician, isStoped 1 a suspended number;
// leftMins is negative once the service runs over.
class StaffDetailDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, staffNo, setStaffNo)
    ORV_PROPERTY(QString, name, setName)
    ORV_PROPERTY(QString, kindNo, setKindNo)
    ORV_PROPERTY(QString, kindName, setKindName)
    ORV_PROPERTY(QString, sex, setSex)
    ORV_PROPERTY(QString, sexVal, setSexVal)
    ORV_PROPERTY(QString, workStatus, setWorkStatus)
    ORV_PROPERTY(QString, workStatusVal, setWorkStatusVal)
    ORV_PROPERTY(QString, roomNo, setRoomNo)
    ORV_PROPERTY(QString, cardNo, setCardNo)
    ORV_PROPERTY(QString, pzMode, setPzMode)
    ORV_PROPERTY(QString, pzModeVal, setPzModeVal)
    ORV_PROPERTY(QString, startTime, setStartTime)
    ORV_PROPERTY(QString, endTime, setEndTime)
    ORV_PROPERTY(QString, createTime, setCreateTime)
    ORV_PROPERTY(QString, pushNo, setPushNo)
    ORV_PROPERTY(QString, pushName, setPushName)
    ORV_PROPERTY(QString, bcStart, setBcStart)
    ORV_PROPERTY(QString, bcEnd, setBcEnd)
    ORV_PROPERTY(QString, bcNo, setBcNo)
    ORV_PROPERTY(QString, preStatus, setPreStatus)
    ORV_PROPERTY(qlonglong, leftMins, setLeftMins)
    ORV_PROPERTY(QString, onKindNo, setOnKindNo)
    ORV_PROPERTY(QString, onKindName, setOnKindName)
    ORV_PROPERTY(int, needFillRounds, setNeedFillRounds)
    ORV_PROPERTY(int, filledRounds, setFilledRounds)
    ORV_PROPERTY(int, isJsType, setIsJsType)
    ORV_PROPERTY(int, isStoped, setIsStoped)
    ORV_RECORD(StaffDetailDto)
};
ORV_DECLARE_ARRAY(StaffDetailDto)

// The data of a staff-information reply: the technician, the lines of the current (or booked)
// service and the items the technician may start or add.
class StaffDetailInfoDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(StaffDetailDto *, staffInfo, setStaffInfo)
    ORV_LIST_PROPERTY(OnServerItemDto *, itemList, setItemList)
    ORV_LIST_PROPERTY(ServerItemDto *, serverItem, setServerItem)
    ORV_RECORD(StaffDetailInfoDto)
};
ORV_DECLARE_ARRAY(StaffDetailInfoDto)

// A staff member's state for services without items: serverStatus 0 idle, 1 serving.
class StaffWorkInfoDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, id, setId)
    ORV_PROPERTY(QString, name, setName)
    ORV_PROPERTY(QString, code, setCode)
    ORV_PROPERTY(int, serverStatus, setServerStatus)
    ORV_PROPERTY(QString, serverStartTime, setServerStartTime)
    ORV_RECORD(StaffWorkInfoDto)
};
ORV_DECLARE_ARRAY(StaffWorkInfoDto)

// A technician that can take the chosen item. sex is a number here (1 male, 2 female), a text in
// StaffDetailDto: the server sends them so.
class CanAssignStaffDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, staffNo, setStaffNo)
    ORV_PROPERTY(QString, status, setStatus)
    ORV_PROPERTY(QString, statusVal, setStatusVal)
    ORV_PROPERTY(QString, roomNo, setRoomNo)
    ORV_PROPERTY(int, sex, setSex)
    ORV_PROPERTY(qlonglong, waitMins, setWaitMins)
    ORV_PROPERTY(QString, eTime, setETime)
    ORV_PROPERTY(QString, preStatus, setPreStatus)
    ORV_PROPERTY(QString, preStatusVal, setPreStatusVal)
    ORV_RECORD(CanAssignStaffDto)
};
ORV_DECLARE_ARRAY(CanAssignStaffDto)

// One row of a staff list.
class StaffInfoDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, staffNo, setStaffNo)
    ORV_PROPERTY(QString, staffName, setStaffName)
    ORV_RECORD(StaffInfoDto)
};
ORV_DECLARE_ARRAY(StaffInfoDto)

class GetStaffInfo : public ApiRes
{
    Q_OBJECT
    ORV_RESULT_RECORD(GetStaffInfo, StaffDetailInfoDto)
};

class GetStaffWorkInfo : public ApiRes
{
    Q_OBJECT
    ORV_RESULT_RECORD(GetStaffWorkInfo, StaffWorkInfoDto)
};

class GetCanAssignStaffList : public ApiRes
{
    Q_OBJECT
    ORV_RESULT_LIST(GetCanAssignStaffList, CanAssignStaffDto)
};

class GetStaffList : public ApiRes
{
    Q_OBJECT
    ORV_RESULT_LIST(GetStaffList, StaffInfoDto)
};
