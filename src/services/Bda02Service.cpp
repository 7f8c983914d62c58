/*
 * Sends the technicians' service-clock requests: starting, extending, changing and ending a
 * service, and reading staff and their work. Each method passes its path and the caller's object
 * to orv::call, with Post for changes and Get for the four reads at the end. The object holds no
 * record of a running service, so nothing here stops an endServer without a startServer; that
 * order is left to the caller and the server.
 */
#include "services/Bda02Service.h"

#include "common/Singleton.h"
#include "dto/staff/ServiceItemRecords.h"
#include "dto/staff/StaffRecords.h"
#include "net/ApiCall.h"

// Every path below is built on this value, so it must follow the server's module name and not the
// class name.
Bda02Service::Bda02Service(QObject *parent)
    : QObject(parent)
    , m_prefix(QStringLiteral("/bda01"))
{
}

Bda02Service *Bda02Service::getInstance()
{
    return orv::Singleton<Bda02Service>::instance([] { return new Bda02Service; });
}

// The path differs from the method's name, and it alone separates this call from startServer: both
// take an object and return ApiRes.
ApiRes *Bda02Service::startServerWithoutOrder(const QJsonObject &data)
{ return orv::call<ApiRes>(Post, m_prefix + QStringLiteral("/dirStartServer"), data); }

ApiRes *Bda02Service::startServer(const QJsonObject &data)
{ return orv::call<ApiRes>(Post, m_prefix + QStringLiteral("/startServer"), data); }

ApiRes *Bda02Service::addServer(const QJsonObject &data)
{ return orv::call<ApiRes>(Post, m_prefix + QStringLiteral("/addServer"), data); }

ApiRes *Bda02Service::changeCard(const QJsonObject &data)
{ return orv::call<ApiRes>(Post, m_prefix + QStringLiteral("/changeCard"), data); }

ApiRes *Bda02Service::changeServer(const QJsonObject &data)
{ return orv::call<ApiRes>(Post, m_prefix + QStringLiteral("/changeServer"), data); }

ApiRes *Bda02Service::chgAssignType(const QJsonObject &data)
{ return orv::call<ApiRes>(Post, m_prefix + QStringLiteral("/changeAssignType"), data); }

ApiRes *Bda02Service::chargeBack(const QJsonObject &data)
{ return orv::call<ApiRes>(Post, m_prefix + QStringLiteral("/chargeBack"), data); }

ApiRes *Bda02Service::updateStaffWorkStatus(const QJsonObject &data)
{ return orv::call<ApiRes>(Post, m_prefix + QStringLiteral("/updateStaffWorkStatus"), data); }

// Ending a service returns EndServer where the other posts return ApiRes, so callers need
// StaffRecords.h or ServiceItemRecords.h to read it.
EndServer *Bda02Service::endServer(const QJsonObject &data)
{ return orv::call<EndServer>(Post, m_prefix + QStringLiteral("/endServer"), data); }

GetStaffInfo *Bda02Service::getStaffInfo(const QJsonObject &data)
{ return orv::call<GetStaffInfo>(Get, m_prefix + QStringLiteral("/getStaffInfo"), data); }

GetStaffWorkInfo *Bda02Service::getStaffWorkInfo(const QJsonObject &data)
{ return orv::call<GetStaffWorkInfo>(Get, m_prefix + QStringLiteral("/getStaffWorkInfo"), data); }

GetStaffItemList *Bda02Service::getStaffItemList(const QJsonObject &data)
{ return orv::call<GetStaffItemList>(Get, m_prefix + QStringLiteral("/getStaffItemList"), data); }

GetCanAssignStaffList *Bda02Service::getCanAssignStaffList(const QJsonObject &data)
{ return orv::call<GetCanAssignStaffList>(Get, m_prefix + QStringLiteral("/getCanAssignStaffList"), data); }
