#pragma once

// One generated test of the promise the pending-outcome piece makes, in the way databases and
// payment ledgers are tested, shared by tst_pendinginterleavings (the venue's model in this process)
// and tst_venueinterleavings (the local venue over loopback). A seed drives the real piece
// (orv::ask with its pending road, the watches' admission, restoreStored/forgetAll) and the real
// view models of every kind of check (SimVenue.h names them, SimDesk.h clicks them) against the
// venue, through a schedule made from the seed: calls answered in time, lost after the venue
// applied them, held by the venue and applied later (between probes, after the last one, after a
// day) or never, dropped, refused; calls that run into the terminal's time limit (the connection
// kept open; the call applied once the terminal gave up, later or never, or answered slowly after
// it went); another desk's change of the same target, of the same size or another, and the
// terminal's own other calls that make the same change (kinds that read one record, the operator
// working beside his own unresolved call: a leave and a cancel of one room, hours added and a plan
// changed, a room opened and moved into, a card added and split into a room, a save and 下钟录单's
// booking of the same line on one card, a clock stopped and its last line refunded, 叫下一位 and a
// row's 叫, 上 and 下 of two neighbours); reads that fail (also after one succeeded), are dropped,
// answer {}, another checked target's record or a lower call count (also at a repeat's baseline
// read while a check lives); pushes and the desks' reloads they cause; the repeat question, a
// dialog in an event loop of its own, answered yes or no while probes, late calls and restarts
// happen behind it; the operator's touches while the program reads (a check's read, a desk's
// reload), whose question may bury that read; a restart at any point; the quit question.
//
// Nothing runs on the wall clock but the time-out road (a call drawn for it, as it is written
// ahead, alone gets the short limit kTimeLimitMs): the checks' schedule and slow pace are pushed
// out of reach and the schedule fires each probe itself (SimClock.h); every request waits at the venue until
// the schedule, running inside the terminal's wait, has decided what happens to it (Gate). A call
// on the time-out road is the send it was drawn for however late it reaches the venue: when the
// terminal gives up before the venue has taken it (a loaded machine), the schedule waits for it
// and decides it then, as inside the wait, so its verdict does not depend on the machine's load
// (ORVANE_LATE_MS=<ms> holds every such call back that long, as the lateArrivals rows do). Each
// step runs from the event loop, as a touch does, so what the checks conclude while a road runs
// waits for the road and is told when the step is back at rest. So a seed replays alone:
//   ORVANE_SEED=<n> <test> generatedSeeds   (ORVANE_TRACE=1 prints its schedule, =2 its log too)
//   ORVANE_SEEDS=<first>-<last>, ORVANE_STEPS=<steps per seed>, ORVANE_IGNORE=<promise,...> (to look
//   past a promise already known broken; the names are those in brackets in a failure);
//   ORVANE_LATE_SEEDS=<first>-<last> <test> lateArrivals (each seed on time and late, compared by
//   what was sent, said and applied in each step)
// A long range runs in one process: QtTest ends a test function after five minutes unless
// QTEST_FUNCTION_TIMEOUT (milliseconds) says otherwise; the ctest entries set it.
//
// After every step the test holds the terminal to its word:
//   sent     a call goes out only when nothing of the operation on the target is unresolved, or
//            after the operator confirmed a repeat in that same touch, no check saw the effect since
//            the question opened (said, or held as done while the road runs), and no read the
//            terminal made of the target in that touch showed the effect (its baseline read after
//            the answer included); a repeat that counts from a read just before it goes only after
//            that read read its target (not a failure, nor a call count below its check's)
//   guarded  while a call's outcome is unknown to the terminal, the target is guarded (a check in
//            memory or stored); only the effect said, a confirmed repeat's own answer or a day
//            lifts it (a check whose target was changed elsewhere still guards at its end)
//   done     "done" is said only when the venue applied an unresolved call of the target (or
//            another desk made a change of the same size, which nothing can tell apart), never for
//            the change another call of this terminal made (one it no longer holds, a day old or
//            replaced by a confirmed repeat's answer, is another desk's)
//   twice    where a check counts from a baseline, the call a confirmed repeat replaced is watched
//            on once the repeat landed: it says it was done too ("…连同再次提交共2次…") only when the
//            venue applied it (or another desk made the same change since, which nothing tells
//            apart), and once
//   told     at the seed's end, every landing of a counted kind's call watched beside the one said
//            (a confirmed repeat's first call, or the repeat itself, or either of two unanswered
//            calls) was said as done twice, or something on the terminal still doubts it: a landing
//            never said breaks it
//   verdict  a check ending its schedule unconfirmed says "服务器未确认" only when the last read of
//            its target read it, and "无法核对" only when the last reads failed
//   question no verdict on the target arrives while its repeat question is open (the page that
//            asked would close under its own handler)
//   lines    no held line is gone without a message; a line known booked leaves the entry list;
//            marked lines are shown while their save is unconfirmed (consumption and the end page)
//   restart  a restored check keeps the state it had (a call still sending is checked again; an
//            effect seen but not yet told comes back as its row was, and is seen again)
//   quit     the quit question counts every target whose outcome is unresolved
//   reads    a check whose call is unresolved keeps reading until it sees its effect or a day has
//            passed: a probe or its slow read is always due, and one fired reads the target, also
//            from inside a dialog opened during its running read (a push then reads again at once)
//
// Each entry prints its reach table (reachTable): how often its seeds reached each situation the
// rules of repeats and reads are about (Situation, SimSchedule.h); the Reach stream draws toward
// them, so that the other streams draw as they did where it says no.
//
// The files, one job each: SimClock.h (off the wall clock: the checks' reads, the gate, the log),
// SimSchedule.h (a seed's schedule and its state), SimSteps.h (the generator), SimReplies.h (the
// venue's side), SimPromises.h (the promise), SimDesk.h (the operator's screens), SimVenue.h (the
// targets and the venue); this file runs the seeds.

