#include "net/SseClient.h"

#include "common/CardMask.h"
#include "common/LogHandler.h"
#include "net/NetServer.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QTimer>

#include <cstring>
#include <utility>

namespace {
// Index of the first "\n\n" at or after `from`, or -1.
int blockEnd(const QByteArray &buffer, int from)
{
    const char *data = buffer.constData();
    const int last = buffer.size() - 1;   // a match starts before the last byte
    for (int i = from; i < last;) {
        const void *hit = std::memchr(data + i, '\n', size_t(last - i));
        if (!hit)
            return -1;
        const int at = int(static_cast<const char *>(hit) - data);
        if (data[at + 1] == '\n')
            return at;
        i = at + 1;
    }
    return -1;
}
} // namespace

SseClient::SseClient(QObject *parent)
    : QObject(parent)
    , m_manager(new QNetworkAccessManager(this))
    , m_reconnectTimer(new QTimer(this))
{
    m_reconnectTimer->setSingleShot(true);
    connect(m_reconnectTimer, &QTimer::timeout, this, &SseClient::reconnect);
    m_silenceTimer = new QTimer(this);
    m_silenceTimer->setSingleShot(true);
    connect(m_silenceTimer, &QTimer::timeout, this, &SseClient::onSilence);
    m_reloadTimer = new QTimer(this);
    m_reloadTimer->setSingleShot(true);
    connect(m_reloadTimer, &QTimer::timeout, this, &SseClient::askReload);
}

void SseClient::setSilenceLimit(int msec)
{
    m_silenceLimit = msec;
    if (m_silenceTimer->isActive())
        m_silenceTimer->start(m_silenceLimit);
}

SseClient::~SseClient()
{
    teardown();
}

void SseClient::setAppid(const QString &appid)
{
    m_appid = appid;
}

void SseClient::connectToServer(const QUrl &url)
{
    if (m_connected)
        teardown();
    m_url = url;

    QNetworkRequest request(m_url);
    request.setRawHeader("Accept", "text/event-stream");
    request.setRawHeader("Cache-Control", "no-cache");

    // Whatever an earlier stream left unfinished belongs to no event of this one.
    m_buffer.clear();
    m_offset = 0;
    ++m_stream;

    m_reply = m_manager->get(request);
    m_answered = false;
    m_error.clear();
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &SseClient::onStreamAnswered);
    connect(m_reply, &QNetworkReply::readyRead, this, &SseClient::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &SseClient::onFinished);
    connect(m_reply, &QNetworkReply::errorOccurred, this, &SseClient::onError);

    m_connected = true;
    // A server that never answers the GET is as dead as one that stops sending.
    m_silenceTimer->start(m_silenceLimit);
    emit connected();
}

void SseClient::disconnectFromServer()
{
    teardown();
    m_nextDelay = 0;
}

void SseClient::teardown()
{
    if (m_reply) {
        // Detach first: an abort reports an error and the end of the answer at once, and
        // this end must neither schedule a reconnection nor report one.
        QNetworkReply *reply = m_reply;
        m_reply = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    m_reconnectTimer->stop();
    m_silenceTimer->stop();
    m_reloadTimer->stop();
    // Nothing more of that stream is delivered, not even events already in the buffer.
    m_buffer.clear();
    m_offset = 0;
    ++m_stream;
    m_connected = false;
    emit disconnected();
}

void SseClient::onReadyRead()
{
    // Taken in pieces, so the bound on an unfinished event holds while a large chunk is parsed.
    constexpr qint64 kPiece = 64 * 1024;
    const quint64 stream = m_stream;
    if (m_reply)
        onStreamAnswered();
    m_silenceTimer->start(m_silenceLimit);
    m_alive.start();
    while (m_reply && m_stream == stream && m_reply->bytesAvailable() > 0) {
        m_buffer.append(m_reply->read(kPiece));
        processBuffer();
        if (m_reply && m_stream == stream && m_buffer.size() - m_offset > kMaxBufferBytes) {
            qWarning() << "SSE stream sent" << (m_buffer.size() - m_offset)
                       << "bytes without ending an event; dropping them and reconnecting";
            m_buffer.clear();
            m_offset = 0;
            m_reply->abort();   // ends the answer; the usual reconnection follows
        }
    }
}

void SseClient::processBuffer()
{
    // Each block leaves the buffer (the offset moves past it) before it is parsed: a handler
    // that waits in a local event loop may read on from the stream, or start or end a stream,
    // meanwhile. The consumed front is cut off once, by the outermost pass.
    const quint64 stream = m_stream;
    ++m_parseDepth;
    int end;
    while (m_stream == stream && (end = blockEnd(m_buffer, m_offset)) >= 0) {
        if (end == m_offset) {   // a blank block carries nothing
            m_offset += 2;
            continue;
        }
        const QByteArray block = m_buffer.mid(m_offset, end - m_offset);
        m_offset = end + 2;
        parseEvent(block);
    }
    if (--m_parseDepth == 0 && m_offset > 0) {
        m_buffer.remove(0, m_offset);
        m_offset = 0;
    }
}

void SseClient::parseEvent(const QByteArray &block)
{
    const int textLength = int(qstrnlen(block.constData(), uint(block.size())));
    const QString text = QString::fromUtf8(block.constData(), textLength);

    // "event:" and "id:" lines change nothing (a reconnection never resumes), and lines are
    // never joined: only the last "data:" line of a block counts.
    QString data;
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1String("data:")))
            data = line.mid(5).trimmed();
    }
    if (data.isEmpty())
        return;

    const QJsonObject envelope = QJsonDocument::fromJson(data.toUtf8()).object();
    if (!envelope.contains(QLatin1String("code")) || !envelope.contains(QLatin1String("appid"))
        || !envelope.contains(QLatin1String("data")))
        return;

    const int code = envelope.value(QLatin1String("code")).toInt(0);
    const QString appid = envelope.value(QLatin1String("appid")).toString();
    if (code != 0 || appid != m_appid)
        return;

    // A missing or non-string topic or payload reads as empty text.
    const QJsonObject body = envelope.value(QLatin1String("data")).toObject();
    const QString topic = body.value(QLatin1String("topic")).toString();
    if (topic.isEmpty())
        return;
    const QString payload = body.value(QLatin1String("payload")).toString();

    // Once per event, cut like a server's message; card members show their last four characters. Every
    // number the payload names is noted first, whatever its size.
    orv::noteCardNumbers(NetWorkUtls::numbersIn(QJsonDocument::fromJson(payload.toUtf8())));
    qDebug() << "sse topic" << topic << "payload" << orv::messageForLog(payload, [](const QString &part) {
        return orv::maskCardsInText(NetWorkUtls::maskMembers(part));
    });
    emit messageReceived(topic, payload);
}

