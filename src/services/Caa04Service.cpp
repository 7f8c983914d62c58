/*
 * Posts the staff call to "/caa04/callStaff" through one shared object that holds nothing but the
 * path prefix.
 */
#include "services/Caa04Service.h"

#include "common/Singleton.h"
#include "net/ApiCall.h"

Caa04Service::Caa04Service(QObject *parent)
    : QObject(parent)
    , m_prefix(QStringLiteral("/caa04"))
{
}

Caa04Service *Caa04Service::getInstance()
{
    return orv::Singleton<Caa04Service>::instance([] { return new Caa04Service; });
}

ApiRes *Caa04Service::callStaff(const QJsonObject &data)
{ return orv::call<ApiRes>(Post, m_prefix + QStringLiteral("/callStaff"), data); }
