#pragma once

// One check of an unknown outcome: how a view model describes it (Outcome), the check and the
// registry that owns it, and the texts the piece says. Screens include app/pending/PendingOutcome.h, which
// says the whole road. What a read is and how it is judged: PendingReads.h; what a call may change:
// PendingChanges.h; which pushes concern a check: PendingPushes.h.

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

#include "app/pending/PendingChanges.h"
#include "app/pending/PendingPushes.h"
#include "app/pending/PendingReads.h"
#include "net/ApiCall.h"
#include "net/ReadMade.h"

class QTimer;

namespace orv {

struct StoredCheck;
namespace pendingpiece {
struct Landed;
struct Claim;
}   // namespace pendingpiece

// How a view model describes the check of one unknown outcome; chain what applies.
struct Outcome
{
    QString label;                       // the target as messages name it: "房间103", "手牌0042"
    Probe probe;                         // reads once and judges what it read
    std::function<ResultPtr<ApiRes>()> read;   // the check's read, judged as every read of the
    ReadJudge judge;                     // target is, by this (none: only `probe` judges)
    QString doneText;                    // "房间103已开房"; the label and "已完成" when empty
    QString receipt;                     // the receipt not printed then: "开房单未打印"
    QString elsewhereText;               // what a change made elsewhere says; a default when empty
    TopicTest topics;                    // pushes after which the target is probed again
    QStringList pushNames;               // ... when they name it by one of these (pushSays)
    std::function<void()> onEffect;      // the effect showed (only while the view model lives)
    std::function<void()> onNoEffect;    // it never showed (only while the view model lives)
    std::function<void()> onUnknown;     // the call ended without an answer (only while it lives)
    std::function<void()> onElsewhere;   // a read saw Elsewhere (each time, only while it lives)
    std::function<QJsonObject()> memoNow;   // the memo as the reads have left it (a rebased baseline)
    std::function<QString()> labelNow;   // the target's name once a read made it known ("" before)
    QString scope;                       // what its reads read, which the terminal's other calls change too
    ReadJudge rebase;                    // takes a read of it as the new baseline
    std::function<QStringList()> claims;   // the parts of it its effect is seen in (empty: anything)
    Changes changed;                     // what else the call may change, in any scope
    Changes changedWith;                 // ... only together with its effect (a plan's hours)
    // What the call's answer tells of its effect apart from others' (a booking's time and lines)
    std::function<QJsonObject(const ApiRes &answer)> identify;
    // Takes what another call's answer told (`identify`'s) out of what the read shows, into the
    // baseline; false when the read shows none of it
    std::function<bool(const ReadMade &read, const QJsonObject &identity)> setApart;
    // Takes a confirmed repeat that landed (its memo, what its answer told) into the baseline
    std::function<void(const QJsonObject &repeatMemo, const QJsonObject &identity)> takeInRepeat;
    bool keepsMemo = false;              // the memo outlives a check that stops guarding
    QString kind;                        // the restorer that rebuilds the check after a restart
    QJsonObject memo;                    // what that restorer needs (and screens read back)
    QJsonObject request;                 // {"path", "data"}: what was sent, secrets "***"

    explicit Outcome(QString targetLabel = QString()) : label(std::move(targetLabel)) {}

