#pragma once

// The generator of the generated tests (SimSchedule.h): each step of a seed's schedule, drawn from
// the seed alone, and the steps inside a wait or an open question.

#include "SimSchedule.h"

#include "app/MainClass.h"
#include "app/pending/PendingOutcome.h"
#include "app/pending/PendingKnobs.h"
#include "common/LocalSettings.h"
#include "common/MyMessage.h"
#include "net/GlobalConfig.h"
#include "net/Libcurl.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <iterator>

namespace sim {

inline Schedule::Schedule(World &world, quint32 seed, int steps, bool reaching)
    : m_venue(world)
    , m_steps(steps)
    , m_reaching(reaching)
{
    for (int s = 0; s < kStreams; ++s) {
        std::seed_seq seq{seed, quint32(s)};
        m_rng[s].seed(seq);
    }
    std::fill(std::begin(m_lastCall), std::end(m_lastCall), -1);
    SeedLog::clear();
    orv::PendingKnobs::clearAll();
    // 3 to 5 probes after the time-out, each fired by the schedule
    QVector<int> schedule;
    const int probes = 3 + pick(Setup, 3);
    for (int i = 1; i <= probes; ++i)
        schedule << i * kFar / 8;
    orv::PendingKnobs::setSchedule(schedule);
    orv::PendingKnobs::setSlowPace(kFar);
    orv::PendingKnobs::setClock([this] { return QDateTime::currentMSecsSinceEpoch() + m_clockShift; });
    QObject::connect(orv::PendingRegistry::instance(), &orv::PendingRegistry::effectSeen, &m_ctx,
                     [this](const QString &op, const QString &target, const QString &note) {
                         onDone(op, target, note);
                     });
    QObject::connect(orv::PendingRegistry::instance(), &orv::PendingRegistry::changed, &m_ctx,
                     [this](const QString &op, const QString &target) { sending(op, target); });
    QObject::connect(MyMessage::getInstance(), &MyMessage::showMessageSignal, &m_ctx,
                     [this](const QString &text, const QString &) { onToast(text); });
    m_answers = std::make_unique<orvtest::ConfirmAnswerer>(
        MainClass::getInstance(), [this](const QString &msg) { return onQuestion(msg); });
    m_desk = std::make_unique<Desk>([this](const QString &saw) { note(saw); });
}

inline Schedule::~Schedule()
{
    m_answers.reset();
    QObject::disconnect(orv::PendingRegistry::instance(), nullptr, &m_ctx, nullptr);
    QObject::disconnect(MyMessage::getInstance(), nullptr, &m_ctx, nullptr);
    m_desk.reset();
    orv::PendingKnobs::clearAll();
    orv::PendingKnobs::setClock({});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

inline bool Schedule::prepare(QString *error)
{
    m_preparing = true;
    const auto step = [&](const char *method, const QString &path, const QJsonObject &data, const char *what) {
        const QJsonObject reply = m_venue.otherDesk(method, path, data);
        if (reply.value(QStringLiteral("code")).toString() != QLatin1String("0")) {
            *error = QStringLiteral("%1: %2").arg(QLatin1String(what), reply.value(QStringLiteral("msg")).toString());
            return false;
        }
        return true;
    };
    const bool ok =
        // card 0023's entry called once (the priority list is called first)
        step("POST", QStringLiteral("/baa01/callNextBathQueue"),
             {{QStringLiteral("posNo"), kStation}, {QStringLiteral("count"), 1}, {QStringLiteral("orderId"), QString()}},
             "the bath queue's first call")
        // card 0204 called to its requested technician 805 (the server's call record holds it)
        && step("POST", QStringLiteral("/baa01/callNextRuvaZ5Queue"),
                {{QStringLiteral("posNo"), kStation}, {QStringLiteral("orderId"), QString()}, {QStringLiteral("roomNo"), QString()}},
                "the RuvaZ5 queue's first call")
        // technician 806 in a service without items, and on a clock with card 0046
        && step("POST", QStringLiteral("/bda01/updateStaffWorkStatus"),
                {{QStringLiteral("staffId"), kBookTech}, {QStringLiteral("serverStatus"), 1}}, "806's service")
        && step("POST", QStringLiteral("/bda01/dirStartServer"),
                {{QStringLiteral("staffNo"), kBookTech}, {QStringLiteral("itemCode"), kV5Item},
                 {QStringLiteral("cardNo"), kClockCard}, {QStringLiteral("pzMode"), QStringLiteral("0")},
                 {QStringLiteral("pushNo"), QString()}},
                "806's clock")
        // massage rooms 106 (to move), 103 (cards added, split into) and 104 (split)
        && step("POST", QStringLiteral("/bba01/openMassRoom"),
                {{QStringLiteral("roomNo"), kMoveRoom}, {QStringLiteral("cards"), QJsonArray{kMoveCard}},
                 {QStringLiteral("hours"), 1}},
                "room 106")
        && step("POST", QStringLiteral("/bba01/openMassRoom"),
                {{QStringLiteral("roomNo"), kCardsRoom}, {QStringLiteral("cards"), QJsonArray{kCardsRoomCard}},
                 {QStringLiteral("hours"), 1}},
                "room 103")
        && step("POST", QStringLiteral("/bba01/openMassRoom"),
                {{QStringLiteral("roomNo"), kSplitRoom}, {QStringLiteral("cards"), QJsonArray{kSplitStays, kRoomCard}},
                 {QStringLiteral("hours"), 1}},
                "room 104");
    if (ok) {
        const QJsonObject tech = dataOf(m_venue.otherDesk("GET", QStringLiteral("/bda01/getStaffWorkInfo"),
                                                          {{QStringLiteral("staffId"), kBookTech}}))
                                     .toObject();
        m_tech.setId(tech.value(QStringLiteral("id")).toString());
        m_tech.setCode(tech.value(QStringLiteral("code")).toString());
        m_tech.setName(tech.value(QStringLiteral("name")).toString());
        m_tech.setServerStatus(tech.value(QStringLiteral("serverStatus")).toInt());
        m_tech.setServerStartTime(tech.value(QStringLiteral("serverStartTime")).toString());
        m_otherTechId = dataOf(m_venue.otherDesk("GET", QStringLiteral("/bda01/getStaffWorkInfo"),
                                                 {{QStringLiteral("staffId"), kV5Tech}}))
                            .toObject()
                            .value(QStringLiteral("id"))
                            .toString();
        grantRights();
    }
    m_preparing = false;
    return ok;
}

inline void Schedule::grantRights()
{
    GlobalConfig *config = GlobalConfig::getInstance();
    QList<QString> codes = config->authMap().keys();
    for (const QString &right : {QStringLiteral("990403"), QStringLiteral("990411")}) {
        if (!codes.contains(right))
            codes << right;   // 停钟, 退钟
    }
    config->replacePermissions(codes);
}

inline bool Schedule::run()
{
    for (m_step = 1; m_step <= m_steps && m_failure.isEmpty(); ++m_step) {
        fromTheLoop([this] { topStep(); });
        // a send drawn for the time-out road that did not go out leaves no short limit behind
        setTimeLimit(kLongLimitMs);
        settle();
        m_desk->collect();
        releaseLost();
        if (m_failure.isEmpty())
            checkAtRest();
    }
    if (m_failure.isEmpty())
        closing();
    return m_failure.isEmpty();
}

inline int Schedule::choose(Stream s, std::initializer_list<int> weights)
{
    int total = 0;
    for (int w : weights)
        total += qMax(0, w);
    int r = pick(s, total);
    int i = 0;
    for (int w : weights) {
        if (r < qMax(0, w))
            return i;
        r -= qMax(0, w);
        ++i;
    }
    return 0;
}

inline void Schedule::fromTheLoop(const std::function<void()> &step)
{
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&] {
        step();
        loop.quit();
    });
    loop.exec();
}

