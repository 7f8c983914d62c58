#pragma once

#include <QAtomicInt>
#include <QLibrary>
#include <QMutex>
#include <QString>
#include <QThread>

#include <functional>

// The calling convention of the readers' and the scale's vendor libraries.
#if defined(Q_OS_WIN) && !defined(_WIN64)
#define ORV_VENDOR_CALL __stdcall
#else
#define ORV_VENDOR_CALL
#endif

// A hand-card (wristband key) reader driven through its maker's library. Each model polls the
// library on its own thread, so sendData() is emitted on that thread; receivers on the GUI
// thread get the numbers queued, in reading order.
class HandCardDevice : public QThread
{
    Q_OBJECT

public:
    explicit HandCardDevice(QObject *parent = nullptr);
    ~HandCardDevice() override;

    // The model for the server's lock type ("2".."8", "D"/"E", "H"/"K"), new and without parent
    // (the caller owns it); null for any other text.
    static HandCardDevice *initDevice(QString lockType);

    // Pauses of the polling loop, in milliseconds.
    static constexpr int NoCardPauseMs = 100;
    static constexpr int CardPauseMs = 500;

    // How long a stop waits before it logs that a library call still holds the polling thread
    // (and again after each further interval).
    void setStopWarningMs(int ms) { m_stopWarningMs = ms; }

signals:
    void sendData(QString s);

public slots:
    void run() override;
    virtual void startDevice(int);
    virtual void stopDevice();
    virtual bool getInitStatus();

protected:
    // Clears the stop request and starts the polling thread unless it runs already.
    void startPolling();
    // Sets the stop request, waits for the polling thread without limit (a warning every 5 s
    // names the hung reader `model`), then runs `whileLocked`, all under the stop lock.
    void stopPolling(const char *model, const std::function<void()> &whileLocked = {});
    // The polling loop until a stop is requested: `readCard` fills the card and answers whether
    // one was there; for each card `confirm` (the reader's beep), a masked log line headed
    // `logLabel`, sendData(), then the longer pause.
    void pollCards(const char *logLabel, const std::function<bool(QString &card)> &readCard,
                   const std::function<void()> &confirm);

    bool m_loaded = false;   // the maker's library and every function of it are there
    QLibrary m_library;

private:
    QMutex m_stopLock;
    QAtomicInt m_stop;
    int m_stopWarningMs = 5000;
};
