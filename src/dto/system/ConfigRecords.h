/*
 * Declares four configuration records made of flags, numbers and texts. None refers to another, so
 * each can be filled or dropped by itself.
 */
#pragma once

#include "serializer/OrvRecord.h"

// Records of the configuration family that no call fills today; kept so replies that carry
// them still map.

class AuthInfoDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(bool, isHave, setIsHave)
    ORV_PROPERTY(bool, isGranted, setIsGranted)
    ORV_RECORD(AuthInfoDto)
};

// lock_type is a number here, while SysConfigDto keeps its lockType as text; comparing the two
// needs a conversion.
class CardConfigDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(int, lock_type, setLock_type)
    ORV_PROPERTY(bool, is_open_pack_ticket, setIs_open_pack_ticket)
    ORV_RECORD(CardConfigDto)
};

class PlanConfigDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(int, isPush, setIsPush)
    ORV_RECORD(PlanConfigDto)
};

// areaIds and hardCardTypes are each a single text, not a list, so this record holds no nested
// objects to copy or free. A copy carries secretKey along with the rest.
class TerminalDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, compId, setCompId)
    ORV_PROPERTY(QString, storeId, setStoreId)
    ORV_PROPERTY(QString, id, setId)
    ORV_PROPERTY(QString, name, setName)
    ORV_PROPERTY(QString, secretKey, setSecretKey)
    ORV_PROPERTY(QString, storeName, setStoreName)
    ORV_PROPERTY(QString, areaIds, setAreaIds)
    ORV_PROPERTY(bool, closeFlg, setCloseFlg)
    ORV_PROPERTY(bool, isShowAmount, setIsShowAmount)
    ORV_PROPERTY(QString, hardCardTypes, setHardCardTypes)
    ORV_PROPERTY(bool, isMultiCall, setIsMultiCall)
    ORV_PROPERTY(int, orderPrintNum, setOrderPrintNum)
    ORV_PROPERTY(bool, isChargebackPrint, setIsChargebackPrint)
    ORV_PROPERTY(QString, selfItemName, setSelfItemName)
    ORV_RECORD(TerminalDto)
};
