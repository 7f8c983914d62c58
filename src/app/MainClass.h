#pragma once

#include "app/SpeechEngine.h"
#include "devices/Sensor.h"

#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class BaseObject;
class Baa00Service;
class GlobalConfig;
class HandCardDevice;
class MyMessage;
class SseClient;
class StaffDevice;
class QTimer;

// One entry of the speech queue: the text, said `count` times. `logText` is what the log shows
// of it (the text with card numbers masked); the text itself when empty.
struct tts_data
{
    int count = 0;
    QString text;
    QString logText;
};

// The terminal's controller, exposed to QML as the singleton "MainClass": brings the terminal
// from the starting page to the main page, opens the push stream for the configured functions
// and republishes its events, speaks queued announcements, hands card swipes to the newest
// listener, keeps the operator's login alive while a function screen is open and checks for a
// newer program version. Everything runs on the GUI thread.
class MainClass : public QObject
{
    Q_OBJECT

public:
    static constexpr int kKeepAliveInterval = 2700000;   // 45 minutes
    static constexpr int kSpeechInterval = 1000;
    static constexpr int kSsePort = 16668;
    static constexpr int kMaxQueuedSpeech = 100;
    // Entries beyond this many push the oldest out, whatever the drain does.
    static constexpr int kSpeechQueueBound = 300;
    static constexpr const char *kOwnVersion = "0.2.08";

    static MainClass *getInstance();

    // Use getInstance(); a separate instance is only for tests. Needs the application object.
    explicit MainClass(QObject *parent = nullptr);
    ~MainClass() override;

    // -- initialisation and local settings
    Q_INVOKABLE void init();
    bool initSysConfig();
    void initDb();
    // The local flag "is_use_tts" as the store held it when initDb() last read it.
    bool speechWanted() const { return m_speechWanted; }
    Q_INVOKABLE QString getSqlData(const QString &key);
    Q_INVOKABLE bool setSqlData(const QString &key, const QString &value);

    // -- card-swipe routing
    void startReadStaff(BaseObject *vm);
    void stopReadStaff(BaseObject *vm);
    void startReadHand(BaseObject *vm);
    void stopReadHand(BaseObject *vm);
    // Takes over a hand-card reader (init() makes it from the server's lock type); when it
    // initialised, its numbers go to the hand-card dispatch and it is started.
    void useHandDevice(HandCardDevice *device);
    int showMsgConfirm(const QString &title, const QString &msg);
    // The quit control: true to quit. While checks of unknown outcomes are unresolved (running,
    // unconfirmed, or stored and not yet begun again) the operator is asked first.
    Q_INVOKABLE bool confirmQuit();
    Q_INVOKABLE void msgConfirmResult(int result);
    void onDestruct(const QString &code);

    // -- push topics and speech
    void initMqtt();
    void setMqttTopics(const QList<QString> &topics);   // no MQTT client is wired: does nothing
    Q_INVOKABLE void ttsAddData(const QString &text, int count);
    // Queues the bath-assistance calls of a "ZYCALL_DATA" payload (an array of {"cardNo"}).
    void speakBathCalls(const QString &msg);
    // Queues the RuvaZ5 calls of a "CALL_V5_DATA" payload (an array of {"cardNo", "roomNo",
    // "itemName"}) with `ttsText`'s "[box]", "[room]" and "[name]" filled; nothing without a
    // template or with a count below 1.
    void speakV5Calls(const QString &msg, const QString &ttsText, int count);
    // As above; the log shows `logText` instead of the text (announcements name hand cards).
    void ttsAddData(const QString &text, int count, const QString &logText);
    void initTts();
    // As initTts(), on the given engine (null: no engine). Without an engine nothing is queued.
    void initTts(std::unique_ptr<SpeechEngine> engine);

    // -- keep-alive, version check, scale
    Q_INVOKABLE void startTimer();
    Q_INVOKABLE void stopTimer();
    void checkVersion();
    void sensorOpen();
    Q_INVOKABLE int sensorZero();
    Q_INVOKABLE int sensorTrae();

    // True when `offered` is a later version than `own` (numeric segments, a missing one smaller).
    static bool isNewerVersion(const QString &offered, const QString &own);

    // -- what tests and the local simulator adjust (defaults as above)
    void setKeepAliveInterval(int msec);
    int keepAliveInterval() const;
    void setSpeechInterval(int msec);
    void setSsePort(int port) { m_ssePort = port; }
    int ssePort() const { return m_ssePort; }

    // -- state for tests and diagnostics
    QStringList topics() const { return m_topicMap.keys(); }
    QString pushUrl() const { return m_pushUrl; }
    SseClient *pushClient() const { return m_sseClient; }
    bool isKeepAliveRunning() const;
    bool isSpeechRunning() const;
    int queuedSpeech() const;
    QList<tts_data> speechQueue() const;
    bool hasHandDevice() const { return m_handDevice != nullptr; }

signals:
    void mqttSignal(QString topic, QString msg);
    // The push stream opened again after it had ended or fallen silent: pushes of the time between
    // are lost, so the screens that follow pushes load once (PushRefresh listens). A stream that
    // keeps opening and closing asks at most once per SseClient::Timing::reloadSpacingMs.
    void pushStreamReopened();
    void msgConfirmSignal(QString title, QString msg);
    void destructSignal(QString code);
    void updateSignal();

public slots:
    void cleanup();
    void mqttEvent(QString topic, QString msg);
    // Staff-card and hand-card dispatch: the number goes to the newest listener only.
    void readStaffCard(const QString &number);
    void readHandCard(const QString &number);

private:
    void keepAlive();
    void drainSpeech();
    void releaseHandDevice();
    void addFunctionTopics(const QString &funcVal, const QString &pos);
    void addCommonPlayTopics();
    void startDevices();
    // Under the reader lock: `vm` leaves `readers`, and with `reading` joins it again at the end.
    void setReading(QList<BaseObject *> &readers, BaseObject *vm, bool reading);

    MyMessage *m_message = nullptr;
    GlobalConfig *m_config = nullptr;
    SseClient *m_sseClient = nullptr;   // no parent: released with deleteLater
    StaffDevice *m_staffDevice = nullptr;
    QMutex m_readerMutex;
    QList<BaseObject *> m_staffReaders;
    QList<BaseObject *> m_handReaders;
    QTimer *m_keepAliveTimer = nullptr;
    QTimer *m_ttsTimer = nullptr;
    std::unique_ptr<SpeechEngine> m_tts;
    bool m_ttsReady = false;   // initTts ran
    bool m_speechWanted = false;
    Baa00Service *m_baa00Service = nullptr;
    mutable QMutex m_ttsMutex;
    QList<tts_data> m_ttsList;
    bool m_ttsOverflowWarned = false;   // one warning per overflow
    QMap<QString, bool> m_topicMap;
    int m_confirmResult = -1;
    HandCardDevice *m_handDevice = nullptr;
    Sensor m_sensor;

    QString m_zyPos;
    QString m_jsPos;
    QString m_pushUrl;
    int m_ssePort = kSsePort;
};
