// One check's life: the guard written as a watched call goes out, the check begun when its outcome
// is unknown, the registry that owns them, and the end. A confirmed repeat replacing it, putting it
// back and watching the first call: PendingRepeats.cpp; when it reads: PendingSchedule.cpp; how a
// read is judged: PendingJudge.cpp; the other calls' claims and the refusal they cause:
// PendingClaims.cpp; what it concludes: PendingVerdicts.cpp.

#include "app/pending/PendingCheck.h"
#include "app/pending/PendingShared.h"

#include "common/CardMask.h"
#include "common/LocalSettings.h"
#include "common/MyMessage.h"
#include "net/NetServer.h"

#include <QDateTime>
#include <QDebug>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTimer>

namespace orv {

using namespace pendingpiece;

namespace {


}   // namespace

QHash<QString, PendingOutcome *> &pendingpiece::checks()
{
    static QHash<QString, PendingOutcome *> held;
    return held;
}

Outcome &Outcome::sent(const QString &path, const QJsonObject &data)
{
    const QString shown =
        NetWorkUtls::maskSecrets(QString::fromUtf8(QJsonDocument(data).toJson(QJsonDocument::Compact)));
    request = QJsonObject{{QStringLiteral("path"), path},
                          {QStringLiteral("data"), QJsonDocument::fromJson(shown.toUtf8()).object()}};
    return *this;
}

// ---------------------------------------------------------------------------------------------
// the registry

PendingRegistry *PendingRegistry::instance()
{
    static PendingRegistry *registry = [] {
        auto *made = new PendingRegistry;
        setReadObserver(&PendingOutcome::judgeRead);
        return made;
    }();
    return registry;
}

PendingOutcome *PendingOutcome::find(const QString &operation, const QString &target)
{
    return checks().value(keyOf(operation, target), nullptr);
}

QList<PendingOutcome *> PendingOutcome::byWatched(bool watched)
{
    QList<PendingOutcome *> out;
    for (PendingOutcome *check : qAsConst(checks())) {
        if (check->m_watched == watched)
            out << check;
    }
    return out;
}

PendingOutcome *PendingOutcome::byCallId(const QString &callId)
{
    if (callId.isEmpty())
        return nullptr;
    for (PendingOutcome *check : qAsConst(checks())) {
        if (check->m_callId == callId)
            return check;
    }
    return nullptr;
}

QList<PendingOutcome *> PendingOutcome::all()
{
    return byWatched(false);
}

QList<PendingOutcome *> PendingOutcome::firstCallsWatched()
{
    return byWatched(true);
}

qint64 PendingOutcome::now()
{
    return pendingpiece::wallClock() ? pendingpiece::wallClock()() : QDateTime::currentMSecsSinceEpoch();
}

PendingOutcome *PendingOutcome::add(const QString &operation, const QString &title, const QString &target,
                                    Outcome outcome, QObject *owner, qint64 startedAtMs, bool watched)
{
    auto *check = new PendingOutcome(operation, title, target, std::move(outcome), owner);
    check->m_startedAtMs = startedAtMs;
    check->m_watched = watched;
    checks().insert(check->key(), check);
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
    PendingOutcome *check = add(operation, title, target, std::move(outcome), owner, now());
    check->m_sentSeq = callsSent() + 1;   // its call goes out next
    check->m_predecessor = old;
    check->m_state = Sending;
    check->store();
    emit PendingRegistry::instance()->changed(operation, target);
    return check;
}

void PendingOutcome::sendEnded(SendEnd end, const ApiRes *answer)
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
    if (end == SendEnd::Succeeded) {
        const QJsonObject identity = answer && m_outcome.identify ? m_outcome.identify(*answer) : QJsonObject();
        // the first call it repeated is not among the checks the repeat landed for: its baseline
        // takes the repeat in instead
        landedFor(callsSent(), identity);
        PendingOutcome *first = std::exchange(m_predecessor, nullptr);
        const QJsonObject memo = m_outcome.memo;
        remove();
        if (first)
            first->watchAfterRepeat(memo, identity);
        return;
    }
    if (end == SendEnd::Refused) {
        dropPredecessor();
        remove();
        return;
    }
    m_state = Checking;
    m_startedMs = nowMs();   // the schedule runs from the time-out
    watchBeside(std::exchange(m_predecessor, nullptr));
    store();
    qWarning().noquote() << "pending outcome:" << m_operation << logTarget()
                         << "sent without an answer, checking the server";
    MyMessage::getInstance()->showMessage(QStringLiteral("%1：%2").arg(heading(), pending::kChecking),
                                          MyMessage::Info);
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

QString PendingOutcome::storedTarget() const
{
    // a target never holds a line break (keyOf)
    return m_watched ? QStringLiteral("%1\n%2").arg(m_target).arg(m_startedAtMs) : m_target;
}

QString PendingOutcome::key() const
{
    return keyOf(m_operation, storedTarget());
}

bool PendingOutcome::registered() const
{
    return checks().value(key()) == this;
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
    , m_steps(pendingpiece::schedule())
    , m_startedMs(nowMs())
    , m_stepTimer(new QTimer(this))
    , m_pushTimer(new QTimer(this))
    , m_slowTimer(new QTimer(this))
    , m_callId(QString::number(QRandomGenerator::global()->generate64(), 36))
{
    m_slowTimer->setInterval(pendingpiece::slowPace());
    connect(m_slowTimer, &QTimer::timeout, this, &PendingOutcome::readAgain);
    m_stepTimer->setSingleShot(true);
    connect(m_stepTimer, &QTimer::timeout, this, &PendingOutcome::onStep);
    m_pushTimer->setSingleShot(true);
    m_pushTimer->setInterval(kPushProbeDelayMs);
    connect(m_pushTimer, &QTimer::timeout, this, [this] {
        m_pushProbedMs = nowMs();
        probeNow();
    });
}

PendingOutcome::~PendingOutcome() = default;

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
    return now() - m_startedAtMs > kGuardsForMs;
}

void PendingOutcome::expire()
{
    qWarning().noquote() << "pending outcome:" << m_operation << logTarget()
                         << (m_watched             ? "a day old: the first call no longer watched"
                             : m_outcome.keepsMemo ? "a day old: no longer guarded, its memo held"
                                                   : "a day old: no longer guarded");
    end();
}

void PendingOutcome::remove(bool dropStored)
{
    if (registered()) {
        // its pair no longer skips what the next call on the target does (a restart keeps both)
        unpair(dropStored);
        checks().remove(key());
        if (dropStored)
            dropStoredCheck(m_operation, storedTarget());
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

}   // namespace orv