    // The check's read, and the judge of every read of the target.
    Outcome &probedBy(ReadProbe p)
    {
        probe = p;
        read = std::move(p.read);
        judge = std::move(p.judge);
        return *this;
    }
    // A probe that reads and judges itself (scripted); no other read is judged by the check.
    Outcome &probedBy(Probe p)
    {
        probe = std::move(p);
        read = nullptr;
        judge = nullptr;
        return *this;
    }
    // It judges every read of the target, its own among them.
    bool judgesReads() const { return read && judge; }
    bool reads() const { return probe || judgesReads(); }
    Outcome &doneSays(QString text, QString receiptNotPrinted = QString())
    {
        doneText = std::move(text);
        receipt = std::move(receiptNotPrinted);
        return *this;
    }
    // A read answered Seen::Elsewhere: this text is said, and the check keeps probing to the end
    // of its schedule (its own late effect may still land) and is then unconfirmed, reading again at
    // the slow pace; a repeat asks first throughout, and this text is its note.
    Outcome &elsewhereSays(QString text)
    {
        elsewhereText = std::move(text);
        return *this;
    }
    // Pushes of the topics `test` accepts probe the target sooner when they may concern it: at once
    // when they name it by one of `names`, at most once per PendingOutcome::kUnnamedPushPaceMs when
    // they name nothing that can be matched, never when they name others only.
    Outcome &probedOnPush(TopicTest test, QStringList names)
    {
        topics = std::move(test);
        pushNames = std::move(names);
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
    // Each read that sees the target changed elsewhere: the page shows the value just read.
    Outcome &whenChangedElsewhere(std::function<void()> then)
    {
        onElsewhere = std::move(then);
        return *this;
    }
    // When the check stops guarding without its effect (a day old), its row stays in the store as
    // "held", memo and all, for the screen to give back.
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
    // What a read changed in the memo (a baseline moved by a change made elsewhere): read after
    // each read judged, stored with the check whenever it differs from the memo it holds.
    Outcome &memoFollows(std::function<QJsonObject()> current)
    {
        memoNow = std::move(current);
        return *this;
    }
    // The target is named better once a read has made it known (a card read by its chip, named by
    // the server): the label, and the texts that name the target by it, follow; stored so.
    Outcome &namedBy(std::function<QString()> current)
    {
        labelNow = std::move(current);
        return *this;
    }
    // The request that went out, kept with the check (its secrets and card numbers masked).
    Outcome &sent(const QString &path, const QJsonObject &data);
    // What the call may change where its check reads (`scope`: the same text for every call of
    // the terminal that changes it, orv::changes) and the parts its effect is seen in (`parts`:
    // "status", "card:0011", "line:A01"; none: anything). Every other call of this terminal says
    // what it may change too (Outcome::changes, AskOptions::changing), and a change another of them
    // may have made is not this call's effect: a read that went out after such a call went
    // (answered, or itself checked and not seen without its effect in that read) and shows this
    // call's effect is counted as a change made elsewhere, `rebaseOn` taking it as the new
    // baseline (it gives Elsewhere for a read of the target, Unread for any other). With a
    // baseline the first read after such a call is known to have landed ends its doubt; without one
    // (a state: the room no longer open) the doubt lasts as long as the check.
    Outcome &changesIn(QString what, QStringList parts, ReadJudge rebaseOn = {})
    {
        scope = std::move(what);
        rebase = std::move(rebaseOn);
        claims = [parts] { return parts; };
        return *this;
    }
    // The same where the parts follow the baseline (a desk's call names the entries it calls:
    // "calls:E1", "card:0021", "calls:*" for an entry not known yet).
    Outcome &sharesReads(QString what, ReadJudge rebaseOn, std::function<QStringList()> mayChange)
    {
        scope = std::move(what);
        rebase = std::move(rebaseOn);
        claims = std::move(mayChange);
        return *this;
    }
    // What else the call may change (parts of its own scope its effect is not seen in, other
    // scopes): calls of it there are doubted when it has landed, as it doubts theirs.
    Outcome &changes(const Changes &more)
    {
        changed.add(more);
        return *this;
    }
    // What else the call changes only where its effect is seen too (a plan sets the hours): a read
    // without its effect is a read without these.
    Outcome &changesWithEffect(const Changes &more)
    {
        changedWith.add(more);
        return *this;
    }
    // Its answer tells its effect apart (a booking's time on the lines it booked): a check of the
    // same scope that can set such an effect apart (`setApart`) takes it out of what it reads
    // instead of doubting its own effect.
    Outcome &identifiedBy(std::function<QJsonObject(const ApiRes &answer)> tells)
    {
        identify = std::move(tells);
        return *this;
    }
    Outcome &setsApart(std::function<bool(const ReadMade &read, const QJsonObject &identity)> apart)
    {
        setApart = std::move(apart);
        return *this;
    }
    // A confirmed repeat of the call landed while its own outcome is still unknown: the check goes
    // on watching the first call (no guard, no question), `take` moving its baseline by the
    // repeat's effect (the repeat's memo, and what its answer told apart, identifiedBy's; {} for
    // nothing), so that the first call's own late landing still shows; it is said as done twice
    // (pending::landedTwice). A road judged by a state has none: two landings look like one there,
    // and the check ends with the repeat's success.
    Outcome &repeatTakenIn(std::function<void(const QJsonObject &repeatMemo, const QJsonObject &identity)> take)
    {
        takeInRepeat = std::move(take);
        return *this;
    }
    // Everything the call may change: its effect's parts and what else it changes.
    Changes allChanges() const;
};

// The texts of the piece.
namespace pending {
inline const QString kChecking = QStringLiteral("结果未知，正在核对…");
inline const QString kUnconfirmed = QStringLiteral("服务器未确认该操作");
// The last reads could not read the target: the server gave no answer.
inline const QString kUnread = QStringLiteral("无法核对操作结果（服务器无应答），请在服务器恢复后核对");
// ... the server answered, but not with the target (a failure code, a record without it):
// "无法核对操作结果（服务器有应答，但其中没有技师806）"
QString unreadAnswered(const QString &label);
// "房间301" -> "房间301已被其他操作改变，请核对后再操作"
QString elsewhereDefault(const QString &label);
// A confirmed repeat's first call landed too, `times` done now (its done text `done`):
// "手牌0041的消费已保存（上次未确认的提交也已完成，连同再次提交共2次），请核对"
QString landedTwice(const QString &done, int times);
}   // namespace pending

// One check in progress (or one outcome the server never confirmed), keyed by operation and
// target. The registry owns every check; the view model that started one may go first.
class PendingOutcome : public QObject
{
    Q_OBJECT

public:
    // Sending: written ahead, the call waits. Elsewhere: probing on, the target changed otherwise.
    // Done: the effect was seen while verdicts wait (holdVerdicts); said and gone once they are told.
    // Watched: a first call whose confirmed repeat landed (Outcome::repeatTakenIn): no guard, it
    // reads on at the slow pace and says only its own landing, once.
    enum State { Checking, Unconfirmed, Sending, Elsewhere, Done, Watched };
    // How a watched call ended: answered with its success code, answered otherwise, or no answer.
    enum class SendEnd { Succeeded, Refused, Unknown };
    // Rebuilds the check of a stored outcome of its kind (probe, texts) after a restart.
    using Restorer = std::function<Outcome(const QString &target, const QJsonObject &memo)>;

