/*
 * Turns the plain strings a QML test can pass into routes on the fake server, and recorded
 * requests back into strings. Replies are looked up by method and call path.
 */
#include "QmlServerKit.h"

#include "net/GlobalConfig.h"

#include <QJsonDocument>

namespace orvtest {

// m_server is declared before m_started, so it is fully built when start() runs here; started()
// reports the result.
QmlServerKit::QmlServerKit(QObject *parent)
    : QObject(parent)
    , m_started(m_server.start())
{
}

void QmlServerKit::route(const QString &method, const QString &callPath, const QString &body)
{
    m_server.routeApi(method.toLatin1(), callPath, FakeReply::json(body.toUtf8()));
}

void QmlServerKit::routeDelayed(const QString &method, const QString &callPath, const QString &body, int ms)
{
    m_server.routeApi(method.toLatin1(), callPath, FakeReply::json(body.toUtf8()).delayed(ms));
}

QString QmlServerKit::lastData(const QString &callPath) const
{
    // An object without members comes back as "{}", not as an empty string.
    const QJsonObject data = m_server.lastRequest(FakeCloudServer::api(callPath)).jsonData();
    return QString::fromUtf8(QJsonDocument(data).toJson(QJsonDocument::Compact));
}

int QmlServerKit::count(const QString &callPath) const
{
    return m_server.requestCount(FakeCloudServer::api(callPath));
}

QString QmlServerKit::operCode() const
{
    return GlobalConfig::getInstance()->operCode();
}

}   // namespace orvtest
