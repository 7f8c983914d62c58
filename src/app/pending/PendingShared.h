#pragma once

// What the files of the pending piece share among themselves; screens include app/pending/PendingOutcome.h.

#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

#include "app/pending/PendingChanges.h"

namespace orv {

class PendingOutcome;

namespace pendingpiece {

// The checks in memory, by operation + '\n' + target.
QHash<QString, PendingOutcome *> &checks();
inline QString keyOf(const QString &operation, const QString &target)
{
    return operation + QLatin1Char('\n') + target;
}
// Roads running whose verdicts wait (PendingOutcome::holdVerdicts).
int &holds();
// Forgets the calls no check watches that ended without an answer (a restart, tests).
void forgetLooseCalls();

// The schedule's clock: ms since the first call, whatever the wall clock does.
qint64 nowMs();
// The probe times after the time-out (ms, ascending; the last one decides), how often a check that
// has not seen its effect by then reads again, and the wall clock set for tests (empty: the
// system's); PendingKnobs.h moves them.
QVector<int> schedule();
int slowPace();
const std::function<qint64()> &wallClock();
// A push probes after this, so that a burst of pushes is one probe.
constexpr int kPushProbeDelayMs = 200;

// A call of this terminal on what a check reads, landed while the check lives: when it went out,
// the last call out by the time it was known landed, and what it may have changed.
struct Landed
{
    quint64 sent;
    quint64 known;
    QStringList claims;     // its parts in this check's scope
    QJsonObject identity;   // what its answer told apart ({}: nothing)
    bool apart = false;     // ... taken out of a read into the baseline
};

// What a call may change as it stood before a read was judged: the parts its effect is seen
// in (a desk's follow its baseline) and everything it may change.
struct Claim
{
    QStringList effect;
    Changes all;
};

// A check older than this no longer guards: nobody can still repeat it by mistake.
constexpr qint64 kGuardsForMs = 24 * 3600 * 1000;

// The states a check is stored in.
inline const QString kStateSending = QStringLiteral("sending");
inline const QString kStateChecking = QStringLiteral("checking");
inline const QString kStateElsewhere = QStringLiteral("elsewhere");
inline const QString kStateUnconfirmed = QStringLiteral("unconfirmed");
inline const QString kStateUnread = QStringLiteral("unread");
// Changed elsewhere by the end of its schedule, its own effect not seen.
inline const QString kStateChangedElsewhere = QStringLiteral("elsewhereUnconfirmed");
// A first call watched after its confirmed repeat landed.
inline const QString kStateWatched = QStringLiteral("watched");
inline bool unconfirmedState(const QString &state)
{
    return state == kStateUnconfirmed || state == kStateUnread || state == kStateChangedElsewhere;
}

}   // namespace pendingpiece
}   // namespace orv
