#pragma once

#include "net/ApiRes.h"
#include "serializer/OrvRecord.h"

#include <QMetaProperty>

// The wait-call queue of hand cards, the call information kept under a key and the staff user
// and hand card of a completed call ("Quene" and "Complate" are the system's spellings).

class QueneCallDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, id, setId)
    ORV_PROPERTY(QString, hardCardId, setHardCardId)
    ORV_PROPERTY(QString, cardNo, setCardNo)
    ORV_PROPERTY(int, status, setStatus)
    ORV_PROPERTY(QString, statusVal, setStatusVal)
    ORV_PROPERTY(int, callNum, setCallNum)
    ORV_PROPERTY(QString, uptime, setUptime)
    ORV_PROPERTY(int, minuteNum, setMinuteNum)
    ORV_PROPERTY(int, index, setIndex)
    ORV_RECORD(QueneCallDto)

public:
    // Takes other's values through the setters, in declaration order, so each real change
    // signals and an equal record signals nothing.
    void refresh(const QueneCallDto *other)
    {
        if (!other)
            return;
        const QMetaObject &meta = staticMetaObject;
        for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i)
            meta.property(i).write(this, meta.property(i).read(other));
    }
};
ORV_DECLARE_ARRAY(QueneCallDto)

class QueneCallListDto : public QObject
{
    Q_OBJECT
    ORV_LIST_PROPERTY(QueneCallDto *, waitCallInfos, setWaitCallInfos)
    ORV_LIST_PROPERTY(QueneCallDto *, callInfos, setCallInfos)
    ORV_RECORD(QueneCallListDto)
};
ORV_DECLARE_ARRAY(QueneCallListDto)

class CallInfoDataDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, cardNo, setCardNo)
    ORV_PROPERTY(QString, hardCardType, setHardCardType)
    ORV_PROPERTY(int, callNum, setCallNum)
    ORV_RECORD(CallInfoDataDto)
};
ORV_DECLARE_ARRAY(CallInfoDataDto)

// A staff user; in the assessment data the technician rated, whose id goes out as "staffId".
class ComplateCallStaffDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, id, setId)
    ORV_PROPERTY(QString, code, setCode)
    ORV_RECORD(ComplateCallStaffDto)
};
ORV_DECLARE_ARRAY(ComplateCallStaffDto)

// A hand card; its hardCardId goes out as "hardCardId" of the rating call.
class ComplateCallCardDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, cardNo, setCardNo)
    ORV_PROPERTY(QString, hardCardId, setHardCardId)
    ORV_RECORD(ComplateCallCardDto)
};
ORV_DECLARE_ARRAY(ComplateCallCardDto)

class ComplateCallDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(ComplateCallStaffDto *, staffUserInfo, setStaffUserInfo)
    ORV_PROPERTY(ComplateCallCardDto *, hardCardInfo, setHardCardInfo)
    ORV_RECORD(ComplateCallDto)
};
ORV_DECLARE_ARRAY(ComplateCallDto)

class GetHardCardCallList : public ApiRes
{
    Q_OBJECT
    ORV_RESULT_RECORD(GetHardCardCallList, QueneCallListDto)
};

class GetMqttCallInfoDataByKey : public ApiRes
{
    Q_OBJECT
    ORV_RESULT_LIST(GetMqttCallInfoDataByKey, CallInfoDataDto)
};

class CompleteWaitCall : public ApiRes
{
    Q_OBJECT
    ORV_RESULT_RECORD(CompleteWaitCall, ComplateCallDto)
};