inline void Schedule::settle()
{
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::sendPostedEvents(orv::PendingRegistry::instance(), QEvent::MetaCall);
    }
}

inline void Schedule::note(const QString &what)
{
    m_trace
        << QStringLiteral("%1%2. %3").arg(QString(m_depth * 2, QLatin1Char(' '))).arg(m_step).arg(what);
    SeedLog::append(QStringLiteral("--- ") + what);
}

inline void Schedule::fail(const char *promise, const QString &why)
{
    if (!m_failure.isEmpty())
        return;
    if (ignored().contains(QLatin1String(promise))) {
        note(QStringLiteral("(ignored) BROKEN %1: %2").arg(QLatin1String(promise), why));
        return;
    }
    m_failure = QStringLiteral("[%1] %2").arg(QLatin1String(promise), why);
    m_failedStep = m_step;
    note(QStringLiteral("BROKEN: ") + m_failure);
}

inline QStringList Schedule::ignored()
{
    static const QStringList names = qEnvironmentVariable("ORVANE_IGNORE").split(QLatin1Char(','));
    return names;
}

inline void Schedule::restart(bool dayLater)
{
    ++m_life;
    QSet<int> aged;
    if (dayLater) {
        QList<orv::StoredCheck> rows;
        // a first call watched keeps its row apart ("<target>\n<start>"): it is as old as its call
        const auto kindOfRow = [this](const orv::StoredCheck &row) {
            return kindOf(row.operation, row.target.section(QLatin1Char('\n'), 0, 0));
        };
        for (const orv::StoredCheck &row : orv::storedChecks()) {
            if (row.state != orv::PendingOutcome::kHeld && kindOfRow(row) >= 0)
                rows << row;
        }
        std::sort(rows.begin(), rows.end(), [](const orv::StoredCheck &a, const orv::StoredCheck &b) {
            return std::make_pair(a.operation, a.target) < std::make_pair(b.operation, b.target);
        });
        if (!rows.isEmpty()) {
            // a day old, and so is every check whose call went before it
            const qint64 sent = rows.at(pick(Top, rows.size())).startedMs;
            for (orv::StoredCheck row : qAsConst(rows)) {
                if (row.startedMs > sent)
                    continue;
                row.startedMs -= 25LL * 3600 * 1000;
                orv::storeCheck(row);
                const int kind = kindOfRow(row);
                aged.insert(kind);
                age(kind);
                if (row.target.contains(QLatin1Char('\n'))) {
                    for (int id : qAsConst(m_watched[kind]))
                        m_calls[id].aged = true;
                }
                m_refusedTick[kind] = 0;
                note(QStringLiteral("a day passes for the stored check of %1").arg(nameOf(kind)));
            }
        }
    }
    note(QStringLiteral("RESTART (life %1)").arg(m_life));
    see(dayLater ? "restart a day later" : m_depth > 0 ? "restart inside a wait or question" : "restart");
    // what the checks were before, and what their rows say
    QMap<int, QString> before;
    for (orv::PendingOutcome *check : SimClock::checks()) {
        const int kind = kindOf(check->operation(), check->target());
        if (kind >= 0)
            before.insert(kind, stateName(check));
    }
    QMap<int, QString> rows;
    for (const orv::StoredCheck &row : orv::storedChecks()) {
        const int kind = kindOf(row.operation, row.target);
        if (kind >= 0)
            rows.insert(kind, storedName(row.state));
    }
    // the screens go with the program (one in its handler now is deleted once it returns)
    m_desk->closeAll();
    orv::PendingKnobs::forgetAll();
    QString error;
    if (!m_venue.signIn(&error)) {
        fail("harness", QStringLiteral("the login after the restart failed: ") + error);
        return;
    }
    grantRights();
    orv::PendingOutcome::restoreStored();
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (aged.contains(it.key()) || !guardedCalls(it.key()))
            continue;   // a day old: dropped at the restart
        const orv::PendingOutcome *now =
            orv::PendingOutcome::find(info(it.key()).operation, info(it.key()).target);
        const QString &was = it.value();
        // a call still waiting is checked again; an effect seen but not yet told comes back as
        // its row was stored before the effect was seen, and sees it again
        const QString stored = was == QLatin1String("done, not yet told") ? rows.value(it.key()) : was;
        const QString expected = stored == QLatin1String("sending") ? QStringLiteral("checking") : stored;
        if (!now) {
            fail("restart",
                 QStringLiteral("the check of %1 (%2) did not come back after the restart")
                     .arg(nameOf(it.key()), was));
        } else if (stateName(now) != expected) {
            fail("restart",
                 QStringLiteral("the check of %1 was %2 before the restart and came back %3")
                     .arg(nameOf(it.key()), was, stateName(now)));
        } else if (was == QLatin1String("done, not yet told")) {
            // it reads again from its stored verdict
            m_lastRead[it.key()] = now->unread() ? LastRead::Unread : LastRead::Good;
        }
    }
}

