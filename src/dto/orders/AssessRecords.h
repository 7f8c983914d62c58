#pragma once

#include "dto/orders/WaitCallRecords.h"
#include "net/ApiRes.h"
#include "serializer/OrvRecord.h"

// A hand card's service orders awaiting a rating, with the rating options of the venue.

// A rating option; its id goes out as "assessInfoId".
class AssessInfoDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, id, setId)
    ORV_PROPERTY(QString, name, setName)
    ORV_RECORD(AssessInfoDto)
};
ORV_DECLARE_ARRAY(AssessInfoDto)

// A service order awaiting its rating; its hardOrderId goes out as "hardOrderId".
class AssessOrderDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, hardOrderId, setHardOrderId)
    ORV_PROPERTY(QString, name, setName)
    ORV_PROPERTY(int, num, setNum)
    ORV_RECORD(AssessOrderDto)
};
ORV_DECLARE_ARRAY(AssessOrderDto)

class AssessListDto : public QObject
{
    Q_OBJECT
    ORV_LIST_PROPERTY(AssessInfoDto *, assessInfos, setAssessInfos)
    ORV_LIST_PROPERTY(AssessOrderDto *, assessOrders, setAssessOrders)
    ORV_PROPERTY(ComplateCallCardDto *, hardCardInfo, setHardCardInfo)
    ORV_PROPERTY(ComplateCallStaffDto *, staffUserInfo, setStaffUserInfo)
    ORV_RECORD(AssessListDto)
};
ORV_DECLARE_ARRAY(AssessListDto)

class GetHardCardAssessOrders : public ApiRes
{
    Q_OBJECT
    ORV_RESULT_RECORD(GetHardCardAssessOrders, AssessListDto)
};
