// One check and its schedule: the guard written as a watched call goes out, the check begun when
// its outcome is unknown, its probes at the steps of the schedule and after pushes, every read of
// its target judged wherever the terminal makes it, the verdict of the last read, the slow reads
// of a check that has not seen its effect, and its end.

#include "app/PendingCheck.h"
#include "app/PendingShared.h"

#include "app/MainClass.h"
#include "common/CardMask.h"
#include "common/LocalSettings.h"
#include "common/MyMessage.h"
#include "net/BackgroundCalls.h"
#include "net/NetServer.h"

#include <QDateTime>
#include <QDebug>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPair>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace orv {

using namespace pendingpiece;

namespace {

QVector<int> s_schedule;   // empty: the default
int s_slowPace = 0;        // 0: the default
std::function<qint64()> s_wallClock;   // empty: the system clock
QElapsedTimer s_clock;

// A check that has not seen its effect reads again this often while the program runs.
constexpr int kSlowPaceMs = 60 * 1000;
// A push probes after this, so that a burst of pushes is one probe.
constexpr int kPushProbeDelayMs = 200;

// Calls no check watches that ended without an answer: they may land at any time.
struct Loose
{
    quint64 sent;
    Changes changes;
    qint64 atMs;   // PendingOutcome::now() when it ended
};
QVector<Loose> &looseCalls()
{
    static QVector<Loose> calls;
    return calls;
}

// The server answered the call, whatever it said (a transport failure or a gateway's page is none).
bool answered(const ApiRes *res)
{
    if (!res)
        return false;
    const QString code = res->code();
    return !code.isEmpty() && code != ResultCode::ConnectError && code != ResultCode::RequestFailed
        && code != ResultCode::OutcomeUnknown;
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

}   // namespace

void pendingpiece::forgetLooseCalls()
{
    looseCalls().clear();
}

QHash<QString, PendingOutcome *> &pendingpiece::checks()
{
    static QHash<QString, PendingOutcome *> held;
    return held;
}

QString pending::unreadAnswered(const QString &label)
{
    return QStringLiteral("无法核对操作结果（服务器有应答，但其中没有%1）")
        .arg(label.isEmpty() ? QStringLiteral("该操作的对象") : label);
}

QString pending::elsewhereDefault(const QString &label)
{
    return QStringLiteral("%1已被其他操作改变，请核对后再操作").arg(label);
}

bool holdsQuery(const QJsonObject &data, const QJsonObject &query)
{
    for (auto it = query.begin(); it != query.end(); ++it) {
        if (data.value(it.key()) != it.value())
            return false;
    }
    return true;
}

bool asksAnother(const QJsonObject &data, const QJsonObject &query)
{
    // a screen may name the member in another case ("cardno")
    for (auto it = query.begin(); it != query.end(); ++it) {
        for (auto asked = data.begin(); asked != data.end(); ++asked) {
            if (asked.key().compare(it.key(), Qt::CaseInsensitive) == 0
                && asked->toVariant().toString().compare(it->toVariant().toString(), Qt::CaseInsensitive) != 0)
                return true;
        }
    }
    return false;
}

Seen ReadProbe::operator()() const
{
    if (!read || !judge)
        return Seen::Unread;
    const quint64 seq = callsSent() + 1;
    const ResultPtr<ApiRes> res = read();
    if (!res || res->code() != ResultCode::Ok)
        return Seen::Unread;
    return judge(ReadMade{Get, QString(), query, seq, res.get()});
}

Outcome &Outcome::sent(const QString &path, const QJsonObject &data)
{
    const QString shown =
        NetWorkUtls::maskSecrets(QString::fromUtf8(QJsonDocument(data).toJson(QJsonDocument::Compact)));
    request = QJsonObject{{QStringLiteral("path"), path},
                          {QStringLiteral("data"), QJsonDocument::fromJson(shown.toUtf8()).object()}};
    return *this;
}

Changes &Changes::in(const QString &scope, const QStringList &parts)
{
    auto it = m_parts.find(scope);
    if (it == m_parts.end()) {
        m_parts.insert(scope, parts);
        return *this;
    }
    // anything in it stays anything
    if (it->isEmpty() || parts.isEmpty()) {
        it->clear();
        return *this;
    }
    for (const QString &part : parts) {
        if (!it->contains(part))
            it->append(part);
    }
    return *this;
}

Changes &Changes::add(const Changes &more)
{
    for (auto it = more.m_parts.begin(); it != more.m_parts.end(); ++it)
        in(it.key(), it.value());
    return *this;
}

bool Changes::meet(const QStringList &a, const QStringList &b)
{
    if (a.isEmpty() || b.isEmpty())
        return true;
    // "calls:*" is any change of that kind (an entry not yet known)
    const auto same = [](const QString &x, const QString &y) {
        if (x == y)
            return true;
        const int colon = x.indexOf(QLatin1Char(':'));
        return colon > 0 && x.leftRef(colon + 1) == y.leftRef(colon + 1)
            && (x.midRef(colon + 1) == QLatin1String("*") || y.midRef(colon + 1) == QLatin1String("*"));
    };
    for (const QString &x : a) {
        for (const QString &y : b) {
            if (same(x, y))
                return true;
        }
    }
    return false;
}

Changes Outcome::allChanges() const
{
    Changes all = changed;
    if (!scope.isEmpty())
        all.in(scope, claims ? claims() : QStringList());
    return all;
}

TopicTest topicIs(const QString &topic)
{
    return [topic](const QString &t) { return t == topic; };
}

TopicTest topicStartsWith(const QString &prefix)
{
    return [prefix](const QString &t) { return t.startsWith(prefix); };
}

namespace {

// The names a JSON payload carries under the keys that name a room, a card or a technician.
void namesIn(const QJsonValue &value, QStringList &names)
{
    if (value.isArray()) {
        for (const QJsonValue &v : value.toArray())
            namesIn(v, names);
        return;
    }
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QString key = it.key().toLower();
        if (key == QLatin1String("roomno") || key == QLatin1String("cardno") || key == QLatin1String("staffno")) {
            const QString name = it.value().toVariant().toString();
            if (!name.isEmpty())
                names << name;
        } else if (it.value().isObject() || it.value().isArray()) {
            namesIn(it.value(), names);
        }
    }
}

// What a push's payload names: a JSON payload's names, or the numbers of a plain list ("301,302");
// words are no names.
QStringList pushNames(const QString &payload)
{
    const QString text = payload.trimmed();
    QStringList names;
    if (text.startsWith(QLatin1Char('{')) || text.startsWith(QLatin1Char('['))) {
        const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
        namesIn(doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object()), names);
        return names;
    }
    static const QRegularExpression separators(QStringLiteral("[\\s,;]+"));
    static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9]*[0-9][A-Za-z0-9]*$"));
    for (const QString &part : text.split(separators, Qt::SkipEmptyParts)) {
        if (name.match(part).hasMatch())
            names << part;
    }
    return names;
}

}   // namespace

