#pragma once

#include "net/ApiRes.h"
#include "serializer/OrvRecord.h"

// Service items of the technician clock: what a technician may start or add, the lines of the
// running service, the stop-clock summary and the list of items a technician can do.

// An item a technician may start or add (a tile of the clock pages' item grid).
class ServerItemDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, itemCode, setItemCode)
    ORV_PROPERTY(QString, itemName, setItemName)
    ORV_PROPERTY(QString, unit, setUnit)
    ORV_PROPERTY(double, price, setPrice)
    ORV_PROPERTY(int, timeMins, setTimeMins)
    ORV_PROPERTY(int, timeMinsAdd, setTimeMinsAdd)
    ORV_RECORD(ServerItemDto)
};
ORV_DECLARE_ARRAY(ServerItemDto)

// One item line of the technician's current service; orderStatus "2" is pre-settled.
class OnServerItemDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, orderId, setOrderId)
    ORV_PROPERTY(QString, itemCode, setItemCode)
    ORV_PROPERTY(QString, itemName, setItemName)
    ORV_PROPERTY(double, qty, setQty)
    ORV_PROPERTY(double, price, setPrice)
    ORV_PROPERTY(QString, orderStatus, setOrderStatus)
    ORV_PROPERTY(QString, unit, setUnit)
    ORV_PROPERTY(QString, pzMode, setPzMode)
    ORV_PROPERTY(QString, pzModeVal, setPzModeVal)
    ORV_PROPERTY(int, timeMins, setTimeMins)
    ORV_PROPERTY(int, isAdd, setIsAdd)
    ORV_RECORD(OnServerItemDto)
};
ORV_DECLARE_ARRAY(OnServerItemDto)

// One served line of the stop-clock summary; pzMode starts at "0", not empty.
class EndServerItemDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, itemCode, setItemCode)
    ORV_PROPERTY(QString, itemName, setItemName)
    ORV_PROPERTY(double, qty, setQty)
    ORV_PROPERTY(double, amount, setAmount)
    ORV_PROPERTY(QString, sTime, setSTime)
    ORV_PROPERTY(QString, eTime, setETime)
    ORV_PROPERTY(QString, pushNo, setPushNo)
    ORV_PROPERTY(QString, pushName, setPushName)
    ORV_PROPERTY_INIT(QString, pzMode, setPzMode, QStringLiteral("0"))
    ORV_PROPERTY(QString, pzModeVal, setPzModeVal)
    ORV_RECORD(EndServerItemDto)
};
ORV_DECLARE_ARRAY(EndServerItemDto)

// The stop-clock summary: surplus > 0 ended early, < 0 ran over; the first line is the clock as
// started, later ones are added clocks.
class EndServerDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, staffNo, setStaffNo)
    ORV_PROPERTY(QString, roomNo, setRoomNo)
    ORV_PROPERTY(QString, cardNo, setCardNo)
    ORV_PROPERTY(int, surplus, setSurplus)
    ORV_LIST_PROPERTY(EndServerItemDto *, list, setList)
    ORV_RECORD(EndServerDto)
};
ORV_DECLARE_ARRAY(EndServerDto)

class EndServer : public ApiRes
{
    Q_OBJECT
    ORV_RESULT_RECORD(EndServer, EndServerDto)
};

// An item a technician can do.
class JsCanDoItemDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, itemId, setItemId)
    ORV_PROPERTY(QString, name, setName)
    ORV_PROPERTY(QString, typeName, setTypeName)
    ORV_PROPERTY(qlonglong, times, setTimes)
    ORV_PROPERTY(double, price, setPrice)
    ORV_RECORD(JsCanDoItemDto)
};
ORV_DECLARE_ARRAY(JsCanDoItemDto)

// The server's key is "itemlist", lower-case l.
class JsCanDoItemListDto : public QObject
{
    Q_OBJECT
    ORV_LIST_PROPERTY(JsCanDoItemDto *, itemlist, setItemlist)
    ORV_RECORD(JsCanDoItemListDto)
};
ORV_DECLARE_ARRAY(JsCanDoItemListDto)

class GetStaffItemList : public ApiRes
{
    Q_OBJECT
    ORV_RESULT_RECORD(GetStaffItemList, JsCanDoItemListDto)
};
