#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>

class ApiRes;
class GetClientVersion;
class GetSysInitConfig;
class LoginMod;
class VerifyStaff;

// The system module "/baa00" of the cloud API: initial configuration, login, keep-alive, client
// version and staff verification. Each call blocks in the request road and returns a new result
// that the caller owns and releases with deleteLater(); never null.
class Baa00Service : public QObject
{
    Q_OBJECT

public:
    static Baa00Service *getInstance();

    GetSysInitConfig *getSysInitConfig();
    // Lets operator input through while it waits: it runs in the background every 45 minutes.
    ApiRes *keepLogin();
    // {"cardUid": ...} or {"user": ..., "passwd": <enciphered>}; sent as given.
    LoginMod *loginMod(const QJsonObject &data);
    // Same two forms; goes to the staff module whatever this service's prefix.
    VerifyStaff *verifyStaff(const QJsonObject &data);
    // {"type": 3}
    GetClientVersion *getClientVersion(const QJsonObject &data);

private:
    explicit Baa00Service(QObject *parent = nullptr);

    QString m_prefix;
};
