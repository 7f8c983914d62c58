// The claims of the terminal's other own calls: what each may change, the calls known landed on
// what a check reads, those that may land at any time, and whether one of them may show in a read
// where this call's effect does.

#include "app/pending/PendingCheck.h"
#include "app/pending/PendingShared.h"

#include <algorithm>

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
    if (!scope.isEmpty())
        all.in(scope, claims ? claims() : QStringList());
    return all;
}

void PendingOutcome::setApartLanded(const ReadMade &read)
{
    if (!m_outcome.setApart)
        return;
    for (Landed &l : m_landed) {
        if (!l.identity.isEmpty() && !l.apart && l.sent < read.seq && m_outcome.setApart(read, l.identity))
            l.apart = true;
    }
}

PendingOutcome::Claim PendingOutcome::claimed() const
{
    return {m_outcome.claims ? m_outcome.claims() : QStringList(), m_outcome.allChanges()};
}

bool PendingOutcome::othersMayShow(quint64 seq, const QHash<const PendingOutcome *, Seen> &seen,
                                   const Claims &claims) const
{
    const QString &scope = m_outcome.scope;
    if (scope.isEmpty())
        return false;
    const QStringList mine = claims.value(this).effect;
    for (const Landed &l : m_landed) {
        // a change its answer told apart is set aside only where a read showed it apart by that
        if (l.apart)
            continue;
        if (l.sent < seq && Changes::meet(mine, l.claims))
            return true;
    }
    const qint64 now = PendingOutcome::now();
    for (const Loose &l : qAsConst(looseCalls())) {
        if (l.sent < seq && now - l.atMs <= kGuardsForMs && l.changes.touches(scope)
            && Changes::meet(mine, l.changes.partsIn(scope)))
            return true;
    }
    for (const PendingOutcome *other : qAsConst(checks())) {
        if (other == this)
            continue;
        const Changes theirs = claims.value(other).all;
        if (!theirs.touches(scope))
            continue;
        // its call went out after this read
        if (other->m_sentSeq != 0 && other->m_sentSeq >= seq)
            continue;
        // its check saw in this read that its effect is not there: that rules out what its effect
        // is seen in, not what else it changes (a room it closed, opened again by another desk,
        // still lacks the cards it took)
        if (seen.value(other, Seen::Unread) == Seen::NoEffect) {
            const Changes &beside = other->m_outcome.changed;
            if (beside.touches(scope) && Changes::meet(mine, beside.partsIn(scope)))
                return true;
            continue;
        }
        if (Changes::meet(mine, theirs.partsIn(scope)))
            return true;
    }
    return false;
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
        if (other == except || other->m_outcome.scope.isEmpty() || !changes.touches(other->m_outcome.scope))
            continue;
        other->m_landed.append({sent, known, changes.partsIn(other->m_outcome.scope), identity, false});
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
