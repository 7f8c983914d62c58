#pragma once

#include "net/ApiRes.h"
#include "net/BaseRequest.h"
#include "serializer/QJsonSerializer.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <functional>

class QNetworkReply;

namespace NetWorkUtls {

// A JSON text as the log shows it, at any depth: the values of secret members ("passwd", "cardUid",
// "token", "secret", "deviceKey", "deviceSecret") and a guest's binding code ("qrcode") become
// "***"; card numbers ("cardNo", "cardno", "hardCardNo", "hardCardId", "billCard", the comma-joined
// "cardnos", the entries of "cards" and "cardList") longer than four characters show their last four
// each, and are noted (orv::noteCardNumber) so the log masks them wherever else they stand.
// Everything else is kept byte for byte. Works on text that is not valid JSON as well.
QString maskSecrets(const QString &text);
// As maskSecrets(), noting nothing: for a text whose numbers the caller noted from it parsed.
QString maskMembers(const QString &text);

// The card and staff numbers a JSON document names, at any depth: the values of the card members
// above, of "cardUid" and of the staff members ("staffNo", "operCode", "user", "workNo", "operNo",
// "operatorCode"), each of a comma-joined text, each entry of a list. What a reply or a push read is
// noted from here, whatever its size.
QStringList numbersIn(const QJsonDocument &document);

// The exchange record of one reply as the request road logs it, `document` being the reply parsed:
// whole, or one short line for a successful GET that repeats the last one logged for its path and
// for a failure that repeats the last one of its path (orv::FailureStreak). A success whose "data"
// is not of the JSON type `expectedData` its kind of result carries (ApiRes::expectedData; Undefined:
// none expected) is spoiled, a failure. Tests drive a stuck server's replies through it directly.
void logReply(qint64 elapsedMs, const QString &baseUrl, NetMethod method, const QString &jsonText,
              const QByteArray &reply, int httpStatus, const QJsonDocument &document,
              QJsonValue::Type expectedData = QJsonValue::Undefined);

// The URL (API address and path, no query) of the last call that ended on this thread, answered or
// not; empty before the first. A message shown right after a call's failure is that call's.
QString lastCallUrl();

// The request sender. Services reach it through orv::call<T>() (net/ApiCall.h), which builds one
// on its stack for each call. api<T>() adds the terminal's identity, signs, sends on a worker
// thread, waits in a loop that swallows user input (unless isThread), logs the exchange and
// returns a new T, never null.
// The caller owns the result and releases it with deleteLater().
class NetServer : public QObject
{
public:
    explicit NetServer(bool unused = false, QObject *parent = nullptr);
    ~NetServer() override;

    // True lets user input through while the call waits (the keep-alive call only).
    bool isThread = false;

    template<class T>
    T *api(BaseRequest request, int timeoutMs = 120000);

    static QString getUuid();
    static QString Auth(const QString &token, const QString &ts, const QString &nonce,
                        const QString &json, const QString &secret, const QString &deviceKey);
    static QString jsonVal2Str(const QJsonObject &json, const QString &key);

    void chechAuth(const QString &path, QJsonObject &json);

    // --- named by the system, not called yet --------------------------------------------------
    void slotReceiveReplay(QNetworkReply *);
    void slotReceiveAsync(QNetworkReply *);
    // --- end of named, not called yet ------------------------------------------------------

    // Sources of the time stamp (ms since the epoch) and of nonces; tests fix them.
    // An empty function restores the system clock / random UUIDs.
    using ClockSource = std::function<qint64()>;
    using NonceSource = std::function<QString()>;
    static void setClockSource(ClockSource clock);
    static void setNonceSource(NonceSource nonce);

private:
    using MakeResult = ApiRes *(*)();
    using FillResult = void (*)(const QJsonObject &reply, ApiRes *result);
    ApiRes *send(BaseRequest &request, MakeResult make, FillResult fill);
    ApiRes *sendAttempts(BaseRequest &request, MakeResult make, FillResult fill);

    QByteArray m_bytes;
};

template<class T>
T *NetServer::api(BaseRequest request, int)
{
    static_assert(std::is_base_of<ApiRes, T>::value, "results derive from ApiRes");
    MakeResult make = []() -> ApiRes * { return new T(); };
    FillResult fill = [](const QJsonObject &reply, ApiRes *result) {
        QJsonSerializer serializer;
        serializer.deserialize<T>(reply, static_cast<T *>(result));
    };
    return static_cast<T *>(send(request, make, fill));
}

} // namespace NetWorkUtls
