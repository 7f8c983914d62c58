#include "app/PendingOutcome.h"

#include "app/MainClass.h"
#include "common/CardMask.h"
#include "common/LocalSettings.h"
#include "common/MyMessage.h"
#include "net/BackgroundCalls.h"
#include "net/NetServer.h"

#include <QDateTime>
#include <QDebug>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonDocument>
#include <QTimer>

#include <utility>

namespace orv {

namespace {

QVector<int> s_schedule;                     // empty: the default
int s_slowPace = 0;                          // 0: the default
QHash<QString, PendingOutcome *> s_checks;   // operation + '\n' + target
// Filled by the screen groups' Register::init.
QHash<QString, PendingOutcome::Restorer> &restorers()
{
    static QHash<QString, PendingOutcome::Restorer> registered;
    return registered;
}
QElapsedTimer s_clock;

// A stored check older than this is dropped at a restart: nobody can still repeat it by mistake.
constexpr qint64 kStoredForMs = 24 * 3600 * 1000;
const QString kStateSending = QStringLiteral("sending");
const QString kStateChecking = QStringLiteral("checking");
const QString kStateElsewhere = QStringLiteral("elsewhere");
const QString kStateUnconfirmed = QStringLiteral("unconfirmed");
const QString kStateUnread = QStringLiteral("unread");
// Changed elsewhere by the end of its schedule, its own effect not seen.
const QString kStateChangedElsewhere = QStringLiteral("elsewhereUnconfirmed");
// An unread or changed verdict reads again this often while the program runs.
constexpr int kSlowPaceMs = 60 * 1000;

QString keyOf(const QString &operation, const QString &target)
{
    return operation + QLatin1Char('\n') + target;
}

qint64 nowMs()
{
    if (!s_clock.isValid())
        s_clock.start();
    return s_clock.elapsed();
}

QString headingOf(const QString &title, const QString &label)
{
    return label.isEmpty() ? title : QStringLiteral("%1（%2）").arg(title, label);
}

// A push probes after this, so that a burst of pushes is one probe.
constexpr int kPushProbeDelayMs = 200;

// Roads running whose verdicts wait (holdVerdicts).
int s_holds = 0;

bool unconfirmedState(const QString &state)
{
    return state == kStateUnconfirmed || state == kStateUnread || state == kStateChangedElsewhere;
}

}   // namespace

const QString PendingOutcome::kHeld = QStringLiteral("held");

QString pending::elsewhereDefault(const QString &label)
{
    return QStringLiteral("%1已被其他操作改变，请核对后再操作").arg(label);
}

Outcome &Outcome::sent(const QString &path, const QJsonObject &data)
{
    const QString shown =
        NetWorkUtls::maskSecrets(QString::fromUtf8(QJsonDocument(data).toJson(QJsonDocument::Compact)));
    request = QJsonObject{{QStringLiteral("path"), path},
                          {QStringLiteral("data"), QJsonDocument::fromJson(shown.toUtf8()).object()}};
    return *this;
}

TopicTest topicIs(const QString &topic)
{
    return [topic](const QString &t) { return t == topic; };
}

TopicTest topicStartsWith(const QString &prefix)
{
    return [prefix](const QString &t) { return t.startsWith(prefix); };
}

// ---------------------------------------------------------------------------------------------
// the registry

PendingRegistry *PendingRegistry::instance()
{
    static PendingRegistry *registry = new PendingRegistry;
    return registry;
}

// One road's wait on the verdicts: deleted later, so it goes when control is back in the event
// loop at the level that made it (the nested waits of the road do not delete it).
class VerdictHold : public QObject
{
public:
    VerdictHold()
        : QObject(PendingRegistry::instance())
    {
        ++s_holds;
    }
    ~VerdictHold() override
    {
        if (--s_holds == 0)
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
    for (PendingOutcome *check : qAsConst(s_checks))
        checks << check;
    for (const QPointer<PendingOutcome> &check : qAsConst(checks)) {
        if (s_holds > 0)
            return;   // a road began meanwhile: the rest waits for it
        if (check)
            check->tellHeld();
    }
}

void PendingOutcome::tell(std::function<void()> effect)
{
    if (s_holds > 0 && registered())
        m_told.append(std::move(effect));
    else
        effect();
}

void PendingOutcome::tellHeld()
{
    const QPointer<PendingOutcome> self(this);
    while (self && !m_told.isEmpty() && registered()) {
        const std::function<void()> effect = m_told.takeFirst();
        effect();
    }
}

PendingOutcome *PendingOutcome::find(const QString &operation, const QString &target)
{
    return s_checks.value(keyOf(operation, target), nullptr);
}

QList<PendingOutcome *> PendingOutcome::all()
{
    return s_checks.values();
}

QVector<int> PendingOutcome::defaultSchedule()
{
    return {0, 3000, 10000, 30000, 60000, 120000};
}

void PendingOutcome::setSchedule(QVector<int> msAfterTimeout)
{
    s_schedule = std::move(msAfterTimeout);
}

QVector<int> PendingOutcome::schedule()
{
    return s_schedule.isEmpty() ? defaultSchedule() : s_schedule;
}

void PendingOutcome::setSlowPace(int ms)
{
    s_slowPace = ms;
}

int PendingOutcome::slowPace()
{
    return s_slowPace > 0 ? s_slowPace : kSlowPaceMs;
}

void PendingOutcome::clearAll()
{
    const QList<PendingOutcome *> checks = s_checks.values();
    for (PendingOutcome *check : checks)
        check->remove();
    dropStoredChecks();
}

void PendingOutcome::forgetAll()
{
    const QList<PendingOutcome *> checks = s_checks.values();
    for (PendingOutcome *check : checks)
        check->remove(false);
}

void PendingOutcome::addRestorer(const QString &kind, Restorer restorer)
{
    restorers().insert(kind, std::move(restorer));
}

int PendingOutcome::restoreStored()
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    int restored = 0;
    for (StoredCheck stored : storedChecks()) {
        if (stored.state == kHeld || find(stored.operation, stored.target))
            continue;
        const Restorer restorer = restorers().value(stored.kind);
        Outcome outcome = restorer ? restorer(stored.target, stored.memo) : Outcome();
        if (now - stored.startedMs > kStoredForMs) {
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
            add(stored.operation, stored.title, stored.target, std::move(outcome), nullptr, stored.startedMs);
        ++restored;
        if (!check->m_outcome.probe || unconfirmedState(stored.state)) {
            // it guards the repeat as it did; nothing can read it, or only the slow reads go on
            check->m_state = Unconfirmed;
            check->m_unread = stored.state == kStateUnread;
            check->m_changed = stored.state == kStateChangedElsewhere;
            check->m_read = !check->m_unread;
            if (!check->m_outcome.probe)
                check->m_unread = check->m_changed = false;
            const bool slow = check->readsSlowly();
            qWarning().noquote() << "pending outcome:" << stored.operation << check->logTarget()
                                 << (!check->m_outcome.probe ? "stored before a restart, no way to check it: unconfirmed"
                                     : slow ? "stored unconfirmed before a restart: guarded, read again at a slow pace"
                                            : "stored unconfirmed before a restart: guarded");
            if (slow)
                check->m_slowTimer->start();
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

namespace {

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

int PendingOutcome::runningCount()
{
    return countChecks(
        [](const PendingOutcome &check) {
            return check.state() == Sending || check.state() == Checking || check.state() == Elsewhere;
        },
        [](const QString &state) { return state != kHeld && !unconfirmedState(state); });
}

int PendingOutcome::unconfirmedCount()
{
    return countChecks([](const PendingOutcome &check) { return check.state() == Unconfirmed; },
                       &unconfirmedState);
}

PendingOutcome *PendingOutcome::add(const QString &operation, const QString &title, const QString &target,
                                    Outcome outcome, QObject *owner, qint64 startedAtMs)
{
    auto *check = new PendingOutcome(operation, title, target, std::move(outcome), owner);
    check->m_startedAtMs = startedAtMs;
    s_checks.insert(keyOf(operation, target), check);
    return check;
}

PendingOutcome *PendingOutcome::beginSend(const QString &operation, const QString &title,
                                          const QString &target, Outcome outcome, QObject *owner)
{
    // the row written next replaces the old one's: the target is guarded throughout; the old check
    // waits aside, to come back if the server refuses this call
    PendingOutcome *old = find(operation, target);
    if (old)
        old->detach();
    PendingOutcome *check =
        add(operation, title, target, std::move(outcome), owner, QDateTime::currentMSecsSinceEpoch());
    check->m_predecessor = old;
    check->m_state = Sending;
    check->store();
    emit PendingRegistry::instance()->changed(operation, target);
    return check;
}

void PendingOutcome::sendEnded(SendEnd end)
{
    // a restart (forgetAll) may have taken the guard over meanwhile
    if (m_state != Sending || !registered()) {
        dropPredecessor();
        return;
    }
    if (end == SendEnd::Refused && m_predecessor) {
        // a confirmed repeat the server refused: the first call's outcome is as unknown as before
        PendingOutcome *old = m_predecessor;
        m_predecessor = nullptr;
        remove(false);
        old->reinstate();
        return;
    }
    dropPredecessor();
    if (end != SendEnd::Unknown) {
        remove();
        return;
    }
    m_state = Checking;
    m_startedMs = nowMs();   // the schedule runs from the time-out
    store();
    qWarning().noquote() << "pending outcome:" << m_operation << logTarget()
                         << "sent without an answer, checking the server";
    MyMessage::getInstance()->ShowError(QStringLiteral("%1：%2").arg(heading(), pending::kChecking));
    const QPointer<PendingOutcome> self(this);
    if (m_owner && m_outcome.onUnknown)
        m_outcome.onUnknown();
    if (!self)
        return;
    emit PendingRegistry::instance()->changed(m_operation, m_target);
    listenForPushes();
    scheduleNext();
}

PendingOutcome *PendingOutcome::begin(const QString &operation, const QString &title, const QString &target,
                                      Outcome outcome, QObject *owner)
{
    PendingOutcome *check = beginSend(operation, title, target, std::move(outcome), owner);
    const QPointer<PendingOutcome> self(check);
    check->sendEnded(SendEnd::Unknown);
    return self;
}

void PendingOutcome::detach()
{
    const QString key = keyOf(m_operation, m_target);
    if (s_checks.value(key) == this)
        s_checks.remove(key);
    m_stepTimer->stop();
    m_pushTimer->stop();
    m_slowTimer->stop();
    m_stepDue = false;
    m_pushDue = false;
    m_told.clear();
}

void PendingOutcome::reinstate()
{
    if (PendingOutcome *other = find(m_operation, m_target))
        other->remove(false);
    s_checks.insert(keyOf(m_operation, m_target), this);
    store();
    qWarning().noquote() << "pending outcome:" << m_operation << logTarget()
                         << "the repeat was refused: the first call is guarded again";
    if (probing())
        scheduleNext();
    else if (readsSlowly())
        m_slowTimer->start();
    emit PendingRegistry::instance()->changed(m_operation, m_target);
}

void PendingOutcome::dropPredecessor()
{
    if (!m_predecessor)
        return;
    m_predecessor->remove(false);
    m_predecessor = nullptr;
}

bool PendingOutcome::registered() const
{
    return s_checks.value(keyOf(m_operation, m_target)) == this;
}

StoredCheck PendingOutcome::row(const QString &state) const
{
    StoredCheck stored;
    stored.operation = m_operation;
    stored.target = m_target;
    stored.title = m_title;
    stored.label = m_outcome.label;
    stored.kind = m_outcome.kind;
    stored.state = state;
    stored.request = m_outcome.request;
    stored.memo = m_outcome.memo;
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
    }
    if (!storeCheck(row(state)))
        qWarning().noquote() << "pending outcome:" << m_operation << logTarget() << "could not be stored";
}

// ---------------------------------------------------------------------------------------------
// one check

PendingOutcome::PendingOutcome(const QString &operation, const QString &title, const QString &target,
                               Outcome outcome, QObject *owner)
    : QObject(PendingRegistry::instance())
    , m_operation(operation)
    , m_title(title)
    , m_target(target)
    , m_outcome(std::move(outcome))
    , m_owner(owner)
    , m_steps(schedule())
    , m_startedMs(nowMs())
    , m_stepTimer(new QTimer(this))
    , m_pushTimer(new QTimer(this))
    , m_slowTimer(new QTimer(this))
{
    m_slowTimer->setInterval(slowPace());
    connect(m_slowTimer, &QTimer::timeout, this, &PendingOutcome::readAgain);
    m_stepTimer->setSingleShot(true);
    connect(m_stepTimer, &QTimer::timeout, this, &PendingOutcome::onStep);
    m_pushTimer->setSingleShot(true);
    m_pushTimer->setInterval(kPushProbeDelayMs);
    connect(m_pushTimer, &QTimer::timeout, this, [this] { probeNow(); });
}

// Pushes of the outcome's topics probe sooner, once the check runs (a call still sending needs none).
void PendingOutcome::listenForPushes()
{
    if (!m_outcome.topics || m_listening)
        return;
    m_listening = true;
    connect(MainClass::getInstance(), &MainClass::mqttSignal, this, [this](const QString &topic, const QString &) {
        if (!probing() || !registered() || !m_outcome.topics(topic))
            return;
        if (m_probing)
            m_pushDue = true;
        else if (!m_pushTimer->isActive())
            m_pushTimer->start();
    });
}

PendingOutcome::~PendingOutcome() = default;

QString PendingOutcome::heading() const
{
    return headingOf(m_title, m_outcome.label);
}

QString PendingOutcome::stateNote() const
{
    switch (m_state) {
    case Sending:
    case Done:
        return QString();
    case Checking:
        return pending::kChecking;
    case Elsewhere:
        return elsewhereNote();
    case Unconfirmed:
        break;
    }
    return m_unread ? pending::kUnread : m_changed ? elsewhereNote() : pending::kUnconfirmed;
}

QString PendingOutcome::elsewhereNote() const
{
    const QString label = m_outcome.label.isEmpty() ? heading() : m_outcome.label;
    return m_outcome.elsewhereText.isEmpty() ? pending::elsewhereDefault(label) : m_outcome.elsewhereText;
}

QString PendingOutcome::logTarget() const
{
    return logTargetOf(m_target);
}

QString PendingOutcome::logTargetOf(const QString &target)
{
    // A room, an order or a staff number reads whole (the log handler masks a card uid or a known
    // number wherever it stands); the guest or card after a colon ("card:3A100029", a queue's guest)
    // shows the last four characters when it is longer, a room after "room:" reads whole.
    const int colon = target.indexOf(QLatin1Char(':'));
    if (colon < 0 || target.startsWith(QLatin1String("room:")))
        return target;
    return target.left(colon + 1) + maskCardNo(target.mid(colon + 1));
}

bool PendingOutcome::dayOld() const
{
    return QDateTime::currentMSecsSinceEpoch() - m_startedAtMs > kStoredForMs;
}

void PendingOutcome::expire()
{
    qWarning().noquote() << "pending outcome:" << m_operation << logTarget()
                         << (m_outcome.keepsMemo ? "a day old: no longer guarded, its memo held"
                                                 : "a day old: no longer guarded");
    end();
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
    if (m_probing) {
        m_stepDue = true;   // taken when the running probe returns
        return;
    }
    runProbe(true);
}

bool PendingOutcome::probeNow()
{
    if (!probing() || !registered())
        return false;
    if (m_probing) {
        m_pushDue = true;
        return false;
    }
    runProbe(false);
    return true;
}

// The probe waits for the server in a nested loop: timers and pushes go on meanwhile and only
// note what they would have done; the check may be dropped (clearAll) or replaced during the wait.
void PendingOutcome::runProbe(bool scheduled)
{
    const bool last = scheduled && m_nextStep >= m_steps.size() - 1;
    if (scheduled)
        ++m_nextStep;
    m_probing = true;
    const QPointer<PendingOutcome> self(this);
    Seen seen = Seen::Unread;
    if (m_outcome.probe) {
        // the program's own work: no supervisor is asked, the operator's touches go on meanwhile
        const BackgroundCalls background(BackgroundCalls::LetInputThrough);
        seen = m_outcome.probe();
    }
    if (!self)
        return;
    m_probing = false;
    m_read = m_read || seen != Seen::Unread;
    if (!probing() || !registered())
        return;
    noteMemo();
    if (seen == Seen::Effect) {
        effectSeen();
        return;
    }
    const bool saidElsewhere = m_state == Elsewhere;
    if (seen == Seen::Elsewhere) {
        seenElsewhere();
        if (!self || !probing())
            return;
    }
    if (last) {
        if (m_state == Elsewhere)
            settleElsewhere(saidElsewhere);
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
        m_pushTimer->start();
    }
}

// A probe moved what the check keeps (a baseline rebased): the stored row follows.
void PendingOutcome::noteMemo()
{
    if (!m_outcome.memoNow)
        return;
    const QJsonObject now = m_outcome.memoNow();
    if (now == m_outcome.memo)
        return;
    m_outcome.memo = now;
    store();
}

void PendingOutcome::effectSeen()
{
    m_stepTimer->stop();
    m_pushTimer->stop();
    m_slowTimer->stop();
    qWarning().noquote() << "pending outcome:" << m_operation << logTarget() << "done at the server"
                         << (m_outcome.receipt.isEmpty() ? QString() : QStringLiteral("(no receipt printed)"));
    if (s_holds > 0) {
        // a road runs (a question may be open on it): nothing may be sent now, it is said afterwards
        m_state = Done;
        tell([this] { sayDone(); });
        return;
    }
    sayDone();
}

void PendingOutcome::sayDone()
{
    const QString done = m_outcome.doneText.isEmpty()
        ? QStringLiteral("%1已完成").arg(heading())
        : m_outcome.doneText;
    const QString note = m_outcome.receipt.isEmpty() ? done : QStringLiteral("%1，%2").arg(done, m_outcome.receipt);
    MyMessage::getInstance()->showOk(note);
    const QString operation = m_operation;
    const QString target = m_target;
    const QPointer<QObject> owner = m_owner;
    const std::function<void()> then = m_outcome.onEffect;
    remove();
    if (owner && then)
        then();
    emit PendingRegistry::instance()->effectSeen(operation, target, note);
}

void PendingOutcome::neverSeen()
{
    m_state = Unconfirmed;
    m_unread = !m_read;
    m_stepTimer->stop();
    m_pushTimer->stop();
    if (readsSlowly())
        m_slowTimer->start();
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
            MyMessage::getInstance()->ShowError(elsewhereNote());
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
            MyMessage::getInstance()->ShowError(QStringLiteral("%1：%2").arg(heading(), stateNote()));
        else if (say == Say::Elsewhere)
            MyMessage::getInstance()->ShowError(elsewhereNote());
        const QPointer<PendingOutcome> self(this);
        if (m_owner && m_outcome.onNoEffect)
            m_outcome.onNoEffect();
        if (self)
            emit PendingRegistry::instance()->changed(m_operation, m_target);
    });
}

// Changed elsewhere and its own effect not seen by its end: it stays unconfirmed (a repeat asks
// first) and reads again at the slow pace, so its own effect landing later is still said.
void PendingOutcome::settleElsewhere(bool say)
{
    m_state = Unconfirmed;
    m_changed = true;
    m_unread = false;
    m_stepTimer->stop();
    m_pushTimer->stop();
    if (readsSlowly())
        m_slowTimer->start();
    store();
    qWarning().noquote() << "pending outcome:" << m_operation << logTarget()
                         << "changed by another operation, own effect not seen by the last check:"
                            " unconfirmed, read again at a slow pace";
    tellUnconfirmed(say ? Say::Elsewhere : Say::Nothing);
}

// An unread or changed verdict reads again at the slow pace: its own effect ends it as done; an
// unread one settles with the usual texts once a read succeeds.
void PendingOutcome::readAgain()
{
    if (m_probing || !readsSlowly() || !registered())
        return;
    if (dayOld()) {
        expire();
        return;
    }
    m_probing = true;
    const QPointer<PendingOutcome> self(this);
    Seen seen = Seen::Unread;
    {
        const BackgroundCalls background(BackgroundCalls::LetInputThrough);
        seen = m_outcome.probe();
    }
    if (!self)
        return;
    m_probing = false;
    if (!readsSlowly() || !registered() || seen == Seen::Unread)
        return;
    m_read = true;
    noteMemo();
    switch (seen) {
    case Seen::Effect:
        effectSeen();
        return;
    case Seen::Elsewhere: {
        ++m_elsewhereSeen;
        const bool first = !m_changed;
        if (first) {
            m_unread = false;
            m_changed = true;
            store();
            qWarning().noquote() << "pending outcome:" << m_operation << logTarget()
                                 << "read again: changed by another operation, unconfirmed";
        }
        tellElsewhere(first);
        return;
    }
    default:
        break;
    }
    if (!m_unread)
        return;   // changed elsewhere: its own effect may still come
    m_slowTimer->stop();
    m_unread = false;
    store();
    qWarning().noquote() << "pending outcome:" << m_operation << logTarget()
                         << "read again after the server came back: not seen, unconfirmed";
    tell([this] {
        MyMessage::getInstance()->ShowError(QStringLiteral("%1：%2").arg(heading(), stateNote()));
        emit PendingRegistry::instance()->changed(m_operation, m_target);
    });
}

void PendingOutcome::end()
{
    if (!m_outcome.keepsMemo || !registered()) {
        remove();
        return;
    }
    // a row that could not be rewritten stays as it was: it still holds the memo
    if (!storeCheck(row(kHeld)))
        qWarning().noquote() << "pending outcome:" << m_operation << logTarget() << "could not be stored";
    remove(false);
}

void PendingOutcome::remove(bool dropStored)
{
    if (registered()) {
        s_checks.remove(keyOf(m_operation, m_target));
        if (dropStored)
            dropStoredCheck(m_operation, m_target);
    }
    dropPredecessor();
    m_state = Unconfirmed;   // no further probe or step
    m_unread = false;
    m_changed = false;
    m_told.clear();
    m_stepTimer->stop();
    m_pushTimer->stop();
    m_slowTimer->stop();
    deleteLater();
    emit PendingRegistry::instance()->changed(m_operation, m_target);
}

// ---------------------------------------------------------------------------------------------
// a view model's watch

PendingWatch::PendingWatch(QObject *vm, QString operation, QString title)
    : QObject(vm)
    , m_operation(std::move(operation))
    , m_title(std::move(title))
{
    PendingRegistry *registry = PendingRegistry::instance();
    connect(registry, &PendingRegistry::changed, this, &PendingWatch::onChanged);
    connect(registry, &PendingRegistry::effectSeen, this, &PendingWatch::onEffect);
}

void PendingWatch::setTarget(const QString &target)
{
    if (target == m_target)
        return;
    m_target = target;
    clearPass();
    m_doneNote.clear();
    emit changed();
}

void PendingWatch::clearPass()
{
    m_passed.clear();
    m_asked.clear();
}

bool PendingWatch::checking() const
{
    const PendingOutcome *check = PendingOutcome::find(m_operation, m_target);
    return check && check->state() == PendingOutcome::Checking;
}

bool PendingWatch::unconfirmed() const
{
    const PendingOutcome *check = PendingOutcome::find(m_operation, m_target);
    return check && check->state() == PendingOutcome::Unconfirmed;
}

bool PendingWatch::asksFirst() const
{
    const PendingOutcome *check = PendingOutcome::find(m_operation, m_target);
    return check && check->asksFirst();
}

QString PendingWatch::note() const
{
    const PendingOutcome *check = PendingOutcome::find(m_operation, m_target);
    if (check && check->state() != PendingOutcome::Sending && check->state() != PendingOutcome::Done)
        return check->stateNote();
    return m_doneNote;
}

bool PendingWatch::admit(const QString &target)
{
    PendingOutcome::holdVerdicts();
    setTarget(target);
    clearPass();
    const QPointer<PendingWatch> self(this);
    for (;;) {
        PendingOutcome *check = PendingOutcome::find(m_operation, target);
        if (check && check->state() == PendingOutcome::Unconfirmed && check->dayOld()) {
            check->expire();
            continue;
        }
        if (!check) {
            m_askAgain = false;
            if (!m_doneNote.isEmpty()) {
                m_doneNote.clear();
                emit changed();
            }
            return true;
        }
        if (check->state() == PendingOutcome::Done)
            return false;   // seen done: said once the road has returned
        if (!check->asksFirst()) {
            MyMessage::getInstance()->ShowError(
                QStringLiteral("%1：正在核对上次操作的结果，请稍候").arg(check->heading()));
            return false;
        }
        // The confirmation draws markup: the target's name comes from the server or the operator.
        // Asked again, it names what was read since (the page shows it too).
        const QString heading = check->heading().toHtmlEscaped();
        const QString question = m_askAgain
            ? QStringLiteral("%1：%2。服务器未确认上次的操作，再次提交可能重复记账。确定再次提交吗？")
                  .arg(heading, check->stateNote().toHtmlEscaped())
            : QStringLiteral("%1：服务器未确认上次的操作，再次提交可能重复记账。确定再次提交吗？").arg(heading);
        m_askAgain = false;
        const QPointer<PendingOutcome> asked(check);
        const int elsewhereBefore = check->elsewhereSeen();
        const int effectsBefore = m_effects;
        const int answer = MainClass::getInstance()->showMsgConfirm(QStringLiteral("提示"), question);
        if (!self || answer != 1)
            return false;
        // the check went on meanwhile: the answer is judged against what it knows now
        if (m_effects != effectsBefore || (asked && asked->state() == PendingOutcome::Done))
            return false;   // its effect was seen: nothing is sent, the done text is said
        if (!asked || PendingOutcome::find(m_operation, target) != asked)
            continue;   // replaced or gone: judged afresh
        if (asked->elsewhereSeen() != elsewhereBefore) {
            asked->tellHeld();   // what was read is said and shown before the question comes again
            if (!self)
                return false;
            m_askAgain = true;
            continue;
        }
        // the guard stays: the repeat's own row replaces it as the repeat is sent
        qWarning().noquote() << "pending outcome:" << m_operation << asked->logTarget()
                             << "to be sent again, the operator confirmed";
        setTarget(target);
        m_passed = target;
        m_asked = asked;
        m_elsewhereAtAnswer = asked->elsewhereSeen();
        m_effectsAtAnswer = m_effects;
        m_doneNote.clear();
        emit changed();
        return true;
    }
}

PendingWatch::Pass PendingWatch::recheck(const QString &target)
{
    PendingOutcome *check = PendingOutcome::find(m_operation, target);
    if (!confirmed(target)) {
        // admitted without a check: one begun meanwhile is judged by a new admission
        if (!check)
            return Pass::Go;
        clearPass();
        return Pass::AskAgain;
    }
    if (m_effects != m_effectsAtAnswer || (check && check->state() == PendingOutcome::Done)) {
        clearPass();   // its effect was seen after the answer: nothing is sent
        return Pass::Stop;
    }
    if (!m_asked || check != m_asked) {
        clearPass();   // replaced or gone meanwhile: judged afresh
        return Pass::AskAgain;
    }
    if (check->elsewhereSeen() != m_elsewhereAtAnswer) {
        clearPass();
        check->tellHeld();
        m_askAgain = true;
        return Pass::AskAgain;
    }
    return Pass::Go;
}

bool PendingWatch::admitSend(const QString &target)
{
    if (confirmed(target) && target == m_target)
        return recheck(target) == Pass::Go;   // otherwise the next send asks again
    return admit(target);
}

PendingSend PendingWatch::sending(Outcome outcome)
{
    clearPass();
    m_doneNote.clear();
    return PendingSend(
        PendingOutcome::beginSend(m_operation, m_title, m_target, std::move(outcome), parent()));
}

void PendingWatch::onChanged(const QString &operation, const QString &target)
{
    if (operation == m_operation && target == m_target)
        emit changed();
}

void PendingWatch::onEffect(const QString &operation, const QString &target, const QString &note)
{
    if (operation != m_operation || target != m_target)
        return;
    ++m_effects;
    m_doneNote = note;
    emit changed();
    emit done();
}

}   // namespace orv