#include "SimPromises.h"
#include "SimReplies.h"
#include "SimSteps.h"

#include "modules/module1/Module1Register.h"
#include "modules/module2/Module2Register.h"
#include "modules/module3/Module3Register.h"
#include "modules/module4/Module4Register.h"
#include "modules/module6/Module6Register.h"
#include "modules/module9/Module9Register.h"

#include <QMap>
#include <QRegularExpression>
#include <QtTest>

#include <algorithm>
#include <cstdio>

namespace sim {

// -----------------------------------------------------------------------------------------------
// The seeds a test function runs

struct SeedRange
{
    quint32 first = 0;
    quint32 last = 0;
};

inline int envInt(const char *name, int fallback)
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok ? v : fallback;
}

// "<first>-<last>", or one seed.
inline SeedRange parseRange(const QString &range)
{
    const QStringList parts = range.split(QLatin1Char('-'));
    return {parts.value(0).toUInt(), parts.value(parts.size() - 1).toUInt()};
}

inline SeedRange seedRange(const QString &fallback)
{
    if (qEnvironmentVariableIsSet("ORVANE_SEED")) {
        const auto seed = quint32(qEnvironmentVariableIntValue("ORVANE_SEED"));
        return {seed, seed};
    }
    return parseRange(qEnvironmentVariable("ORVANE_SEEDS", fallback));
}

// Runs one seed against `world` (the test `test` replays it); empty when it kept every promise,
// else what broke, the replay line and the schedule and log that led there.
// `reaching`: with the draws toward the rules' situations (Schedule), as the generated ranges run.
inline QString runSeed(World &world, const char *test, quint32 seed, int steps, QMap<QString, int> *seen,
                       QStringList *trace = nullptr, bool reaching = false)
{
    QString failure;
    int at = 0;
    QStringList lines;
    {
        QString error;
        if (!world.fresh(&error))
            return QStringLiteral("seed %1: the venue did not start: %2\n  replay: ORVANE_SEED=%1 %3 generatedSeeds")
                .arg(seed)
                .arg(error, QLatin1String(test));
        const SeedNet net(seed);
        Schedule schedule(world, seed, steps, reaching);
        world.attach(&schedule);
        if (!schedule.prepare(&error)) {
            failure = QStringLiteral("[harness] the venue could not be prepared: ") + error;
        } else if (!schedule.run()) {
            failure = schedule.failure();
            at = schedule.failedAt();
        }
        world.attach(nullptr);
        for (auto it = schedule.seen().cbegin(); it != schedule.seen().cend(); ++it)
            (*seen)[it.key()] += it.value();
        lines = schedule.trace();
    }
    if (trace)
        *trace = lines;
    if (failure.isEmpty())
        return QString();
    return QStringLiteral("seed %1, step %2: %3\n  replay: ORVANE_SEED=%1 ORVANE_STEPS=%2 %4 generatedSeeds\n%5\n%6")
        .arg(seed)
        .arg(at)
        .arg(failure, QLatin1String(test), lines.join(QLatin1Char('\n')), SeedLog::text());
}

