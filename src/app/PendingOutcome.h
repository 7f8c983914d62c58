#pragma once

// An unknown outcome, held until the server shows it: a call that changes state was sent and got
// no answer (orv::ResultCode::OutcomeUnknown), so the server may have done it. One shared piece for
// every screen. A view model names the operation once, and per call the target, a probe that reads
// the target from the server and the test that says whether the call's effect is there:
//
//   class OpenMassVm : public RoomPageVm {
//       ORV_PENDING(pending, "openRoom", "开房")     // Q_PROPERTY orv::PendingWatch *pending
//       ...
//   };
//   auto res = orv::ask(this, [&] { return rooms->openMassRoom(request); },
//                       orv::AskOptions().pending(m_pending, roomNo, [&] {
//                           return orv::Outcome(QStringLiteral("房间%1").arg(roomNo))
//                               .probedBy(orv::probe(&Bba01Service::getRoomDetailNew1, {{"roomNo", roomNo}},
//                                                    [](GetRoomDetailNew &r) { return r.data() && r.data()->status() == "11"; }))
//                               .doneSays(QStringLiteral("房间%1已开房").arg(roomNo), QStringLiteral("开房单未打印"))
//                               .probedOnPush(orv::topicIs("ROOMSTATUS"));
//                       }));
//
// What the operator sees:
// - at the time-out: "结果未知，正在核对…" (the watch's note, and a toast naming the target); the
//   same operation on the same target sends nothing while the check runs (PendingWatch::admit
//   answers with a message; QML disables the control through `pending.checking`); other targets
//   stay usable, also from other screens and after the view model has gone;
// - the effect seen: done, with the receipt that was not printed ("开房单未打印"); the view model's
//   onEffect runs (it treats the call as done) and the watch emits done();
// - the target changed otherwise (Seen::Elsewhere): the elsewhere text is said, the check goes on
//   probing to the end of its schedule (its own late effect still ends it as done) and meanwhile a
//   send of the operation asks first; at the end it is unconfirmed: it keeps guarding and reads
//   again at the slow pace, so its own late effect is still seen and said;
// - no effect by the last probe: "服务器未确认该操作" (or, when no probe could read the target at
//   all, "无法核对操作结果（服务器无应答），请在服务器恢复后核对", after which it reads again at a slow
//   pace until a read settles it); onNoEffect runs; the next send of the operation on that target
//   asks first for a confirmation that a repeat may be booked twice.
//
// A check stops guarding only when its own effect is seen, when the operator confirms a repeat (the
// repeat's row replaces it; a repeat the server refuses puts it back as it was), or a day after
// its call (dropped at the next restart; a kept memo stays "held").
//
// The answer is judged when it is given: while the repeat question is open the check goes on, and
// the operator's "yes" sends nothing when the effect has been seen meanwhile (the done text is said
// instead), asks again when the target was changed elsewhere meanwhile, and sends only when the
// outcome is still unknown; the same holds up to the send (a baseline read after the answer).
// What a check concludes (toasts, the view model's callbacks, the watch's signals that close or
// change a page) waits while a watched road runs (from its admission until control is back in the
// event loop, holdVerdicts()), so no page goes under a handler of its own that is still running.
//
// The check probes at once and then at the steps of the schedule after the time-out (3, 10, 30, 60
// and 120 s), and after each push whose topic the outcome names; only the last step decides that
// the effect never came. A probe that cannot read the target counts as no effect seen yet.
// Everything runs on the GUI thread. Probes are the program's own work: their calls never ask a
// supervisor and their waits let the operator's input through (orv::BackgroundCalls).
//
// Written ahead: the outcome is described before the request goes out (its builder may only read
// what exists then; what the screen does once the outcome is unknown goes in whenUnknown) and
// stored as "sending" (operation, target, texts, the request and the memo of `restorable`). A
// success or a failure the server stated removes it, an unknown outcome makes it the check, also
// when the view model has gone meanwhile. A restart (after a login, restoreStored()) brings every
// stored check less than a day old back in the state it was stored in, through the restorer its
// kind registered (addRestorer, at start-up): one still running (or "sending") checks again, an
// unconfirmed one guards, an unread one or one changed elsewhere reads again at the slow pace; one
// without a restorer comes back unconfirmed. A confirmed repeat replaces the stored guard with its
// own "sending" row in one write.

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>
#include <type_traits>

