#pragma once

// Result wrappers of both forms, declared as the services declare theirs.

#include "TestRecords.h"
#include "net/ApiRes.h"

namespace fx {

class ModAuthDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, funcVal, setFuncVal)
    ORV_PROPERTY(QString, authName, setAuthName)
public:
    Q_INVOKABLE explicit ModAuthDto(QObject *parent = nullptr) : QObject(parent) {}
};
} // namespace fx
ORV_DECLARE_ARRAY(fx::ModAuthDto)
namespace fx {

class SysInitDto : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, storeName, setStoreName)
    ORV_LIST_PROPERTY(ModAuthDto *, modAuth, setModAuth)
public:
    Q_INVOKABLE explicit SysInitDto(QObject *parent = nullptr) : QObject(parent) {}
    ~SysInitDto() override { orv::deleteElements(m_modAuth); }
};

class GetSysInitConfig : public ApiRes
{
    Q_OBJECT
    ORV_RESULT_RECORD(GetSysInitConfig, SysInitDto)
};

class GetRoomListDto : public ApiRes
{
    Q_OBJECT
    ORV_RESULT_LIST(GetRoomListDto, RoomDto)
};

} // namespace fx
