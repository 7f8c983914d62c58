#pragma once

// One seed's schedule of the generated tests of unknown outcomes (SimRun.h): the class and its state.
// Its work is split by job, as the pending piece is: SimSteps.h makes the schedule (the operator's
// touches, the checks' reads, late calls, other desks, restarts, days), SimReplies.h is the venue's
// side (what happens to each request of the terminal, another desk's calls), SimPromises.h holds
// the terminal to its word after every step.

#include "SimClock.h"
#include "SimDesk.h"
#include "SimVenue.h"

#include "app/pending/PendingOutcome.h"
#include "dto/staff/StaffRecords.h"

#include "DialogScript.h"

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <initializer_list>
#include <memory>
#include <random>

namespace sim {

// The situations the rules of repeats and reads are about: how often the seeds reach each is
// their reach table (runSeeds prints it).
enum class Situation {
    RepeatAnswered,      // a confirmed repeat answered while its first call is in doubt
    RepeatUnanswered,    // ... a confirmed repeat whose own outcome is unknown too
    FirstBefore,         // the first call landed before its repeat went out
    FirstBetween,        // ... while its repeat was out
    FirstAfter,          // ... after its repeat landed
    WatchedLate,         // a watched first call lands late
    LandApart,           // two unanswered calls of a counted kind land at different times
    TwoExplainOneRead,   // a read shows what two own unresolved calls may have made
    RefusalEnded,        // a repeat refused (no read told the calls apart), then no longer
    ReadOverOwnCall,     // a read answered after an own call sent while it was out
    NoIdentity,          // a booking answered without what tells its lines apart
    kSituations
};

inline const char *situationName(Situation s)
{
    static const char *const names[] = {
        "reach: a confirmed repeat answered, its first call in doubt",
        "reach: a confirmed repeat unanswered, its first call in doubt",
        "reach: a first call lands before its repeat goes",
        "reach: a first call lands while its repeat is out",
        "reach: a first call lands after its repeat",
        "reach: a watched first call lands late",
        "reach: two unanswered calls of a counted kind land apart",
        "reach: two own calls explain one read",
        "reach: a refusal ended by a read telling the calls apart",
        "reach: a read answered after an own call sent while it was out",
        "reach: an answer without identity",
    };
    return names[int(s)];
}

// One seed's schedule and the promise it holds the terminal to

class Schedule
{
public:
    // `reaching`: the Reach stream draws (the generated ranges); without it a seed makes the
    // schedule it made before that stream was drawn from, as the fixed rows were found.
    Schedule(World &world, quint32 seed, int steps, bool reaching = false);

    ~Schedule();

    // The venue as the seed starts: what the kinds need prepared by another desk.
    bool prepare(QString *error);

    // False at the first broken promise.
    bool run();

    QString failure() const { return m_failure; }
    // How often each interleaving of interest came up (the generator's reach).
    const QMap<QString, int> &seen() const { return m_seen; }
    int failedAt() const { return m_failure.isEmpty() ? 0 : m_failedStep; }
    QStringList trace() const { return m_trace; }

    // -- the venue's side, on the GUI thread

    // A request of the terminal has reached the venue: what happens to it.
    Fault decide(const Request &r);

    // The venue refused a request of the terminal as it came (its signature, session or nonce):
    // the terminal broke the protocol.
    void refused(const Request &r, const QString &why);

    // The venue answered a call of the terminal (`code`), at once or once it was let go.
    void answered(const Request &r, const QString &code);

private:
    // -- randomness: only from the seed, one stream per kind of decision, so that a change of the
    // terminal's behaviour in one place (a call no longer sent) shifts the others as little as can be
    // (Reach, last: the draws that lead to the rules' rarer situations, so that the others keep
    // theirs where it draws no)
    enum Stream { Setup, Top, Nested, Foreign, Read, Reply, Question, Late, Reach, kStreams };
    int pick(Stream s, int n) { return n <= 1 ? 0 : int(m_rng[s]() % quint32(n)); }
    bool chance(Stream s, int percent) { return (s != Reach || m_reaching) && pick(s, 100) < percent; }
    int choose(Stream s, std::initializer_list<int> weights);

    void see(const char *what) { ++m_seen[QLatin1String(what)]; }
    // A situation one of the rules of repeats and reads is about was reached (the reach table).
    void reached(Situation s) { see(situationName(s)); }

    // A step runs from the event loop, as a touch or a timer does on the terminal: what the checks
    // conclude while a road runs waits until control is back there.
    static void fromTheLoop(const std::function<void()> &step);
    // At rest: what the checks concluded meanwhile is told now (the deferred end of each road's
    // hold, then the registry's queued telling), before the promise is checked.
    static void settle();

