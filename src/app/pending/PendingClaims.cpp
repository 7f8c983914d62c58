// The claims of the terminal's other own calls: what each may change, the calls known landed on
// what a check reads, those that may land at any time, and whether one of them may show in a read
// where this call's effect does.

#include "app/pending/PendingCheck.h"
#include "app/pending/PendingShared.h"

#include <QDebug>

#include <algorithm>
#include <utility>

namespace orv {

using namespace pendingpiece;

namespace {

// Calls no check watches that ended without an answer: they may land at any time.
struct Loose
{
    quint64 sent;
    Changes changes;
    qint64 atMs;   // PendingOutcome::now() when it ended
};
QVector<Loose> &looseCalls()
{
    static QVector<Loose> calls;
    return calls;
}

}   // namespace

void pendingpiece::forgetLooseCalls()
{
    looseCalls().clear();
}

Changes Outcome::allChanges() const
{
    Changes all = changed;
    all.add(changedWith);
    if (!scope.isEmpty())
        all.in(scope, claims ? claims() : QStringList());
    return all;
}

void PendingOutcome::setApartLanded(const ReadMade &read)
{
    if (!m_outcome.setApart)
        return;
    for (Landed &l : m_landed) {
        if (!l.identity.isEmpty() && !l.apart && l.sent <= std::max(read.seq, callsSent()) && m_outcome.setApart(read, l.identity))
            l.apart = true;
    }
}

PendingOutcome::Claim PendingOutcome::claimed() const
{
    return {m_outcome.claims ? m_outcome.claims() : QStringList(), m_outcome.allChanges()};
}

PendingOutcome::Shadow PendingOutcome::othersMayShow(quint64 seq, const SeenBy &seen, const Claims &claims) const
{
    // every call out before the read was answered may have been carried out before it was read
    const quint64 answered = std::max(seq, callsSent());
    Shadow by;
    const QString &scope = m_outcome.scope;
    if (scope.isEmpty())
        return by;
    const QStringList mine = claims.value(this).effect;
    for (const Landed &l : m_landed) {
        // a change its answer told apart is set aside only where a read showed it apart by that
        if (l.apart)
            continue;
        if (l.sent <= answered && Changes::meet(mine, l.claims))
            by.untold = true;
    }
    const qint64 now = PendingOutcome::now();
    for (const Loose &l : qAsConst(looseCalls())) {
        if (l.sent <= answered && now - l.atMs <= kGuardsForMs && l.changes.touches(scope)
            && Changes::meet(mine, l.changes.partsIn(scope)))
            by.untold = true;
    }
    for (const PendingOutcome *other : qAsConst(checks())) {
        // a first call and its repeat take each other in (watchBeside)
        if (other == this || other->m_callId == m_pairedWith)
            continue;
        const Changes theirs = claims.value(other).all;
        if (!theirs.touches(scope))
            continue;
        // its call went out after this read was answered
        if (other->m_sentSeq != 0 && other->m_sentSeq > answered)
            continue;
        const Seen found = seen.value(other, Seen::Unread);
        // its check saw in this read that its effect is not there: that rules out what its effect
        // is seen in, not what else it changes (a room it closed, opened again by another desk,
        // still lacks the cards it took)
        if (found == Seen::NoEffect) {
            Changes beside = other->m_outcome.changed;
            beside.add(other->m_outcome.changedWith);
            if (beside.touches(scope) && Changes::meet(mine, beside.partsIn(scope)))
                by.checks << other->m_callId;
            continue;
        }
        if (Changes::meet(mine, theirs.partsIn(scope)))
            by.checks << other->m_callId;
    }
    return by;
}

void PendingOutcome::shadowBy(const Shadow &by, quint64 seq, const Claims &claims, const ReadMade &read)
{
    const bool first = !m_shadowed;
    m_shadowed = true;
    m_shadowRead = seq;
    m_shadowUntold = m_shadowUntold || by.untold;
    for (const QString &key : by.checks) {
        if (!m_shadowedBy.contains(key))
            m_shadowedBy << key;
    }
    if (first)
        qWarning().noquote() << "pending outcome:" << m_operation << logTarget()
                             << "a read shows its effect where another call of this terminal may have made it: "
                                "counted as changed elsewhere, not sent again until they are told apart";
    store();
    countElsewhere(seq, claims, read);
}

void PendingOutcome::countElsewhere(quint64 seq, const Claims &claims, const ReadMade &read)
{
    // what it may have changed, as it claimed before the rebase moves its claim, stays in doubt for
    // the other checks
    landed(claims.value(this).all, m_sentSeq, seq - 1, {}, this);
    if (m_outcome.rebase)
        m_outcome.rebase(read);
}

bool PendingOutcome::showsAbsent(const QString &scope, const QStringList &mine) const
{
    // a baseline moved onto a read (shadowed, changed elsewhere) no longer tells whether the call
    // landed before it: NoEffect then says only that nothing came since
    if (m_shadowed || m_changed || m_state == Elsewhere || m_elsewhereSeen > 0)
        return false;
    // a first call watched counts its repeat's effect in: NoEffect leaves open which of them landed
    if (m_watched)
        return false;
    // a change beside its effect may stay when its effect goes (a cancel's cards stay gone when
    // another desk opens the room again)
    const Changes &beside = m_outcome.changed;
    return !beside.touches(scope) || !Changes::meet(mine, beside.partsIn(scope));
}

QSet<const PendingOutcome *> PendingOutcome::tellShadowsApart(quint64 seq, const SeenBy &seen, const Claims &claims)
{
    QSet<const PendingOutcome *> elsewhere;
    const QList<PendingOutcome *> all = checks().values();
    for (PendingOutcome *check : all) {
        if (!check->m_shadowed || check->m_shadowedBy.isEmpty() || !check->judging())
            continue;
        bool present = false;
        QStringList open;
        for (const QString &key : qAsConst(check->m_shadowedBy)) {
            const PendingOutcome *other = byCallId(key);
            const Seen found = other ? seen.value(other, Seen::Unread) : Seen::Unread;
            // its check gone, nothing will tell them apart any more: the refusal goes with it
            if (!other || found == Seen::Effect) {
                present = true;
                continue;
            }
            // a read after the one that showed this effect, without any change of the other's that
            // could explain it: it did not make it
            if (found == Seen::NoEffect && seq > check->m_shadowRead
                && other->showsAbsent(check->m_outcome.scope, claims.value(check).effect))
                continue;
            open << key;
        }
        if (check->m_shadowUntold) {
            // a call no read tells apart explains it as well: the doubt stays with the check
            if (open != check->m_shadowedBy) {
                check->m_shadowedBy = open;
                check->store();
            }
        } else if (present) {
            check->unshadow("the other call's effect is there or its check gone: changed elsewhere, a repeat asks as usual");
            elsewhere.insert(check);
        } else if (open.isEmpty()) {
            check->unshadow("the other call's effect is not there: the effect read was its own");
            check->effectSeen();
        } else if (open != check->m_shadowedBy) {
            check->m_shadowedBy = open;
            check->store();
        }
    }
    return elsewhere;
}

void PendingOutcome::unshadow(const char *why)
{
    m_shadowed = false;
    m_shadowedBy.clear();
    qWarning().noquote() << "pending outcome:" << m_operation << logTarget() << why;
    store();
    tell([this] { emit PendingRegistry::instance()->changed(m_operation, m_target); });
}

bool PendingOutcome::effectMayShow() const
{
    if (!m_shadowed || m_shadowUntold)
        return m_shadowed;
    // the refusal never outlives the checks it waits for
    return std::any_of(m_shadowedBy.begin(), m_shadowedBy.end(),
                       [](const QString &key) { return byCallId(key) != nullptr; });
}

QStringList PendingOutcome::effectWaitsFor() const
{
    QStringList headings;
    if (!m_shadowed || m_shadowUntold)
        return headings;
    for (const QString &key : m_shadowedBy) {
        if (const PendingOutcome *other = byCallId(key))
            headings << other->heading();
    }
    return headings;
}

void PendingOutcome::landedFor(quint64 known, const QJsonObject &identity) const
{
    landed(m_outcome.allChanges(), m_sentSeq, known, identity, this);
}

void PendingOutcome::landed(const Changes &changes, quint64 sent, quint64 known, const QJsonObject &identity,
                            const PendingOutcome *except)
{
    if (changes.isEmpty())
        return;
    for (PendingOutcome *other : qAsConst(checks())) {
        if (other == except || other->m_outcome.scope.isEmpty() || !changes.touches(other->m_outcome.scope)
            || (except && other->m_callId == except->m_pairedWith))
            continue;
        other->m_landed.append({sent, known, changes.partsIn(other->m_outcome.scope), identity, false});
        if (other->m_watched && !std::exchange(other->m_othersLanded, true))
            qWarning().noquote() << "pending outcome:" << other->m_operation << other->logTarget()
                                 << "another call of this terminal on what it reads landed: the first call stays in doubt";
        other->store();   // a restart keeps the doubt: its first read is then its baseline
    }
}

void PendingOutcome::unwatchedEnded(const Changes &changes, quint64 sent, const ApiRes *answer,
                                    const QString &successCode)
{
    if (changes.isEmpty() || !answer)
        return;
    if (answer->isOutcomeUnknown()) {
        auto &loose = looseCalls();
        const qint64 now = PendingOutcome::now();
        loose.erase(std::remove_if(loose.begin(), loose.end(),
                                   [now](const Loose &l) { return now - l.atMs > kGuardsForMs; }),
                    loose.end());
        loose.append({sent, changes, now});
        return;
    }
    if (answer->code() == successCode)
        landed(changes, sent, callsSent(), {}, nullptr);
}

}   // namespace orv
