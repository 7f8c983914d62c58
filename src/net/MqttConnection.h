#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>
#include <vector>

// One MQTT 3.1.1 connection to a broker over libmosquitto, shaped like Qt's QMqttClient
// (which Debian does not package). The network runs on a worker thread per attempt; every
// signal is delivered on the thread that owns this object. There is no automatic
// reconnection: a lost or failed connection ends in disconnected() and the owner decides.
class MqttConnection : public QObject
{
    Q_OBJECT
public:
    enum ClientState { Disconnected, Connecting, Connected };
    Q_ENUM(ClientState)
    enum ProtocolVersion { MQTT_3_1 = 3, MQTT_3_1_1 = 4 };
    Q_ENUM(ProtocolVersion)

    explicit MqttConnection(QObject *parent = nullptr);
    ~MqttConnection() override;

    void setHostname(const QString &hostname) { m_hostname = hostname; }
    QString hostname() const { return m_hostname; }
    void setPort(quint16 port) { m_port = port; }
    quint16 port() const { return m_port; }
    void setUsername(const QString &username) { m_username = username; }
    QString username() const { return m_username; }
    void setPassword(const QString &password) { m_password = password; }
    void setClientId(const QString &clientId) { m_clientId = clientId; }
    QString clientId() const { return m_clientId; }
    void setProtocolVersion(ProtocolVersion version) { m_protocol = version; }
    ProtocolVersion protocolVersion() const { return m_protocol; }
    void setCleanSession(bool clean) { m_cleanSession = clean; }
    bool cleanSession() const { return m_cleanSession; }
    void setKeepAlive(int seconds) { m_keepAlive = seconds; }
    int keepAlive() const { return m_keepAlive; }

    ClientState state() const { return m_state; }

    // Starts one connection attempt; ignored unless disconnected.
    void connectToHost();
    // Ends the connection (or the attempt) at once; emits disconnected() when it was not idle.
    void disconnectFromHost();
    // Both return false while the connection is not established: nothing is queued then.
    bool subscribe(const QString &topicFilter, quint8 qos = 0);
    bool unsubscribe(const QString &topicFilter);

signals:
    void connected();
    void disconnected();
    void stateChanged(MqttConnection::ClientState state);
    void messageReceived(const QByteArray &message, const QString &topic);

private:
    struct Session;
    struct Worker;

    void setState(ClientState state);
    void handleConnack(quint64 id, int rc);
    void handleMessage(quint64 id, const QByteArray &message, const QString &topic);
    void handleFinished(quint64 id);
    std::shared_ptr<Session> currentSession() const;

    QString m_hostname;
    quint16 m_port = 1883;
    QString m_username;
    QString m_password;
    QString m_clientId;
    ProtocolVersion m_protocol = MQTT_3_1_1;
    bool m_cleanSession = true;
    int m_keepAlive = 60;

    ClientState m_state = Disconnected;
    quint64 m_currentId = 0;   // session whose events count; 0 = none
    quint64 m_nextId = 1;
    std::vector<std::unique_ptr<Worker>> m_workers;
};
