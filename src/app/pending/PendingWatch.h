#pragma once

// The admission of a watched send and its question: a view model's side of one operation. It
// admits or refuses a send on a target, asks the operator before a repeat of a call the server did
// not confirm and judges the answer when it is given and up to the send, writes the call's guard
// ahead, and shows QML the state of the target it watches. The checks themselves: PendingCheck.h.

#include "app/pending/PendingCheck.h"

#include <QObject>
#include <QPointer>
#include <QString>

namespace orv {

// The guard of one watched call while it is sent (PendingWatch::sending): ended by the call's
// result (null for a result that never came) read against the call's success code. Holds no check
// once that has gone.
// What a send refused says when the check's read showed its effect where the terminal's other call
// may have made it (PendingOutcome::effectMayShow).
QString effectMayShowSays(const PendingOutcome &check);

class PendingSend
{
public:
    PendingSend() = default;
    explicit PendingSend(PendingOutcome *check)
        : m_check(check)
    {
    }
    void ended(const ApiRes *res, const QString &successCode = ResultCode::Ok)
    {
        if (!m_check)
            return;
        m_check->sendEnded(res && res->isOutcomeUnknown() ? PendingOutcome::SendEnd::Unknown
                           : res && res->code() == successCode ? PendingOutcome::SendEnd::Succeeded
                                                               : PendingOutcome::SendEnd::Refused,
                           res);
    }

private:
    QPointer<PendingOutcome> m_check;
};

//   QML: PageButton { enabled: vm.isEnabled && !vm.pending.checking }
//        PendingNote { watch: vm.pending }
class PendingWatch : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool checking READ checking NOTIFY changed)
    Q_PROPERTY(bool unconfirmed READ unconfirmed NOTIFY changed)
    Q_PROPERTY(bool asksFirst READ asksFirst NOTIFY changed)
    Q_PROPERTY(QString note READ note NOTIFY changed)
    Q_PROPERTY(QString target READ target NOTIFY changed)
    Q_PROPERTY(QString heading READ heading NOTIFY changed)

public:
    // After the admission and what the road read and built since: send, send nothing, or ask the
    // operator again (the target was changed elsewhere since the answer).
    enum class Pass { Go, Stop, AskAgain };

    // `operation` keys the checks ("openRoom"); `title` names it to the operator ("开房").
    PendingWatch(QObject *vm, QString operation, QString title);

    QString operation() const { return m_operation; }
    QString title() const { return m_title; }
    // What the repeat question warns a repeat may do twice: "重复记账" (a booking), "重复叫号" (a call).
    void repeatMay(const QString &twice) { m_twice = twice; }
    QString target() const { return m_target; }
    // The target the screen shows now ("" for none).
    void setTarget(const QString &target);

    bool checking() const;      // a check of the watched target runs
    bool unconfirmed() const;   // the last one ended without the effect
    bool asksFirst() const;     // a send on the watched target asks the operator first
    // "结果未知，正在核对…", "服务器未确认该操作", the unread verdict, what the effect or a change
    // made elsewhere said ("房间103已开房，开房单未打印"), or "".
    QString note() const;
    // How the check of the watched target names itself in its toasts ("消费保存（手牌0041）"); ""
    // for none.
    QString heading() const;
    // What the check of the watched target keeps now (its baseline as its reads left it); {} for none.
    QJsonObject memo() const;

    // Before the operation is sent on `target` (which the watch then shows); what checks conclude
    // waits from here until the caller is back in the event loop. False while its check runs (a
    // message says so). After an unconfirmed outcome or one changed elsewhere, the operator is asked
    // whether a repeat may be booked twice, and the answer is judged as it is given: the effect seen
    // meanwhile sends nothing (the done text is said), a change made elsewhere meanwhile asks again,
    // otherwise "yes" passes (the guard stays until the repeat's own replaces it).
    bool admit(const QString &target);
    // The admission of the send itself, on a road outside orv::ask that began with admit() and read
    // before it sends: with the pass admit() gave for `target`, judged again as it stands now
    // (recheck: the effect seen or a change made elsewhere since the answer sends nothing; the next
    // send asks again), otherwise admit(). A pass lasts one road: the next admit() drops it, so a
    // road that stopped before its send (a baseline it could not read) leaves no answer behind.
    bool admitSend(const QString &target);
    // The judgement of an admission up to the send (a baseline read after the answer waited, and
    // every read since was judged by the check: one that saw the effect gives Stop).
    Pass recheck(const QString &target);
    // The operator has just confirmed a repeat on `target` (what the road builds, it builds after).
    bool confirmed(const QString &target) const { return !m_passed.isEmpty() && m_passed == target; }
    // The operation is sent on the watched target now: its guard is written ahead; end it with the
    // call's result.
    PendingSend sending(Outcome outcome);

signals:
    void changed();
    // The check saw the effect on the watched target.
    void done();
    // A read of the check of the watched target moved what it keeps (a baseline changed
    // elsewhere), whichever page sent it or after a restart: the page shows what was read.
    void memoMoved(const QJsonObject &memo);

private:
    void onChanged(const QString &operation, const QString &target);
    void onEffect(const QString &operation, const QString &target, const QString &note);
    void onMemoMoved(const QString &operation, const QString &target, const QJsonObject &memo);
    void clearPass();

    QString m_operation;
    QString m_title;
    QString m_target;
    QString m_twice = QStringLiteral("重复记账");   // what a repeat may do twice
    QString m_doneNote;   // what the effect of the watched target said, until the next send
    QString m_passed;     // the target of a repeat the operator confirmed, until it is sent or
                          // the next admission
    QPointer<PendingOutcome> m_asked;   // ... the check the answer was about
    int m_elsewhereAtAnswer = 0;        // ... and its changes made elsewhere by then
    int m_effectsAtAnswer = 0;          // ... and the effects seen on the watched target by then
    int m_effects = 0;                  // effects seen on the watched target
    bool m_askAgain = false;            // the next question says what was read since the last one
};

}   // namespace orv

// A view model's watch of one operation, for QML: `vm.name.checking`, `vm.name.note`.
//   ORV_PENDING(pending, "openRoom", "开房")
#define ORV_PENDING(name, operation, title)                                                       \
    Q_PROPERTY(orv::PendingWatch *name READ name CONSTANT FINAL)                                  \
public:                                                                                           \
    orv::PendingWatch *name() { return &m_##name; }                                               \
                                                                                                  \
private:                                                                                          \
    orv::PendingWatch m_##name{this, QStringLiteral(operation), QStringLiteral(title)};              \
    static inline const int orv_typeId_##name = qRegisterMetaType<orv::PendingWatch *>("orv::PendingWatch*");
