#include "net/Libcurl.h"

#include "net/CurlApi.h"
#include "net/GlobalConfig.h"

#include <QMutexLocker>

namespace {

// Read and written on the caller's thread only; each worker copies it in api().
libcurl::Limits s_limits;

const char *const UserAgent =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/120.0.0.0 Safari/537.36";

} // namespace

libcurl::Limits libcurl::limits()
{
    return s_limits;
}

void libcurl::setLimits(const Limits &limits)
{
    s_limits = limits;
}

libcurl::libcurl(QObject *parent)
    : QThread(parent)
    , config(GlobalConfig::getInstance())
{
}

libcurl::~libcurl()
{
    QMutexLocker lock(&mutex);
    wait();
}

void libcurl::api(const QString &url, const QMap<QString, QString> &headers, NetMethod method,
                  const QString &body, const QString &path)
{
    this->url = url;
    this->headers = headers;
    this->method = method;
    this->body = body;
    this->path = path;
    m_appid = config->appid();
    m_token = config->token();
    m_limits = s_limits;
    status = 1;
    response.clear();

    QMutexLocker lock(&mutex);
    if (!isRunning())
        start(QThread::InheritPriority);
}

size_t libcurl::WriteMemoryCallback(void *contents, size_t size, size_t nmemb, void *userp)
{
    const size_t total = size * nmemb;
    static_cast<QByteArray *>(userp)->append(static_cast<const char *>(contents), int(total));
    return total;
}

void libcurl::run()
{
    const CurlApi &curl = config->curlApi();
    // Outlives the transfer: CURLOPT_POSTFIELDS points into it.
    const QByteArray bodyBytes = body.toUtf8();
    const QByteArray urlBytes = url.toUtf8();

    CURL *handle = curl.easy_init ? curl.easy_init() : nullptr;
    if (!handle)
        return;

    curl.easy_setopt(handle, CURLOPT_TIMEOUT_MS, long(m_limits.totalTimeoutMs));
    curl.easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, long(m_limits.connectTimeoutMs));
    curl.easy_setopt(handle, CURLOPT_URL, urlBytes.constData());
    if (method == Get)
        curl.easy_setopt(handle, CURLOPT_CUSTOMREQUEST, "GET");
    else
        curl.easy_setopt(handle, CURLOPT_POST, 1L);
    // Certificate and host name checks stay at libcurl's defaults (on).
    curl.easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl.easy_setopt(handle, CURLOPT_USERAGENT, UserAgent);

    curl_slist *headerList = nullptr;
    headerList = curl.slist_append(headerList,
                                   "Content-Type:application/x-www-form-urlencoded;charset=UTF-8");
    headerList = curl.slist_append(headerList, QStringLiteral("Appid:%1").arg(m_appid).toUtf8().constData());
    if (!m_token.isEmpty())
        headerList = curl.slist_append(headerList,
                                       QStringLiteral("Authorization:%1").arg(m_token).toUtf8().constData());
    for (auto it = headers.cbegin(); it != headers.cend(); ++it)
        headerList = curl.slist_append(headerList, (it.key() + QStringLiteral(": ") + it.value()).toUtf8().constData());

    curl.easy_setopt(handle, CURLOPT_HTTPHEADER, headerList);
    curl.easy_setopt(handle, CURLOPT_WRITEFUNCTION, &libcurl::WriteMemoryCallback);
    curl.easy_setopt(handle, CURLOPT_WRITEDATA, &response);

    auto finish = [&] {
        curl.slist_free_all(headerList);
        curl.easy_cleanup(handle);
    };

    if (method == Post) {
        // Always hand libcurl the body, even an empty one: without it libcurl would read the
        // body from standard input.
        curl.easy_setopt(handle, CURLOPT_POSTFIELDSIZE, long(bodyBytes.size()));
        curl.easy_setopt(handle, CURLOPT_POSTFIELDS, bodyBytes.constData());
        if (curl.easy_perform(handle) != CURLE_OK) {
            status = 1;
            finish();
            return;
        }
    } else {
        for (int attempt = 1;; ++attempt) {
            // A failed attempt may have written part of a reply; the caller must get one reply.
            response.clear();
            if (curl.easy_perform(handle) == CURLE_OK)
                break;
            status = -1;
            if (attempt == GetAttempts) {
                finish();
                return;
            }
            QThread::msleep(ulong(m_limits.retryPauseMs));
        }
    }

    long responseCode = 0;
    status = curl.easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &responseCode) == CURLE_OK ? 0 : 1;
    finish();
}
