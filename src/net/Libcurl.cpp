#include "net/Libcurl.h"

#include "net/CurlApi.h"
#include "net/GlobalConfig.h"

#include <QDebug>
#include <QHash>
#include <QMutexLocker>

#include <climits>

namespace {

// Read and written on the caller's thread only; each worker copies them in api().
libcurl::Limits s_limits;
QHash<QString, int> s_nextLimits;   // path -> the time limit of its next request

const char *const kUserAgent =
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
    s_nextLimits.clear();
}

void libcurl::limitNext(const QString &path, int totalTimeoutMs)
{
    s_nextLimits.insert(path, totalTimeoutMs);
}

libcurl::libcurl(QObject *parent)
    : QThread(parent)
    , m_config(GlobalConfig::getInstance())
{
}

libcurl::~libcurl()
{
    QMutexLocker lock(&m_mutex);
    wait();
}

void libcurl::api(const QString &url, const QMap<QString, QString> &headers, NetMethod method,
                  const QString &body, const QString &path)
{
    m_url = url;
    m_headers = headers;
    m_method = method;
    m_body = body;
    m_path = path;
    m_appid = m_config->appid();
    m_token = m_config->token();
    m_limits = s_limits;
    if (const auto next = s_nextLimits.find(path); next != s_nextLimits.end()) {
        m_limits.totalTimeoutMs = next.value();
        s_nextLimits.erase(next);
    }
    m_status = 1;
    m_httpStatus = 0;
    m_replyTooLarge = false;
    m_response.clear();

    QMutexLocker lock(&m_mutex);
    if (!isRunning())
        start(QThread::InheritPriority);
}

size_t libcurl::WriteMemoryCallback(void *contents, size_t size, size_t nmemb, void *userp)
{
    auto *self = static_cast<libcurl *>(userp);
    const size_t total = size * nmemb;
    // QByteArray counts in int: the limit stays well inside it.
    const size_t limit = size_t(qBound<qint64>(0, self->m_limits.maxReplyBytes, qint64(INT_MAX) / 2));
    if (total > limit || size_t(self->m_response.size()) > limit - total) {
        // Anything but `total` makes libcurl end the transfer with a write error.
        self->m_replyTooLarge = true;
        return 0;
    }
    self->m_response.append(static_cast<const char *>(contents), int(total));
    return total;
}

namespace {
bool holdsLineBreak(const QString &text)
{
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}
} // namespace

// A CR or LF in a header value would end the header line and start one of the sender's
// choosing; the token comes from a reply and the application id from a settings file.
bool libcurl::headersAreSafe() const
{
    QString bad;
    if (holdsLineBreak(m_appid))
        bad = QStringLiteral("Appid");
    else if (holdsLineBreak(m_token))
        bad = QStringLiteral("Authorization");
    for (auto it = m_headers.cbegin(); bad.isEmpty() && it != m_headers.cend(); ++it) {
        if (holdsLineBreak(it.key()) || holdsLineBreak(it.value()))
            bad = it.key();
    }
    if (bad.isEmpty())
        return true;
    qWarning().noquote() << QStringLiteral("request to %1 not sent: the header \"%2\" holds a line break")
                                .arg(m_path, bad.simplified());
    return false;
}

// How a POST without a reply ended. Once the request has gone out the server may have acted on
// it, so a time-out or a closed connection then leaves the outcome unknown; a POST that never
// went out (no connection, refused header) is safe to send again.
int libcurl::postFailure(int result, void *handle) const
{
    if (m_replyTooLarge)
        return 1;
    const CurlApi &curl = m_config->curlApi();
    curl_off_t connectedAfterUs = 0;
    long requestBytes = 0;
    const bool sent = curl.easy_getinfo(handle, CURLINFO_CONNECT_TIME_T, &connectedAfterUs) == CURLE_OK
                      && connectedAfterUs > 0
                      && curl.easy_getinfo(handle, CURLINFO_REQUEST_SIZE, &requestBytes) == CURLE_OK
                      && requestBytes > 0;
    if (!sent)
        return 1;
    return result == CURLE_OPERATION_TIMEDOUT ? kSentTimedOut : kSentClosed;
}

