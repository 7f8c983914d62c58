/*
 * Declares the records for a service queue reply and for its list of service items. A queue reply
 * is one RuvaZ5QueueList holding three lists of queued cards and one of technicians, while the
 * item reply is a plain list of RuvaZ5ItemDto. Element classes stand before the classes that list
 * them, since C++ needs the names declared first. Only the item's price has a handwritten
 * property, because it has its own rule for what counts as a change.
 */
#pragma once

#include "net/ApiRes.h"
#include "serializer/OrvRecord.h"

// The RuvaZ5 service queue ("/baa01/getRuvaZ5QueueList") and its service items
// ("/baa01/getRuvaZ5ItemList").

// One hand card waiting for a technician.
class RuvaZ5QueueDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, orderId, setOrderId)
    ORV_PROPERTY(QString, cardNo, setCardNo)
    ORV_PROPERTY(QString, createTime, setCreateTime)
    ORV_PROPERTY(QString, lastTime, setLastTime)
    ORV_PROPERTY(qint64, waitMins, setWaitMins)
    ORV_PROPERTY(qint64, needWaitMins, setNeedWaitMins)
    ORV_PROPERTY(int, callCount, setCallCount)
    ORV_PROPERTY(QString, itemNo, setItemNo)
    ORV_PROPERTY(QString, itemName, setItemName)
    ORV_PROPERTY(QString, staffNum, setStaffNum)
    ORV_PROPERTY(QString, type, setType)
    ORV_RECORD(RuvaZ5QueueDto)
};
ORV_DECLARE_ARRAY(RuvaZ5QueueDto)

// One technician of the queue.
class RuvaZ5StaffDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, staffNo, setStaffNo)
    ORV_PROPERTY(QString, pzMode, setPzMode)
    ORV_PROPERTY(QString, pzModeVal, setPzModeVal)
    ORV_PROPERTY(QString, status, setStatus)
    ORV_PROPERTY(QString, statusVal, setStatusVal)
    ORV_PROPERTY(QString, itemNo, setItemNo)
    ORV_PROPERTY(QString, itemName, setItemName)
    ORV_PROPERTY(qint64, leftMins, setLeftMins)
    ORV_PROPERTY(qint64, waitMins, setWaitMins)
    ORV_PROPERTY(QString, cardNo, setCardNo)
    ORV_PROPERTY(QString, roomNo, setRoomNo)
    ORV_RECORD(RuvaZ5StaffDto)
};
ORV_DECLARE_ARRAY(RuvaZ5StaffDto)

// The queue at one station: rotation, requested technician, passed entries and the technicians.
class RuvaZ5QueueList : public QObject
{
    Q_OBJECT
    ORV_LIST_PROPERTY(RuvaZ5QueueDto *, normalList, setNormalList)
    ORV_LIST_PROPERTY(RuvaZ5QueueDto *, heighList, setHeighList)
    ORV_LIST_PROPERTY(RuvaZ5QueueDto *, passList, setPassList)
    ORV_LIST_PROPERTY(RuvaZ5StaffDto *, staffList, setStaffList)
    ORV_RECORD(RuvaZ5QueueList)
};

class GetRuvaZ5QueueList : public ApiRes
{
    Q_OBJECT
    ORV_RESULT_RECORD(GetRuvaZ5QueueList, RuvaZ5QueueList)
};

// One service item a guest can queue for.
class RuvaZ5ItemDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, id, setId)
    ORV_PROPERTY(QString, code, setCode)
    ORV_PROPERTY(QString, name, setName)
    // Compared exactly: any difference in the price is a change.
    Q_PROPERTY(double price READ price WRITE setPrice NOTIFY priceChanged FINAL)
public:
    double price() const { return m_price; }
    void setPrice(double value)
    {
        // With == even a rounding difference counts: 0.1 + 0.2 set over 0.3 is stored and
        // signalled. CardDetailDto's consumeLimit asks orv::sameValue instead.
        if (m_price == value)
            return;
        // Stored before the signal, so a directly connected slot that calls price() reads the new
        // value.
        m_price = value;
        Q_EMIT priceChanged();
    }
Q_SIGNALS:
    void priceChanged();

private:
    // A fresh item starts at 0.0, so setting a price of 0 on it emits nothing.
    double m_price = 0.0;
    ORV_PROPERTY(QString, unit, setUnit)
    ORV_PROPERTY(int, timeMins, setTimeMins)
    ORV_RECORD(RuvaZ5ItemDto)
};
ORV_DECLARE_ARRAY(RuvaZ5ItemDto)

class GetRuvaZ5ItemList : public ApiRes
{
    Q_OBJECT
    ORV_RESULT_LIST(GetRuvaZ5ItemList, RuvaZ5ItemDto)
};