    // The check of `operation` on `target` (its guard), null for none.
    static PendingOutcome *find(const QString &operation, const QString &target);
    // The check of the call `callId` names (callId()), null when it has ended.
    static PendingOutcome *byCallId(const QString &callId);
    // The guards (a first call watched after its repeat is none).
    static QList<PendingOutcome *> all();
    // The first calls watched after their confirmed repeat landed.
    static QList<PendingOutcome *> firstCallsWatched();

    // A push that names nothing the check can match probes at most this often (ms): a busy venue's
    // pushes of other rooms, cards or technicians read nothing at all.
    static constexpr int kUnnamedPushPaceMs = 5000;
    // The time (ms since the epoch) by which a check is a day old (PendingKnobs::setClock moves it).
    static qint64 now();

    // -- the store and its restorers (PendingStore.cpp)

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
    // Those of unconfirmedCount() whose last read could not read the target ("无法核对").
    static int unreadCount();
    // The stored state of a check that no longer guards but whose memo is kept (keptWhenEnded).
    static const QString kHeld;

    // -- the verdicts held while a road runs (PendingVerdicts.cpp)

    // What checks conclude from now on waits until control is back in the event loop at the level
    // of the caller (a watched road has then returned): the state changes at once, what is said and
    // done about it (toasts, callbacks, the watches' signals) afterwards, in order.
    static void holdVerdicts();
    // Says now what it concluded while verdicts waited (the question is asked again with it).
    void tellHeld();

    // -- reads judged (PendingJudge.cpp)