void SseClient::onError(QNetworkReply::NetworkError code)
{
    // Logged when the answer ends, with the wait before the next GET.
    m_error = QStringLiteral("QNetworkReply::%1")
                  .arg(QLatin1String(QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(code)));
    emit errorOccurred(QStringLiteral("Network error: %1").arg(int(code)));
}

// The answer's head has come (or its first bytes): the stream is open. Only a successful answer
// counts; an error page ends at once and the usual reconnection follows.
void SseClient::onStreamAnswered()
{
    if (m_answered || !m_reply)
        return;
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 200)
        return;
    m_answered = true;
    m_lived.start();
    m_silenceTimer->start(m_silenceLimit);
    // How long no stream said anything: the time whose events are lost.
    const qint64 gap = m_alive.isValid() ? m_alive.elapsed() : 0;
    m_alive.start();
    for (const orv::FailureStreak::End &end : m_failures.succeeded(QStringLiteral("SSE stream")))
        orv::logRepeat(end.line, end.whole, QtInfoMsg);
    if (!std::exchange(m_hadStream, true))
        return;
    const int spacing = m_timing.reloadSpacingMs;
    if (gap > spacing || !m_lastReload.isValid() || m_lastReload.elapsed() >= spacing) {
        qInfo() << "SSE stream open again after" << gap << "ms";
        askReload();
    } else if (!m_reloadTimer->isActive()) {
        const int wait = int(spacing - m_lastReload.elapsed());
        qInfo() << "SSE stream open again after" << gap << "ms; reload in" << wait << "ms";
        m_reloadTimer->start(wait);
    }
}

void SseClient::askReload()
{
    m_reloadTimer->stop();
    m_lastReload.start();
    emit reopened();
}

void SseClient::onSilence()
{
    if (!m_reply)
        return;
    qWarning() << "SSE stream silent for" << m_silenceLimit << "ms; reconnecting";
    m_reply->abort();   // ends the answer; the usual reconnection follows
}

void SseClient::onFinished()
{
    if (m_reply) {
        m_reply->deleteLater();
        m_reply = nullptr;
    }
    m_silenceTimer->stop();
    m_connected = false;
    emit disconnected();
    // A server or relay that answers and closes at once gets longer and longer waits; a stream
    // that lived sets them back.
    if (m_answered && m_lived.elapsed() >= m_timing.livedMs)
        m_nextDelay = 0;
    const int delay = nextReconnectDelay();
    m_nextDelay = int(qMin(qint64(delay) * 2, qint64(qMax(m_timing.maxDelayMs, m_timing.firstDelayMs))));
    const QString error = std::exchange(m_error, QString());
    if (error.isEmpty()) {
        qInfo() << "SSE stream ended; opening it again in" << delay << "ms";
    } else {
        // A server that stays away: the failure whole once, then one short line a try.
        const QString failure = QStringLiteral("SSE connection error: %1").arg(error);
        const QString repeat = m_failures.failed(failure.toUtf8(), failure);
        if (repeat.isEmpty()) {
            const QString line =
                QStringLiteral("%1; opening the stream again in %2 ms").arg(failure).arg(delay);
            m_failures.loggedWhole(orv::logFailure(line, line));
        } else {
            orv::logRepeat(QStringLiteral("%1; next try in %2 ms").arg(repeat).arg(delay),
                           m_failures.whole());
        }
    }
    m_reconnectTimer->start(delay);
    emit reconnecting();
}

void SseClient::reconnect()
{
    if (!m_connected)
        connectToServer(m_url);
}
