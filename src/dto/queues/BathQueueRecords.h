#pragma once

#include "net/ApiRes.h"
#include "serializer/OrvRecord.h"

// The bath-assistance queue ("/baa01/getBathQueueList") and its pass log
// ("/baa01/getBathQueuePassLog"). The server spells the priority fields "isHeigh"/"heighList".

// One queued hand card; isHeigh and isChild count only when 1.
class BathQueueDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, cardNo, setCardNo)
    ORV_PROPERTY(QString, createTime, setCreateTime)
    ORV_PROPERTY(qint64, waitMins, setWaitMins)
    ORV_PROPERTY(int, isHeigh, setIsHeigh)
    ORV_PROPERTY(int, callCount, setCallCount)
    ORV_PROPERTY(QString, lastTime, setLastTime)
    ORV_PROPERTY(QString, orderId, setOrderId)
    ORV_PROPERTY(int, isChild, setIsChild)
    ORV_RECORD(BathQueueDto)
};
ORV_DECLARE_ARRAY(BathQueueDto)

// The queue at one station: waiting, priority waiting, passed and called entries.
class BathQueueList : public QObject
{
    Q_OBJECT
    ORV_LIST_PROPERTY(BathQueueDto *, normalList, setNormalList)
    ORV_LIST_PROPERTY(BathQueueDto *, heighList, setHeighList)
    ORV_LIST_PROPERTY(BathQueueDto *, passList, setPassList)
    ORV_LIST_PROPERTY(BathQueueDto *, callList, setCallList)
    ORV_RECORD(BathQueueList)
};

class GetBathQueueList : public ApiRes
{
    Q_OBJECT
    ORV_RESULT_RECORD(GetBathQueueList, BathQueueList)
};

// One card that was passed over.
class BathQueuePassLogDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, cardNo, setCardNo)
    ORV_PROPERTY(QString, cardName, setCardName)
    ORV_PROPERTY(QString, ext, setExt)
    ORV_PROPERTY(QString, operNo, setOperNo)
    ORV_PROPERTY(QString, operName, setOperName)
    ORV_PROPERTY(QString, deviceName, setDeviceName)
    ORV_PROPERTY(QString, createTime, setCreateTime)
    ORV_RECORD(BathQueuePassLogDto)
};
ORV_DECLARE_ARRAY(BathQueuePassLogDto)

// One page of the pass log: a record in spite of its name.
class GetBathQuquePassLog : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(qint64, total, setTotal)
    ORV_LIST_PROPERTY(BathQueuePassLogDto *, list, setList)
    ORV_RECORD(GetBathQuquePassLog)
};

class GetBathQuqeuePassLogList : public ApiRes
{
    Q_OBJECT
    ORV_RESULT_RECORD(GetBathQuqeuePassLogList, GetBathQuquePassLog)
};