PushSays pushSays(const QString &topic, const QString &payload, const QStringList &names)
{
    if (names.contains(topic))
        return PushSays::Target;
    const QStringList named = pushNames(payload);
    if (named.isEmpty())
        return PushSays::Nothing;
    for (const QString &n : named) {
        if (names.contains(n, Qt::CaseInsensitive))
            return PushSays::Target;
    }
    return PushSays::Others;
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

QList<PendingOutcome *> PendingOutcome::all()
{
    return checks().values();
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

void PendingOutcome::setClock(std::function<qint64()> msSinceEpoch)
{
    s_wallClock = std::move(msSinceEpoch);
}

qint64 PendingOutcome::now()
{
    return s_wallClock ? s_wallClock() : QDateTime::currentMSecsSinceEpoch();
}

PendingOutcome *PendingOutcome::add(const QString &operation, const QString &title, const QString &target,
                                    Outcome outcome, QObject *owner, qint64 startedAtMs)
{
    auto *check = new PendingOutcome(operation, title, target, std::move(outcome), owner);
    check->m_startedAtMs = startedAtMs;
    checks().insert(keyOf(operation, target), check);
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
    dropPredecessor();
    if (end != SendEnd::Unknown) {
        if (end == SendEnd::Succeeded)
            landedFor(callsSent(), answer && m_outcome.identify ? m_outcome.identify(*answer) : QJsonObject());
        remove();
        return;
    }
    m_state = Checking;
    m_startedMs = nowMs();   // the schedule runs from the time-out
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

void PendingOutcome::detach()
{
    const QString key = keyOf(m_operation, m_target);
    if (checks().value(key) == this)
        checks().remove(key);
    m_stepTimer->stop();
    m_pushTimer->stop();
    m_slowTimer->stop();
    m_stepDue = false;
    m_pushDue = false;
    m_pushNamed = false;
    m_told.clear();
}

void PendingOutcome::reinstate()
{
    if (PendingOutcome *other = find(m_operation, m_target))
        other->remove(false);
    checks().insert(keyOf(m_operation, m_target), this);
    store();
    qWarning().noquote() << "pending outcome:" << m_operation << logTarget()
                         << "the repeat was refused: the first call is guarded again";
    if (probing())
        scheduleNext();
    else
        readSlowly();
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
    return checks().value(keyOf(m_operation, m_target)) == this;
}

bool PendingOutcome::judging() const
{
    return m_outcome.judgesReads() && m_state != Sending && m_state != Done && registered();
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
    connect(m_pushTimer, &QTimer::timeout, this, [this] {
        m_pushProbedMs = nowMs();
        probeNow();
    });
}

// Pushes of the outcome's topics probe sooner, once the check runs (a call still sending needs none).
void PendingOutcome::listenForPushes()
{
    if (!m_outcome.topics || m_listening)
        return;
    m_listening = true;
    connect(MainClass::getInstance(), &MainClass::mqttSignal, this,
            [this](const QString &topic, const QString &payload) {
                if (!probing() || !registered() || !m_outcome.topics(topic))
                    return;
                const PushSays says = pushSays(topic, payload, m_outcome.pushNames);
                if (says != PushSays::Others)
                    pushCame(says == PushSays::Target);
            });
}

void PendingOutcome::pushCame(bool named)
{
    if (m_probing && !probeBuried()) {   // taken when the running probe returns
        m_pushDue = true;
        m_pushNamed = m_pushNamed || named;
        return;
    }
    if (m_pushTimer->isActive())
        return;
    const qint64 wait = named || m_pushProbedMs < 0 ? 0 : m_pushProbedMs + kUnnamedPushPaceMs - nowMs();
    if (wait <= 0) {
        m_pushTimer->start();
        return;
    }
    if (m_paceWaits)
        return;
    m_paceWaits = true;
    QTimer::singleShot(int(wait), this, [this] {
        m_paceWaits = false;
        if (probing() && registered())
            pushCame(false);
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
                         << (m_outcome.keepsMemo ? "a day old: no longer guarded, its memo held"
                                                 : "a day old: no longer guarded");
    end();
}

void PendingOutcome::readSlowly()
{
    if (m_state == Unconfirmed)
        m_slowTimer->start();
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
    if (m_probing && !probeBuried()) {
        m_stepDue = true;   // taken when the running probe returns
        return;
    }
    runProbe(true);
}

bool PendingOutcome::probeNow()
{
    if (!probing() || !registered())
        return false;
    if (m_probing && !probeBuried()) {
        m_pushDue = true;
        m_pushNamed = true;
        return false;
    }
    runProbe(false);
    return true;
}

// The probe waits for the server in a nested loop: timers, pushes and other reads go on meanwhile
// (the steps and pushes only note what they would have done, unless a dialog opened inside the wait
// buries it: then they read again from there); the check may be dropped (clearAll), replaced or
// settled during the wait.
void PendingOutcome::runProbe(bool scheduled)
{
    const bool last = scheduled && m_nextStep >= m_steps.size() - 1;
    if (scheduled)
        ++m_nextStep;
    const bool wasElsewhere = m_state == Elsewhere;
    const int elsewhereBefore = m_elsewhereSeen;
    if (!readTarget() || !probing() || !registered())
        return;
    if (last) {
        if (m_state == Elsewhere)
            settleElsewhere(!wasElsewhere && m_elsewhereSeen != elsewhereBefore);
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
        pushCame(std::exchange(m_pushNamed, false));
    }
}

bool PendingOutcome::probeBuried() const
{
    return m_probing && QThread::currentThread()->loopLevel() > m_probeLevel + 1;
}

bool PendingOutcome::readTarget()
{
    // a read under a buried one returns first (nested loops end innermost first): the flags of
    // the one it is nested in come back then
    const bool outerProbing = m_probing;
    const int outerLevel = m_probeLevel;
    m_probing = true;
    m_probeLevel = QThread::currentThread()->loopLevel();
    const quint64 seq = callsSent() + 1;   // its read goes out next
    const QPointer<PendingOutcome> self(this);
    Seen seen = Seen::Unread;
    ResultPtr<ApiRes> res;
    {
        // the program's own work: no supervisor is asked, the operator's touches go on meanwhile
        const BackgroundCalls background(BackgroundCalls::LetInputThrough);
        if (m_outcome.judgesReads())
            res = m_outcome.read();   // its reply is judged as every read of the target is (judgeRead)
        else if (m_outcome.probe)
            seen = m_outcome.probe();
    }
    if (!self)
        return false;
    m_probing = outerProbing;
    m_probeLevel = outerLevel;
    if (!registered() || m_state == Sending || m_state == Done)
        return true;
    if (!m_outcome.judgesReads()) {
        takeRead(seq, seen);
    } else if (m_lastSeq < seq) {
        // it could not read the target, and nothing later did: the server was silent, or it
        // answered without the target (a failure code, a record of something else)
        const bool silent = !answered(res.get());
        const bool said = unread() && silent != m_silent;
        m_silent = silent;
        takeRead(seq, Seen::Unread);
        if (said && self && unread())
            tell([this] { emit PendingRegistry::instance()->changed(m_operation, m_target); });
    }
    return self;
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
    // A change another call of this terminal may have made is not this call's effect: the read is
    // a change made elsewhere, the check's new baseline. The effects seen are then known landed.
    // every check decides on the same read before any is rebased
    QList<QPointer<PendingOutcome>> shadowed;
    for (auto &[check, seen] : taken) {
        if (check && seen == Seen::Effect && check->othersMayShow(read.seq, seenBy, claims)) {
            shadowed << check;
            seen = Seen::Elsewhere;
        }
    }
    for (const QPointer<PendingOutcome> &check : qAsConst(shadowed)) {
        if (!check)
            continue;
        if (!std::exchange(check->m_shadowed, true)) {
            qWarning().noquote() << "pending outcome:" << check->m_operation << check->logTarget()
                                 << "a read shows its effect where another call of this terminal may have "
                                    "made it: counted as changed elsewhere, never sent again";
            check->store();
        }
        // it may have landed before this read all the same: what it may have changed, as it
        // claimed before the rebase moves its claim, stays in doubt for the other checks
        landed(claims.value(check).all, check->m_sentSeq, read.seq - 1, {}, check);
        if (check->m_outcome.rebase)
            check->m_outcome.rebase(read);
    }
    for (const auto &[check, seen] : qAsConst(taken)) {
        if (check && seen == Seen::Effect)
            check->landedFor(read.seq - 1);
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

void PendingOutcome::setApartLanded(const ReadMade &read)
{
    if (!m_outcome.setApart)
        return;
    for (Landed &l : m_landed) {
        if (!l.identity.isEmpty() && !l.apart && l.sent < read.seq && m_outcome.setApart(read, l.identity))
            l.apart = true;
    }
}

PendingOutcome::Claim PendingOutcome::claimed() const
{
    return {m_outcome.claims ? m_outcome.claims() : QStringList(), m_outcome.allChanges()};
}

bool PendingOutcome::othersMayShow(quint64 seq, const QHash<const PendingOutcome *, Seen> &seen,
                                   const Claims &claims) const
{
    const QString &scope = m_outcome.scope;
    if (scope.isEmpty())
        return false;
    const QStringList mine = claims.value(this).effect;
    for (const Landed &l : m_landed) {
        // a change its answer told apart is set aside only where a read showed it apart by that
        if (l.apart)
            continue;
        if (l.sent < seq && Changes::meet(mine, l.claims))
            return true;
    }
    const qint64 now = PendingOutcome::now();
    for (const Loose &l : qAsConst(looseCalls())) {
        if (l.sent < seq && now - l.atMs <= kGuardsForMs && l.changes.touches(scope)
            && Changes::meet(mine, l.changes.partsIn(scope)))
            return true;
    }
    for (const PendingOutcome *other : qAsConst(checks())) {
        if (other == this)
            continue;
        const Changes theirs = claims.value(other).all;
        if (!theirs.touches(scope))
            continue;
        // its call went out after this read
        if (other->m_sentSeq != 0 && other->m_sentSeq >= seq)
            continue;
        // its check saw in this read that its effect is not there: that rules out what its effect
        // is seen in, not what else it changes (a room it closed, opened again by another desk,
        // still lacks the cards it took)
        if (seen.value(other, Seen::Unread) == Seen::NoEffect) {
            const Changes &beside = other->m_outcome.changed;
            if (beside.touches(scope) && Changes::meet(mine, beside.partsIn(scope)))
                return true;
            continue;
        }
        if (Changes::meet(mine, theirs.partsIn(scope)))
            return true;
    }
    return false;
}

void PendingOutcome::landedFor(quint64 known, const QJsonObject &identity) const
{
    landed(m_outcome.allChanges(), m_sentSeq, known, identity, this);
}

void PendingOutcome::landed(const Changes &changes, quint64 sent, quint64 known, const QJsonObject &identity,
                            const PendingOutcome *except)
{
    if (changes.isEmpty())
        return;
    for (PendingOutcome *other : qAsConst(checks())) {
        if (other == except || other->m_outcome.scope.isEmpty() || !changes.touches(other->m_outcome.scope))
            continue;
        other->m_landed.append({sent, known, changes.partsIn(other->m_outcome.scope), identity, false});
        other->store();   // a restart keeps the doubt: its first read is then its baseline
    }
}

void PendingOutcome::unwatchedEnded(const Changes &changes, quint64 sent, const ApiRes *answer,
                                    const QString &successCode)
{
    if (changes.isEmpty() || !answer)
        return;
    if (answer->isOutcomeUnknown()) {
        auto &loose = looseCalls();
        const qint64 now = PendingOutcome::now();
        loose.erase(std::remove_if(loose.begin(), loose.end(),
                                   [now](const Loose &l) { return now - l.atMs > kGuardsForMs; }),
                    loose.end());
        loose.append({sent, changes, now});
        return;
    }
    if (answer->code() == successCode)
        landed(changes, sent, callsSent(), {}, nullptr);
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

void PendingOutcome::effectSeen()
{
    m_stepTimer->stop();
    m_pushTimer->stop();
    m_slowTimer->stop();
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

// A check that has not seen its effect reads again at the slow pace: its own effect ends it as
// done, and its note follows what the read found. A day old, it stops guarding.
void PendingOutcome::readAgain()
{
    if ((m_probing && !probeBuried()) || m_state != Unconfirmed || !registered())
        return;
    if (dayOld()) {
        expire();
        return;
    }
    // A timer does not fire again while its own timeout runs: restarted, the slow pace reads on
    // from a dialog (the repeat question) opened inside this read's wait.
    m_slowTimer->start();
    if (m_outcome.reads())
        readTarget();
}

void PendingOutcome::remove(bool dropStored)
{
    if (registered()) {
        checks().remove(keyOf(m_operation, m_target));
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

}   // namespace orv
