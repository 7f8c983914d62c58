#pragma once

// Reload on push, for the screens that follow the server's change topics:
//
//   m_push = new orv::PushRefresh(
//       this, [](const QString &topic) { return topic == QLatin1String("ROOMSTATUS"); },
//       [this] { return !isEnabled(); },   // busy: the tick waits
//       [this] { getRoomList(); });
//
// A push whose topic passes the test sets a flag (under the object's mutex); every tick
// (500 ms unless told otherwise) reloads once when the flag is set and the view model is not
// busy, and clears the flag. A burst of pushes between two ticks is one reload; a push that
// arrives while the view model is busy waits for the first tick after it.

#include <QMutex>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class MainClass;

namespace orv {

class PushRefresh : public QObject
{
    Q_OBJECT

public:
    static constexpr int kInterval = 500;

    using TopicTest = std::function<bool(const QString &topic)>;
    using BusyTest = std::function<bool()>;
    using Reload = std::function<void()>;

    // Listens to MainClass::mqttSignal of `source` (the controller when null) and ticks at once.
    PushRefresh(QObject *vm, TopicTest isMine, BusyTest isBusy, Reload reload, int intervalMs = kInterval,
                MainClass *source = nullptr);

    bool isPending() const;
    // Sets the flag as a matching push does.
    void markPending();

    void setInterval(int msec) { m_timer.setInterval(msec); }
    int interval() const { return m_timer.interval(); }
    void stop() { m_timer.stop(); }
    void start() { m_timer.start(); }

public slots:
    void onPush(const QString &topic, const QString &msg);
    // What the timer runs.
    void tick();

private:
    TopicTest m_isMine;
    BusyTest m_isBusy;
    Reload m_reload;
    mutable QMutex m_mutex;
    bool m_pending = false;
    QTimer m_timer;
};

}   // namespace orv