    // A read the terminal made, offered to every check that judges reads and is neither sending
    // nor done (the request road's observer; installed with the registry). Its verdicts are told
    // once the caller is back in the event loop.
    static void judgeRead(const ReadMade &read);

    QString operation() const { return m_operation; }
    QString callId() const { return m_callId; }
    QString target() const { return m_target; }
    State state() const { return m_state; }
    // Unconfirmed, and its last read could not read the target.
    bool unread() const { return m_state == Unconfirmed && m_unread; }
    // Unconfirmed after its target was changed elsewhere.
    bool changedElsewhere() const { return m_state == Unconfirmed && m_changed; }
    // A send of the operation asks the operator first (unconfirmed, or changed elsewhere).
    bool asksFirst() const { return m_state == Unconfirmed || m_state == Elsewhere; }
    // A read showed its effect where another call of this terminal may have made it: a repeat is
    // not sent until a read or the other call's own check tells the two apart (or, where only calls
    // no read can tell explain it, while the check lives).
    bool effectMayShow() const;
    // The headings of the other calls' checks whose verdict it waits for ("更改方案（房间302）"),
    // none where nothing a read shows can tell them apart.
    QStringList effectWaitsFor() const;
    // How many reads have found the target changed elsewhere so far.
    int elsewhereSeen() const { return m_elsewhereSeen; }
    // The number (net/ReadMade.h) of the last request that read its target.
    quint64 lastReadSeq() const { return m_lastReadSeq; }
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
    // The sent call ended (`answer`: its result, null for none): an unknown outcome starts the
    // check; a refusal puts back the check it replaced (or removes the guard); a success removes
    // the guard, the checks its changes may meet count it landed, and the check it replaced goes on
    // watching the first call where its outcome takes the repeat in (else it goes too).
    void sendEnded(SendEnd end, const ApiRes *answer = nullptr);
    // A call no check watches, which may change `changes`, went out as call `sent` and ended with
    // `answer` (null for none): answered with `successCode` it has landed for every check its
    // changes meet; without an answer it may land at any time, so for a day every read after it may
    // hold its change.
    static void unwatchedEnded(const Changes &changes, quint64 sent, const ApiRes *answer,
                               const QString &successCode);
    // Starts the check of an outcome that is unknown now (replacing any for the same key).
    static PendingOutcome *begin(const QString &operation, const QString &title, const QString &target,
                                 Outcome outcome, QObject *owner);