inline void Schedule::dayPasses()
{
    m_clockShift += 25LL * 3600 * 1000;
    note(QStringLiteral("a day passes while the program runs"));
    see("a day passes while the program runs");
    for (int k = 0; k < kKinds; ++k) {
        if (!m_dirty[k].isEmpty())
            age(k);
        for (int id : qAsConst(m_watched[k]))
            m_calls[id].aged = true;
        m_refusedTick[k] = 0;
    }
}

inline void Schedule::age(int kind)
{
    for (int id : m_dirty[kind])
        m_calls[id].aged = true;
}

inline void Schedule::quit()
{
    // a day-old check not yet ended may be counted or not
    int unresolved = 0;
    int dayOld = 0;
    for (int k = 0; k < kKinds; ++k) {
        unresolved += guardedCalls(k) ? 1 : 0;
        dayOld += !guardedCalls(k) && !m_dirty[k].isEmpty() && guarded(k) ? 1 : 0;
    }
    m_quitQuestion.clear();
    see("quit question");
    const bool quits = MainClass::getInstance()->confirmQuit();
    note(QStringLiteral("quit: %1")
             .arg(m_quitQuestion.isEmpty() ? QStringLiteral("no question") : m_quitQuestion));
    if (quits != m_quitQuestion.isEmpty())
        fail("quit",
             QStringLiteral("the quit control quit with its question open, or stayed without one"));
    int counted = 0;
    static const QRegularExpression count(QStringLiteral("(\\d+)项操作"));
    for (auto it = count.globalMatch(m_quitQuestion); it.hasNext();)
        counted += it.next().captured(1).toInt();
    if (counted < unresolved || counted > unresolved + dayOld)
        fail("quit",
             QStringLiteral("the quit question counts %1 unresolved operations, %2 are (\"%3\")")
                 .arg(counted)
                 .arg(unresolved)
                 .arg(m_quitQuestion));
}

