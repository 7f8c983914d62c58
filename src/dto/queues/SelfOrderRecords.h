#pragma once

#include "net/ApiRes.h"
#include "serializer/OrvRecord.h"

// Self-service entries ("/baa01/getCardSelfOrder", "/getTrmSelfOdrSum", "/getTrmSelfOdrDetail")
// and package tickets ("/baa01/getPkgTktsList"). The server spells "cardno" and "createtime" in
// lower case here.

// A hand card's entry tickets and the self-service entries already recorded on it.
class CardSelfOrderDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, cardno, setCardno)
    ORV_PROPERTY(int, ticketNum, setTicketNum)
    ORV_PROPERTY(int, selfNum, setSelfNum)
    ORV_PROPERTY(QString, id, setId)   // sent back as "id" when an entry is recorded
    ORV_RECORD(CardSelfOrderDto)
};

class GetCardSelfOrder : public ApiRes
{
    Q_OBJECT
    ORV_RESULT_RECORD(GetCardSelfOrder, CardSelfOrderDto)
};

// The terminal's total of self-service entries.
class SelfSumInfoDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, itemName, setItemName)
    ORV_PROPERTY(int, sumNum, setSumNum)
    ORV_PROPERTY(double, sumAmount, setSumAmount)
    ORV_RECORD(SelfSumInfoDto)
};

// The terminal's count for one card type.
class SelfCardSumDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, cardTypeName, setCardTypeName)
    ORV_PROPERTY(QString, cardType, setCardType)
    ORV_PROPERTY(QString, itemName, setItemName)
    ORV_PROPERTY(int, sumNum, setSumNum)
    ORV_RECORD(SelfCardSumDto)
};
ORV_DECLARE_ARRAY(SelfCardSumDto)

class TrmSelfOrderSumDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(SelfSumInfoDto *, sumInfo, setSumInfo)   // null when the reply has none
    ORV_LIST_PROPERTY(SelfCardSumDto *, cardTypeSumInfo, setCardTypeSumInfo)
    ORV_RECORD(TrmSelfOrderSumDto)
};

class GetTrmSelfOrderSum : public ApiRes
{
    Q_OBJECT
    ORV_RESULT_RECORD(GetTrmSelfOrderSum, TrmSelfOrderSumDto)
};

// One self-service entry of this terminal.
class TrmSelfOrderDetailDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, cardNo, setCardNo)
    ORV_PROPERTY(QString, itemName, setItemName)
    ORV_PROPERTY(QString, createtime, setCreatetime)
    ORV_RECORD(TrmSelfOrderDetailDto)
};
ORV_DECLARE_ARRAY(TrmSelfOrderDetailDto)

class GetTrmSelfOrderDetail : public ApiRes
{
    Q_OBJECT
    ORV_RESULT_LIST(GetTrmSelfOrderDetail, TrmSelfOrderDetailDto)
};

// A ticket a card can be changed to; isPackTicket counts only when 1.
class TpInfoDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, id, setId)
    ORV_PROPERTY(QString, name, setName)
    ORV_PROPERTY(int, isPackTicket, setIsPackTicket)
    ORV_PROPERTY(double, price, setPrice)
    ORV_RECORD(TpInfoDto)
};
ORV_DECLARE_ARRAY(TpInfoDto)

class GetPkgTktsList : public ApiRes
{
    Q_OBJECT
    ORV_RESULT_LIST(GetPkgTktsList, TpInfoDto)
};