    void note(const QString &what);
    // A promise broken: the seed stops, unless ORVANE_IGNORE names the promise (to look past it).
    void fail(const char *promise, const QString &why);
    static QStringList ignored();

    // ---------------------------------------------------------------------------------------
    // what reads and calls name

    // The targets whose state a change of `kind` moves; one group's judges read the same record.
    static int groupOf(int kind);
    // What of its group's state the effect of `kind` is judged by: its group, or 0023's calls (a
    // repeated call's, which nothing else on the desk changes).
    static int partOf(int kind) { return kind == BathRecall ? kRecallPart : groupOf(kind); }
    static constexpr int kRecallPart = kKinds;
    static constexpr int kParts = kKinds + 1;
    static bool isCallPath(const QString &path);
    // The kind of a call, by its path and the target its members name; -1 for another target.
    int callKind(const Request &r) const;
    // The kinds whose target a read reads.
    QList<int> readKinds(const QString &path, const QJsonObject &query) const;

    // ---------------------------------------------------------------------------------------
    // the operator (his screens are sim::Desk, SimDesk.h)

    // A repeat question of one kind the touch sends, and its answer.
    struct Asked
    {
        int questions = 0;   // repeat questions asked
        int askedTick = 0;   // when the first one opened
        int answer = -1;     // the last one's answer
        bool doneSinceQuestion = false;
    };
    struct Click
    {
        int id = 0;
        int kind = 0;
        int tick = 0;        // when it began
        int world = 0;       // the program's life it belongs to
        QMap<int, Asked> asked;   // per kind it sends (sentBy)
        QMap<int, bool> roadRead; // per kind, whether the last read of its target the road made read it
        int openKind = -1;        // the kind whose question is open now
        int changes[kParts] = {}; // changes of each part's state when it began
        bool confirmed() const
        {
            for (const Asked &a : asked) {
                if (a.answer == 1)
                    return true;
            }
            return false;
        }
        // The kind whose check the schedule may read while the touch runs: the question's, or the
        // one the operator confirmed.
        int ownKind() const
        {
            if (openKind >= 0)
                return openKind;
            for (auto it = asked.cbegin(); it != asked.cend(); ++it) {
                if (it->answer == 1)
                    return it.key();
            }
            return kind;
        }
    };

    // The program stops (a power cut) and starts again; `dayLater`: one stored check's time is
    // put a day back first, as if the program had stayed off for a day.
    void restart(bool dayLater);

    // A day passes while the program runs: every call made until now is a day old, its check
    // stops guarding at its next slow read or admission.
    void dayPasses();

    // The unresolved calls of `kind` are a day old: nothing guards them any more.
    void age(int kind);
    // Unresolved calls of `kind` that still need their guard (less than a day old).
    bool guardedCalls(int kind) const;

    // The quit control of the main page: its question counts what is unresolved (answered: stay).
    void quit();

    // A stored row's state, named as stateName names a check's.
    static QString storedName(const QString &state);
    static QString stateName(const orv::PendingOutcome *check);

    // ---------------------------------------------------------------------------------------
    // the steps

    // A push of the venue: a topic some check reads again after, or a desk reloads on.
    void push();
    // A check's read after a push waits for the schedule too: its timer (a fifth of a second) is
    // taken over as it starts, and the schedule fires the read.
    void catchPushes();
    bool readDue(orv::PendingOutcome *check) const;

    void topStep();

    // One step inside a wait or an open question: `own` is the kind of the operator's action then
    // (-1 for none), whose own check fires only while its question is open or once it was
    // answered, up to the send.
    void nestedStep(int own, bool ownReads);

    // A line the operator enters for a booking kind; its tag names it in every message. While the
    // other booking kind's call on the card is unresolved, it is often that call's item and quantity.
    Desk::Line newLine(int kind);
    // The screens' rights the operator of the clock page has (a login replaces them).
    static void grantRights();

    void click(int kind);

    // One read of a check now (its push's, its next scheduled probe or its slow read).
    void fireProbe(orv::PendingOutcome *check);
    // What a read of a check concluded: its effect seen (said now, or held as done while a road runs)
    // ends the right to send a repeat confirmed before it; a check ending its schedule unconfirmed
    // says what its last read was.
    void afterProbe(int kind, const QPointer<orv::PendingOutcome> &fired, int said, const QString &was,
                    orv::PendingOutcome::State before);

    QList<int> lateCalls() const;

    // ---------------------------------------------------------------------------------------
    // the venue's side