inline void Schedule::push()
{
    QStringList topics;
    for (orv::PendingOutcome *check : SimClock::checks()) {
        const int kind = kindOf(check->operation(), check->target());
        if (kind >= 0 && !info(kind).topic.isEmpty())
            topics << info(kind).topic;
    }
    static const QStringList all{QStringLiteral("ROOMSTATUS"), QStringLiteral("ZYCALL_QUEUE_") + kStation,
                                 QStringLiteral("CALL_V5_QUEUE_") + kStation, kCallRecord,
                                 QStringLiteral("STAFFSTATUS")};
    const QString topic = !topics.isEmpty() && chance(Top, 70) ? topics.at(pick(Top, topics.size()))
                                                                : all.at(pick(Top, all.size()));
    note(QStringLiteral("push %1").arg(topic));
    see("push");
    emit MainClass::getInstance()->mqttSignal(topic, pushNaming(topic));
    catchPushes();
}

inline void Schedule::catchPushes()
{
    for (orv::PendingOutcome *check : SimClock::checks() + SimClock::watched()) {
        if (QTimer *t = SimClock::pushTimer(check)) {
            t->stop();
            if (!m_pushDue.contains(check))
                m_pushDue << check;
        }
    }
    m_pushDue.removeAll(nullptr);
}

inline bool Schedule::readDue(orv::PendingOutcome *check) const
{
    return SimClock::stepTimer(check) || m_pushDue.contains(check);
}

