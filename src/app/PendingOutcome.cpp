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
const QString kStateChecking = QStringLiteral("checking");
const QString kStateUnconfirmed = QStringLiteral("unconfirmed");
const QString kStateUnread = QStringLiteral("unread");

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
    for (const StoredCheck &stored : storedChecks()) {
        if (find(stored.operation, stored.target))
            continue;
        if (now - stored.startedMs > kStoredForMs) {
            qWarning().noquote() << "pending outcome:" << stored.operation
                                 << "stored a day ago or more: dropped";
            dropStoredCheck(stored.operation, stored.target);
            continue;
        }
        const Restorer restorer = restorers().value(stored.kind);
        Outcome outcome = restorer ? restorer(stored.target, stored.memo) : Outcome();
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

int PendingOutcome::unresolvedCount()
{
    int count = s_checks.size();
    for (const StoredCheck &stored : storedChecks())
        count += !find(stored.operation, stored.target);
    return count;
}

PendingOutcome *PendingOutcome::add(const QString &operation, const QString &title, const QString &target,
                                    Outcome outcome, QObject *owner, qint64 startedAtMs)
{
    auto *check = new PendingOutcome(operation, title, target, std::move(outcome), owner);
    check->m_startedAtMs = startedAtMs;
    s_checks.insert(keyOf(operation, target), check);
    return check;
}

PendingOutcome *PendingOutcome::begin(const QString &operation, const QString &title, const QString &target,
                                      Outcome outcome, QObject *owner)
{
    if (PendingOutcome *old = find(operation, target))
        old->remove();
    PendingOutcome *check =
        add(operation, title, target, std::move(outcome), owner, QDateTime::currentMSecsSinceEpoch());
    check->store();
    qWarning().noquote() << "pending outcome:" << operation << check->logTarget()
                         << "sent without an answer, checking the server";
    emit PendingRegistry::instance()->changed(operation, target);
    check->scheduleNext();
    return check;
}

void PendingOutcome::store() const
{
    StoredCheck stored;
    stored.operation = m_operation;
    stored.target = m_target;
    stored.title = m_title;
    stored.label = m_outcome.label;
    stored.kind = m_outcome.kind;
    stored.state = m_state == Checking ? kStateChecking : (m_unread ? kStateUnread : kStateUnconfirmed);
    stored.request = m_outcome.request;
    stored.memo = m_outcome.memo;
    stored.startedMs = m_startedAtMs;
    if (!storeCheck(stored))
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
{
    m_stepTimer->setSingleShot(true);
    connect(m_stepTimer, &QTimer::timeout, this, &PendingOutcome::onStep);
    m_pushTimer->setSingleShot(true);
    m_pushTimer->setInterval(kPushProbeDelayMs);
    connect(m_pushTimer, &QTimer::timeout, this, [this] { probeNow(); });
    if (m_outcome.topics) {
        connect(MainClass::getInstance(), &MainClass::mqttSignal, this, [this](const QString &topic, const QString &) {
            if (m_state != Checking || !m_outcome.topics(topic))
                return;
            if (m_probing)
                m_pushDue = true;
            else if (!m_pushTimer->isActive())
                m_pushTimer->start();
        });
    }
}

PendingOutcome::~PendingOutcome() = default;

QString PendingOutcome::heading() const
{
    return headingOf(m_title, m_outcome.label);
}

QString PendingOutcome::stateNote() const
{
    if (m_state == Checking)
        return pending::kChecking;
    return m_unread ? pending::kUnread : pending::kUnconfirmed;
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
    if (m_state != Checking || m_nextStep >= m_steps.size())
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
    if (m_state != Checking)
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
    if (m_state != Checking || find(m_operation, m_target) != this)
        return;
    if (seen == Seen::Effect) {
        effectSeen();
        return;
    }
    if (seen == Seen::Elsewhere) {
        changedElsewhere();
        return;
    }
    if (last) {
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

// Neither done nor surely undone: the check ends without guarding a repeat, and says why.
void PendingOutcome::changedElsewhere()
{
    const QString label = m_outcome.label.isEmpty() ? heading() : m_outcome.label;
    const QString note =
        m_outcome.elsewhereText.isEmpty() ? pending::elsewhereDefault(label) : m_outcome.elsewhereText;
    qWarning().noquote() << "pending outcome:" << m_operation << logTarget()
                         << "the target was changed by another operation: left to the operator";
    MyMessage::getInstance()->ShowError(note);
    const QString operation = m_operation;
    const QString target = m_target;
    remove();
    emit PendingRegistry::instance()->settled(operation, target, note);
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
    m_stepTimer->stop();
    m_pushTimer->stop();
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
    if (const PendingOutcome *check = PendingOutcome::find(m_operation, m_target))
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
    if (check->state() == PendingOutcome::Checking) {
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
    if (check && check->state() == PendingOutcome::Checking)
        return false;
    if (check) {
        qWarning().noquote() << "pending outcome:" << m_operation << check->logTarget()
                             << "sent again after the operator confirmed";
        check->dismiss();
    }
    m_doneNote.clear();
    emit changed();
    return true;
}

void PendingWatch::start(Outcome outcome)
{
    PendingOutcome *check = PendingOutcome::begin(m_operation, m_title, m_target, std::move(outcome), parent());
    MyMessage::getInstance()->ShowError(QStringLiteral("%1：%2").arg(check->heading(), pending::kChecking));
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