#include "net/ApiCall.h"

class QTimer;

namespace orv {

struct StoredCheck;

// What one probe found.
enum class Seen {
    Effect,     // the call's effect is there: it was done
    NoEffect,   // read, the effect is not there (yet)
    Unread,     // the target could not be read
    Elsewhere,  // the target changed, but not as this call would change it: someone else changed it
};

// Reads the target from the server and judges what it read.
using Probe = std::function<Seen()>;
using TopicTest = std::function<bool(const QString &topic)>;

// The usual probe: one read call and a test on its result (a result that is not a success, or a
// spoiled success without its data, is Unread; the test sees only successes with their data).
template<class Service, class Result, class Test>
Probe probe(Result *(Service::*call)(const QJsonObject &), QJsonObject query, Test test)
{
    return [call, query = std::move(query), test = std::move(test)]() {
        ResultPtr<Result> res((Service::getInstance()->*call)(query));
        if (!res || res->code() != ResultCode::Ok || res->isSpoiled())
            return Seen::Unread;
        return test(*res) ? Seen::Effect : Seen::NoEffect;
    };
}

// An add judged by a count its probe reads (hours, entries): exactly the baseline plus this add is
// the effect, the baseline alone is none yet, and any other count was made elsewhere and becomes the
// baseline, so this add landing later is still seen. Copies share the baseline; the check stores
// it again when it moves (Outcome::memoFollows), so a restart judges against it too.
class CountAdded
{
public:
    CountAdded(qint64 before, qint64 added)
        : m_before(std::make_shared<qint64>(before))
        , m_added(added)
    {
    }
    Seen operator()(qint64 now) const
    {
        if (now == *m_before + m_added)
            return Seen::Effect;
        if (now == *m_before)
            return Seen::NoEffect;
        *m_before = now;
        return Seen::Elsewhere;
    }
    qint64 before() const { return *m_before; }

private:
    std::shared_ptr<qint64> m_before;
    qint64 m_added;
};

// Topics for probedOnPush.
TopicTest topicIs(const QString &topic);
TopicTest topicStartsWith(const QString &prefix);

// How a view model describes the check of one unknown outcome; chain what applies.
struct Outcome
{
    QString label;                       // the target as messages name it: "房间103", "手牌0042"
    Probe probe;                         // required
    QString doneText;                    // "房间103已开房"; the label and "已完成" when empty
    QString receipt;                     // the receipt not printed then: "开房单未打印"
    QString elsewhereText;               // what a change made elsewhere says; a default when empty
    TopicTest topics;                    // pushes after which the target is probed again
    std::function<void()> onEffect;      // the effect showed (only while the view model lives)
    std::function<void()> onNoEffect;    // it never showed (only while the view model lives)
    std::function<void()> onUnknown;     // the call ended without an answer (only while it lives)
    std::function<void()> onElsewhere;   // a probe saw Elsewhere (each time, only while it lives)
    std::function<QJsonObject()> memoNow;   // the memo as the probes have left it (a rebased baseline)
    bool keepsMemo = false;              // the memo outlives a check that stops guarding
    QString kind;                        // the restorer that rebuilds the check after a restart
    QJsonObject memo;                    // what that restorer needs (and screens read back)
    QJsonObject request;                 // {"path", "data"}: what was sent, secrets "***"

    explicit Outcome(QString targetLabel = QString()) : label(std::move(targetLabel)) {}