void libcurl::run()
{
    const CurlApi &curl = m_config->curlApi();
    if (!headersAreSafe()) {
        m_status = 1;
        return;
    }
    // Outlives the transfer: CURLOPT_POSTFIELDS points into it.
    const QByteArray bodyBytes = m_body.toUtf8();
    const QByteArray urlBytes = m_url.toUtf8();

    CURL *handle = curl.easy_init ? curl.easy_init() : nullptr;
    if (!handle)
        return;

    curl.easy_setopt(handle, CURLOPT_TIMEOUT_MS, long(m_limits.totalTimeoutMs));
    curl.easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, long(m_limits.connectTimeoutMs));
    curl.easy_setopt(handle, CURLOPT_URL, urlBytes.constData());
    if (m_method == Get)
        curl.easy_setopt(handle, CURLOPT_CUSTOMREQUEST, "GET");
    else
        curl.easy_setopt(handle, CURLOPT_POST, 1L);
    // Certificate and host name checks stay at libcurl's defaults (on).
    curl.easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl.easy_setopt(handle, CURLOPT_USERAGENT, kUserAgent);

    curl_slist *headerList = nullptr;
    headerList = curl.slist_append(headerList,
                                   "Content-Type:application/x-www-form-urlencoded;charset=UTF-8");
    headerList = curl.slist_append(headerList, QStringLiteral("Appid:%1").arg(m_appid).toUtf8().constData());
    if (!m_token.isEmpty())
        headerList = curl.slist_append(headerList,
                                       QStringLiteral("Authorization:%1").arg(m_token).toUtf8().constData());
    for (auto it = m_headers.cbegin(); it != m_headers.cend(); ++it)
        headerList = curl.slist_append(headerList, (it.key() + QStringLiteral(": ") + it.value()).toUtf8().constData());

    curl.easy_setopt(handle, CURLOPT_HTTPHEADER, headerList);
    curl.easy_setopt(handle, CURLOPT_WRITEFUNCTION, &libcurl::WriteMemoryCallback);
    curl.easy_setopt(handle, CURLOPT_WRITEDATA, this);

    auto finish = [&] {
        curl.slist_free_all(headerList);
        curl.easy_cleanup(handle);
    };
    auto logTooLarge = [this] {
        qWarning().noquote() << QStringLiteral("reply of %1 ended: larger than %2 bytes")
                                    .arg(m_path).arg(m_limits.maxReplyBytes);
    };

    if (m_method == Post) {
        // Always hand libcurl the body, even an empty one: without it libcurl would read the
        // body from standard input.
        curl.easy_setopt(handle, CURLOPT_POSTFIELDSIZE, long(bodyBytes.size()));
        curl.easy_setopt(handle, CURLOPT_POSTFIELDS, bodyBytes.constData());
        const CURLcode result = curl.easy_perform(handle);
        if (result != CURLE_OK) {
            if (m_replyTooLarge)
                logTooLarge();
            m_status = postFailure(result, handle);
            finish();
            return;
        }
    } else {
        QByteArray retryUrl;
        for (int attempt = 1;; ++attempt) {
            if (attempt > 1 && attempt - 2 < m_retryUrls.size()) {
                retryUrl = m_retryUrls.at(attempt - 2).toUtf8();
                curl.easy_setopt(handle, CURLOPT_URL, retryUrl.constData());
            }
            // A failed attempt may have written part of a reply; the caller must get one reply.
            m_response.clear();
            const CURLcode result = curl.easy_perform(handle);
            if (result == CURLE_OK)
                break;
            // A reply over the limit, or a server that took the connection and then stalled or
            // dripped until the time limit, is not tried again: five more waits would only keep
            // the operator's input blocked. Attempts that could not connect, or that the server
            // closed without a reply, are repeated.
            curl_off_t connectedAfterUs = 0;
            if (m_replyTooLarge
                || (result == CURLE_OPERATION_TIMEDOUT
                    && curl.easy_getinfo(handle, CURLINFO_CONNECT_TIME_T, &connectedAfterUs) == CURLE_OK
                    && connectedAfterUs > 0)) {
                if (m_replyTooLarge)
                    logTooLarge();
                m_response.clear();
                m_status = 1;
                finish();
                return;
            }
            m_status = -1;
            if (attempt == kGetAttempts) {
                finish();
                return;
            }
            QThread::msleep(ulong(m_limits.retryPauseMs));
        }
    }

    long responseCode = 0;
    m_status = curl.easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &responseCode) == CURLE_OK ? 0 : 1;
    m_httpStatus = int(responseCode);
    finish();
}
