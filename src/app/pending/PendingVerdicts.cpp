// What checks conclude and what they say: the effect seen (done), never seen (unconfirmed or
// unread), changed elsewhere, and the texts of each. Held while a road runs: a watched road (from
// its admission) and a call whose read a check judged hold them until control is back in the event
// loop where they began; the state changes at once, what is said and done about it waits and is
// told then, in order, as the program's own work.

#include "app/pending/PendingCheck.h"
#include "app/pending/PendingShared.h"

#include "common/MyMessage.h"
#include "net/BackgroundCalls.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEvent>
#include <QInputEvent>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <QTimer>

namespace orv {

using namespace pendingpiece;

namespace {

QString headingOf(const QString &title, const QString &label)
{
    return label.isEmpty() ? title : QStringLiteral("%1（%2）").arg(title, label);
}

}   // namespace

QString pending::unreadAnswered(const QString &label)
{
    return QStringLiteral("无法核对操作结果（服务器有应答，但其中没有%1）")
        .arg(label.isEmpty() ? QStringLiteral("该操作的对象") : label);
}

QString pending::landedTwice(const QString &done, int times)
{
    return QStringLiteral("%1（上次未确认的提交也已完成，连同再次提交共%2次），请核对").arg(done).arg(times);
}

QString pending::elsewhereDefault(const QString &label)
{
    return QStringLiteral("%1已被其他操作改变，请核对后再操作").arg(label);
}

int &pendingpiece::holds()
{
    static int held = 0;
    return held;
}

// One road's wait on the verdicts. It goes when control is back in the event loop at the level
// that made it: deleted later (the nested waits of the road do not delete it), or sooner when that
// loop (or one below it) delivers the next event of its own: a timer, a posted call or event, the
// window system's input. Deleted later alone, a hold made in one step of a pass would wait for a
// dialog that the next step of the same pass opens (a delayed prompt's timer, a touch) until that
// dialog closes: the deferred delete is judged by the depth of the stack, and the dialog's loop runs
// as deep as the call that made the hold, though that call has returned. Those events reach a loop
// only between its steps (the program waits in event loops only, never processes events inside a
// step), so a loop at the hold's level that delivers one has finished the call that made it.
class VerdictHold : public QObject
{
public:
    VerdictHold()
        : QObject(PendingRegistry::instance())
        , m_level(QThread::currentThread()->loopLevel())
    {
        ++pendingpiece::holds();
        if (!s_releaser)
            s_releaser = new Releaser;
        s_live.append(this);
    }
    ~VerdictHold() override
    {
        s_live.removeOne(this);
        if (--pendingpiece::holds() == 0)
            QMetaObject::invokeMethod(PendingRegistry::instance(), &PendingOutcome::tellAllHeld,
                                      Qt::QueuedConnection);
    }

private:
    // Watches the events the application delivers while any hold is live.
    class Releaser : public QObject
    {
    public:
        Releaser()
            : QObject(PendingRegistry::instance())
        {
            QCoreApplication::instance()->installEventFilter(this);
        }

    protected:
        // An event only a loop delivers between its steps: never sent from inside one. (A window
        // shown inside a step gets the window system's geometry events at once: input only.)
        static bool loopsOwn(const QEvent &event)
        {
            const QEvent::Type type = event.type();
            return type == QEvent::Timer || type == QEvent::MetaCall || type >= QEvent::User
                || (event.spontaneous() && dynamic_cast<const QInputEvent *>(&event));
        }

        bool eventFilter(QObject *, QEvent *event) override
        {
            if (s_live.isEmpty() || !loopsOwn(*event))
                return false;
            const int level = QThread::currentThread()->loopLevel();
            const QList<VerdictHold *> live = s_live;
            for (VerdictHold *hold : live) {
                if (hold->m_level >= level)
                    delete hold;
            }
            return false;
        }
    };