    Outcome &probedBy(Probe p)
    {
        probe = std::move(p);
        return *this;
    }
    Outcome &doneSays(QString text, QString receiptNotPrinted = QString())
    {
        doneText = std::move(text);
        receipt = std::move(receiptNotPrinted);
        return *this;
    }
    // The probe answered Seen::Elsewhere: this text is said, and the check keeps probing to the end
    // of its schedule (its own late effect may still land) and is then unconfirmed, reading again at
    // the slow pace; a repeat asks first throughout, and this text is its note.
    Outcome &elsewhereSays(QString text)
    {
        elsewhereText = std::move(text);
        return *this;
    }
    Outcome &probedOnPush(TopicTest test)
    {
        topics = std::move(test);
        return *this;
    }
    Outcome &whenDone(std::function<void()> then)
    {
        onEffect = std::move(then);
        return *this;
    }
    Outcome &whenUnconfirmed(std::function<void()> then)
    {
        onNoEffect = std::move(then);
        return *this;
    }
    // The outcome became unknown: what the screen does then (the outcome is described before the
    // call, so a builder has no side effects of its own; this holds the lines sent, say).
    Outcome &whenUnknown(std::function<void()> then)
    {
        onUnknown = std::move(then);
        return *this;
    }
    // Each probe that sees the target changed elsewhere: the page shows the value just read.
    Outcome &whenChangedElsewhere(std::function<void()> then)
    {
        onElsewhere = std::move(then);
        return *this;
    }
    // When the check stops guarding without its effect (changed elsewhere at its end, a day old at a
    // restart), its row stays in the store as "held", memo and all, for the screen to give back.
    Outcome &keptWhenEnded()
    {
        keepsMemo = true;
        return *this;
    }
    // After a restart the check is rebuilt by the restorer registered for `kindName`, from the
    // target and this memo (a baseline, the lines sent). Without it the check comes back guarded.
    Outcome &restorable(const QString &kindName, QJsonObject memoData)
    {
        kind = kindName;
        memo = std::move(memoData);
        return *this;
    }
    // What a probe changed in the memo (a baseline moved by a change made elsewhere): read after
    // each probe, stored with the check whenever it differs from the memo it holds.
    Outcome &memoFollows(std::function<QJsonObject()> current)
    {
        memoNow = std::move(current);
        return *this;
    }
    // The request that went out, kept with the check (its secrets and card numbers masked).
    Outcome &sent(const QString &path, const QJsonObject &data);
};

// The texts of the piece.
namespace pending {
inline const QString kChecking = QStringLiteral("结果未知，正在核对…");
inline const QString kUnconfirmed = QStringLiteral("服务器未确认该操作");
// No probe could read the target by the last step.
inline const QString kUnread = QStringLiteral("无法核对操作结果（服务器无应答），请在服务器恢复后核对");
// "房间301" -> "房间301已被其他操作改变，请核对后再操作"
QString elsewhereDefault(const QString &label);
}   // namespace pending

class PendingWatch;

// One check in progress (or one outcome the server never confirmed), keyed by operation and
// target. The registry owns every check; the view model that started one may go first.
class PendingOutcome : public QObject
{
    Q_OBJECT

public:
    // Sending: written ahead, the call waits. Elsewhere: probing on, the target changed otherwise.
    // Done: the effect was seen while verdicts wait (holdVerdicts); said and gone once they are told.
    enum State { Checking, Unconfirmed, Sending, Elsewhere, Done };
    // How a watched call ended: answered with its success code, answered otherwise, or no answer.
    enum class SendEnd { Succeeded, Refused, Unknown };
    // Rebuilds the check of a stored outcome of its kind (probe, texts) after a restart.
    using Restorer = std::function<Outcome(const QString &target, const QJsonObject &memo)>;

    // The check of `operation` on `target`, null for none.
    static PendingOutcome *find(const QString &operation, const QString &target);
    static QList<PendingOutcome *> all();

    // The probe times after the time-out, in ms, ascending; the last one decides. Tests shorten
    // it; an empty vector restores the default.
    static void setSchedule(QVector<int> msAfterTimeout);
    static QVector<int> schedule();
    static QVector<int> defaultSchedule();
    // How often a check that could not read its target, or whose target was changed elsewhere by
    // the end of its schedule, reads again (ms; 0 restores the minute).
    static void setSlowPace(int ms);
    static int slowPace();
    // Drops every check without a word, and the stored ones (tests).
    static void clearAll();
    // Forgets the checks held in memory, the store untouched: with restoreStored() a restart (tests).
    static void forgetAll();

