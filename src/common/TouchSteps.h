#pragma once

#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QVector>

#include <memory>
#include <vector>

// A touch's work runs one step later (Func.timerOnce of src/js/Func.js). A touch whose step opens
// a dialog owns the next taps: the taps that come from the step's making until its dialog shows
// are held, and dropped when it shows, so that none reaches what lies under the dialog (the room
// tile under the search keypad a loaded machine shows late) and none answers a dialog the
// operator has not seen. A step that ends without a dialog owned nothing: the taps it held go on,
// in order, to what they were made on. A tap that began before the hold ends as it began. Keys
// (the card readers type) and moves pass. QML reaches the one instance as the root-context
// property "touchSteps" (main, and the tests of the program's window); where it is missing, steps
// hold nothing. GUI thread only.
class TouchSteps : public QObject
{
    Q_OBJECT

public:
    // Made on first use; it watches the application's input from then on.
    static TouchSteps *instance();
    // The instance when it has been made, else null (nothing asked for it: nothing is held).
    static TouchSteps *made();

    // `step` (the step's timer) is made: taps are held until it ends, it is destroyed, or a
    // dialog shows while it runs.
    Q_INVOKABLE void pending(QObject *step);
    Q_INVOKABLE void running(QObject *step);
    Q_INVOKABLE void ended(QObject *step);
    // A dialog is on screen and waits (its loop starts): the taps held for the step that opened
    // it are dropped, and the taps from now on reach the dialog.
    void dialogShown();

    bool holding() const { return !m_held.isEmpty(); }
    // Presses held and then dropped, so far (tests).
    int droppedPresses() const { return m_droppedPresses; }

    // A hold no step has ended after this long is let go as if the step had ended (a step that
    // never ran leaves the terminal touchable), with a warning in the log.
    static constexpr int kMaxHoldMs = 8000;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit TouchSteps(QObject *parent = nullptr);
    void release(QObject *step);
    void dropStale();
    void dropHeldTaps();
    void replaySoon();
    void replay();
    void keep(QObject *watched, QEvent *event);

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
    // Where a tap (a press and its release, a touch sequence) stands: it went through, it is
    // held, or it was dropped and what is left of it goes too.
    enum class Fate { Passed, Held, Dropped };

    QVector<Hold> m_held;                // steps that hold the taps, in the order they were made
    QVector<QObject *> m_running;        // steps running now, innermost last
    std::vector<HeldTap> m_taps;         // the taps held, in order
    Qt::MouseButtons m_heldButtons;      // pressed while held: their releases are held too
    Qt::MouseButtons m_droppedButtons;   // pressed and dropped: their releases are dropped too
    Fate m_touch = Fate::Passed;         // the touch sequence under way
    const QEvent *m_replaying = nullptr;   // the held tap going on now
    bool m_replayQueued = false;
    int m_droppedPresses = 0;
};
