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
// An unread verdict reads again this often while the program runs.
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
                qWarning().noquote() << "pending outcome:" << stored.operation
                                     << "stored a day ago or more: no longer guarded, its memo held";
                stored.state = kHeld;
                storeCheck(stored);
            } else {
                qWarning().noquote() << "pending outcome:" << stored.operation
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
        if (check->m_outcome.probe) {
            qWarning().noquote() << "pending outcome:" << stored.operation << check->logTarget()
                                 << "stored before a restart, checking the server again";
            if (stored.state == kStateElsewhere)
                check->m_state = Elsewhere;
            check->store();   // a row still "sending" is a check now
            check->listenForPushes();
            check->scheduleNext();
        } else {
            // nothing can read it: it guards the repeat, as a check that ended unconfirmed
            qWarning().noquote() << "pending outcome:" << stored.operation << check->logTarget()
                                 << "stored before a restart, no way to check it: unconfirmed";
            check->m_state = Unconfirmed;
            check->m_unread = stored.state == kStateUnread;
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

bool unconfirmedState(const QString &state)
{
    return state == kStateUnconfirmed || state == kStateUnread;
}

}   // namespace

int PendingOutcome::runningCount()
{
    return countChecks([](const PendingOutcome &check) { return check.state() != Unconfirmed; },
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
    // the row written next replaces the old one's: the target is guarded throughout
    if (PendingOutcome *old = find(operation, target))
        old->remove(false);
    PendingOutcome *check =
        add(operation, title, target, std::move(outcome), owner, QDateTime::currentMSecsSinceEpoch());
    check->m_state = Sending;
    check->store();
    emit PendingRegistry::instance()->changed(operation, target);
    return check;
}

void PendingOutcome::sendEnded(bool unknown)
{
    // a restart (forgetAll) may have taken the guard over meanwhile
    if (m_state != Sending || find(m_operation, m_target) != this)
        return;
    if (!unknown) {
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
    check->sendEnded(true);
    return self;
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
        state = kStateChecking;
        break;
    case Elsewhere:
        state = kStateElsewhere;
        break;
    case Unconfirmed:
        state = m_unread ? kStateUnread : kStateUnconfirmed;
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
        if (!probing() || !m_outcome.topics(topic))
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
        return QString();
    case Checking:
        return pending::kChecking;
    case Elsewhere:
        return elsewhereNote();
    case Unconfirmed:
        break;
    }
    return m_unread ? pending::kUnread : pending::kUnconfirmed;
}

QString PendingOutcome::elsewhereNote() const
{
    const QString label = m_outcome.label.isEmpty() ? heading() : m_outcome.label;
    return m_outcome.elsewhereText.isEmpty() ? pending::elsewhereDefault(label) : m_outcome.elsewhereText;
}

QString PendingOutcome::logTarget() const
{
    // A room, an order or a staff number reads whole (the log handler masks a card uid or a known
    // number wherever it stands); the guest or card after a colon ("card:3A100029", a queue's guest)
    // shows the last four characters when it is longer, a room after "room:" reads whole.
    const int colon = m_target.indexOf(QLatin1Char(':'));
    if (colon < 0 || m_target.startsWith(QLatin1String("room:")))
        return m_target;
    return m_target.left(colon + 1) + maskCardNo(m_target.mid(colon + 1));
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
    if (m_probing) {
        m_stepDue = true;   // taken when the running probe returns
        return;
    }
    runProbe(true);
}

bool PendingOutcome::probeNow()
{
    if (!probing())
        return false;
    if (m_probing) {
        m_pushDue = true;
        return false;
    }
    runProbe(false);
    return true;
}

// The probe waits for the server in a nested loop: timers and pushes go on meanwhile and only
// note what they would have done; the check may be dropped (clearAll) during the wait.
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
    if (!probing() || find(m_operation, m_target) != this)
        return;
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

void PendingOutcome::effectSeen()
{
    const QString done = m_outcome.doneText.isEmpty()
        ? QStringLiteral("%1已完成").arg(heading())
        : m_outcome.doneText;
    const QString note = m_outcome.receipt.isEmpty() ? done : QStringLiteral("%1，%2").arg(done, m_outcome.receipt);
    qWarning().noquote() << "pending outcome:" << m_operation << logTarget() << "done at the server"
                         << (m_outcome.receipt.isEmpty() ? QString() : QStringLiteral("(no receipt printed)"));
    if (m_outcome.receipt.isEmpty())
        MyMessage::getInstance()->showOk(note);
    else
        MyMessage::getInstance()->ShowError(note);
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
    if (m_unread && m_outcome.probe)
        m_slowTimer->start();
    store();   // it still guards a repeat after a restart
    qWarning().noquote() << "pending outcome:" << m_operation << logTarget()
                         << (m_unread ? "the server could not be read by the last check: unconfirmed"
                                      : "not seen at the server by the last check: unconfirmed");
    MyMessage::getInstance()->ShowError(QStringLiteral("%1：%2").arg(heading(), stateNote()));
    const QPointer<QObject> owner = m_owner;
    const std::function<void()> then = m_outcome.onNoEffect;
    const QString operation = m_operation;
    const QString target = m_target;
    if (owner && then)
        then();
    emit PendingRegistry::instance()->changed(operation, target);
}

// The target changed otherwise: said once; the check goes on (its own late effect may still show)
// and a repeat asks first meanwhile.
void PendingOutcome::seenElsewhere()
{
    if (m_state != Elsewhere) {
        m_state = Elsewhere;
        store();
        qWarning().noquote()
            << "pending outcome:" << m_operation << logTarget()
            << "the target was changed by another operation: still checking, a repeat asks first";
        MyMessage::getInstance()->ShowError(elsewhereNote());
        emit PendingRegistry::instance()->changed(m_operation, m_target);
    }
    if (m_owner && m_outcome.onElsewhere)
        m_outcome.onElsewhere();
}

// Neither done nor surely undone by its end: the check settles without guarding a repeat, and says
// why.
void PendingOutcome::settleElsewhere(bool say)
{
    const QString note = elsewhereNote();
    qWarning().noquote() << "pending outcome:" << m_operation << logTarget()
                         << "changed by another operation, own effect not seen: left to the operator";
    if (say)
        MyMessage::getInstance()->ShowError(note);
    const QString operation = m_operation;
    const QString target = m_target;
    end();
    emit PendingRegistry::instance()->settled(operation, target, note);
}

// An unread verdict reads again at the slow pace: a read settles it with the usual texts.
void PendingOutcome::readAgain()
{
    if (m_probing || !unread() || find(m_operation, m_target) != this)
        return;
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
    if (!unread() || find(m_operation, m_target) != this || seen == Seen::Unread)
        return;
    m_slowTimer->stop();
    m_read = true;
    switch (seen) {
    case Seen::Effect:
        effectSeen();
        return;
    case Seen::Elsewhere:
        settleElsewhere(true);
        return;
    default:
        break;
    }
    m_unread = false;
    store();
    qWarning().noquote() << "pending outcome:" << m_operation << logTarget()
                         << "read again after the server came back: not seen, unconfirmed";
    MyMessage::getInstance()->ShowError(QStringLiteral("%1：%2").arg(heading(), stateNote()));
    emit PendingRegistry::instance()->changed(m_operation, m_target);
}

void PendingOutcome::end()
{
    if (!m_outcome.keepsMemo || find(m_operation, m_target) != this) {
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
    const QString key = keyOf(m_operation, m_target);
    if (s_checks.value(key) == this) {
        s_checks.remove(key);
        if (dropStored)
            dropStoredCheck(m_operation, m_target);
    }
    m_state = Unconfirmed;   // no further probe or step
    m_unread = false;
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
    connect(registry, &PendingRegistry::settled, this, &PendingWatch::onSettled);
}

void PendingWatch::setTarget(const QString &target)
{
    if (target == m_target)
        return;
    m_target = target;
    m_passed.clear();
    m_doneNote.clear();
    emit changed();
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

QString PendingWatch::note() const
{
    const PendingOutcome *check = PendingOutcome::find(m_operation, m_target);
    if (check && check->state() != PendingOutcome::Sending)
        return check->stateNote();
    return m_doneNote;
}

bool PendingWatch::admit(const QString &target)
{
    setTarget(target);
    PendingOutcome *check = PendingOutcome::find(m_operation, target);
    if (!check) {
        if (!m_doneNote.isEmpty()) {
            m_doneNote.clear();
            emit changed();
        }
        return true;
    }
    if (!check->asksFirst()) {
        MyMessage::getInstance()->ShowError(
            QStringLiteral("%1：正在核对上次操作的结果，请稍候").arg(check->heading()));
        return false;
    }
    // The confirmation draws markup: the target's name comes from the server or the operator.
    const QPointer<PendingWatch> self(this);
    const int answer = MainClass::getInstance()->showMsgConfirm(
        QStringLiteral("提示"),
        QStringLiteral("%1：服务器未确认上次的操作，再次提交可能重复记账。确定再次提交吗？")
            .arg(check->heading().toHtmlEscaped()));
    if (!self || answer != 1)
        return false;
    // the dialog waited: the check may have gone or been replaced meanwhile
    check = PendingOutcome::find(m_operation, target);
    if (check && !check->asksFirst())
        return false;
    // the guard stays: the repeat's own row replaces it as the repeat is sent
    if (check)
        qWarning().noquote() << "pending outcome:" << m_operation << check->logTarget()
                             << "to be sent again, the operator confirmed";
    setTarget(target);
    m_passed = target;
    m_doneNote.clear();
    emit changed();
    return true;
}

bool PendingWatch::admitSend(const QString &target)
{
    if (!m_passed.isEmpty() && m_passed == target && target == m_target) {
        const PendingOutcome *check = PendingOutcome::find(m_operation, target);
        if (!check || check->asksFirst())
            return true;
    }
    return admit(target);
}

PendingSend PendingWatch::sending(Outcome outcome)
{
    m_passed.clear();
    m_doneNote.clear();
    return PendingSend(
        PendingOutcome::beginSend(m_operation, m_title, m_target, std::move(outcome), parent()));
}

void PendingWatch::onChanged(const QString &operation, const QString &target)
{
    if (operation == m_operation && target == m_target)
        emit changed();
}

void PendingWatch::onSettled(const QString &operation, const QString &target, const QString &note)
{
    if (operation != m_operation || target != m_target)
        return;
    m_doneNote = note;
    emit changed();
}

void PendingWatch::onEffect(const QString &operation, const QString &target, const QString &note)
{
    if (operation != m_operation || target != m_target)
        return;
    m_doneNote = note;
    emit changed();
    emit done();
}

}   // namespace orv