// How often the seeds of `range` reached each situation the rules of repeats and reads are about.
inline QString reachTable(const QMap<QString, int> &seen, const SeedRange &range)
{
    QStringList rows{QStringLiteral("reach table, seeds %1-%2:").arg(range.first).arg(range.last)};
    for (int s = 0; s < int(Situation::kSituations); ++s) {
        const QString name = QLatin1String(situationName(Situation(s)));
        rows << QStringLiteral("  %1  %2").arg(seen.value(name), 5).arg(name.mid(name.indexOf(QLatin1Char(' ')) + 1));
    }
    return rows.join(QLatin1Char('\n'));
}

// The seeds of ORVANE_SEEDS (`fallback` when unset) or ORVANE_SEED alone, each printed as it runs
// and every failing one with its replay line; the failures' first lines.
inline QStringList runSeeds(World &world, const char *test, const QString &fallback, int steps,
                            QMap<QString, int> *seen)
{
    const SeedRange range = seedRange(fallback);
    steps = envInt("ORVANE_STEPS", steps);
    world.setLateArrivals(envInt("ORVANE_LATE_MS", 0));
    const bool traced = qEnvironmentVariableIsSet("ORVANE_TRACE");
    QStringList failed;
    QMap<QString, int> ranged;   // what this range reached
    for (quint32 seed = range.first; seed <= range.last; ++seed) {
        fprintf(stderr, "seed %u\n", seed);
        QStringList trace;
        const QString failure = runSeed(world, test, seed, steps, &ranged, &trace, true);
        if (traced)
            fprintf(stderr, "%s\n", qPrintable(trace.join(QLatin1Char('\n'))));
        if (qEnvironmentVariableIntValue("ORVANE_TRACE") > 1)
            fprintf(stderr, "%s\n", qPrintable(SeedLog::text()));
        if (failure.isEmpty())
            continue;
        fprintf(stderr, "%s\n", qPrintable(failure));
        failed << failure.left(failure.indexOf(QLatin1Char('\n')));
    }
    QStringList reach;
    for (auto it = ranged.cbegin(); it != ranged.cend(); ++it) {
        reach << QStringLiteral("  %1: %2").arg(it.key()).arg(it.value());
        (*seen)[it.key()] += it.value();
    }
    fprintf(stderr, "what the seeds reached:\n%s\n", qPrintable(reach.join(QLatin1Char('\n'))));
    // past the seeds' log, which keeps what the program says
    const QtMessageHandler seedLog = qInstallMessageHandler(nullptr);
    qInfo().noquote() << reachTable(ranged, range);
    qInstallMessageHandler(seedLog);
    return failed;
}

// The restorers the screen groups of every kind register at start-up.
inline void registerRestorers()
{
    Module1Register().init();
    Module2Register().init();
    Module3Register().init();
    Module4Register().init();
    Module6Register().init();
    Module9Register().init();
}

