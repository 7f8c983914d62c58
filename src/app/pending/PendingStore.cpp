// The store of the checks and their restorers: every watched call is written ahead to the local
// store (one row per operation and target), its row follows the check's state, and after a restart
// the rows come back through the restorer their kind registered, in the state they were stored in.

#include "app/pending/PendingCheck.h"
#include "app/pending/PendingShared.h"

#include "common/LocalSettings.h"

#include <QDebug>
#include <QJsonArray>

namespace orv {

using namespace pendingpiece;

namespace {

// The calls of this terminal known landed on what a check reads, not yet in a read it took.
const QString kLandedCalls = QStringLiteral("landedCalls");
// A read showed its effect where another call of this terminal may have made it.
const QString kEffectMayShow = QStringLiteral("effectMayShow");
// A first call watched: the repeats its baseline took in.
const QString kRepeatsLanded = QStringLiteral("repeatsLanded");
// The other of a first call watched and its confirmed repeat, both in doubt.
const QString kPairedWith = QStringLiteral("pairedWith");
// The check's call id, which the others' rows name it by.
const QString kCallId = QStringLiteral("callId");
// A first call watched that another own call landed beside: it stays in doubt.
const QString kOthersLanded = QStringLiteral("othersLanded");

// Filled by the screen groups' Register::init.
QHash<QString, PendingOutcome::Restorer> &restorers()
{
    static QHash<QString, PendingOutcome::Restorer> registered;
    return registered;
}

// Counts the checks held in memory by `held` and the stored ones not held by their state.
int countChecks(const std::function<bool(const PendingOutcome &)> &held,
                const std::function<bool(const QString &state)> &stored)
{
    int count = 0;
    for (const PendingOutcome *check : PendingOutcome::all())
        count += held(*check);
    for (const StoredCheck &row : storedChecks())
        count += !PendingOutcome::find(row.operation, row.target) && stored(row.state);
    return count;
}

}   // namespace

const QString PendingOutcome::kHeld = QStringLiteral("held");

void PendingOutcome::addRestorer(const QString &kind, Restorer restorer)
{
    restorers().insert(kind, std::move(restorer));
}

int PendingOutcome::restoreStored()
{
    const qint64 wallNow = now();
    int restored = 0;
    for (StoredCheck stored : storedChecks()) {
        if (stored.state == kHeld || find(stored.operation, stored.target))
            continue;
        const QJsonArray landed = stored.memo.value(kLandedCalls).toArray();
        stored.memo.remove(kLandedCalls);
        // true where a call no read tells apart explains the effect, else the checks it waits for
        const QJsonValue shadow = stored.memo.value(kEffectMayShow);
        stored.memo.remove(kEffectMayShow);
        const int repeatsLanded = stored.memo.value(kRepeatsLanded).toInt();
        stored.memo.remove(kRepeatsLanded);
        const QString pairedWith = stored.memo.value(kPairedWith).toString();
        stored.memo.remove(kPairedWith);
        const QString callId = stored.memo.value(kCallId).toString();
        stored.memo.remove(kCallId);
        const bool othersLanded = stored.memo.value(kOthersLanded).toBool();
        stored.memo.remove(kOthersLanded);
        // a first call watched keeps its row apart from its target's guard
        const bool watched = stored.state == kStateWatched;
        const QString target = watched ? stored.target.section(QLatin1Char('\n'), 0, 0) : stored.target;
        const Restorer restorer = restorers().value(stored.kind);
        Outcome outcome = restorer ? restorer(target, stored.memo) : Outcome();
        if (watched && (!restorer || wallNow - stored.startedMs > kGuardsForMs)) {
            qWarning().noquote() << "pending outcome:" << stored.operation << logTargetOf(target)
                                 << "a first call watched, a day old or without a way to check it: dropped";
            dropStoredCheck(stored.operation, stored.target);
            continue;
        }
        if (wallNow - stored.startedMs > kGuardsForMs) {
            if (outcome.keepsMemo) {
                qWarning().noquote() << "pending outcome:" << stored.operation << logTargetOf(stored.target)
                                     << "stored a day ago or more: no longer guarded, its memo held";
                stored.state = kHeld;
                storeCheck(stored);
            } else {
                qWarning().noquote() << "pending outcome:" << stored.operation << logTargetOf(stored.target)
                                     << "stored a day ago or more: dropped";
                dropStoredCheck(stored.operation, stored.target);
            }
            continue;
        }
        outcome.label = stored.label;
        outcome.kind = stored.kind;
        outcome.memo = stored.memo;
        outcome.request = stored.request;
        PendingOutcome *check =
            add(stored.operation, stored.title, target, std::move(outcome), nullptr, stored.startedMs, watched);
        // calls numbered before the restart: every read after it may hold them
        for (const QJsonValue &claims : landed)
            check->m_landed.append({0, 0, claims.toVariant().toStringList(), {}, false});
        check->m_shadowedBy = shadow.toVariant().toStringList();
        check->m_shadowUntold = shadow.toBool();
        check->m_shadowed = check->m_shadowUntold || !check->m_shadowedBy.isEmpty();
        check->m_repeatsLanded = repeatsLanded;
        // a first call watched doubts its landing for good once another own call landed beside it
        // (the landed calls a read has taken in since are no longer in the row)
        check->m_othersLanded = watched && (othersLanded || !landed.isEmpty());
        check->m_pairedWith = pairedWith;
        if (!callId.isEmpty())
            check->m_callId = callId;
        ++restored;
        const bool reads = check->m_outcome.reads();
        if (watched) {
            check->m_state = Watched;
            qWarning().noquote() << "pending outcome:" << stored.operation << check->logTarget()
                                 << "a first call watched before a restart: read again at a slow pace";
            check->listenForPushes();
            check->readSlowly();
        } else if (!reads || unconfirmedState(stored.state)) {
            // it guards the repeat as it did, and reads again at the slow pace when it can
            check->m_state = Unconfirmed;
            check->m_unread = reads && stored.state == kStateUnread;
            check->m_changed = reads && stored.state == kStateChangedElsewhere;
            check->m_lastRead = !check->m_unread;
            qWarning().noquote() << "pending outcome:" << stored.operation << check->logTarget()
                                 << (!reads ? "stored before a restart, no way to check it: unconfirmed"
                                            : "stored unconfirmed before a restart: guarded, read again at a slow pace");
            check->readSlowly();
        } else {
            qWarning().noquote() << "pending outcome:" << stored.operation << check->logTarget()
                                 << "stored before a restart, checking the server again";
            if (stored.state == kStateElsewhere)
                check->m_state = Elsewhere;
            check->store();   // a row still "sending" is a check now
            check->listenForPushes();
            check->scheduleNext();
        }
        emit PendingRegistry::instance()->changed(stored.operation, stored.target);
    }
    return restored;
}

int PendingOutcome::runningCount()
{
    return countChecks(
        [](const PendingOutcome &check) {
            return check.state() == Sending || check.state() == Checking || check.state() == Elsewhere;
        },
        [](const QString &state) { return state != kHeld && state != kStateWatched && !unconfirmedState(state); });
}

int PendingOutcome::unconfirmedCount()
{
    return countChecks([](const PendingOutcome &check) { return check.state() == Unconfirmed; },
                       &unconfirmedState);
}

int PendingOutcome::unreadCount()
{
    return countChecks([](const PendingOutcome &check) { return check.unread(); },
                       [](const QString &state) { return state == kStateUnread; });
}

StoredCheck PendingOutcome::row(const QString &state) const
{
    StoredCheck stored;
    stored.operation = m_operation;
    stored.target = storedTarget();
    stored.title = m_title;
    stored.label = m_outcome.label;
    stored.kind = m_outcome.kind;
    stored.state = state;
    stored.request = m_outcome.request;
    stored.memo = m_outcome.memo;
    stored.memo.remove(kLandedCalls);
    stored.memo.remove(kEffectMayShow);
    stored.memo.remove(kRepeatsLanded);
    stored.memo.remove(kPairedWith);
    stored.memo.remove(kCallId);
    stored.memo.remove(kOthersLanded);
    stored.memo.insert(kCallId, m_callId);
    if (m_othersLanded)
        stored.memo.insert(kOthersLanded, true);
    if (!m_pairedWith.isEmpty())
        stored.memo.insert(kPairedWith, m_pairedWith);
    if (m_repeatsLanded > 0)
        stored.memo.insert(kRepeatsLanded, m_repeatsLanded);
    if (m_shadowed)
        stored.memo.insert(kEffectMayShow, m_shadowUntold ? QJsonValue(true)
                                                          : QJsonValue(QJsonArray::fromStringList(m_shadowedBy)));
    if (!m_landed.isEmpty()) {
        QJsonArray landed;
        for (const Landed &l : m_landed)
            landed.append(QJsonArray::fromStringList(l.claims));
        stored.memo.insert(kLandedCalls, landed);
    }
    stored.startedMs = m_startedAtMs;
    return stored;
}

void PendingOutcome::store() const
{
    QString state;
    switch (m_state) {
    case Sending:
        state = kStateSending;
        break;
    case Checking:
    case Done:   // its row goes once the effect is said
        state = kStateChecking;
        break;
    case Elsewhere:
        state = kStateElsewhere;
        break;
    case Unconfirmed:
        state = m_unread ? kStateUnread : m_changed ? kStateChangedElsewhere : kStateUnconfirmed;
        break;
    case Watched:
        break;
    }
    if (m_watched)
        state = kStateWatched;   // also once its effect is seen, until it is said
    if (!storeCheck(row(state)))
        qWarning().noquote() << "pending outcome:" << m_operation << logTarget() << "could not be stored";
}

// A read moved what the check keeps (a baseline rebased): the stored row follows.
void PendingOutcome::noteMemo()
{
    if (!m_outcome.memoNow)
        return;
    const QJsonObject memo = m_outcome.memoNow();
    if (memo == m_outcome.memo)
        return;
    m_outcome.memo = memo;
    store();
    // the pages of the target show their own call's baseline, not a first call's watched
    if (!m_watched)
        emit PendingRegistry::instance()->memoMoved(m_operation, m_target, memo);
}

void PendingOutcome::followLabel()
{
    if (!m_outcome.labelNow)
        return;
    const QString label = m_outcome.labelNow();
    if (label.isEmpty() || label == m_outcome.label)
        return;
    const QString before = m_outcome.label;
    m_outcome.label = label;
    if (!before.isEmpty()) {
        m_outcome.doneText.replace(before, label);
        m_outcome.elsewhereText.replace(before, label);
    }
    store();
    tell([this] { emit PendingRegistry::instance()->changed(m_operation, m_target); });
}

void PendingOutcome::end()
{
    // a first call watched holds nothing back: its repeat was done
    if (!m_outcome.keepsMemo || !registered() || m_watched) {
        remove();
        return;
    }
    // a row that could not be rewritten stays as it was: it still holds the memo
    if (!storeCheck(row(kHeld)))
        qWarning().noquote() << "pending outcome:" << m_operation << logTarget() << "could not be stored";
    remove(false);
}

}   // namespace orv
