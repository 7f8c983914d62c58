#pragma once

#include "net/ApiRes.h"
#include "serializer/OrvRecord.h"

// Placed orders of a hand card or a room, the answer to saving order lines, and the lines of a
// reprint. Clock types (pzMode): "0" rotation "[轮]", "1" requested "[点]", "2" chosen "[选]",
// "3" picked "[捡]"; workMode "1" marks an added service.

// The hand card of a card order; status "1" is in use.
class HandCardInfoDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, cardNo, setCardNo)
    ORV_PROPERTY(QString, kind, setKind)
    ORV_PROPERTY(QString, status, setStatus)
    ORV_PROPERTY(QString, remark, setRemark)
    ORV_RECORD(HandCardInfoDto)
};
ORV_DECLARE_ARRAY(HandCardInfoDto)

// The room of a room order; orderId goes back as "roomUid" when lines are saved on the room.
class RoomInfoDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, roomNo, setRoomNo)
    ORV_PROPERTY(QString, status, setStatus)
    ORV_PROPERTY(QString, orderId, setOrderId)
    ORV_RECORD(RoomInfoDto)
};
ORV_DECLARE_ARRAY(RoomInfoDto)

// One placed order line. A non-empty pkgCode was bought on a package ticket (no refund);
// isJsxm "1" is a technician line.
class OldOrderItemDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, itemCode, setItemCode)
    ORV_PROPERTY(QString, itemName, setItemName)
    ORV_PROPERTY(double, qty, setQty)
    ORV_PROPERTY(double, price, setPrice)
    ORV_PROPERTY(QString, orderId, setOrderId)
    ORV_PROPERTY(QString, departNo, setDepartNo)
    ORV_PROPERTY(QString, departName, setDepartName)
    ORV_PROPERTY(QString, staffNo, setStaffNo)
    ORV_PROPERTY(QString, staffName, setStaffName)
    ORV_PROPERTY(QString, createTime, setCreateTime)
    ORV_PROPERTY(double, amount, setAmount)
    ORV_PROPERTY(QString, isFree, setIsFree)
    ORV_PROPERTY(QString, isBasicItem, setIsBasicItem)
    ORV_PROPERTY(QString, pkgCode, setPkgCode)
    ORV_PROPERTY_INIT(QString, isJsxm, setIsJsxm, QStringLiteral("0"))
    ORV_PROPERTY_INIT(QString, pzMode, setPzMode, QStringLiteral("0"))
    ORV_PROPERTY_INIT(QString, isAdd, setIsAdd, QStringLiteral("0"))
    ORV_PROPERTY_INIT(QString, workMode, setWorkMode, QStringLiteral("0"))
    ORV_PROPERTY_INIT(QString, overworkMode, setOverworkMode, QStringLiteral("0"))
    ORV_PROPERTY(QString, unit, setUnit)   // where the server gives it: a weight unit marks a weighed line
    ORV_RECORD(OldOrderItemDto)
};
ORV_DECLARE_ARRAY(OldOrderItemDto)

// A hand card with its placed orders; amount is their total. Owns the card and every line.
class GetCardOrderDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(HandCardInfoDto *, cardInfo, setCardInfo)
    ORV_PROPERTY(double, amount, setAmount)
    ORV_LIST_PROPERTY(OldOrderItemDto *, orderList, setOrderList)
    ORV_RECORD(GetCardOrderDto)
};
ORV_DECLARE_ARRAY(GetCardOrderDto)

// A room with its placed orders. Owns the room and every line.
class GetRoomOrderDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(double, amount, setAmount)
    ORV_LIST_PROPERTY(OldOrderItemDto *, orderList, setOrderList)
    ORV_PROPERTY(RoomInfoDto *, roomInfo, setRoomInfo)
    ORV_RECORD(GetRoomOrderDto)
};
ORV_DECLARE_ARRAY(GetRoomOrderDto)

// The answer to saving new order lines: orderArea, orderDate and (card saves) roomNo go on the
// consumption receipt.
class BatchUpdateDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, orderArea, setOrderArea)
    ORV_PROPERTY(QString, orderDate, setOrderDate)
    ORV_PROPERTY(QString, workNo, setWorkNo)
    ORV_PROPERTY(QString, roomNo, setRoomNo)
    ORV_PROPERTY(QString, deskNo, setDeskNo)
    ORV_PROPERTY(int, mode, setMode)
    ORV_RECORD(BatchUpdateDto)
};
ORV_DECLARE_ARRAY(BatchUpdateDto)

// One line of a reprinted consumption receipt; isAdd starts empty, unlike OldOrderItemDto's.
class ReprintDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, itemName, setItemName)
    ORV_PROPERTY(QString, staffNo, setStaffNo)
    ORV_PROPERTY(double, qty, setQty)
    ORV_PROPERTY(double, amount, setAmount)
    ORV_PROPERTY(QString, itemCode, setItemCode)
    ORV_PROPERTY(QString, createTime, setCreateTime)
    ORV_PROPERTY(QString, cardNo, setCardNo)
    ORV_PROPERTY_INIT(QString, pzMode, setPzMode, QStringLiteral("0"))
    ORV_PROPERTY(QString, isAdd, setIsAdd)
    ORV_PROPERTY_INIT(QString, workMode, setWorkMode, QStringLiteral("0"))
    ORV_PROPERTY_INIT(QString, overworkMode, setOverworkMode, QStringLiteral("0"))
    ORV_PROPERTY(QString, num, setNum)
    ORV_RECORD(ReprintDto)
};
ORV_DECLARE_ARRAY(ReprintDto)

// A card number ("cardno", lower-case n); no call returns it today.
class RoomCardDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, cardno, setCardno)
    ORV_RECORD(RoomCardDto)
};
ORV_DECLARE_ARRAY(RoomCardDto)

class GetCardOrderInfo : public ApiRes
{
    Q_OBJECT
    ORV_RESULT_RECORD(GetCardOrderInfo, GetCardOrderDto)
};

class GetRoomOrderInfo : public ApiRes
{
    Q_OBJECT
    ORV_RESULT_RECORD(GetRoomOrderInfo, GetRoomOrderDto)
};

// The answer of both order saves, on a hand card and on a room.
class BatchUpdateOrder : public ApiRes
{
    Q_OBJECT
    ORV_RESULT_RECORD(BatchUpdateOrder, BatchUpdateDto)
};

class GetRePrintOrderList : public ApiRes
{
    Q_OBJECT
    ORV_RESULT_LIST(GetRePrintOrderList, ReprintDto)
};
