// What checks conclude, held while a road runs: a watched road (from its admission) and a call
// whose read a check judged hold them until control is back in the event loop where they began;
// the state changes at once, what is said and done about it waits and is told then, in order, as
// the program's own work.

#include "app/PendingCheck.h"
#include "app/PendingShared.h"

#include "net/BackgroundCalls.h"

#include <QList>
#include <QMetaObject>
#include <QPointer>

namespace orv {

int &pendingpiece::holds()
{
    static int held = 0;
    return held;
}

// One road's wait on the verdicts: deleted later, so it goes when control is back in the event
// loop at the level that made it (the nested waits of the road do not delete it).
class VerdictHold : public QObject
{
public:
    VerdictHold()
        : QObject(PendingRegistry::instance())
    {
        ++pendingpiece::holds();
    }
    ~VerdictHold() override
    {
        if (--pendingpiece::holds() == 0)
            QMetaObject::invokeMethod(PendingRegistry::instance(), &PendingOutcome::tellAllHeld,
                                      Qt::QueuedConnection);
    }
};

void PendingOutcome::holdVerdicts()
{
    (new VerdictHold)->deleteLater();
}

void PendingOutcome::tellAllHeld()
{
    QList<QPointer<PendingOutcome>> checks;
    for (PendingOutcome *check : qAsConst(pendingpiece::checks()))
        checks << check;
    for (const QPointer<PendingOutcome> &check : qAsConst(checks)) {
        if (pendingpiece::holds() > 0)
            return;   // a road began meanwhile: the rest waits for it
        if (check)
            check->tellHeld();
    }
}

namespace {

// What a verdict does (a page loaded again when a check saw its effect, say) is the program's own
// work, whatever loop it runs in: its calls let the operator's input through their waits and ask
// no supervisor, as a probe's.
void asOwnWork(const std::function<void()> &effect)
{
    const BackgroundCalls own(BackgroundCalls::LetInputThrough);
    effect();
}

}   // namespace

void PendingOutcome::tell(std::function<void()> effect)
{
    if (pendingpiece::holds() > 0 && registered())
        m_told.append(std::move(effect));
    else
        asOwnWork(effect);
}

void PendingOutcome::tellHeld()
{
    const QPointer<PendingOutcome> self(this);
    while (self && !m_told.isEmpty() && registered()) {
        const std::function<void()> effect = m_told.takeFirst();
        asOwnWork(effect);
    }
}

}   // namespace orv
