/*
 * Sends three requests to the "/bea01" module, two reads and the posted lock release, each as one
 * orv::call on the shared prefix.
 */
#include "services/Bea01Service.h"

#include "common/Singleton.h"
#include "dto/staff/StaffRecords.h"
#include "dto/staff/SysCodeRecords.h"
#include "net/ApiCall.h"

Bea01Service::Bea01Service(QObject *parent)
    : QObject(parent)
    , m_prefix(QStringLiteral("/bea01"))
{
}

Bea01Service *Bea01Service::getInstance()
{
    return orv::Singleton<Bea01Service>::instance([] { return new Bea01Service; });
}

GetSysCode *Bea01Service::getSysCode(const QJsonObject &data)
{ return orv::call<GetSysCode>(Get, m_prefix + QStringLiteral("/getSysCode"), data); }

// Posts because it changes state; the locks to release are named only by the caller's object,
// since this class keeps no list of them.
ApiRes *Bea01Service::cancelLock(const QJsonObject &data)
{ return orv::call<ApiRes>(Post, m_prefix + QStringLiteral("/cancelLock"), data); }

GetStaffList *Bea01Service::getStaffList(const QJsonObject &data)
{ return orv::call<GetStaffList>(Get, m_prefix + QStringLiteral("/getStaffList"), data); }