    enum class Fate { Answered, Refused, Lost, Held, Dropped, Gateway, Slow };
    enum class LastRead { None, Good, Unread };
    struct Call
    {
        int id = 0;
        qint64 request = 0;   // the venue's number of the request
        int kind = 0;
        QJsonObject data;
        int clickTick = 0;
        int changesAtClick = 0;   // changes of the target's state when its touch began
        QStringList lines;        // a booking's line tags
        Fate fate = Fate::Answered;
        bool applied = false;
        bool late = false;   // the venue applies it at a later step
        bool lost = false;   // the venue applies it once the terminal has given up
        bool slow = false;   // the venue answers it once the terminal has given up
        bool aged = false;   // a day old: no longer guarded
        bool changes = true; // false: a 上/下 with no waiting neighbour that way, which changes nothing
        int appliedChange = 0;   // its application, among the changes of its target's state
        LastRead lastReadBefore = LastRead::None;   // what the check it replaced had read
        int lastReadSeqBefore = 0;
        bool repeat = false;   // a confirmed repeat of a counted kind
        QList<int> firsts;     // ... the calls it repeats
        bool told = false;     // its landing was said (watched: as done twice)
    };

    void markApplied(Call &call);

    // The held call lands now.
    void applyLate(int id);
    void neverApply(int id);
    // Calls whose answer was lost land as soon as the terminal has given up on them.
    void releaseLost();
    // A watched call is about to go out: whether it takes the time-out road (its request alone
    // given the short time limit, since the limit is the terminal's when the request starts), and
    // the touch it belongs to. Its send ended (the registry says so as its check begins) before the
    // venue took it: the time-out road, on a loaded machine; the venue takes it now, so a seed's
    // schedule is the same however late the call arrives.
    void sending(const QString &operation, const QString &target);
    static void setTimeLimit(int ms);

    // Another desk (terminal PAD02) works on the target of `kind`: the same change as the
    // terminal's last unresolved call (nothing tells them apart), or another one. The venue may
    // refuse it (a card locked by this terminal, a card already waiting).
    void foreign(int kind);

    // ---------------------------------------------------------------------------------------
    // reads

    enum class ReadReply { Good, Failed, Dropped, Gateway, Empty, Spoiled, OtherTarget, Lower };

    Fault read(const Request &r);
    // The record another target gives, as the venue writes it: room 301 for 302 and back, card
    // 0044's order for 0042 and back (each the target of a check), the call record without the card.
    QJsonValue otherRecord(const Request &r);
    // A read of the targets of `kinds` (numbered `seq` as it went out; the own read of the check
    // of `owner`, -1 for none) read them (`good`) or not. A check takes its own reads, and the
    // others' that read its target; the last it took, by when it went out, is its verdict's. The
    // terminal knows what a read it took showed: the effect of the last unresolved call, when
    // nothing else changed the target since that touch began.
    void readSeen(const QList<int> &kinds, bool good, int seq, int owner);
    // Every check judges every read of its target, wherever the terminal makes it (a desk's lists
    // by station, the call record by its key, a room or an order by the record).
    static bool judgesEveryRead(int) { return true; }

    bool cleanEffect(int kind) const;
    // The bath queue holds entry `orderId` now.
    bool entryWaits(const QString &orderId);
    // Whether the waiting entry `orderId` has a waiting neighbour above (type 1) or below (2) it.
    bool entryMoves(const QString &orderId, int type);
    // While the operator's question is open, or once he confirmed up to the send, the schedule
    // may read his own check.
    bool ownReads() const { return m_click && (m_click->openKind >= 0 || m_click->confirmed()); }

    // ---------------------------------------------------------------------------------------
    // calls

    // A watched send as it went out, until the venue takes its call: drawn for the time-out road
    // or not, the touch and the lines it sent.
    struct Sent
    {
        QPointer<orv::PendingOutcome> check;
        bool timesOut = false;
        bool touched = false;   // sent by an operator action (`click`)
        Click click;
        QStringList lines;
        bool arrived = false;
    };

    Fault call(int kind, const Request &r, const Sent &sent);
    // The venue refused the call: the check of a repeat it replaced comes back as it was.
    void refusedCall(const Call &call);
    // No answer reaches the terminal: `how` 0 lost (applied as it gives up), 1 held, else dropped.
    Fault unanswered(Call &call, int how);
    Fault lost(Call &call, bool stalled = false);
    Fault held(Call &call, bool stalled = false);
    Fault slow(Call &call);
    Fault dropped(Call &call);

    // ---------------------------------------------------------------------------------------
    // the promise

    // A call goes out (from the touch `click`, null for none): unasked only when nothing of it is
    // unresolved; asked, only confirmed, with no check saying done since the question and no read of
    // this touch showing the effect, and (a kind that reads what its check counts from just before
    // the send) only after that read read the target.
    void judgeSend(const Call &call, const Click *click);
    // The kinds whose road reads the target just before the send (a repeat counts from it).
    static bool readsBaseline(int kind);

