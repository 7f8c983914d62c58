// Every read of a check's target judged, wherever the terminal makes it, and the verdict of the
// last read.
//
// The verdict comes from the last read, by when its request went out: a read that started before
// the last one taken says nothing any more (its test is not even asked), the effect seen ends the
// check as done, and a check whose last read failed is unread, whatever earlier reads found.

#include "app/pending/PendingCheck.h"
#include "app/pending/PendingShared.h"

#include <QDebug>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <utility>

namespace orv {

using namespace pendingpiece;

bool PendingOutcome::judging() const
{
    return m_outcome.judgesReads() && m_state != Sending && m_state != Done && registered();
}

void PendingOutcome::judgeRead(const ReadMade &read)
{
    if (read.method != Get || QThread::currentThread() != PendingRegistry::instance()->thread())
        return;
    QList<QPointer<PendingOutcome>> judges;
    for (PendingOutcome *check : qAsConst(checks())) {
        if (check->judging() && read.seq >= check->m_lastReadSeq && !check->dayOld())
            judges << check;
    }
    if (judges.isEmpty())
        return;
    // only the checks whose target it read take it (a read of anything else holds nothing back: a
    // dialog opened just after it would otherwise keep every verdict until it closes)
    QList<QPair<QPointer<PendingOutcome>, Seen>> taken;
    QHash<const PendingOutcome *, Seen> seenBy;
    // what each call may change, as it stood before this read moved any baseline (a claim follows
    // its baseline: once rebased on this read, a call of the first waiting would claim the next)
    Claims claims;
    for (const PendingOutcome *check : qAsConst(checks()))
        claims.insert(check, check->claimed());
    // what other calls' answers told apart is taken out of the read before it is judged
    for (const QPointer<PendingOutcome> &check : qAsConst(judges)) {
        if (check)
            check->setApartLanded(read);
    }
    for (const QPointer<PendingOutcome> &check : qAsConst(judges)) {
        const Seen seen = check ? check->m_outcome.judge(read) : Seen::Unread;
        if (check)
            seenBy.insert(check, seen);
        if (check && seen != Seen::Unread)
            taken.append({check, seen});
        else if (check && check->m_outcome.labelNow && !check->m_outcome.labelNow().isEmpty()
                 && check->m_outcome.labelNow() != check->m_outcome.label) {
            // a read of something else named the target (a card read by its chip): said later
            holdVerdicts();
            check->followLabel();
        }
    }
    if (taken.isEmpty())
        return;
    // what they conclude is told once the caller is back in the event loop, never inside its call
    holdVerdicts();
    // What a first call watched may take for its own landing
    for (auto &[check, seen] : taken) {
        if (!check || seen != Seen::Effect || !check->m_watched)
            continue;
        // another call of it on the target (a later call sent while it is watched) may have made
        // it: nothing is told, its count waits for that call's landing (takenInByWatched); nor once
        // another own call on what it reads landed beside it: it stays in doubt
        if (check->sameRoadLive() || check->m_othersLanded) {
            seen = Seen::NoEffect;
            seenBy.insert(check, seen);
            continue;
        }
        // beside its repeat without an answer: a read the repeat's check takes for a change made
        // elsewhere may be both landing or another desk's change of the same size; the first call's
        // landing is never told on it, its count moves on from the read
        const PendingOutcome *repeat = byCallId(check->m_pairedWith);
        const Seen repeatSaw = repeat ? seenBy.value(repeat, Seen::Unread) : Seen::Unread;
        if (repeatSaw == Seen::NoEffect || repeatSaw == Seen::Elsewhere) {
            seen = Seen::Elsewhere;
            seenBy.insert(check, seen);
            if (check->m_outcome.rebase)
                check->m_outcome.rebase(read);
        }
    }
    // what the other checks found may tell an effect shown before apart from theirs
    const QSet<const PendingOutcome *> toldElsewhere = tellShadowsApart(read.seq, seenBy, claims);
    // A change another call of this terminal may have made is not this call's effect: the read is
    // a change made elsewhere, the check's new baseline. The effects seen are then known landed.
    // every check decides on the same read before any is rebased
    QList<QPair<QPointer<PendingOutcome>, Shadow>> shadowed;
    QList<QPointer<PendingOutcome>> counted;
    for (auto &[check, seen] : taken) {
        if (!check || seen != Seen::Effect || !check->judging())
            continue;
        // the other call's effect this read shows explains what it shows of this one's too: a
        // change made elsewhere, not a shadow again (the repeat asks as usual)
        if (toldElsewhere.contains(check)) {
            seen = Seen::Elsewhere;
            counted.append(check);
            continue;
        }
        const Shadow by = check->othersMayShow(read.seq, seenBy, claims);
        if (by.any()) {
            shadowed.append({check, by});
            seen = Seen::Elsewhere;
        }
    }
    for (const auto &[check, by] : qAsConst(shadowed)) {
        if (check)
            check->shadowBy(by, read.seq, claims, read);
    }
    for (const QPointer<PendingOutcome> &check : qAsConst(counted)) {
        if (check)
            check->countElsewhere(read.seq, claims, read);
    }
    for (const auto &[check, seen] : qAsConst(taken)) {
        if (check && seen == Seen::Effect) {
            check->landedFor(read.seq - 1);
            if (!check->m_watched)
                check->takenInByWatched({});
        }
    }
    for (const auto &[check, seen] : qAsConst(taken)) {
        // an earlier verdict may have settled or replaced it
        if (!check || !check->judging())
            continue;
        // the calls known landed before this read went out are in what it read from now on, in its
        // baseline when it has one; a state (the room no longer open) keeps the doubt
        const quint64 seq = read.seq;
        const bool based = bool(check->m_outcome.rebase);
        check->m_landed.erase(std::remove_if(check->m_landed.begin(), check->m_landed.end(),
                                             [seq, based](const Landed &l) { return based && l.known < seq; }),
                              check->m_landed.end());
        check->takeRead(read.seq, seen);
    }
}

void PendingOutcome::takeRead(quint64 seq, Seen seen)
{
    followLabel();
    const bool read = seen != Seen::Unread;
    // A read older than the last one that read the target says nothing (a baseline never moves
    // back); one older only than reads that failed still tells what it found: its effect is the
    // effect, though the verdict stays the last read's.
    if (seq < (read ? m_lastReadSeq : m_lastSeq))
        return;
    const bool last = seq >= m_lastSeq;
    if (last) {
        m_lastSeq = seq;
        m_lastRead = read;
    }
    if (read) {
        m_lastReadSeq = seq;
        noteMemo();
    }
    if (seen == Seen::Effect) {
        effectSeen();
        return;
    }
    if (!last) {
        if (seen == Seen::Elsewhere)
            foundElsewhere();
        return;
    }
    if (probing()) {
        // only the last step decides that the effect never came
        if (seen == Seen::Elsewhere)
            seenElsewhere();
        return;
    }
    if (m_state == Unconfirmed)
        takeUnconfirmedRead(seen);
}

// A change made elsewhere found by a read older than the last one (which failed): counted, so a
// repeat confirmed before it asks again, the verdict left to the last read.
void PendingOutcome::foundElsewhere()
{
    if (probing()) {
        seenElsewhere();
        return;
    }
    ++m_elsewhereSeen;
    if (!m_changed) {
        m_changed = true;
        store();
    }
}

// Unconfirmed: its note follows the last read (unread, unconfirmed, changed elsewhere).
void PendingOutcome::takeUnconfirmedRead(Seen seen)
{
    switch (seen) {
    case Seen::Elsewhere: {
        ++m_elsewhereSeen;
        const bool first = !m_changed || m_unread;
        m_changed = true;
        m_unread = false;
        if (first) {
            store();
            qWarning().noquote() << "pending outcome:" << m_operation << logTarget()
                                 << "read again: changed by another operation, unconfirmed";
        }
        tellElsewhere(first);
        return;
    }
    case Seen::NoEffect:
        if (!m_unread)
            return;
        m_unread = false;
        store();
        qWarning().noquote() << "pending outcome:" << m_operation << logTarget()
                             << "read again after the server came back: not seen, unconfirmed";
        tell([this] {
            tellState();
            emit PendingRegistry::instance()->changed(m_operation, m_target);
        });
        return;
    case Seen::Unread:
        if (m_unread)
            return;
        m_unread = true;
        store();
        qWarning().noquote() << "pending outcome:" << m_operation << logTarget()
                             << "read again: the server could not be read, unread";
        tell([this] { emit PendingRegistry::instance()->changed(m_operation, m_target); });
        return;
    case Seen::Effect:
        break;
    }
}

}   // namespace orv
