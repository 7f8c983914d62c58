#include "net/SseClient.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QTimer>

SseClient::SseClient(QObject *parent)
    : QObject(parent)
    , m_manager(new QNetworkAccessManager(this))
    , m_reconnectTimer(new QTimer(this))
{
    m_reconnectTimer->setSingleShot(true);
    connect(m_reconnectTimer, &QTimer::timeout, this, &SseClient::reconnect);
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
    ++m_streamGeneration;

    m_reply = m_manager->get(request);
    connect(m_reply, &QNetworkReply::readyRead, this, &SseClient::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &SseClient::onFinished);
    connect(m_reply, &QNetworkReply::errorOccurred, this, &SseClient::onError);

    m_connected = true;
    emit connected();
}

void SseClient::disconnectFromServer()
{
    teardown();
}

void SseClient::teardown()
{
    if (m_reply) {
        // Detach first: an abort reports error and end at once, and this end must not
        // schedule a reconnection.
        QNetworkReply *reply = m_reply;
        m_reply = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    m_reconnectTimer->stop();
    m_connected = false;
    emit disconnected();
}

void SseClient::onReadyRead()
{
    if (!m_reply)
        return;
    m_buffer.append(m_reply->readAll());
    processBuffer();

    if (m_reply && m_buffer.size() > kMaxBufferBytes) {
        qWarning() << "SSE stream sent" << m_buffer.size()
                   << "bytes without ending an event; dropping them and reconnecting";
        m_buffer.clear();
        m_reply->abort();   // ends the answer; the usual reconnection follows
    }
}

void SseClient::processBuffer()
{
    // A handler may open a new stream (which starts a fresh buffer); stop reading the old one then.
    const quint64 generation = m_streamGeneration;
    int pos = 0;
    for (;;) {
        const int end = m_buffer.indexOf("\n\n", pos);
        if (end < 0)
            break;
        const QByteArray block = m_buffer.mid(pos, end - pos);
        pos = end + 2;
        parseEvent(block);
        if (generation != m_streamGeneration)
            return;
    }
    m_buffer.remove(0, pos);
}

void SseClient::parseEvent(const QByteArray &block)
{
    const int textLength = int(qstrnlen(block.constData(), uint(block.size())));
    const QString text = QString::fromUtf8(block.constData(), textLength);

    QString data;
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1String("event:"))) {
            // The event name does not change how the data is read.
        } else if (line.startsWith(QLatin1String("data:"))) {
            data = line.mid(5).trimmed();   // the last data line of a block wins
        } else if (line.startsWith(QLatin1String("id:"))) {
            // Ids are not tracked: a reconnection never resumes.
        }
    }
    if (data.isEmpty())
        return;

    const QJsonObject envelope = QJsonDocument::fromJson(data.toUtf8()).object();
    if (!envelope.contains(QLatin1String("code")) || !envelope.contains(QLatin1String("appid"))
        || !envelope.contains(QLatin1String("data")))
        return;

    const int code = envelope.value(QLatin1String("code")).toInt(0);
    const QString appid = envelope.value(QLatin1String("appid")).toString();
    qDebug() << code << appid;
    if (code != 0 || appid != m_appid)
        return;

    const QJsonObject payloadObject = envelope.value(QLatin1String("data")).toObject();
    QString topic;
    QString payload;
    if (payloadObject.contains(QLatin1String("topic")))
        topic = payloadObject.value(QLatin1String("topic")).toString();
    if (payloadObject.contains(QLatin1String("payload")))
        payload = payloadObject.value(QLatin1String("payload")).toString();
    if (topic.isEmpty())
        return;

    qDebug() << "sse topic" << topic << "payload" << payload;
    emit messageReceived(topic, payload);
}

void SseClient::onError(QNetworkReply::NetworkError code)
{
    qDebug() << "SSE connection error:" << code;
    emit errorOccurred(QStringLiteral("Network error: %1").arg(int(code)));
}

void SseClient::onFinished()
{
    if (m_reply) {
        m_reply->deleteLater();
        m_reply = nullptr;
    }
    m_connected = false;
    emit disconnected();
    m_reconnectTimer->start(m_reconnectInterval);
    emit reconnecting();
}

void SseClient::reconnect()
{
    if (!m_connected)
        connectToServer(m_url);
}