    // Registers how checks of `kind` are rebuilt, before the first login: the screen group's
    // Register::init does it, e.g. addRestorer(orv::clock::kAddCheck, &orv::clock::addCheck).
    static void addRestorer(const QString &kind, Restorer restorer);
    // Begins the stored checks that are not held in memory again (a restart; after a login, since
    // probes need a signed session), each in the state it was stored in: those less than a day old
    // through their kind's restorer, or unconfirmed when it has none; older ones are dropped (kept
    // "held" when their outcome keeps its memo). Gives the number brought back.
    static int restoreStored();
    // Checks held or stored and not resolved: running (sending, checking, changed elsewhere and
    // still probing) and those the server did not confirm (unconfirmed, unread, or changed
    // elsewhere by the end of their schedule).
    static int runningCount();
    static int unconfirmedCount();
    static int unresolvedCount() { return runningCount() + unconfirmedCount(); }
    // The stored state of a check that no longer guards but whose memo is kept (keptWhenEnded).
    static const QString kHeld;

    // What checks conclude from now on waits until control is back in the event loop at the level
    // of the caller (a watched road has then returned): the state changes at once, what is said and
    // done about it (toasts, callbacks, the watches' signals) afterwards, in order.
    static void holdVerdicts();

    QString operation() const { return m_operation; }
    QString target() const { return m_target; }
    State state() const { return m_state; }
    // Unconfirmed, and no probe could read the target at all (it reads again at the slow pace).
    bool unread() const { return m_state == Unconfirmed && m_unread; }
    // Unconfirmed after its target was changed elsewhere (it reads again at the slow pace).
    bool changedElsewhere() const { return m_state == Unconfirmed && m_changed; }
    // A send of the operation asks the operator first (unconfirmed, or changed elsewhere).
    bool asksFirst() const { return m_state == Unconfirmed || m_state == Elsewhere; }
    // How many reads have found the target changed elsewhere so far.
    int elsewhereSeen() const { return m_elsewhereSeen; }
    // The note of the state: checking, unconfirmed, unread or the elsewhere text ("" while sending).
    QString stateNote() const;
    QString label() const { return m_outcome.label; }
    QString kind() const { return m_outcome.kind; }
    QJsonObject memo() const { return m_outcome.memo; }
    // "开房（房间103）"
    QString heading() const;

    // Writes the guard of a call about to be sent (replacing any for the same key in one step; the
    // one replaced comes back if the server refuses the call).
    static PendingOutcome *beginSend(const QString &operation, const QString &title, const QString &target,
                                     Outcome outcome, QObject *owner);
    // The sent call ended: an unknown outcome starts the check; a refusal puts back the check it
    // replaced (or removes the guard); a success removes the guard.
    void sendEnded(SendEnd end);
    // Starts the check of an outcome that is unknown now (replacing any for the same key).
    static PendingOutcome *begin(const QString &operation, const QString &title, const QString &target,
                                 Outcome outcome, QObject *owner);

    // Probes now, outside the schedule (a push does this); false while a probe runs.
    bool probeNow();
    // Drops the check without a word.
    void dismiss() { remove(); }
    // Says now what it concluded while verdicts waited (the question is asked again with it).
    void tellHeld();
    // A day since its call: nothing can still repeat it by mistake.
    bool dayOld() const;
    // Stops guarding a day-old check (a kept memo stays "held").
    void expire();
    // The target as the log shows it: a room or a short number whole, a card after its colon by its
    // last four characters.
    QString logTarget() const;
    static QString logTargetOf(const QString &target);

private:
    PendingOutcome(const QString &operation, const QString &title, const QString &target, Outcome outcome,
                   QObject *owner);
    ~PendingOutcome() override;