inline void Schedule::topStep()
{
    catchPushes();
    QList<orv::PendingOutcome *> probing;
    QList<orv::PendingOutcome *> slow;
    for (orv::PendingOutcome *check : SimClock::checks()) {
        if (readDue(check))
            probing << check;
        else if (SimClock::slowTimer(check))
            slow << check;
    }
    // the first calls watched after their repeat read when the schedule says, as the checks do
    for (orv::PendingOutcome *check : SimClock::watched()) {
        if (readDue(check))
            probing << check;
        else if (SimClock::slowTimer(check))
            slow << check;
    }
    const QList<int> late = lateCalls();
    // late calls land between probes, and as often after the last one or the check's end
    QList<int> after;
    QList<int> unconfirmedLate;
    for (int id : late) {
        const Call &c = m_calls[id];
        const orv::PendingOutcome *check =
            orv::PendingOutcome::find(info(c.kind).operation, info(c.kind).target);
        if (!check || check->state() == orv::PendingOutcome::Unconfirmed)
            after << id;
        if (check && check->state() == orv::PendingOutcome::Unconfirmed && m_dirty[c.kind].contains(id))
            unconfirmedLate << id;
    }
    // ... and those the venue still holds where a repeat's landing keeps the first call watched
    QList<int> heldUnderRepeat;
    for (int id : qAsConst(unconfirmedLate)) {
        if (countsRepeats(m_calls[id].kind))
            heldUnderRepeat << id;
    }
    // the operator tries a counted call in doubt again (the server may still be slow), or works
    // beside it on what its check reads: his own calls meet in the reads of both
    // (its check read on to its end first: only then is a repeat asked)
    QList<int> repeatable;
    QList<orv::PendingOutcome *> reading;
    for (int k = 0; k < kKinds; ++k) {
        orv::PendingOutcome *check = orv::PendingOutcome::find(info(k).operation, info(k).target);
        if (!countsRepeats(k) || !guardedCalls(k) || !check)
            continue;
        if (check->asksFirst())
            repeatable << k;
        else if (readDue(check))
            reading << check;
    }
    // a held call beside a confirmed repeat (its first call, or the repeat) lands: before the
    // other one, while it is out, or once the first call is watched
    QList<int> besideRepeat;
    for (int id : late) {
        const Call &c = m_calls[id];
        bool paired = !c.firsts.isEmpty() || m_watched[c.kind].contains(id);
        for (const Call &repeat : qAsConst(m_calls))
            paired = paired || (repeat.kind == c.kind && repeat.firsts.contains(id));
        if (paired && !c.aged)
            besideRepeat << id;
    }
    if (!besideRepeat.isEmpty() && chance(Reach, 50)) {
        // ... the first call more often while its repeat is still out
        QList<int> firsts;
        for (int id : qAsConst(besideRepeat)) {
            for (const Call &repeat : qAsConst(m_calls)) {
                if (repeat.firsts.contains(id) && !repeat.applied && !firsts.contains(id))
                    firsts << id;
            }
        }
        const QList<int> &from = !firsts.isEmpty() && chance(Reach, 75) ? firsts : besideRepeat;
        applyLate(from.at(pick(Reach, from.size())));
        return;
    }
    // a check whose effect a read showed where another own call may have made it: the operator
    // tries again at once (the repeat is refused until a read tells the two apart)
    QList<int> shadowed;
    for (int k = 0; k < kKinds; ++k) {
        const orv::PendingOutcome *check = orv::PendingOutcome::find(info(k).operation, info(k).target);
        if (check && check->asksFirst() && check->effectMayShow() && guardedCalls(k) && m_refusedTick[k] == 0)
            shadowed << k;
    }
    if (!shadowed.isEmpty() && chance(Reach, 60)) {
        m_story = true;   // he answers the question at once, yes
        click(shadowed.at(pick(Reach, shadowed.size())));
        m_story = false;
        return;
    }
    // a repeat refused (no read told its first call from another own call): the checks of its
    // target read, and the operator tries again
    QList<int> refused;
    for (int k = 0; k < kKinds; ++k) {
        if (m_refusedTick[k] != 0 && guardedCalls(k))
            refused << k;
    }
    if (!refused.isEmpty() && chance(Reach, 70)) {
        const int kind = refused.at(pick(Reach, refused.size()));
        QList<orv::PendingOutcome *> group;
        for (orv::PendingOutcome *check : probing + slow) {
            const int k = kindOf(check->operation(), check->target());
            if (k >= 0 && groupOf(k) == groupOf(kind))
                group << check;
        }
        // ... or the other own call the read may have shown lands at last, and its check ends
        QList<int> landing;
        for (int id : late) {
            if (m_calls[id].kind != kind && groupOf(m_calls[id].kind) == groupOf(kind))
                landing << id;
        }
        if (!landing.isEmpty() && chance(Reach, 60))
            applyLate(landing.at(pick(Reach, landing.size())));
        else if (!group.isEmpty() && chance(Reach, 75))
            fireProbe(group.at(pick(Reach, group.size())));
        else
            click(kind);
        return;
    }
    // beside an own booking in doubt on the card the operator books again, often the same item
    // and quantity (newLine): an answer without the booking's time cannot tell the two apart
    if ((guardedCalls(Save) || guardedCalls(Booking)) && chance(Reach, 15)) {
        click(chance(Reach, 50) ? Save : Booking);
        return;
    }
    if (!reading.isEmpty() && chance(Reach, 35)) {
        fireProbe(reading.at(pick(Reach, reading.size())));
        return;
    }
    if (!repeatable.isEmpty() && chance(Reach, 70)) {
        const int kind = repeatable.at(pick(Reach, repeatable.size()));
        QList<int> beside;
        for (int other = 0; other < kKinds; ++other) {
            if (other != kind && groupOf(other) == groupOf(kind))
                beside << other;
        }
        see("the operator tries a counted call in doubt again, or works beside it");
        click(!beside.isEmpty() && chance(Reach, 30) ? beside.at(pick(Reach, beside.size())) : kind);
        return;
    }
    if (chance(Reach, 15)) {
        // ... and works on a counted target more often than on the others
        click(kCounted[pick(Reach, int(std::size(kCounted)))]);
        return;
    }
    switch (choose(Top,
                   {30, probing.isEmpty() ? 0 : 28, slow.isEmpty() ? 0 : 6,
                    late.isEmpty()        ? 0
                        : after.isEmpty() ? 5
                                          : 14,
                    late.isEmpty() ? 0 : 3, 12, 5, 2, 3, 4, 3, 1, unconfirmedLate.isEmpty() ? 0 : 20,
                    heldUnderRepeat.isEmpty() ? 0 : 10})) {
    case 0: {
        // an operator whose last try went unconfirmed tries that one again more often, and works
        // beside a call still unresolved on what its check reads (his own calls meet there)
        QList<int> asking;
        QList<int> beside;
        for (int k = 0; k < kKinds; ++k) {
            const orv::PendingOutcome *check =
                orv::PendingOutcome::find(info(k).operation, info(k).target);
            if (check && check->asksFirst())
                asking << k;
            if (!guardedCalls(k))
                continue;
            for (int other = 0; other < kKinds; ++other) {
                if (other != k && groupOf(other) == groupOf(k) && !beside.contains(other))
                    beside << other;
            }
        }
        switch (choose(Top, {asking.isEmpty() ? 0 : 40, beside.isEmpty() ? 0 : 30, 50})) {
        case 0:
            click(asking.at(pick(Top, asking.size())));
            break;
        case 1:
            see("the operator works beside his own unresolved call");
            // beside the desk's unresolved 叫下一位, often 重叫 of the guest it cannot call
            click(guardedCalls(BathCall) && chance(Top, 30) ? int(BathRecall) : beside.at(pick(Top, beside.size())));
            break;
        default:
            click(pick(Top, kKinds));
            break;
        }
        break;
    }
    case 1:
        fireProbe(probing.at(pick(Top, probing.size())));
        break;
    case 2:
        fireProbe(slow.at(pick(Top, slow.size())));
        break;
    case 3:
        applyLate(!after.isEmpty() && chance(Top, 75) ? after.at(pick(Top, after.size()))
                                                      : late.at(pick(Top, late.size())));
        break;
    case 4:
        neverApply(late.at(pick(Top, late.size())));
        break;
    case 5: {
        // another desk works mostly on what this terminal is checking
        QList<int> checked;
        for (orv::PendingOutcome *check : probing)
            checked << kindOf(check->operation(), check->target());
        checked.removeAll(-1);
        foreign(!checked.isEmpty() && chance(Top, 60) ? checked.at(pick(Top, checked.size()))
                                                      : pick(Top, kKinds));
        break;
    }
    case 6:
        restart(false);
        break;
    case 7:
        restart(true);
        break;
    case 8:
        quit();
        break;
    case 9:
        push();
        break;
    case 10:
        note(QStringLiteral("the desks reload what a push marked"));
        m_desk->tickDesks();
        break;
    case 11:
        dayPasses();
        break;
    case 12: {
        // a call lands after its check gave up, and the operator tries again: only his own
        // road's reads can see it before the repeat goes
        see("a late call lands, the operator tries again");
        const int id = unconfirmedLate.at(pick(Top, unconfirmedLate.size()));
        const int kind = m_calls[id].kind;
        applyLate(id);
        m_story = true;   // he answers the question at once, yes
        if (m_failure.isEmpty())
            click(kind);
        m_story = false;
        break;
    }
    case 13: {
        // the operator tries again while the venue still holds his call: the repeat may land
        // first, and the held call after it
        see("the operator tries again while his call is held");
        const int id = heldUnderRepeat.at(pick(Top, heldUnderRepeat.size()));
        m_story = true;   // he answers the question at once, yes
        click(m_calls[id].kind);
        m_story = false;
        break;
    }
    }
}