    void unknown(const Call &call);

    // The terminal knows: the call's success (`by`), or the effect said; the unresolved calls are.
    void resolved(int kind, const Call *by);
    // The kinds whose check counts from a baseline: a confirmed repeat's first call is watched on.
    static bool countsRepeats(int kind);
    static constexpr int kCounted[] = {AddTime, Save, Booking, V5Recall, BathRecall, BathCallRow};
    // A confirmed repeat of a counted kind went out: the calls it repeats (unresolved, less than a
    // day old), and where each of them landed against it.
    void repeatSent(Call &repeat);
    void landedBeside(const Call &call);
    // A repeat refused for want of a read telling the calls apart is no longer (its kind sent or
    // said done, before a day ended its check).
    void refusalEnds(int kind);
    // Something on the terminal still doubts what the calls of `kind` did: a check of its target
    // (guarding, or a first call watched), in memory or stored.
    bool inDoubt(int kind) const;
    // The seed's end: every landing of a watched call was said (done, done twice) or is in doubt.
    void closing();

    void onDone(const QString &op, const QString &target, const QString &said);

    void onToast(const QString &text);

    int onQuestion(const QString &msg);

    bool guarded(int kind) const;

    // The lines the store and the check hold for a booking kind (the held lines' memo).
    QStringList heldInStore(int kind, bool *unconfirmed) const;

    void checkAtRest();

    // ---------------------------------------------------------------------------------------

    World &m_venue;
    std::mt19937 m_rng[kStreams];
    int m_steps;
    bool m_reaching;
    int m_step = 0;
    int m_tick = 0;
    int m_depth = 0;
    int m_life = 0;   // the program's lives: a restart begins the next
    int m_clickSerial = 0;
    int m_lineSerial = 0;
    int m_cardSerial = 0;
    bool m_preparing = false;
    bool m_releasing = false;
    bool m_story = false;   // the operator tries again at once after a late call landed
    QMap<int, Sent> m_sent;   // per kind, its last watched send
    QString m_failure;
    int m_failedStep = 0;
    QMap<QString, int> m_seen;
    QStringList m_trace;
    QString m_quitQuestion;
    StaffWorkInfoDto m_tech;
    QString m_otherTechId;   // another technician's id, for his record

    QObject m_ctx;
    std::unique_ptr<orvtest::ConfirmAnswerer> m_answers;
    QVector<Call> m_calls;
    QHash<qint64, int> m_byRequest;
    QList<int> m_dirty[kKinds];
    // first calls of a confirmed repeat that landed, watched on
    QList<int> m_watched[kKinds];
    int m_ambiguousTick[kKinds] = {};
    int m_refusedTick[kKinds] = {};     // when a repeat was refused: no read told the calls apart
    bool m_refusalWaits[kKinds] = {};   // ... waiting for another call's check (not for its own end)
    int m_said[kKinds] = {};            // done said, per kind
    int m_effectTick[kKinds] = {};      // when a check last saw its effect
    int m_effectReadTick[kKinds] = {};  // when a read last showed the effect of the last unresolved call
    LastRead m_lastRead[kKinds] = {};   // the last read of the target its check took since its call
    int m_lastReadSeq[kKinds] = {};     // ... numbered as it went out
    int m_lastCall[kKinds] = {};        // the last call sent
    bool m_sending[kKinds] = {};        // its call waits at the venue
    qint64 m_clockShift = 0;            // the days that passed while the program ran (ms)
    int m_readSeq = 0;
    struct Firing
    {
        int kind = -1;
        int life = 0;        // the program's life it was fired in
        bool read = false;   // a read of it went out
        int dialogs = 0;     // the dialogs open when it began
        int touch = 0;       // the operator's touch it began in (0: none); a touch begun inside its
                             // wait makes reads of its own
    };
    QVector<Firing> m_firing;   // checks whose read runs, innermost last
    int m_dialogs = 0;          // repeat questions open, each its own event loop as on the terminal
    QList<QPointer<orv::PendingOutcome>> m_pushDue;   // checks whose read after a push is due
    int m_changes[kParts] = {};         // changes of each group's state (by groupOf), and of 0023's calls
    struct LineState
    {
        int kind = Save;
        bool held = false;     // sent in a call whose outcome was unknown
        bool booked = false;   // the terminal knows it booked
        bool named = false;    // a message said it could not be kept
    };
    QMap<QString, LineState> m_lines;
    QHash<QString, int> m_drops;
    QHash<QString, int> m_spell;
    Click *m_click = nullptr;
    std::unique_ptr<Desk> m_desk;
};

}   // namespace sim
