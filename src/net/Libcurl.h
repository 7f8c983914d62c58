#pragma once

#include "net/BaseRequest.h"

#include <QByteArray>
#include <QMap>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>

class GlobalConfig;

// Carries out one HTTP exchange with the cloud service on its own thread, through the libcurl
// entry points GlobalConfig loaded at start-up. One worker per request attempt:
// construct, api(), wait for finished(), getStatus(), readAll(), destroy.
class libcurl : public QThread
{
    Q_OBJECT

public:
    // Time limits of one transfer, the pause between GET attempts and the largest reply taken
    // (a longer one ends the transfer as a failure). Tests shorten them.
    struct Limits
    {
        int totalTimeoutMs = 30000;
        int connectTimeoutMs = 5000;
        int retryPauseMs = 1000;
        qint64 maxReplyBytes = qint64(64) << 20;
    };
    static constexpr int kGetAttempts = 5;
    static Limits limits();
    // Also forgets the limits given with limitNext().
    static void setLimits(const Limits &limits);
    // The next request to `path` ("/bba01/leaveRoom") alone runs into its time limit after
    // `totalTimeoutMs`; the others keep limits(). Tests give a call the server holds a short limit
    // and every other call a long one.
    static void limitNext(const QString &path, int totalTimeoutMs);

    explicit libcurl(QObject *parent = nullptr);
    ~libcurl() override;   // waits for a running transfer to end

    // Stores the request, resets the outcome and starts the thread. The application id and token
    // are copied here, on the caller's thread, so a login that runs meanwhile cannot race the
    // worker.
    void api(const QString &url, const QMap<QString, QString> &headers, NetMethod method,
             const QString &body, const QString &path);
    // The URLs of the further attempts of a GET, in order, each with a nonce (and signature) of
    // its own; without them an attempt repeats the first URL. Set before api().
    void setRetryUrls(const QStringList &urls) { m_retryUrls = urls; }

    // 0: reply received (whatever its HTTP status); -1: no GET attempt reached the server
    // (each attempt failed to connect, or the server closed the connection without a reply);
    // kSentTimedOut / kSentClosed: a POST went out whole and no answer came, before the time
    // limit ran out or the connection closed (the server may have done it);
    // 1: anything else, among it a refused header value, a reply over the size limit, a POST
    // that never reached the server and a GET the server accepted and did not answer in time.
    static constexpr int kSentTimedOut = 2;
    static constexpr int kSentClosed = 3;
    int getStatus() const { return m_status; }
    // The HTTP status of the reply received (0 when none was).
    int httpStatus() const { return m_httpStatus; }
    QByteArray readAll() const { return m_response; }

    // libcurl's write callback; userp is the worker.
    static size_t WriteMemoryCallback(void *contents, size_t size, size_t nmemb, void *userp);

    // --- named by the system, not called yet ----------------------------------------------
signals:
    void sigFinished();
    void sigError();
    // --- end of named, not called yet ------------------------------------------------------

protected:
    void run() override;

private:
    bool headersAreSafe() const;
    int postFailure(int result, void *handle) const;

    QMutex m_mutex;
    QString m_url;
    QStringList m_retryUrls;
    QString m_body;
    NetMethod m_method = Get;
    QString m_path;
    QMap<QString, QString> m_headers;
    GlobalConfig *m_config;
    QByteArray m_response;
    bool m_replyTooLarge = false;
    int m_status = 1;
    int m_httpStatus = 0;

    QString m_appid;
    QString m_token;
    Limits m_limits;
};