inline void Schedule::nestedStep(int own, bool ownReads)
{
    if (m_depth >= 2 || !m_failure.isEmpty())
        return;
    ++m_depth;
    catchPushes();
    QList<orv::PendingOutcome *> probing;
    QList<orv::PendingOutcome *> mine;
    for (orv::PendingOutcome *check : SimClock::checks()) {
        if (!readDue(check) && !SimClock::slowTimer(check))
            continue;
        const bool ownCheck = kindOf(check->operation(), check->target()) == own;
        if (ownCheck && ownReads)
            mine << check;
        else if (!ownCheck)
            probing << check;
    }
    // a check whose read runs under a dialog opened since
    QList<orv::PendingOutcome *> buried;
    for (orv::PendingOutcome *check : probing) {
        const int kind = kindOf(check->operation(), check->target());
        for (const Firing &f : m_firing) {
            if (f.kind == kind && f.life == m_life && f.dialogs < m_dialogs && !buried.contains(check))
                buried << check;
        }
    }
    // ... or, not due, whose push may come meanwhile
    QList<orv::PendingOutcome *> pushable;
    for (const Firing &f : m_firing) {
        orv::PendingOutcome *check =
            f.kind >= 0 ? orv::PendingOutcome::find(info(f.kind).operation, info(f.kind).target) : nullptr;
        const bool probes = check
            && (check->state() == orv::PendingOutcome::Checking || check->state() == orv::PendingOutcome::Elsewhere);
        if (probes && f.life == m_life && f.dialogs < m_dialogs && !info(f.kind).topic.isEmpty()
            && !buried.contains(check) && !pushable.contains(check))
            pushable << check;
    }
    QList<int> late = lateCalls();
    QList<int> lateMine;
    for (int id : late) {
        if (m_calls[id].kind == own)
            lateMine << id;
    }
    // inside the program's own wait (a check's read, a desk's reload) the operator's taps go through
    switch (choose(Nested,
                   {mine.isEmpty() ? 0 : 50, probing.isEmpty() ? 0 : 12, lateMine.isEmpty() ? 0 : 35,
                    late.isEmpty() ? 0 : 6, own >= 0 ? 10 : 0, 6, 4, 3, m_click ? 0 : 6, buried.isEmpty() ? 0 : 40,
                    pushable.isEmpty() ? 0 : 30})) {
    case 0:
        see(m_click && m_click->openKind >= 0 ? "own check read while its question is open"
                                              : "own check read between the answer and the send");
        fireProbe(mine.at(pick(Nested, mine.size())));
        break;
    case 1:
        fireProbe(probing.at(pick(Nested, probing.size())));
        break;
    case 2:
        applyLate(lateMine.at(pick(Nested, lateMine.size())));
        break;
    case 3:
        applyLate(late.at(pick(Nested, late.size())));
        break;
    case 4:
        foreign(own);
        break;
    case 5:
        foreign(pick(Nested, kKinds));
        break;
    case 6:
        restart(false);
        break;
    case 7:
        push();
        break;
    case 8: {
        // often one that asks first: its question opens over the running read
        QList<int> asking;
        for (int k = 0; k < kKinds; ++k) {
            const orv::PendingOutcome *check = orv::PendingOutcome::find(info(k).operation, info(k).target);
            if (check && check->asksFirst())
                asking << k;
        }
        see("the operator touches while the program reads");
        click(!asking.isEmpty() && chance(Nested, 70) ? asking.at(pick(Nested, asking.size())) : pick(Nested, kKinds));
        break;
    }
    case 9:
        fireProbe(buried.at(pick(Nested, buried.size())));
        break;
    case 10: {
        // a push of its topic reaches the check whose read the dialog buries: it reads again now
        orv::PendingOutcome *check = pushable.at(pick(Nested, pushable.size()));
        const QPointer<orv::PendingOutcome> alive(check);
        const QString topic = info(kindOf(check->operation(), check->target())).topic;
        note(QStringLiteral("push %1").arg(topic));
        emit MainClass::getInstance()->mqttSignal(topic, pushNaming(topic));
        catchPushes();
        if (alive && readDue(alive))
            fireProbe(alive);
        else if (alive && guardedCalls(kindOf(alive->operation(), alive->target())))
            fail("reads", QStringLiteral("a push reached the check of %1 while a dialog buried its read, and it will "
                                         "not read again until the dialog closes")
                              .arg(nameOf(kindOf(alive->operation(), alive->target()))));
        break;
    }
    }
    --m_depth;
}

