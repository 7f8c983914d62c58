#pragma once

#include <QByteArray>
#include <QNetworkReply>
#include <QObject>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QTimer;

// Keeps the terminal's one long-lived GET to the cloud push endpoint open and turns the
// Server-Sent-Events text on it into (topic, payload) pairs. Reconnects after every end of
// the answer. Lives and works on the GUI thread.
class SseClient : public QObject
{
    Q_OBJECT
public:
    // Bytes kept of a block that has not ended yet; past this the stream is dropped.
    static constexpr int kMaxBufferBytes = 1024 * 1024;

    explicit SseClient(QObject *parent = nullptr);
    ~SseClient() override;

    void setAppid(const QString &appid);
    void connectToServer(const QUrl &url);
    void disconnectFromServer();
    bool isConnected() const { return m_connected; }

    // Wait between the end of an answer and the next GET; 2000 ms unless a test shortens it.
    void setReconnectInterval(int msec) { m_reconnectInterval = msec; }
    int reconnectInterval() const { return m_reconnectInterval; }

    // A stream that brings no byte for this long counts as dead (a dropped connection, a relay
    // that stopped passing bytes) and is reopened; the server sends a keep-alive every 15 s.
    static constexpr int kSilenceLimit = 60000;
    void setSilenceLimit(int msec);
    int silenceLimit() const { return m_silenceLimit; }

signals:
    void connected();
    void disconnected();
    void reconnecting();
    void errorOccurred(QString error);
    void messageReceived(QString topic, QString payload);
    // A stream opened again after an earlier one had ended: events of the time between are lost,
    // the listeners load what they show once.
    void reopened();

private slots:
    void onReadyRead();
    void onFinished();
    void onError(QNetworkReply::NetworkError code);
    void reconnect();
    void onSilence();
    void onStreamAnswered();

private:
    void processBuffer();
    void parseEvent(const QByteArray &block);
    void teardown();

    QNetworkAccessManager *m_manager = nullptr;
    QNetworkReply *m_reply = nullptr;
    QUrl m_url;
    QTimer *m_reconnectTimer = nullptr;
    QTimer *m_silenceTimer = nullptr;   // restarted by every byte of the stream
    int m_silenceLimit = kSilenceLimit;
    bool m_hadStream = false;           // a stream was answered before: the next one is a reopening
    bool m_answered = false;            // the current stream has answered
    bool m_connected = false;
    QString m_appid;
    QByteArray m_buffer;
    int m_offset = 0;          // start of the first block not yet taken
    int m_parseDepth = 0;      // processBuffer() passes running (handlers may nest them)
    quint64 m_stream = 0;      // changes whenever a stream starts or ends
    int m_reconnectInterval = 2000;
};
