/*
 * Keeps an MQTT connection alive and its subscriptions matched to a wanted topic list. The
 * constructor with a host starts the first attempt; a disconnection, failed attempts included,
 * starts m_reconnectTimer, whose timeout connects again and lengthens the next wait. A successful
 * connection runs subscribe(), which resets the wait and sends the wanted topics. setTopic() may
 * come before or after the connection is up, as the list is kept and applied on connecting.
 */
#include "net/MqttClient.h"

#include "net/MqttConnection.h"

#include <QDebug>
#include <QTimer>

MqttClient::MqttClient(QObject *parent)
    : QObject(parent)
    , m_reconnectTimer(new QTimer(this))
{
}

MqttClient::MqttClient(const QString &host, int port, const QString &user, const QString &pwd,
                       const QString &clientId)
    : QObject(nullptr)
    , m_reconnectTimer(new QTimer(this))
    , m_host(host)
    , m_port(port)
    , m_user(user)
    , m_pwd(pwd)
    , m_clientId(clientId)
{
    m_client = new MqttConnection;
    m_client->setHostname(m_host);
    m_client->setPort(quint16(m_port));
    m_client->setUsername(m_user);
    m_client->setPassword(m_pwd);
    m_client->setClientId(m_clientId);
    m_client->setProtocolVersion(MqttConnection::MQTT_3_1_1);
    m_client->setCleanSession(true);
    m_client->setKeepAlive(20);

    connect(m_client, &MqttConnection::messageReceived, this, &MqttClient::onMessageReceived);
    connect(m_client, &MqttConnection::connected, this, &MqttClient::onConnected);
    // A failed attempt reports a disconnection too, so this one path drives every retry.
    connect(m_client, &MqttConnection::disconnected, this, [this] {
        if (!m_closing)
            m_reconnectTimer->start(m_reconnectInterval);
    });
    connect(m_reconnectTimer, &QTimer::timeout, this, &MqttClient::onReconnectTimer);
    m_client->connectToHost();
}

MqttClient::~MqttClient()
{
    m_reconnectTimer->stop();
    // Set before disconnectFromHost(), whose disconnected signal would otherwise start the timer
    // again.
    m_closing = true;
    if (m_client) {
        for (const QString &topic : qAsConst(m_subTopics))
            m_client->unsubscribe(topic);
        m_client->disconnectFromHost();
        m_client->deleteLater();
        m_client = nullptr;
    }
}

void MqttClient::setTopic(const QList<QString> &topics)
{
    m_topics = topics;
    subscribe();
}

void MqttClient::subscribe()
{
    if (!m_client)
        return;   // made without a connection: only the wanted list is kept
    if (m_client->state() != MqttConnection::Connected) {
        // Nothing can be subscribed now; the next connection does it. A retry that is
        // already scheduled stays scheduled, or the client would never come back.
        m_subTopics = m_topics;
        return;
    }
    m_reconnectTimer->stop();
    m_reconnectInterval = m_firstInterval;
    // Old topics go first: on a change from {a, b} to {b, c}, b would be lost if the unsubscribing
    // came last.
    for (const QString &topic : qAsConst(m_subTopics))
        m_client->unsubscribe(topic);
    for (const QString &topic : qAsConst(m_topics))
        m_client->subscribe(topic, 0);
    m_subTopics = m_topics;
}

void MqttClient::setReconnectTiming(int firstMs, int stepMs, int maxMs)
{
    m_firstInterval = firstMs;
    // At least 1, because onReconnectTimer() divides by it.
    m_intervalStep = qMax(1, stepMs);
    m_maxInterval = maxMs;
    m_reconnectInterval = firstMs;
}

// Latin-1 keeps each byte as one character, so UTF-8 text arrives undecoded and toLatin1() gives
// its bytes back.
void MqttClient::onMessageReceived(const QByteArray &message, const QString &topic)
{
    // One character per byte, up to the first zero byte.
    const int length = int(qstrnlen(message.constData(), uint(message.size())));
    emit mqttMsgSignal(topic, QString::fromLatin1(message.constData(), length));
}

void MqttClient::onConnected()
{
    subscribe();
    qDebug() << "mqtt connected";
}

void MqttClient::onReconnectTimer()
{
    // A QTimer repeats by default; stopped here, it waits for the next disconnection instead of
    // firing during the attempt.
    m_reconnectTimer->stop();
    if (m_client)
        m_client->connectToHost();
    // With first 1000, step 1000 and maximum 3000 the waits run 1000, 2000, 3000, 3000, and the
    // logged number stops at 2.
    if (m_reconnectInterval < m_maxInterval)
        m_reconnectInterval += m_intervalStep;
    qDebug().noquote() << QStringLiteral("reconnect times: %1")
                              .arg((m_reconnectInterval - m_firstInterval) / m_intervalStep);
}
