#pragma once

// Result wrappers of both forms, declared as the services declare theirs.

#include "TestRecords.h"
#include "net/ApiRes.h"

namespace fx {

// Named apart from the system module's ModAuthDto and SysInitDto: a property's type is registered by
// the name written in it, without the namespace, and the test links orvane_net, whose records are
// registered too where it is a shared library (loaded whole).
class ModAuthRecord : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, funcVal, setFuncVal)
    ORV_PROPERTY(QString, authName, setAuthName)
public:
    Q_INVOKABLE explicit ModAuthRecord(QObject *parent = nullptr) : QObject(parent) {}
};
} // namespace fx
ORV_DECLARE_ARRAY(fx::ModAuthRecord)
namespace fx {

class SysInitRecord : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, storeName, setStoreName)
    ORV_LIST_PROPERTY(ModAuthRecord *, modAuth, setModAuth)
public:
    Q_INVOKABLE explicit SysInitRecord(QObject *parent = nullptr) : QObject(parent) {}
    ~SysInitRecord() override { orv::deleteElements(m_modAuth); }
};

class GetSysInitConfig : public ApiRes
{
    Q_OBJECT
    ORV_RESULT_RECORD(GetSysInitConfig, SysInitRecord)
};

class GetRoomListDto : public ApiRes
{
    Q_OBJECT
    ORV_RESULT_LIST(GetRoomListDto, RoomDto)
};

} // namespace fx