// What the terminal and the venue did in each step of a trace: the calls sent, what was said and
// what the venue applied, one line a step, in an order of their own. Two events of one step that
// do not depend on each other (a check's verdict, the venue applying a held call) come in the
// order the machine delivers them, which a loaded machine may change.
inline QStringList deedsByStep(const QStringList &trace)
{
    static const QRegularExpression line(QStringLiteral("^\\s*(\\d+)\\. (.*)$"));
    static const QRegularExpression deed(
        QStringLiteral("^(sent: |said: |answered: |venue applies |the venue refuses |the venue never applies |late: )"));
    QMap<int, QStringList> steps;
    for (const QString &l : trace) {
        const QRegularExpressionMatch m = line.match(l);
        if (m.hasMatch() && deed.match(m.captured(2)).hasMatch())
            steps[m.captured(1).toInt()] << m.captured(2);
    }
    QStringList deeds;
    for (auto it = steps.begin(); it != steps.end(); ++it) {
        std::sort(it->begin(), it->end());
        deeds << QStringLiteral("%1. %2").arg(it.key()).arg(it->join(QStringLiteral(" | ")));
    }
    return deeds;
}

// A seed whose calls on the time-out road reach the venue only after the terminal has given up
// (World::setLateArrivals, as on a loaded machine) keeps every promise and sends, says and applies
// in each step what it does when they arrive in time; empty when so, else what differs. `ranged`: one of
// ORVANE_LATE_SEEDS, which may send no call on the time-out road.
inline QString runLate(World &world, const char *test, quint32 seed, int steps, bool ranged = false)
{
    QMap<QString, int> seen;
    QStringList quiet;
    QStringList late;
    QString failure = runSeed(world, test, seed, steps, &seen, &quiet, ranged);
    if (!failure.isEmpty())
        return failure;
    seen.clear();
    world.setLateArrivals(2 * kTimeLimitMs);
    failure = runSeed(world, test, seed, steps, &seen, &late, ranged);
    world.setLateArrivals(0);
    if (!failure.isEmpty())
        return QStringLiteral("with late arrivals (ORVANE_LATE_MS=%1): %2").arg(2 * kTimeLimitMs).arg(failure);
    if (seen.value(QStringLiteral("a call reaches the venue after the terminal gave up")) == 0 && !ranged)
        return QStringLiteral("seed %1 sent no call on the time-out road in %2 steps").arg(seed).arg(steps);
    const QStringList onTime = deedsByStep(quiet);
    const QStringList delayed = deedsByStep(late);
    if (delayed == onTime)
        return QString();
    // the step where they part, with what led there (QtTest cuts a long message short)
    int at = 0;
    while (at < onTime.size() && at < delayed.size() && onTime.at(at) == delayed.at(at))
        ++at;
    const int from = qMax(0, at - 2);
    return QStringLiteral("seed %1 sent, said or applied otherwise when its calls arrived late, from step line %2:\n%3\n--- late:\n%4")
        .arg(seed)
        .arg(at + 1)
        .arg(onTime.mid(from, at - from + 2).join(QLatin1Char('\n')), delayed.mid(from, at - from + 2).join(QLatin1Char('\n')));
}

// ORVANE_LATE_SEEDS=<first>-<last>: the rows of lateArrivals are these seeds, instead of its fixed
// ones (the seeds' verdicts and schedules independent of the load over a range); false when unset.
inline bool lateSeedRows(int steps)
{
    if (!qEnvironmentVariableIsSet("ORVANE_LATE_SEEDS"))
        return false;
    const SeedRange range = parseRange(qEnvironmentVariable("ORVANE_LATE_SEEDS"));
    for (quint32 seed = range.first; seed <= range.last; ++seed)
        QTest::addRow("seed %u", seed) << seed << steps;
    return true;
}

// An entry given no seeds (ORVANE_SEEDS set empty) runs none.
inline bool noSeedsGiven()
{
    return qEnvironmentVariableIsSet("ORVANE_SEEDS") && qEnvironmentVariableIsEmpty("ORVANE_SEEDS")
        && !qEnvironmentVariableIsSet("ORVANE_SEED");
}

// The test function of an entry's seeds: none when it is given none; every broken one named.
inline void testSeeds(World &world, const char *test, const QString &fallback, int steps, QMap<QString, int> *seen)
{
    if (noSeedsGiven())
        QSKIP("no seeds given to this entry");
    const QStringList failed = runSeeds(world, test, fallback, steps, seen);
    QVERIFY2(failed.isEmpty(), qPrintable(QStringLiteral("%1 seeds broke the promise:\n").arg(failed.size())
                                          + failed.join(QLatin1Char('\n'))));
}

}   // namespace sim
