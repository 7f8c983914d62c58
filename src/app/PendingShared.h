#pragma once

// What the files of the pending piece share among themselves; screens include app/PendingOutcome.h.

#include <QHash>
#include <QString>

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
inline bool unconfirmedState(const QString &state)
{
    return state == kStateUnconfirmed || state == kStateUnread || state == kStateChangedElsewhere;
}

}   // namespace pendingpiece
}   // namespace orv
