#pragma once

#include "net/ApiRes.h"
#include "serializer/OrvRecord.h"

// The item catalogue: items, item categories and the taste groups of one item. Flags are the
// texts "0"/"1" and count only when exactly "1".

// One sellable item. isJsxm: technician service; isTemp: price set at ordering; isMethod: taste
// choice; isDeskNo: desk number needed; isWeighed: sold by weight.
class ItemDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, code, setCode)
    ORV_PROPERTY(QString, name, setName)
    ORV_PROPERTY(double, price, setPrice)
    ORV_PROPERTY(QString, itemType, setItemType)
    ORV_PROPERTY(QString, unit, setUnit)
    ORV_PROPERTY_INIT(QString, isJsxm, setIsJsxm, QStringLiteral("0"))
    ORV_PROPERTY_INIT(QString, isTemp, setIsTemp, QStringLiteral("0"))
    ORV_PROPERTY_INIT(QString, isMethod, setIsMethod, QStringLiteral("0"))
    ORV_PROPERTY(QString, kind, setKind)
    ORV_PROPERTY(QString, onType, setOnType)
    ORV_PROPERTY_INIT(QString, isDeskNo, setIsDeskNo, QStringLiteral("0"))
    ORV_LIST_PROPERTY(QString, departments, setDepartments)
    ORV_PROPERTY_INIT(QString, isWeighed, setIsWeighed, QStringLiteral("0"))
    ORV_PROPERTY(QString, img, setImg)
    ORV_RECORD(ItemDto)
};
ORV_DECLARE_ARRAY(ItemDto)

class ItemTypeDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, name, setName)
    ORV_PROPERTY(QString, code, setCode)
    ORV_RECORD(ItemTypeDto)
};
ORV_DECLARE_ARRAY(ItemTypeDto)

// One option of a taste group.
class TasteSelDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, name, setName)
    ORV_PROPERTY(QString, code, setCode)
    ORV_RECORD(TasteSelDto)
};
ORV_DECLARE_ARRAY(TasteSelDto)

// One taste group of an item; mulFlg 0 is a single choice, anything else a multiple one.
class TasteTagDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, name, setName)
    ORV_PROPERTY(int, mulFlg, setMulFlg)
    ORV_LIST_PROPERTY(TasteSelDto *, sels, setSels)
    ORV_PROPERTY(QString, code, setCode)
    ORV_RECORD(TasteTagDto)
};
ORV_DECLARE_ARRAY(TasteTagDto)

class GetItemList : public ApiRes
{
    Q_OBJECT
    ORV_RESULT_LIST(GetItemList, ItemDto)
};

class GetTypeList : public ApiRes
{
    Q_OBJECT
    ORV_RESULT_LIST(GetTypeList, ItemTypeDto)
};

class GetTagList : public ApiRes
{
    Q_OBJECT
    ORV_RESULT_LIST(GetTagList, TasteTagDto)
};

// List records of the same shapes; no call returns them today.
class ItemListDto : public QObject
{
    Q_OBJECT
    ORV_LIST_PROPERTY(ItemDto *, itemList, setItemList)
    ORV_RECORD(ItemListDto)
};
ORV_DECLARE_ARRAY(ItemListDto)

class ItemTypeListDto : public QObject
{
    Q_OBJECT
    ORV_LIST_PROPERTY(ItemTypeDto *, typeList, setTypeList)
    ORV_RECORD(ItemTypeListDto)
};
ORV_DECLARE_ARRAY(ItemTypeListDto)

class TagListDto : public QObject
{
    Q_OBJECT
    ORV_LIST_PROPERTY(TasteTagDto *, tagList, setTagList)
    ORV_RECORD(TagListDto)
};
ORV_DECLARE_ARRAY(TagListDto)

// Set-meal records without fields; nothing creates them, and the mapping cannot (no invokable
// constructor).
class TpDetailDto : public QObject
{
    Q_OBJECT
public:
    explicit TpDetailDto(QObject *parent) : QObject(parent) {}
};

class TpItemInfoDto : public QObject
{
    Q_OBJECT
public:
    explicit TpItemInfoDto(QObject *parent) : QObject(parent) {}
};
