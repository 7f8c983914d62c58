/*
 * Sends the login, configuration, version and staff requests through orv::call, handing on its
 * typed result without keeping it.
 */
#include "services/Baa00Service.h"

#include "common/Singleton.h"
#include "dto/system/GetClientVersion.h"
#include "dto/system/GetSysInitConfig.h"
#include "dto/system/LoginMod.h"
#include "dto/system/VerifyStaff.h"
#include "net/ApiCall.h"

Baa00Service::Baa00Service(QObject *parent)
    : QObject(parent)
    , m_prefix(QStringLiteral("/baa00"))
{
}

Baa00Service *Baa00Service::getInstance()
{
    // The lambda is written inside a member, so it may use the private constructor.
    return orv::Singleton<Baa00Service>::instance([] { return new Baa00Service; });
}

GetSysInitConfig *Baa00Service::getSysInitConfig()
{
    return orv::call<GetSysInitConfig>(Get, m_prefix + QStringLiteral("/getSysInitConfig"));
}

ApiRes *Baa00Service::keepLogin()
{
    // Both empty arguments are needed to reach the input mode, which the other calls leave at its
    // default.
    return orv::call<ApiRes>(Post, m_prefix + QStringLiteral("/keepLogin"), {}, {}, orv::Input::LetThrough);
}

LoginMod *Baa00Service::loginMod(const QJsonObject &data)
{
    return orv::call<LoginMod>(Post, m_prefix + QStringLiteral("/login"), data);
}

VerifyStaff *Baa00Service::verifyStaff(const QJsonObject &data)
{
    // Written out in full, because m_prefix would turn it into /baa00/bea01/verifyStaff.
    return orv::call<VerifyStaff>(Post, QStringLiteral("/bea01/verifyStaff"), data);
}

GetClientVersion *Baa00Service::getClientVersion(const QJsonObject &data)
{
    return orv::call<GetClientVersion>(Get, m_prefix + QStringLiteral("/getClientVersion"), data);
}
