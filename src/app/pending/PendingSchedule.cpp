// When a check reads: its probes at the steps of the schedule after the time-out and after the
// pushes that may concern its target, a probe buried under a dialog, and the slow reads of a check
// that has not seen its effect.

#include "app/pending/PendingCheck.h"
#include "app/pending/PendingShared.h"

#include "app/MainClass.h"
#include "net/BackgroundCalls.h"

#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <utility>

namespace orv {

using namespace pendingpiece;

namespace {

QElapsedTimer s_clock;

// The server answered the call, whatever it said (a transport failure or a gateway's page is none).
bool answered(const ApiRes *res)
{
    if (!res)
        return false;
    const QString code = res->code();
    return !code.isEmpty() && code != ResultCode::ConnectError && code != ResultCode::RequestFailed
        && code != ResultCode::OutcomeUnknown;
}

}   // namespace

qint64 pendingpiece::nowMs()
{
    if (!s_clock.isValid())
        s_clock.start();
    return s_clock.elapsed();
}

// Pushes of the outcome's topics probe sooner, once the check runs (a call still sending needs none).
void PendingOutcome::listenForPushes()
{
    if (!m_outcome.topics || m_listening)
        return;
    m_listening = true;
    connect(MainClass::getInstance(), &MainClass::mqttSignal, this,
            [this](const QString &topic, const QString &payload) {
                if (!readsOnPush() || !registered() || !m_outcome.topics(topic))
                    return;
                const PushSays says = pushSays(topic, payload, m_outcome.pushNames);
                if (says != PushSays::Others)
                    pushCame(says == PushSays::Target);
            });
}

void PendingOutcome::pushCame(bool named)
{
    if (m_probing && !probeBuried()) {   // taken when the running probe returns
        m_pushDue = true;
        m_pushNamed = m_pushNamed || named;
        return;
    }
    if (m_pushTimer->isActive())
        return;
    const qint64 wait = named || m_pushProbedMs < 0 ? 0 : m_pushProbedMs + kUnnamedPushPaceMs - nowMs();
    if (wait <= 0) {
        m_pushTimer->start();
        return;
    }
    if (m_paceWaits)
        return;
    m_paceWaits = true;
    QTimer::singleShot(int(wait), this, [this] {
        m_paceWaits = false;
        if (readsOnPush() && registered())
            pushCame(false);
    });
}

void PendingOutcome::readSlowly()
{
    if (m_state == Unconfirmed || m_state == Watched)
        m_slowTimer->start();
}

void PendingOutcome::scheduleNext()
{
    if (!probing() || m_nextStep >= m_steps.size())
        return;
    const qint64 due = m_startedMs + m_steps.at(m_nextStep);
    m_stepTimer->start(int(qMax<qint64>(0, due - nowMs())));
}

void PendingOutcome::onStep()
{
    if (!registered())
        return;
    if (m_probing && !probeBuried()) {
        m_stepDue = true;   // taken when the running probe returns
        return;
    }
    runProbe(true);
}

bool PendingOutcome::probeNow()
{
    if (!readsOnPush() || !registered())
        return false;
    if (m_probing && !probeBuried()) {
        m_pushDue = true;
        m_pushNamed = true;
        return false;
    }
    runProbe(false);
    return true;
}

// The probe waits for the server in a nested loop: timers, pushes and other reads go on meanwhile
// (the steps and pushes only note what they would have done, unless a dialog opened inside the wait
// buries it: then they read again from there); the check may be dropped (clearAll), replaced or
// settled during the wait.
void PendingOutcome::runProbe(bool scheduled)
{
    const bool last = scheduled && m_nextStep >= m_steps.size() - 1;
    if (scheduled)
        ++m_nextStep;
    const bool wasElsewhere = m_state == Elsewhere;
    const int elsewhereBefore = m_elsewhereSeen;
    if (!readTarget() || !probing() || !registered())
        return;
    if (last) {
        if (m_state == Elsewhere)
            settleElsewhere(!wasElsewhere && m_elsewhereSeen != elsewhereBefore);
        else
            neverSeen();
        return;
    }
    if (m_stepDue) {
        m_stepDue = false;
        runProbe(true);
        return;
    }
    if (scheduled)
        scheduleNext();
    if (m_pushDue) {
        m_pushDue = false;
        pushCame(std::exchange(m_pushNamed, false));
    }
}

bool PendingOutcome::probeBuried() const
{
    return m_probing && QThread::currentThread()->loopLevel() > m_probeLevel + 1;
}

bool PendingOutcome::readTarget()
{
    // a read under a buried one returns first (nested loops end innermost first): the flags of
    // the one it is nested in come back then
    const bool outerProbing = m_probing;
    const int outerLevel = m_probeLevel;
    m_probing = true;
    m_probeLevel = QThread::currentThread()->loopLevel();
    const quint64 seq = callsSent() + 1;   // its read goes out next
    const QPointer<PendingOutcome> self(this);
    Seen seen = Seen::Unread;
    ResultPtr<ApiRes> res;
    {
        // the program's own work: no supervisor is asked, the operator's touches go on meanwhile
        const BackgroundCalls background(BackgroundCalls::LetInputThrough);
        if (m_outcome.judgesReads())
            res = m_outcome.read();   // its reply is judged as every read of the target is (judgeRead)
        else if (m_outcome.probe)
            seen = m_outcome.probe();
    }
    if (!self)
        return false;
    m_probing = outerProbing;
    m_probeLevel = outerLevel;
    if (!registered() || m_state == Sending || m_state == Done)
        return true;
    if (!m_outcome.judgesReads()) {
        takeRead(seq, seen);
    } else if (m_lastSeq < seq) {
        // it could not read the target, and nothing later did: the server was silent, or it
        // answered without the target (a failure code, a record of something else)
        const bool silent = !answered(res.get());
        const bool said = unread() && silent != m_silent;
        m_silent = silent;
        takeRead(seq, Seen::Unread);
        if (said && self && unread())
            tell([this] { emit PendingRegistry::instance()->changed(m_operation, m_target); });
    }
    return self;
}

// A check that has not seen its effect reads again at the slow pace: its own effect ends it as
// done, and its note follows what the read found. A day old, it stops guarding.
void PendingOutcome::readAgain()
{
    if ((m_probing && !probeBuried()) || (m_state != Unconfirmed && m_state != Watched) || !registered())
        return;
    if (dayOld()) {
        expire();
        return;
    }
    // A timer does not fire again while its own timeout runs: restarted, the slow pace reads on
    // from a dialog (the repeat question) opened inside this read's wait.
    m_slowTimer->start();
    if (m_outcome.reads())
        readTarget();
}

}   // namespace orv
