#pragma once

#include "net/BaseRequest.h"

#include <QByteArray>
#include <QMap>
#include <QMutex>
#include <QString>
#include <QThread>

class GlobalConfig;

// Carries out one HTTP exchange with the cloud service on its own thread, through the libcurl
// entry points GlobalConfig loaded at start-up. One worker per request attempt:
// construct, api(), wait for finished(), getStatus(), readAll(), destroy.
class libcurl : public QThread
{
    Q_OBJECT

public:
    // Time limits of one transfer and the pause between GET attempts. Tests shorten them.
    struct Limits
    {
        int totalTimeoutMs = 30000;
        int connectTimeoutMs = 5000;
        int retryPauseMs = 1000;
    };
    static constexpr int GetAttempts = 5;
    static Limits limits();
    static void setLimits(const Limits &limits);

    explicit libcurl(QObject *parent = nullptr);
    ~libcurl() override;   // waits for a running transfer to end

    // Stores the request, resets the outcome and starts the thread. The application id and token
    // are copied here, on the caller's thread, so a login that runs meanwhile cannot race the
    // worker.
    void api(const QString &url, const QMap<QString, QString> &headers, NetMethod method,
             const QString &body, const QString &path);

    // 0: reply received (whatever its HTTP status); -1: no GET attempt reached the server;
    // 1: anything else.
    int getStatus() const { return status; }
    QByteArray readAll() const { return response; }

    static size_t WriteMemoryCallback(void *contents, size_t size, size_t nmemb, void *userp);

signals:
    void sigFinished();
    void sigError();

protected:
    void run() override;

private:
    QMutex mutex;
    QString url;
    QString body;
    NetMethod method = Get;
    QString path;
    QMap<QString, QString> headers;
    GlobalConfig *config;
    QByteArray response;
    int status = 1;

    QString m_appid;
    QString m_token;
    Limits m_limits;
};
