#pragma once

#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QVector>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class QQuickWindow;

// A touch's work runs one step later (Func.timerOnce of src/js/Func.js). A touch whose step opens
// a dialog owns the next input: the taps and keys that come from the step's making until its
// dialog shows are held, so that none reaches what lies under the dialog (the room tile under the
// search keypad a loaded machine shows late). When the dialog shows, the keys held go to it once
// its window is active and its field has the keyboard (a window system activates a dialog window
// late under load; keys given before would vanish), in order, with those typed meanwhile behind.
// The taps held, and those until its first frame is drawn, go to it only when the operator goes on
// tapping in the same go once it is drawn; else they are dropped. A go is judged by the person's
// own pace: presses whose gaps stay within half as much again as the widest gap so far (the tap
// that made the step counts as the go's first press). Where the pace cannot be told (one tap held,
// the next too slow to be surely the same go, too quick to be surely another), the whole go is
// dropped and the operator is told that nothing was taken. So a number typed or tapped in one go
// reaches the dialog whole or not at all, never in part. A step that ends without a dialog owned
// nothing: what it held goes on, in order, to where it was made. A tap or key that began before
// the hold ends as it began. Moves pass. A hold no step ends is let go at its limit, from a timer.
// QML reaches the one instance as the root-context property "touchSteps" (main, and the tests of
// the program's window); where it is missing, steps hold nothing. GUI thread only.
class TouchSteps : public QObject
{
    Q_OBJECT

public:
    // Made on first use; it watches the application's input from then on.
    static TouchSteps *instance();
    // The instance when it has been made, else null (nothing asked for it: nothing is held).
    static TouchSteps *made();

    // `step` (the step's timer) is made: input is held until it ends, it is destroyed, or a
    // dialog shows while it runs.
    Q_INVOKABLE void pending(QObject *step);
    Q_INVOKABLE void running(QObject *step);
    Q_INVOKABLE void ended(QObject *step);
    // A dialog is on screen and waits (its loop starts): the keys held for the step that opened it
    // go to it once it takes the keyboard, its taps wait for the rest of their go.
    void dialogShown();
    // A dialog's loop has ended: keys still waiting for it are dropped.
    void dialogEnded();

    bool holding() const { return !m_held.isEmpty(); }
    // Presses held and then dropped, so far (tests).
    int droppedPresses() const { return m_droppedPresses; }

    // Two presses at most this far apart are one go, whatever the pace.
    static constexpr int kOneGoMs = 250;
    // Two presses further apart than this are never one go.
    static constexpr int kMaxGoMs = 1500;
    // What the operator is told when a go was dropped while they went on.
    static const char *const kNothingTaken;
    // A dialog whose window draws no frame this long counts as drawn.
    static constexpr int kMaxDrawMs = 1000;
    // Whether a press now would belong to a go under way: the last press's, or that of taps
    // waiting at a dialog (tests).
    bool inGo() const { return lastPressInGo() || m_goAtDialog || !m_keysToGive.empty(); }
    // The clock the presses are timed by, in ms (tests drive it); empty for the steady clock.
    void setClock(std::function<qint64()> clock);
    // A hold no step has ended after this long is let go as if the step had ended (a step that
    // never ran leaves the terminal touchable), with a warning in the log.
    static constexpr int kMaxHoldMs = 8000;
    // Tests shorten the limit.
    void setMaxHoldMs(int ms);

signals:
    // A step's dialog is on screen, and what was held for the step is about to be decided (tests
    // put input in at this last moment before it).
    void stepDialogShowing();
    // The first frame of a step's dialog is drawn while taps held wait for the rest of their go
    // (tests tap on from here, as a person who sees it appear).
    void stepDialogDrawn();
    // A go was dropped while the operator went on with it: nothing of it was taken.
    void goDropped();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Where a tap (a press and its release, a touch sequence) stands: it went through, it is
    // held, or it was dropped and what is left of it goes too.
    enum class Fate { Passed, Held, Dropped };

    explicit TouchSteps(QObject *parent = nullptr);
    int holdOf(QObject *step) const;
    void release(QObject *step);
    void letGoStale();
    void armLimit();
    void dropHeldTaps();
    void giveKeys();
    void giveKeysSoon();
    void awaitKeys(QQuickWindow *window);
    void stopAwaitingKeys();
    qint64 now() const;
    int goBound() const;
    int goWait() const;
    void sayDropped();
    void tapEnding();
    bool goReachesDialog() const;
    void watchDialogDrawn(QObject *window);
    void dialogDrawn();
    bool goOn(qint64 gap, qint64 at);
    void dropGoAtDialog();
    void replaySoon();
    void replay();
    void send(QObject *window, QEvent *event);
    void keep(QObject *watched, QEvent *event);
    Fate pressCame();
    bool lastPressInGo() const;

    struct Hold
    {
        QObject *step;
        QElapsedTimer since;
    };
    struct HeldTap
    {
        QPointer<QObject> window;
        std::unique_ptr<QEvent> event;
    };
    QVector<Hold> m_held;                  // steps that hold the input, in the order they were made
    QVector<QObject *> m_running;          // steps running now, innermost last
    std::vector<HeldTap> m_taps;           // the taps and keys held, in order
    std::vector<HeldTap> m_keysToGive;     // the keys held for a dialog that has shown, in order
    Qt::MouseButtons m_heldButtons;        // pressed while held: their releases are held too
    Qt::MouseButtons m_droppedButtons;     // pressed and dropped: their releases are dropped too
    QSet<int> m_heldKeys;                  // keys pressed while held: their releases are held too
    // The dialog the keys wait for, until its window is active and an item of it has the focus.
    QPointer<QQuickWindow> m_keysTo;
    QVector<QMetaObject::Connection> m_keysWatch;
    bool m_awaitingKeys = false;
    Fate m_touch = Fate::Passed;           // the touch sequence under way
    const QEvent *m_replaying = nullptr;   // the held event going on now
    bool m_replayQueued = false;
    bool m_keysQueued = false;
    // The taps held when a step's dialog showed wait for the go's next press (m_goTimer drops them
    // when none comes); a go whose start could not reach the dialog is dropped to its end.
    bool m_goAtDialog = false;
    bool m_droppingGo = false;
    // The dialog counts as shown once a frame of its window has been drawn (a tap before lands
    // where its keys are not yet laid out); until then presses are held as before it.
    bool m_dialogDrawn = false;
    std::atomic<bool> m_dialogSynced{false};
    QMetaObject::Connection m_syncWatch;
    QMetaObject::Connection m_frameWatch;
    std::function<qint64()> m_clock;
    QElapsedTimer m_steady;
    bool m_pressed = false;                // a press has come (m_lastPressAt holds its time)
    qint64 m_lastPressAt = 0;
    qint64 m_pace = 0;                     // the widest gap of the go under way
    int m_goPresses = 0;                   // the presses of the go under way
    qint64 m_drawnAt = 0;                  // when the dialog's first frame was drawn
    bool m_tapUnderWay = false;            // a tap's release is being served (it may make a step)
    bool m_heldAfterTap = false;           // the hold began in a tap: that tap starts its go
    bool m_saidDropped = false;            // the dropped go under way has been told
    QTimer m_goTimer;
    QTimer m_limitTimer;
    int m_maxHoldMs = kMaxHoldMs;
    int m_droppedPresses = 0;
};
