#pragma once

#include <QList>
#include <QObject>
#include <QString>

class MqttConnection;
class QTimer;

// Push client for an MQTT broker: one connection, a list of topic filters, every message
// re-emitted as mqttMsgSignal, and reconnection with a growing interval. It reads no
// configuration: the caller passes host, port, credentials and client id.
class MqttClient : public QObject
{
    Q_OBJECT
public:
    explicit MqttClient(QObject *parent = nullptr);
    MqttClient(const QString &host, int port, const QString &user, const QString &pwd, const QString &clientId);
    ~MqttClient() override;

    void setTopic(const QList<QString> &topics);
    void subscribe();

    // Reconnection timing: first wait, growth per attempt, and the bound below which it grows.
    // The defaults (1000, 15000, 900000 ms) are what the terminal runs with.
    void setReconnectTiming(int firstMs, int stepMs, int maxMs);
    int reconnectInterval() const { return m_reconnectInterval; }

signals:
    void mqttMsgSignal(QString topic, QString msg);

private slots:
    void onMessageReceived(const QByteArray &message, const QString &topic);
    void onConnected();
    void onReconnectTimer();

private:
    MqttConnection *m_client = nullptr;
    bool m_closing = false;
    QTimer *m_reconnectTimer = nullptr;
    int m_maxInterval = 900000;
    int m_reconnectInterval = 1000;
    int m_firstInterval = 1000;
    int m_intervalStep = 15000;
    QString m_host;
    int m_port = 0;
    QString m_user;
    QString m_pwd;
    QString m_clientId;
    QList<QString> m_subTopics;
    QList<QString> m_topics;
};