    // Probes now, outside the schedule (a push does this); false while a probe runs.
    bool probeNow();
    // Drops the check without a word.
    void dismiss() { remove(); }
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
    // Reads after pushes: probing, or a first call watched.
    bool readsOnPush() const { return probing() || m_state == Watched; }
    // The running probe waits under a loop opened inside its wait (a dialog the operator opened
    // meanwhile): it can return only once that closes, so pushes, steps and the slow pace read
    // again from inside it rather than wait for it.
    bool probeBuried() const;
    bool registered() const;
    // Judges reads (its own and every other of the target) and is neither sending nor done.
    bool judging() const;
    // Every check that has not seen its effect by the end of its schedule reads again at the slow
    // pace (and a day-old one expires then).
    void readSlowly();
    void listenForPushes();
    // A push that may concern the target (`named`: it names it) probes after the push delay; one that
    // names nothing waits until kUnnamedPushPaceMs have passed since a push last probed.
    void pushCame(bool named);
    void scheduleNext();
    void onStep();
    void runProbe(bool scheduled);
    // Reads the target once, as the program's own work, and takes what it read; false when the
    // check went meanwhile.
    bool readTarget();
    // A read of the target that went out as call `seq` found `seen` (Unread: it could not read it).
    void takeRead(quint64 seq, Seen seen);
    void takeUnconfirmedRead(Seen seen);
    using Claim = pendingpiece::Claim;   // PendingShared.h
    using Claims = QHash<const PendingOutcome *, Claim>;
    using SeenBy = QHash<const PendingOutcome *, Seen>;
    Claim claimed() const;
    // The other calls of this terminal that may explain its effect in a read: the keys of the live
    // checks of those calls, and whether a call no read tells apart (one known landed, one no check
    // watches) may too.
    struct Shadow
    {
        QStringList checks;
        bool untold = false;
        bool any() const { return untold || !checks.isEmpty(); }
    };
    // Another call of this terminal on what this check reads, sent before the read that went out as
    // `seq` was answered, may show in it where this call's effect does (`seen`: what the other
    // checks judged of that read).
    // `claims`: what each check's call may change, taken before the read was judged.
    Shadow othersMayShow(quint64 seq, const SeenBy &seen, const Claims &claims) const;
    // The read that went out as `seq` showed its effect where `by` may have made it: changed
    // elsewhere, its baseline rebased, the repeat held back until they are told apart.
    void shadowBy(const Shadow &by, quint64 seq, const Claims &claims, const ReadMade &read);
    // The effect the read that went out as `seq` showed counts as a change made elsewhere: it may
    // have landed before the read all the same, and the baseline moves onto the read.
    void countElsewhere(quint64 seq, const Claims &claims, const ReadMade &read);
    // What the other checks found in the read that went out as `seq` tells shadowed effects apart:
    // another call's effect absent in a later read (its check ended "never applied" by one) makes the
    // effect the check's own, said done; present, or its check gone, a change made elsewhere.
    // Returns the checks it found changed elsewhere (the read that told them so shows nothing
    // else to them).
    static QSet<const PendingOutcome *> tellShadowsApart(quint64 seq, const SeenBy &seen, const Claims &claims);
    // A read judged NoEffect by this check shows its call's changes absent where they meet `mine`
    // in `scope`: its baseline is still the one its call was sent on, and what else it may change
    // there comes only with its effect.
    bool showsAbsent(const QString &scope, const QStringList &mine) const;
    void unshadow(const char *why);
    // This check's call has landed, known by the time call `known` went out (`identity`: what its
    // answer told apart): every other check its changes meet doubts its effect in the reads that
    // may hold this change.
    void landedFor(quint64 known, const QJsonObject &identity = {}) const;
    static void landed(const Changes &changes, quint64 sent, quint64 known, const QJsonObject &identity,
                       const PendingOutcome *except);
    // Takes the effects other calls' answers told apart out of `read` before it is judged.
    void setApartLanded(const ReadMade &read);
    void foundElsewhere();
    void readAgain();
    void noteMemo();
    // A read made the target's name known (Outcome::namedBy): the label and its texts follow.
    void followLabel();
    void effectSeen();
    void sayDone();
    void neverSeen();
    void seenElsewhere();
    void tellElsewhere(bool first);
    enum class Say { State, Elsewhere, Nothing };
    void tellUnconfirmed(Say say);
    // `said`: the elsewhere text was said by a read of this step
    void settleElsewhere(bool said);
    QString elsewhereNote() const;
    // The state note as a toast, queued behind what the toast shows (MyMessage::tellLater).
    void tellState() const;
    // What a verdict says and does: now, or once verdicts no longer wait.
    void tell(std::function<void()> effect);
    static void tellAllHeld();
    // Out of the registry, its row left to the one replacing it; kept to come back.
    void detach();
    // Back in the registry (a refused repeat): stored and running as it was.
    void reinstate();
    void dropPredecessor();
    // The checks in memory that are (or are not) first calls watched after their repeat.
    static QList<PendingOutcome *> byWatched(bool watched);
    // The repeat that replaced it landed (its memo, what its answer told): it goes on watching the
    // first call, its baseline taking the repeat in; gone when its outcome cannot.
    void watchAfterRepeat(const QJsonObject &repeatMemo, const QJsonObject &identity);
    // A confirmed repeat whose outcome is unknown: `first`, the check it replaced, is watched on
    // beside it (where its outcome takes the repeat in), the two paired.
    void watchBeside(PendingOutcome *first);
    // Ends the pairing with the other of a first call and its repeat (`stored`: its row follows).
    void unpair(bool stored);
    // Another check of the same operation on the same target than its pair lives: a read showing a
    // call's effect may be either's, so a first call watched tells nothing from it.
    bool sameRoadLive() const;
    // This call landed (answered, or its effect seen): the first calls watched on its target (but
    // the one it repeats and its pair) count it in, as they count a confirmed repeat.
    void takenInByWatched(const QJsonObject &identity) const;
    // A first call watched saw its own effect: said once, as done twice.
    void sayLandedTwice();
    // Its key in the registry and its row's target: a first call watched is kept apart from the
    // guard of its target by when it started.
    QString storedTarget() const;
    QString key() const;
    // Ends the check; a kept memo stays stored as "held", any other row goes with it.
    void end();
    void remove(bool dropStored = true);
    void store() const;
    // The check as the store keeps it, in `state`.
    StoredCheck row(const QString &state) const;
    static PendingOutcome *add(const QString &operation, const QString &title, const QString &target,
                               Outcome outcome, QObject *owner, qint64 startedAtMs, bool watched = false);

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
    quint64 m_sentSeq = 0;      // when its call went out (0: before a restart, not known)
    // calls of this terminal on what it reads, landed while it lives: when each went out, the last
    // call out by the time it was known landed, and what it may have changed
    using Landed = pendingpiece::Landed;   // PendingShared.h
    QVector<Landed> m_landed;
    quint64 m_lastSeq = 0;      // when the last read taken went out
    quint64 m_lastReadSeq = 0;  // ... and the last one that read the target
    bool m_lastRead = false;    // ... and it read the target
    bool m_unread = false;      // the verdict: the last read could not read the target
    bool m_silent = true;       // ... because the server gave no answer to it (else: answered without it)
    bool m_changed = false;     // the verdict: changed elsewhere, its own effect not seen
    bool m_shadowed = false;    // a read showed its effect where another call may have made it (stored)
    QStringList m_shadowedBy;   // ... the call ids of the checks of those calls (stored)
    bool m_shadowUntold = false;   // ... a call no read tells apart among them (stored)
    quint64 m_shadowRead = 0;   // ... when the last such read went out (0: before a restart)
    int m_elsewhereSeen = 0;
    bool m_probing = false;
    int m_probeLevel = 0;        // the event loop level the running probe was started at
    bool m_stepDue = false;      // a scheduled step came during a probe
    bool m_pushDue = false;      // a push came during a probe
    bool m_pushNamed = false;    // ... one that named the target
    bool m_paceWaits = false;    // a push that named nothing waits for the pace
    qint64 m_pushProbedMs = -1;  // when a push last probed (nowMs)
    bool m_listening = false;    // to the pushes of the outcome's topics
    QTimer *m_stepTimer = nullptr;
    QTimer *m_pushTimer = nullptr;
    QTimer *m_slowTimer = nullptr;   // an unconfirmed verdict reads again
    QList<std::function<void()>> m_told;   // what its verdicts say and do, waiting
    PendingOutcome *m_predecessor = nullptr;   // the check a confirmed repeat replaced, while it waits
    bool m_watched = false;    // a first call watched after its confirmed repeat landed
    int m_repeatsLanded = 0;   // ... and its repeats taken in (stored)
    // ... and another call of this terminal on what it reads landed meanwhile: counting can no
    // longer tell its landing from that call's, so it says nothing (stored)
    bool m_othersLanded = false;
    // the other of a first call watched and its confirmed repeat without an answer, both in doubt:
    // each takes the other's effect in, neither counts it a change made elsewhere (its call id, stored)
    QString m_pairedWith;
    // names this check's call for good: a key is taken over by the next call on the target (a
    // repeat's guard), so what refers to another check keeps this (stored)
    QString m_callId;

    friend class PendingRegistry;
    friend class VerdictHold;
    friend class PendingKnobs;
};

// The registry's changes, for the watches.
class PendingRegistry : public QObject
{
    Q_OBJECT

public:
    // Created with the first check; it installs the request road's observer of reads.
    static PendingRegistry *instance();

signals:
    void changed(const QString &operation, const QString &target);
    void effectSeen(const QString &operation, const QString &target, const QString &note);
    // A read moved what the check keeps (a baseline rebased): every open page of the target shows it.
    void memoMoved(const QString &operation, const QString &target, const QJsonObject &memo);
};

}   // namespace orv
