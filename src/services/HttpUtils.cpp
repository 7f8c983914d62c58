/*
 * Provides two shared objects, one reading the staff list from "/bea01" and one with an empty
 * init().
 */
#include "services/HttpUtils.h"

#include "dto/staff/StaffRecords.h"
#include "net/ApiCall.h"

HttpUtils::HttpUtils(QObject *parent)
    : QObject(parent)
    , m_prefix(QStringLiteral("/bea01"))
{
}

HttpUtils *HttpUtils::getInstance()
{
    static HttpUtils obj;   // thread-safe initialisation of a local static
    return &obj;
}

GetStaffList *HttpUtils::getStaffList1(const QJsonObject &data)
{ return orv::call<GetStaffList>(Get, m_prefix + QStringLiteral("/getStaffList"), data); }

ServicesRegister *ServicesRegister::getInstance()
{
    // Built on the first call; callers must not delete the returned pointer.
    static ServicesRegister obj;
    return &obj;
}