inline Desk::Line Schedule::newLine(int kind)
{
    static const char *const items[] = {"1001", "1003", "1004"};
    Desk::Line line{QLatin1String(items[pick(Top, 3)]), 1 + pick(Top, 2), QStringLiteral("L%1").arg(++m_lineSerial)};
    const int other = kind == Save ? Booking : Save;
    if (!m_dirty[other].isEmpty() && chance(Top, 60)) {
        // the same item and quantity as the other road's unresolved booking on the card
        const QJsonObject sent =
            m_calls[m_dirty[other].last()].data.value(QStringLiteral("items")).toArray().first().toObject();
        const QString code = sent.value(sent.contains(QStringLiteral("itemCode")) ? QStringLiteral("itemCode")
                                                                                  : QStringLiteral("id"))
                                 .toString();
        if (!code.isEmpty()) {
            line.code = code;
            line.qty = qMax(1, sent.value(QStringLiteral("num")).toInt());
            see("a line of the same item and quantity as the other road's unresolved booking");
        }
    }
    m_lines[line.tag].kind = kind;
    return line;
}

inline void Schedule::click(int kind)
{
    Click c;
    c.id = ++m_clickSerial;
    c.kind = kind;
    c.tick = ++m_tick;
    c.world = m_life;
    std::copy(std::begin(m_changes), std::end(m_changes), std::begin(c.changes));
    note(QStringLiteral("operator: %1").arg(nameOf(kind)));
    m_click = &c;
    switch (kind) {
    case AddTime:
        m_desk->addTime(1 + pick(Top, 2));
        break;
    case ChangePlan:
        m_desk->changePlan();
        break;
    case CancelRoom:
        m_desk->cancelRoom();
        break;
    case OpenRoom:
        m_desk->openRoom();
        break;
    case MoveRoom:
        m_desk->moveRoom();
        break;
    case AddCards:
        m_desk->addCards();
        break;
    case SplitRoom:
        m_desk->splitRoom();
        break;
    case ClockStop:
        m_desk->stopClock();
        break;
    case ClockRefund:
        m_desk->refundClock();
        break;
    case ServiceEnd:
        m_desk->endService(m_tech);
        break;
    case BathUp:
        m_desk->sortRow(kUpCard, 1);
        break;
    case BathDown:
        m_desk->sortRow(kRowCard, 2);
        break;
    case Leave:
        m_desk->leave();
        break;
    case Save:
        m_desk->saveConsumption([this] { return newLine(Save); });
        break;
    case Booking:
        m_desk->book(m_tech, [this] { return newLine(Booking); });
        break;
    case BathAdd:
        m_desk->swipeCard();
        break;
    case BathCall:
        m_desk->callNext(1 + pick(Top, 2), chance(Top, 35));
        break;
    case BathRecall:
        m_desk->recallGuest();
        break;
    case BathCancel:
        m_desk->cancelGuest();
        break;
    case BathCallRow:
        m_desk->callGuestRow();
        break;
    case V5CallRow:
        m_desk->v5CallGuestRow();
        break;
    case V5Call:
        m_desk->v5CallNext();
        break;
    case V5Recall:
        m_desk->v5Recall();
        break;
    case V5Add:
        m_desk->v5Add();
        break;
    }
    m_click = nullptr;
}

inline void Schedule::fireProbe(orv::PendingOutcome *check)
{
    const int kind = kindOf(check->operation(), check->target());
    note(QStringLiteral("read of %1's check (%2)").arg(nameOf(kind), stateName(check)));
    const QPointer<orv::PendingOutcome> fired(check);
    const int said = kind >= 0 ? m_said[kind] : 0;
    const QString was = stateName(check);
    const orv::PendingOutcome::State before = check->state();
    // an unsettled check whose read is not running already reads now, and so does one whose running
    // read is buried under a dialog opened since (it can return only once the dialog closes)
    bool running = false;
    bool buried = false;
    for (const Firing &f : m_firing) {
        if (f.kind == kind && f.life == m_life) {
            running = true;
            buried = buried || f.dialogs < m_dialogs;
        }
    }
    if (buried)
        see("a check read from inside a dialog that buries its running read");
    bool mustRead = kind >= 0 && guardedCalls(kind) && before != orv::PendingOutcome::Done
        && before != orv::PendingOutcome::Sending && before != orv::PendingOutcome::Watched && (!running || buried);
    const int life = m_life;
    // a first call watched reads as any read of the target does, not as its guard's own probe
    m_firing.push_back({before == orv::PendingOutcome::Watched ? -1 : kind, m_life, false, m_dialogs,
                        m_click ? m_click->id : 0});
    const int firing = m_firing.size();
    catchPushes();
    if (m_pushDue.contains(check)) {
        m_pushDue.removeAll(check);
        if (!check->probeNow()) {
            note(QStringLiteral("(its read runs already)"));
            mustRead = mustRead && buried;
        }
    } else if (!SimClock::fire(check)) {
        fail("harness", QStringLiteral("a read of a check could not be fired"));
    }
    if (mustRead && life == m_life && !m_firing[firing - 1].read)
        fail("reads", QStringLiteral("the check of %1 (%2) was due to read and read nothing, its call unresolved")
                          .arg(nameOf(kind), was));
    m_firing.resize(firing - 1);
    catchPushes();
    afterProbe(kind, fired, said, was, before);
}

