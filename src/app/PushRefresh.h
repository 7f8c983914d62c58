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
// arrives while the view model is busy waits for the first tick after it. The reload may wait
// for the server: the timer stands still meanwhile and a tick inside it does nothing, so one
// reload never runs inside another.
//
// When the push stream opens again after a break (MainClass::pushStreamReopened) the pushes of the
// break are lost: the flag is set as if the topic had been pushed, so the screen loads once. There
// is no polling.
//
// A reload the tick runs is the screen's own background work: when it fails, its error message is
// shown once, and again only after a reload has succeeded in between (one without an error
// message); a flood of pushes onto a failing call would otherwise show a toast every tick. An error
// not shown is logged, a repeat of the same one by the same call (the last one that ended,
// NetWorkUtls::lastCallUrl) as one short line: a streak per call and message (orv::FailureStreak),
// so a call that fails in a few ways in turn is logged whole once for each. A first
// load through reloadNow() and the operator's own actions show every message.
//
// The tick's reload runs as background work (orv::BackgroundCalls): a server that answers "1021"
// fails it like any other refresh; it opens no supervisor keypad nobody asked for; its waits let
// the operator's input through, so a tap or key made while it waits reaches the screen once, in
// order. What the operator does there runs inside the reload's wait: their own calls block input
// as always, their errors are shown as always, and a screen may drop what its reload brought when
// the operator called the server meanwhile (orv::OvertakeMark): such a reload counts as a push,
// the next tick loads again.

#include "common/LogHandler.h"

#include <QMap>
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
    // True while the reload runs.
    bool isReloading() const { return m_reloading; }
    // Reloads now, under the same guard as a tick (a first load); false when a reload already
    // runs. The flag is taken: a push that arrives during this reload is loaded by a later tick.
    bool reloadNow();

    void setInterval(int msec) { m_timer.setInterval(msec); }
    int interval() const { return m_timer.interval(); }
    bool isActive() const { return m_timer.isActive(); }
    void stop();
    void start();

public slots:
    void onPush(const QString &topic, const QString &msg);
    // What the timer runs.
    void tick();

private:
    void runReload(bool background = false);
    // MyMessage's error filter: false drops a repeated error of a background reload.
    static bool passError(const QString &msg);

    TopicTest m_isMine;
    BusyTest m_isBusy;
    Reload m_reload;
    mutable QMutex m_mutex;
    bool m_pending = false;
    bool m_reloading = false;
    bool m_running = true;   // the timer's state outside a reload: start() and stop() set it
    bool m_background = false;     // the running reload is the tick's
    bool m_failed = false;         // the running reload showed (or dropped) an error
    bool m_failureShown = false;   // an error was shown and no reload has succeeded since
    QMap<QString, FailureStreak> m_notShown;   // the errors dropped since, by call, logged once per streak
    QTimer m_timer;
};

}   // namespace orv
