// A confirmed repeat and the call it repeats: the repeat's guard replacing the first call's check
// (kept aside, put back when the server refuses the repeat), and the first call watched on once the
// repeat landed (answered) or beside it (no answer either), so that each landing is told once.
// When and how a check reads: PendingSchedule.cpp; its life: PendingCheck.cpp.

#include "app/pending/PendingCheck.h"
#include "app/pending/PendingShared.h"

#include "net/NetServer.h"

#include <QDebug>
#include <QPointer>
#include <QTimer>

namespace orv {

using namespace pendingpiece;

void PendingOutcome::detach()
{
    if (registered())
        checks().remove(key());
    m_stepTimer->stop();
    m_pushTimer->stop();
    m_slowTimer->stop();
    m_stepDue = false;
    m_pushDue = false;
    m_pushNamed = false;
    m_told.clear();
}

void PendingOutcome::reinstate()
{
    if (PendingOutcome *other = find(m_operation, m_target))
        other->remove(false);
    checks().insert(keyOf(m_operation, m_target), this);
    store();
    qWarning().noquote() << "pending outcome:" << m_operation << logTarget()
                         << "the repeat was refused: the first call is guarded again";
    if (probing())
        scheduleNext();
    else
        readSlowly();
    emit PendingRegistry::instance()->changed(m_operation, m_target);
}

void PendingOutcome::dropPredecessor()
{
    if (!m_predecessor)
        return;
    m_predecessor->remove(false);
    m_predecessor = nullptr;
}

void PendingOutcome::watchAfterRepeat(const QJsonObject &repeatMemo, const QJsonObject &identity)
{
    if (!m_outcome.takeInRepeat || !m_outcome.reads()) {
        // judged by a state: the repeat's landing is what the first call would do
        remove(false);
        return;
    }
    m_outcome.takeInRepeat(repeatMemo, identity);
    ++m_repeatsLanded;
    m_watched = true;
    m_state = Watched;
    m_owner = nullptr;   // the screen took the repeat as done: it hears nothing of this call
    m_unread = false;
    m_changed = false;
    // a read that went out before the repeat's answer may not hold the repeat
    m_lastSeq = m_lastReadSeq = callsSent() + 1;
    if (PendingOutcome *other = checks().value(key()))
        other->remove(false);
    checks().insert(key(), this);
    if (m_outcome.memoNow)
        m_outcome.memo = m_outcome.memoNow();
    store();
    qWarning().noquote() << "pending outcome:" << m_operation << logTarget()
                         << "its confirmed repeat landed: the first call is watched on, counted from the repeat";
    listenForPushes();
    readSlowly();
}

void PendingOutcome::watchBeside(PendingOutcome *first)
{
    if (!first)
        return;
    // a confirmed repeat without an answer: the first call is watched on beside it, its baseline
    // taking the repeat in, so that each landing is told once (the repeat's as done, the other's as
    // done twice); neither counts the other's effect as a change made elsewhere
    const QPointer<PendingOutcome> watched(first);
    first->watchAfterRepeat(m_outcome.memo, {});
    if (!watched || !watched->registered())
        return;
    watched->m_pairedWith = m_callId;
    m_pairedWith = watched->m_callId;
    watched->store();
}

void PendingOutcome::unpair(bool stored)
{
    PendingOutcome *paired = byCallId(m_pairedWith);
    m_pairedWith.clear();
    if (!paired || paired->m_pairedWith != m_callId)
        return;
    paired->m_pairedWith.clear();
    if (stored)
        paired->store();
}

}   // namespace orv
