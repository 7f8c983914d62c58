#pragma once

#include "common/LogHandler.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QNetworkReply>
#include <QObject>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QTimer;

// Keeps the terminal's one long-lived GET to the cloud push endpoint open and turns the
// Server-Sent-Events text on it into (topic, payload) pairs. Reconnects after every end of the
// answer, waiting longer after each stream that did not live long (Timing). Lives and works on
// the GUI thread.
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

    // When to reconnect and when a reopening asks the listeners to reload; tests shorten them.
    struct Timing
    {
        int firstDelayMs = 2000;   // wait after an answer ended; doubled after each stream that ends
        int maxDelayMs = 60000;    // ... up to this
        int livedMs = 60000;       // a stream that lived this long sets the wait back to the first
        // Reopenings closer than this to the last reload ask for one more only when it is this far
        // off (in the meantime the stream may open and close many times); a stream silent or gone
        // longer than this asks at once (events of that time were lost).
        int reloadSpacingMs = 30000;
    };
    void setTiming(const Timing &timing) { m_timing = timing; }
    const Timing &timing() const { return m_timing; }
    // The first wait alone (the others as they were).
    void setReconnectInterval(int msec) { m_timing.firstDelayMs = msec; }
    int reconnectInterval() const { return m_timing.firstDelayMs; }
    // The wait before the next GET, should the open stream end now.
    int nextReconnectDelay() const { return m_nextDelay > 0 ? m_nextDelay : m_timing.firstDelayMs; }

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
    // the listeners load what they show once. At once when the stream had been silent or gone
    // longer than Timing::reloadSpacingMs or no reload was asked that long; otherwise once, when
    // that time since the last has passed (a stream that keeps closing asks at most that often).
    void reopened();

private slots:
    void onReadyRead();
    void onFinished();
    void onError(QNetworkReply::NetworkError code);
    void reconnect();
    void onSilence();
    void onStreamAnswered();
    void askReload();

private:
    void processBuffer();
    void parseEvent(const QByteArray &block);
    void teardown();

    QNetworkAccessManager *m_manager = nullptr;
    QNetworkReply *m_reply = nullptr;
    QUrl m_url;
    QTimer *m_reconnectTimer = nullptr;
    QTimer *m_silenceTimer = nullptr;   // restarted by every byte of the stream
    QTimer *m_reloadTimer = nullptr;    // a reload held back by the spacing
    Timing m_timing;
    int m_nextDelay = 0;          // the next reconnection's wait; 0: the first
    QElapsedTimer m_alive;        // since the last byte or answer of any stream
    QElapsedTimer m_lived;        // since the current stream was answered
    QElapsedTimer m_lastReload;   // since reopened() was last emitted
    int m_silenceLimit = kSilenceLimit;
    bool m_hadStream = false;           // a stream was answered before: the next one is a reopening
    bool m_answered = false;            // the current stream has answered
    bool m_connected = false;
    QString m_error;                 // the network error of the current answer
    orv::FailureStreak m_failures;   // of the answers that ended in an error, in a row
    QString m_appid;
    QByteArray m_buffer;
    int m_offset = 0;          // start of the first block not yet taken
    int m_parseDepth = 0;      // processBuffer() passes running (handlers may nest them)
    quint64 m_stream = 0;      // changes whenever a stream starts or ends
};
