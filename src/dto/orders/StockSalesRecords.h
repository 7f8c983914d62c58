#pragma once

#include "dto/system/WorkAreaDto.h"
#include "net/ApiRes.h"
#include "serializer/OrvRecord.h"

// Department stock, the sales summary and the department list.

// One stock line; num may be negative. amount is a text here, unlike the sales amount.
class DepartStockItemDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, code, setCode)
    ORV_PROPERTY(QString, name, setName)
    ORV_PROPERTY(double, num, setNum)
    ORV_PROPERTY(QString, amount, setAmount)
    ORV_PROPERTY(QString, unit, setUnit)
    ORV_RECORD(DepartStockItemDto)
};
ORV_DECLARE_ARRAY(DepartStockItemDto)

// The stock of one department.
class DepartStockDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, departNo, setDepartNo)
    ORV_PROPERTY(QString, departName, setDepartName)
    ORV_LIST_PROPERTY(DepartStockItemDto *, list, setList)
    ORV_RECORD(DepartStockDto)
};
ORV_DECLARE_ARRAY(DepartStockDto)

// One sold line. isParent is false from the server; the sales list sets it on the group total
// rows it builds.
class SellSumItemDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, itemNo, setItemNo)
    ORV_PROPERTY(QString, itemName, setItemName)
    ORV_PROPERTY(double, num, setNum)
    ORV_PROPERTY(double, price, setPrice)
    ORV_PROPERTY(QString, unit, setUnit)
    ORV_PROPERTY(double, amount, setAmount)
    ORV_PROPERTY(QString, createTime, setCreateTime)
    ORV_PROPERTY(QString, statusVal, setStatusVal)
    ORV_PROPERTY(bool, isParent, setIsParent)
    ORV_PROPERTY(QString, cardNo, setCardNo)
    ORV_PROPERTY(QString, roomNo, setRoomNo)
    ORV_PROPERTY(QString, staffNo, setStaffNo)
    ORV_PROPERTY(QString, staffName, setStaffName)
    ORV_RECORD(SellSumItemDto)
};
ORV_DECLARE_ARRAY(SellSumItemDto)

// One group of sold lines.
class SellParentDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, code, setCode)
    ORV_PROPERTY(QString, name, setName)
    ORV_LIST_PROPERTY(SellSumItemDto *, list, setList)
    ORV_RECORD(SellParentDto)
};
ORV_DECLARE_ARRAY(SellParentDto)

// The sales summary of one department: its lines come flat in list or, when list is empty,
// grouped in parentList.
class SellSumDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, departNo, setDepartNo)
    ORV_PROPERTY(QString, departName, setDepartName)
    ORV_PROPERTY(double, totalNum, setTotalNum)
    ORV_PROPERTY(double, totalAmount, setTotalAmount)
    ORV_LIST_PROPERTY(SellSumItemDto *, list, setList)
    ORV_LIST_PROPERTY(SellParentDto *, parentList, setParentList)
    ORV_RECORD(SellSumDto)
};
ORV_DECLARE_ARRAY(SellSumDto)

class GetDepartStocks : public ApiRes
{
    Q_OBJECT
    ORV_RESULT_LIST(GetDepartStocks, DepartStockDto)
};

class GetSumList : public ApiRes
{
    Q_OBJECT
    ORV_RESULT_LIST(GetSumList, SellSumDto)
};

class GetDepartment : public ApiRes
{
    Q_OBJECT
    ORV_RESULT_LIST(GetDepartment, WorkAreaDto)
};
