#include "services/Baa00Service.h"

#include "dto/system/GetClientVersion.h"
#include "dto/system/GetSysInitConfig.h"
#include "dto/system/LoginMod.h"
#include "dto/system/VerifyStaff.h"
#include "common/Singleton.h"
#include "net/NetServer.h"

namespace {
constexpr int RequestTimeoutMs = 120000;

BaseRequest makeRequest(NetMethod method, const QString &path, const QJsonObject &data)
{
    BaseRequest request;
    request.method = method;
    request.path = path;
    request.data = data;
    return request;
}
} // namespace

Baa00Service::Baa00Service(QObject *parent)
    : QObject(parent)
    , m_prefix(QStringLiteral("/baa00"))
{
}

Baa00Service *Baa00Service::getInstance()
{
    return orv::Singleton<Baa00Service>::instance([] { return new Baa00Service; });
}

GetSysInitConfig *Baa00Service::getSysInitConfig()
{
    NetWorkUtls::NetServer server;
    return server.api<GetSysInitConfig>(
        makeRequest(Get, m_prefix + QStringLiteral("/getSysInitConfig"), QJsonObject()),
        RequestTimeoutMs);
}

ApiRes *Baa00Service::keepLogin()
{
    NetWorkUtls::NetServer server;
    server.isThread = true;
    return server.api<ApiRes>(
        makeRequest(Post, m_prefix + QStringLiteral("/keepLogin"), QJsonObject()),
        RequestTimeoutMs);
}

LoginMod *Baa00Service::loginMod(const QJsonObject &data)
{
    NetWorkUtls::NetServer server;
    return server.api<LoginMod>(makeRequest(Post, m_prefix + QStringLiteral("/login"), data),
                                RequestTimeoutMs);
}

VerifyStaff *Baa00Service::verifyStaff(const QJsonObject &data)
{
    NetWorkUtls::NetServer server;
    return server.api<VerifyStaff>(makeRequest(Post, QStringLiteral("/bea01/verifyStaff"), data),
                                   RequestTimeoutMs);
}

GetClientVersion *Baa00Service::getClientVersion(const QJsonObject &data)
{
    NetWorkUtls::NetServer server;
    return server.api<GetClientVersion>(
        makeRequest(Get, m_prefix + QStringLiteral("/getClientVersion"), data),
        RequestTimeoutMs);
}
