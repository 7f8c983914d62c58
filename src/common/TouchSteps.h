#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QVector>

// A touch's work runs one step later (Func.timerOnce of src/js/Func.js). Until that step has
// shown the dialog it opens, or has ended without one, the touch owns the next taps: presses on
// the program's windows are dropped, each with its release, so that none reaches what lies under
// a dialog about to show (the room tile under the search keypad a loaded machine shows late) and
// none answers a dialog the operator has not seen. Keys (the card readers type) and moves pass.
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

    // `step` (the step's timer) is pending: taps are dropped until it ends, it is destroyed, or
    // a dialog shows while it runs.
    Q_INVOKABLE void pending(QObject *step);
    Q_INVOKABLE void running(QObject *step);
    Q_INVOKABLE void ended(QObject *step);
    // A dialog is on screen and waits (its loop starts): the step that opened it lets the taps
    // go to it.
    void dialogShown();

    bool holding() const { return !m_held.isEmpty(); }
    // Presses dropped so far (tests).
    int droppedPresses() const { return m_droppedPresses; }

    // A hold no step has ended after this long is let go (a step that never ran leaves the
    // terminal touchable), with a warning in the log.
    static constexpr int kMaxHoldMs = 8000;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit TouchSteps(QObject *parent = nullptr);
    void release(QObject *step);
    void dropStale();

    struct Held
    {
        QObject *step;
        QElapsedTimer since;
    };
    QVector<Held> m_held;          // steps whose taps are held, in the order they were made
    QVector<QObject *> m_running;  // steps running now, innermost last
    Qt::MouseButtons m_droppedButtons;   // pressed while held: their releases are dropped too
    bool m_touchDropped = false;   // the touch sequence began while held
    int m_droppedPresses = 0;
};