inline QList<int> Schedule::lateCalls() const
{
    QList<int> ids;
    for (const Call &c : m_calls) {
        if (c.late)
            ids << c.id;
    }
    return ids;
}

inline void Schedule::applyLate(int id)
{
    Call &call = m_calls[id];
    call.late = false;
    note(QStringLiteral("late: call #%1 reaches the venue").arg(id));
    const orv::PendingOutcome *check =
        orv::PendingOutcome::find(info(call.kind).operation, info(call.kind).target);
    if (m_watched[call.kind].contains(id)) {
        see("a confirmed repeat's first call lands late");
        reached(Situation::WatchedLate);
    }
    see(!check                                                   ? "late call after its check"
            : check->state() == orv::PendingOutcome::Unconfirmed ? "late call after the last probe"
                                                                 : "late call while checked");
    ++m_tick;
    if (!m_venue.release(call.request, true))
        fail("harness", QStringLiteral("the venue did not let call #%1 go (not held, or nothing within %2 s)")
                           .arg(id)
                           .arg(kWaitNetMs / 1000));
}

inline void Schedule::neverApply(int id)
{
    m_calls[id].late = false;
    note(QStringLiteral("the venue never applies call #%1").arg(id));
    if (!m_venue.release(m_calls[id].request, false))
        fail("harness", QStringLiteral("the venue did not drop call #%1 (not held, or nothing within %2 s)")
                           .arg(id)
                           .arg(kWaitNetMs / 1000));
}

inline void Schedule::releaseLost()
{
    if (m_releasing)
        return;
    m_releasing = true;
    for (Call &call : m_calls) {
        if (call.slow) {
            call.slow = false;
            if (!m_venue.awaitAnswer(call.request))
                fail("harness", QStringLiteral("the venue did not answer slow call #%1 within %2 s")
                                   .arg(call.id)
                                   .arg(kWaitNetMs / 1000));
        }
        if (!call.lost)
            continue;
        call.lost = false;
        if (!m_venue.release(call.request, true))
            fail("harness", QStringLiteral("the venue did not let call #%1 go (not held, or nothing within %2 s)")
                               .arg(call.id)
                               .arg(kWaitNetMs / 1000));
    }
    m_releasing = false;
}

inline void Schedule::sending(const QString &operation, const QString &target)
{
    const int kind = kindOf(operation, target);
    if (m_preparing || !m_failure.isEmpty() || kind < 0)
        return;
    orv::PendingOutcome *check = orv::PendingOutcome::find(operation, target);
    Sent &last = m_sent[kind];
    if (check && check->state() == orv::PendingOutcome::Sending) {
        if (last.check == check)
            return;   // the same send
        Sent sent;
        sent.check = check;
        sent.timesOut = chance(Late, 6);
        sent.touched = m_click != nullptr;
        if (m_click)
            sent.click = *m_click;
        if (kind == Save || kind == Booking)
            sent.lines = m_desk->lines(kind);   // what the entry list holds is what goes
        last = sent;
        if (sent.timesOut) {
            // its request alone: the limit goes back as soon as the terminal waits for it
            setTimeLimit(kTimeLimitMs);
            QMetaObject::invokeMethod(&m_ctx, [] { setTimeLimit(kLongLimitMs); }, Qt::QueuedConnection);
            m_venue.timeOutDrawn();
        }
        return;
    }
    if (!last.check || last.check != check || last.arrived || !last.timesOut)
        return;
    // the terminal gave up on its call before the venue took it: it is on its way
    see("a call reaches the venue after the terminal gave up");
    if (!m_venue.awaitArrival([&last] { return last.arrived; }))
        fail("harness", QStringLiteral("the call of %1 the terminal gave up on did not reach the venue within %2 s")
                           .arg(nameOf(kind))
                           .arg(kWaitNetMs / 1000));
}

inline void Schedule::setTimeLimit(int ms)
{
    libcurl::Limits limits = libcurl::limits();
    if (limits.totalTimeoutMs == ms)
        return;
    limits.totalTimeoutMs = ms;
    libcurl::setLimits(limits);
}

}   // namespace sim