    const int m_level;
    static inline QList<VerdictHold *> s_live;
    static inline Releaser *s_releaser = nullptr;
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


QString PendingOutcome::heading() const
{
    return headingOf(m_title, m_outcome.label);
}

QString PendingOutcome::stateNote() const
{
    switch (m_state) {
    case Sending:
    case Done:
    case Watched:
        return QString();
    case Checking:
        return pending::kChecking;
    case Elsewhere:
        return elsewhereNote();
    case Unconfirmed:
        break;
    }
    if (m_unread)
        return m_silent ? pending::kUnread : pending::unreadAnswered(m_outcome.label);
    return m_changed ? elsewhereNote() : pending::kUnconfirmed;
}

void PendingOutcome::tellState() const
{
    // changed elsewhere informs; unconfirmed and unread ask the clerk to look
    MyMessage::getInstance()->tellLater(QStringLiteral("%1：%2").arg(heading(), stateNote()),
                                        m_changed && !m_unread ? MyMessage::Info : MyMessage::Error);
}

QString PendingOutcome::elsewhereNote() const
{
    const QString label = m_outcome.label.isEmpty() ? heading() : m_outcome.label;
    return m_outcome.elsewhereText.isEmpty() ? pending::elsewhereDefault(label) : m_outcome.elsewhereText;
}

void PendingOutcome::effectSeen()
{
    m_stepTimer->stop();
    m_pushTimer->stop();
    m_slowTimer->stop();
    // a first call watched after its repeat says so itself (sayLandedTwice): no receipt was due
    if (!m_watched)
        qWarning().noquote() << "pending outcome:" << m_operation << logTarget() << "done at the server"
                             << (m_outcome.receipt.isEmpty() ? QString() : QStringLiteral("(no receipt printed)"));
    // a road runs (a question may be open on it), or a call that read has not returned: nothing
    // may be sent now, it is said afterwards
    if (holds() > 0)
        m_state = Done;
    tell([this] { sayDone(); });
}

void PendingOutcome::sayDone()
{
    if (m_watched) {
        sayLandedTwice();
        return;
    }
    const QString done = m_outcome.doneText.isEmpty()
        ? QStringLiteral("%1已完成").arg(heading())
        : m_outcome.doneText;
    const QString note = m_outcome.receipt.isEmpty() ? done : QStringLiteral("%1，%2").arg(done, m_outcome.receipt);
    // done is good news, the receipt not printed a note on it
    MyMessage::getInstance()->tellLater(note, MyMessage::Success);
    const QString operation = m_operation;
    const QString target = m_target;
    const QPointer<QObject> owner = m_owner;
    const std::function<void()> then = m_outcome.onEffect;
    remove();
    if (owner && then)
        then();
    emit PendingRegistry::instance()->effectSeen(operation, target, note);
}

// The first call of a confirmed repeat landed too: said as the bad news it is, and nothing else
// (the screen took the repeat as done, and the target's watches hear no effect of it).
void PendingOutcome::sayLandedTwice()
{
    const QString done = m_outcome.doneText.isEmpty() ? QStringLiteral("%1已完成").arg(heading()) : m_outcome.doneText;
    qWarning().noquote() << "pending outcome:" << m_operation << logTarget()
                         << "the first call landed after its confirmed repeat: done" << m_repeatsLanded + 1 << "times";
    MyMessage::getInstance()->tellLater(pending::landedTwice(done, m_repeatsLanded + 1), MyMessage::Error);
    remove();
}

// The schedule ended without the effect: the last read decides between unconfirmed and unread.
void PendingOutcome::neverSeen()
{
    m_state = Unconfirmed;
    m_unread = !m_lastRead;
    m_stepTimer->stop();
    m_pushTimer->stop();
    readSlowly();
    store();   // it still guards a repeat after a restart
    qWarning().noquote() << "pending outcome:" << m_operation << logTarget()
                         << (m_unread ? "the server could not be read by the last check: unconfirmed"
                                      : "not seen at the server by the last check: unconfirmed");
    tellUnconfirmed(Say::State);
}

// The target changed otherwise: said once; the check goes on (its own late effect may still show)
// and a repeat asks first meanwhile.
void PendingOutcome::seenElsewhere()
{
    ++m_elsewhereSeen;
    const bool first = m_state != Elsewhere;
    if (first) {
        m_state = Elsewhere;
        store();
        qWarning().noquote()
            << "pending outcome:" << m_operation << logTarget()
            << "the target was changed by another operation: still checking, a repeat asks first";
    }
    tellElsewhere(first);
}

// Said once per check; the view model hears every change made elsewhere (it rebases on it).
void PendingOutcome::tellElsewhere(bool first)
{
    tell([this, first] {
        if (first)
            MyMessage::getInstance()->tellLater(elsewhereNote(), MyMessage::Info);
        const QPointer<PendingOutcome> self(this);
        if (m_owner && m_outcome.onElsewhere)
            m_outcome.onElsewhere();
        if (first && self)
            emit PendingRegistry::instance()->changed(m_operation, m_target);
    });
}

// The check now stands unconfirmed: said as it reads when told, the view model told.
void PendingOutcome::tellUnconfirmed(Say say)
{
    tell([this, say] {
        if (say == Say::State)
            tellState();
        else if (say == Say::Elsewhere)
            MyMessage::getInstance()->tellLater(elsewhereNote(), MyMessage::Info);
        const QPointer<PendingOutcome> self(this);
        if (m_owner && m_outcome.onNoEffect)
            m_outcome.onNoEffect();
        if (self)
            emit PendingRegistry::instance()->changed(m_operation, m_target);
    });
}

// Changed elsewhere and its own effect not seen by its end: it stays unconfirmed (a repeat asks
// first) and reads again at the slow pace, so its own effect landing later is still said. Its last
// read failed: it is unread, and says so.
void PendingOutcome::settleElsewhere(bool said)
{
    m_state = Unconfirmed;
    m_changed = true;
    m_unread = !m_lastRead;
    m_stepTimer->stop();
    m_pushTimer->stop();
    readSlowly();
    store();
    qWarning().noquote() << "pending outcome:" << m_operation << logTarget()
                         << (m_unread ? "changed by another operation, the server could not be read by the last"
                                        " check: unconfirmed, read again at a slow pace"
                                      : "changed by another operation, own effect not seen by the last check:"
                                        " unconfirmed, read again at a slow pace");
    tellUnconfirmed(m_unread ? Say::State : said ? Say::Nothing : Say::Elsewhere);
}

}   // namespace orv