    bool probing() const { return m_state == Checking || m_state == Elsewhere; }
    bool registered() const;
    // Reads again at the slow pace: unread, or changed elsewhere by its end.
    bool readsSlowly() const { return m_state == Unconfirmed && (m_unread || m_changed) && m_outcome.probe; }
    void listenForPushes();
    void scheduleNext();
    void onStep();
    void runProbe(bool scheduled);
    void readAgain();
    void noteMemo();
    void effectSeen();
    void sayDone();
    void neverSeen();
    void seenElsewhere();
    void tellElsewhere(bool first);
    enum class Say { State, Elsewhere, Nothing };
    void tellUnconfirmed(Say say);
    // `say`: the text was not just said by the probe that saw the change
    void settleElsewhere(bool say);
    QString elsewhereNote() const;
    // What a verdict says and does: now, or once verdicts no longer wait.
    void tell(std::function<void()> effect);
    static void tellAllHeld();
    // Out of the registry, its row left to the one replacing it; kept to come back.
    void detach();
    // Back in the registry (a refused repeat): stored and running as it was.
    void reinstate();
    void dropPredecessor();
    // Ends the check; a kept memo stays stored as "held", any other row goes with it.
    void end();
    void remove(bool dropStored = true);
    void store() const;
    // The check as the store keeps it, in `state`.
    StoredCheck row(const QString &state) const;
    static PendingOutcome *add(const QString &operation, const QString &title, const QString &target,
                               Outcome outcome, QObject *owner, qint64 startedAtMs);

    QString m_operation;
    QString m_title;
    QString m_target;
    Outcome m_outcome;
    QPointer<QObject> m_owner;
    State m_state = Checking;
    QVector<int> m_steps;
    int m_nextStep = 0;
    qint64 m_startedMs = 0;
    qint64 m_startedAtMs = 0;   // since the epoch, as stored
    bool m_read = false;        // a probe read the target
    bool m_unread = false;      // the verdict: never read
    bool m_changed = false;     // the verdict: changed elsewhere, its own effect not seen
    int m_elsewhereSeen = 0;
    bool m_probing = false;
    bool m_stepDue = false;      // a scheduled step came during a probe
    bool m_pushDue = false;      // a push came during a probe
    bool m_listening = false;    // to the pushes of the outcome's topics
    QTimer *m_stepTimer = nullptr;
    QTimer *m_pushTimer = nullptr;
    QTimer *m_slowTimer = nullptr;   // an unread or changed verdict reads again
    QList<std::function<void()>> m_told;   // what its verdicts say and do, waiting
    PendingOutcome *m_predecessor = nullptr;   // the check a confirmed repeat replaced, while it waits

    friend class PendingRegistry;
    friend class VerdictHold;
};

// The guard of one watched call while it is sent (PendingWatch::sending): ended by the call's
// result (null for a result that never came) read against the call's success code. Holds no check
// once that has gone.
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
                                                               : PendingOutcome::SendEnd::Refused);
    }

private:
    QPointer<PendingOutcome> m_check;
};

// The registry's changes, for the watches.
class PendingRegistry : public QObject
{
    Q_OBJECT

public:
    static PendingRegistry *instance();

signals:
    void changed(const QString &operation, const QString &target);
    void effectSeen(const QString &operation, const QString &target, const QString &note);
};

// A view model's side of one operation: admits or refuses a send on a target, starts the check
// of an unknown outcome, and shows QML the state of the target it watches.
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

public:
    // After the admission and what the road read and built since: send, send nothing, or ask the
    // operator again (the target was changed elsewhere since the answer).
    enum class Pass { Go, Stop, AskAgain };

    // `operation` keys the checks ("openRoom"); `title` names it to the operator ("开房").
    PendingWatch(QObject *vm, QString operation, QString title);

    QString operation() const { return m_operation; }
    QString title() const { return m_title; }
    QString target() const { return m_target; }
    // The target the screen shows now ("" for none).
    void setTarget(const QString &target);

    bool checking() const;      // a check of the watched target runs
    bool unconfirmed() const;   // the last one ended without the effect
    bool asksFirst() const;     // a send on the watched target asks the operator first
    // "结果未知，正在核对…", "服务器未确认该操作", the unread verdict, what the effect or a change
    // made elsewhere said ("房间103已开房，开房单未打印"), or "".
    QString note() const;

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
    // The judgement of an admission up to the send (a baseline read after the answer waited).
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

private:
    void onChanged(const QString &operation, const QString &target);
    void onEffect(const QString &operation, const QString &target, const QString &note);
    void clearPass();

    QString m_operation;
    QString m_title;
    QString m_target;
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
