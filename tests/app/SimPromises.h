/*
 * Keeps a ledger of the terminal's calls and fails the run when the terminal sends, says or shows
 * what the ledger does not allow. m_dirty holds per kind the calls still unresolved, m_watched the
 * earlier calls that a confirmed repeat stands beside. Sends, reads, questions, done messages and
 * toasts update it as they happen, and values of the shared counter m_tick tell which came first.
 * checkAtRest and closing then compare it with the live checks, the stored rows and the entry
 * lists. A question runs further steps in its own event loop, so the ledger can change before the
 * answer.
 */
#pragma once

// The promise of the generated tests (SimSchedule.h): what the terminal may send, say and show, held
// against what the venue did after every step (the promises are named in SimRun.h).

#include "SimSchedule.h"

#include "app/pending/PendingOutcome.h"
#include "common/LocalSettings.h"

#include <QEventLoop>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <iterator>

namespace sim {

// An aged call does not count, so a kind whose unresolved calls are all aged gives false although
// m_dirty is not empty.
inline bool Schedule::guardedCalls(int kind) const
{
    for (int id : m_dirty[kind]) {
        if (!m_calls[id].aged)
            return true;
    }
    return false;
}

inline QString Schedule::storedName(const QString &state)
{
    static const QMap<QString, QString> names{{QStringLiteral("sending"), QStringLiteral("sending")},
                                              {QStringLiteral("checking"), QStringLiteral("checking")},
                                              {QStringLiteral("elsewhere"), QStringLiteral("changed elsewhere")},
                                              {QStringLiteral("unconfirmed"), QStringLiteral("unconfirmed")},
                                              {QStringLiteral("unread"), QStringLiteral("unread")},
                                              {QStringLiteral("elsewhereUnconfirmed"),
                                               QStringLiteral("changed elsewhere, unconfirmed")},
                                              {QStringLiteral("watched"), QStringLiteral("watched after its repeat")}};
    return names.value(state, state);
}

// Unconfirmed leaves the switch because it has three wordings; unread is asked first and hides a
// change seen elsewhere.
inline QString Schedule::stateName(const orv::PendingOutcome *check)
{
    switch (check->state()) {
    case orv::PendingOutcome::Sending:
        return QStringLiteral("sending");
    case orv::PendingOutcome::Checking:
        return QStringLiteral("checking");
    case orv::PendingOutcome::Elsewhere:
        return QStringLiteral("changed elsewhere");
    case orv::PendingOutcome::Done:
        return QStringLiteral("done, not yet told");
    case orv::PendingOutcome::Watched:
        return QStringLiteral("watched after its repeat");
    case orv::PendingOutcome::Unconfirmed:
        break;
    }
    return check->unread()          ? QStringLiteral("unread")
        : check->changedElsewhere() ? QStringLiteral("changed elsewhere, unconfirmed")
                                    : QStringLiteral("unconfirmed");
}

// Compares the state after a check's read with what was noted before it: said is the kind's done
// count then, before the check's state. A new done message, or a check left Done, stamps
// m_effectTick, which judgeSend holds against the tick of the repeat question.
inline void Schedule::afterProbe(int kind, const QPointer<orv::PendingOutcome> &fired, int said, const QString &was,
                orv::PendingOutcome::State before)
{
    // a first call watched after its repeat: its landing is no effect of the target's calls
    if (kind < 0 || before == orv::PendingOutcome::Watched)
        return;
    if (m_said[kind] != said || (fired && fired->state() == orv::PendingOutcome::Done)) {
        m_effectTick[kind] = ++m_tick;
        if (m_said[kind] == said) {
            note(QStringLiteral("the check of %1 saw its effect (told once the road returns)")
                     .arg(nameOf(kind)));
            see("effect seen while a road runs");
        }
        return;
    }
    // The pointer is null when the check was destroyed during its read; no end state is left to
    // look at then.
    if (!fired || fired->state() != orv::PendingOutcome::Unconfirmed)
        return;
    if (fired->changedElsewhere())
        see("changed elsewhere by its end, still guarded");
    if (before != orv::PendingOutcome::Unconfirmed)
        see(fired->unread() ? "unread at its end" : "unconfirmed at its end, after a read");
}

// Books one read for the kinds it tells about. seq is the number it got as it went out, owner the
// kind whose check sent it, below 0 when it belongs to no check.
inline void Schedule::readSeen(const QList<int> &kinds, bool good, int seq, int owner)
{
    if (good) {
        // what it shows two own calls in doubt may have made, one of them landed
        int inDoubt = 0;
        bool landed = false;
        for (int k : kinds) {
            for (int id : qAsConst(m_dirty[k])) {
                if (!m_calls[id].aged) {
                    ++inDoubt;
                    landed = landed || m_calls[id].applied;
                }
            }
        }
        if (inDoubt >= 2 && landed)
            reached(Situation::TwoExplainOneRead);
    }
    for (int k : kinds) {
        // A read that belongs to no check is the touch's own; the last one before the send decides
        // whether judgeSend accepts the repeat of a kind named by readsBaseline.
        if (m_click && owner < 0)
            m_click->roadRead[k] = good;
        if (m_sending[k] || (owner != k && !judgesEveryRead(k)))
            continue;
        // Nested steps let a later read finish first, so an older number may not overwrite a newer
        // one: read 8 ends Good inside read 7, then 7 fails and m_lastRead stays Good. A failed
        // read counts for its owner alone.
        if ((good || owner == k) && seq > m_lastReadSeq[k]) {
            m_lastReadSeq[k] = seq;
            m_lastRead[k] = good ? LastRead::Good : LastRead::Unread;
        }
        // The fresh tick is later than the touch's, so judgeSend sees a repeat sent after this
        // read as a second booking.
        if (good && cleanEffect(k)) {
            m_effectReadTick[k] = ++m_tick;
            if (m_click && m_click->asked.value(k).questions > 0)
                see(m_click->asked.value(k).answer == 1 ? "the effect read after the operator's yes"
                                                        : "the effect read while the question is open");
        }
    }
}

// True when the newest unresolved call of the kind alone explains what a read shows now: it
// landed, it changes something, and it is the single change of its part since its touch began.
inline bool Schedule::cleanEffect(int kind) const
{
    if (m_dirty[kind].isEmpty())
        return false;
    // 叫下一位 calling 0020 is 0020's row call too, a leave closes the room as its cancel does: while
    // the other is unresolved, no read tells them apart
    for (int other : confusable(kind)) {
        if (!m_dirty[other].isEmpty())
            return false;
    }
    const Call &c = m_calls[m_dirty[kind].last()];
    // With changesAtClick 4, the call must have landed as change 5 and the count must still be 5.
    // Another desk's change before it makes it 6, one after it raises the count to 6; both give
    // false.
    return !c.aged && c.applied && c.changes && m_changes[partOf(kind)] == c.changesAtClick + 1 && c.appliedChange == c.changesAtClick + 1;
}

// Runs before the call joins m_dirty, so the unresolved calls it sees are earlier ones. click is
// null when no touch stands behind the send.
inline void Schedule::judgeSend(const Call &call, const Click *click)
{
    const QString name = nameOf(call.kind);
    if (!click || !sentBy(click->kind).contains(call.kind)) {
        fail("sent", QStringLiteral("%1 was sent with no operator action on it").arg(name));
        return;
    }
    if (click->world != m_life) {
        fail("harness", QStringLiteral("a screen of the stopped program sent %1").arg(name));
        return;
    }
    const Asked asked = click->asked.value(call.kind);
    if (asked.questions > 0) {
        see("confirmed repeat sent");
        if (asked.answer != 1)
            fail("sent",
                 QStringLiteral("%1 was sent although the operator declined the repeat").arg(name));
        else if (asked.doneSinceQuestion || m_effectTick[call.kind] > asked.askedTick)
            fail("sent",
                 QStringLiteral("%1 was sent again although its check saw the effect after the repeat "
                                "question was asked (booked twice)")
                     .arg(name));
        else if (asked.answer == 1 && readsBaseline(call.kind) && !click->roadRead.value(call.kind))
            fail("sent",
                 QStringLiteral("%1 was sent again though the read just before it did not read its target (a "
                                "failure, a lower call count than its check's)")
                     .arg(name));
        else if (m_effectReadTick[call.kind] > click->tick)
            fail("sent",
                 QStringLiteral("%1 was sent again although a read of its target in this touch showed the "
                                "effect of call #%2 (booked twice)")
                     .arg(name)
                     .arg(m_dirty[call.kind].isEmpty() ? -1 : m_dirty[call.kind].last()));
        return;
    }
    if (guardedCalls(call.kind))
        fail("sent",
             QStringLiteral("%1 was sent without a question while call #%2 of it is unresolved")
                 .arg(name)
                 .arg(m_dirty[call.kind].last()));
}

// For these kinds the operator's yes is not enough: the touch's last read before the send must
// have read the target. A kind with no entry in roadRead counts as not read.
inline bool Schedule::readsBaseline(int kind)
{
    switch (kind) {
    case AddTime:
    case Save:
    case Booking:
    case BathAdd:
    case BathCall:
    case BathRecall:
    case BathCallRow:
    case BathUp:
    case BathDown:
    case V5Call:
    case V5CallRow:
    case V5Add:
    case V5Recall:
        return true;
    default:
        return false;
    }
}

// For a call whose answer tells the terminal nothing. The call stays in m_dirty and its lines
// become held: checkAtRest then looks for each of them in the entry list or the store, until it is
// booked or named in a message.
inline void Schedule::unknown(const Call &call)
{
    see("unknown outcome");
    if (call.repeat && !call.firsts.isEmpty())
        reached(Situation::RepeatUnanswered);
    for (const QString &tag : call.lines)
        m_lines[tag].held = true;
}

// With by given, one call was answered as done and only its lines are booked; with null, the lines
// of all unresolved calls of the kind are. Either way the kind's list ends empty.
inline void Schedule::resolved(int kind, const Call *by)
{
    const QList<int> ids = by ? QList<int>{by->id} : m_dirty[kind];
    for (int id : ids) {
        for (const QString &tag : m_calls[id].lines)
            m_lines[tag].booked = true;
    }
    // a confirmed repeat landed: on a road counted from a baseline the call it replaced is watched
    // on (one of those still guarded; the terminal knows which), and may say it landed too
    if (by && countsRepeats(kind)) {
        // Must run before the list is cleared, since m_watched is then what remembers these calls.
        // The new call itself, aged ones and ones already said are left out.
        for (int id : qAsConst(m_dirty[kind])) {
            if (id != by->id && !m_calls[id].aged && !m_calls[id].told) {
                see("a confirmed repeat landed, its first call unresolved");
                reached(Situation::RepeatAnswered);
                m_watched[kind].append(id);
            }
        }
    }
    m_dirty[kind].clear();
}

inline bool Schedule::countsRepeats(int kind)
{
    return std::find(std::begin(kCounted), std::end(kCounted), kind) != std::end(kCounted);
}

// A tick of 0 means no refusal is open, so the several callers report the end of each refusal
// once.
inline void Schedule::refusalEnds(int kind)
{
    if (m_refusedTick[kind] == 0)
        return;
    m_refusedTick[kind] = 0;
    reached(Situation::RefusalEnded);
}

// Call it before the repeat is added to m_dirty, or the repeat would be listed as its own first
// call.
inline void Schedule::repeatSent(Call &repeat)
{
    for (int id : qAsConst(m_dirty[repeat.kind])) {
        if (m_calls[id].aged)
            continue;
        repeat.firsts << id;
        if (m_calls[id].applied)
            reached(Situation::FirstBefore);
    }
}

// Run by markApplied once call.applied is set. It looks at the calls this one repeats and at the
// repeats that name this one, because in a chain of repeats a call can be both.
inline void Schedule::landedBeside(const Call &call)
{
    if (!countsRepeats(call.kind))
        return;
    for (int first : call.firsts) {
        if (m_calls[first].applied)
            reached(Situation::FirstAfter);
    }
    for (const Call &repeat : qAsConst(m_calls)) {
        if (repeat.kind == call.kind && repeat.firsts.contains(call.id))
            reached(repeat.applied ? Situation::FirstAfter : Situation::FirstBetween);
    }
    if (call.fate == Fate::Answered)
        return;
    // another unanswered call of the kind, in doubt beside this one, landed before it
    for (const Call &other : qAsConst(m_calls)) {
        if (other.id != call.id && other.kind == call.kind && other.applied && other.fate != Fate::Answered
            && (other.firsts.contains(call.id) || call.firsts.contains(other.id))) {
            reached(Situation::LandApart);
            break;
        }
    }
}

// Wider than guarded: checks that SimClock still watches count too, and so do stored rows whose
// target carries an addition. closing uses it to excuse a landing that was never said.
inline bool Schedule::inDoubt(int kind) const
{
    if (guarded(kind))
        return true;
    const KindInfo &k = info(kind);
    for (const orv::PendingOutcome *check : SimClock::watched()) {
        if (check->operation() == k.operation && check->target() == k.target)
            return true;
    }
    for (const orv::StoredCheck &row : orv::storedChecks()) {
        // The line break keeps targets apart that merely begin alike: for target 301, a row of 301
        // followed by a break matches, a row of 3010 does not.
        if (row.operation == k.operation && row.state != orv::PendingOutcome::kHeld
            && (row.target == k.target || row.target.startsWith(k.target + QLatin1Char('\n'))))
            return true;
    }
    return false;
}

inline void Schedule::closing()
{
    for (int k = 0; k < kKinds && m_failure.isEmpty(); ++k) {
        for (int id : qAsConst(m_watched[k])) {
            const Call &c = m_calls[id];
            if (c.applied && !c.aged && !c.told && !inDoubt(k)) {
                fail("told", QStringLiteral("call #%1 of %2 landed at the venue, nothing said so (done, done twice) "
                                            "and nothing on the terminal doubts it any more")
                                 .arg(c.id)
                                 .arg(nameOf(k)));
                return;
            }
        }
    }
}

inline void Schedule::onDone(const QString &op, const QString &target, const QString &said)
{
    const int kind = kindOf(op, target);
    if (kind < 0)
        return;
    ++m_tick;
    ++m_said[kind];
    note(QStringLiteral("said: %1").arg(said));
    const QString name = nameOf(kind);
    const bool own = m_click && sentBy(m_click->kind).contains(kind);
    if (own && m_click->openKind >= 0)
        fail("question",
             QStringLiteral("the check of %1 said done while its touch's repeat question was open (the "
                            "page that asked would close under its own handler)")
                 .arg(name));
    // Kept in the touch's record, so a send after this message fails in judgeSend even if the
    // operator then says yes.
    if (own && m_click->asked.value(kind).questions > 0)
        m_click->asked[kind].doneSinceQuestion = true;
    see(own && m_click->openKind >= 0 ? "done while its question is open" : "done said");
    refusalEnds(kind);
    if (kind == ServiceEnd)
        m_desk->endWentThrough();
    const QList<int> &dirty = m_dirty[kind];
    if (dirty.isEmpty()) {
        fail("done", QStringLiteral("%1 said done with no call of the terminal unresolved").arg(name));
        return;
    }
    bool applied = false;
    int since = m_tick;
    for (int id : dirty) {
        if (m_calls[id].told)
            continue;   // its landing was said as done twice
        applied = applied || m_calls[id].applied;
        // since becomes the earliest touch among the calls not yet said. With touches at ticks 40
        // and 55, the same change from another desk at tick 47 excuses the message though none
        // landed; one at tick 30 does not.
        since = qMin(since, m_calls[id].clickTick);
    }
    if (!applied && m_ambiguousTick[kind] < since)
        fail("done",
             QStringLiteral("%1 said done but the venue applied none of its unresolved calls").arg(name));
    if (countsRepeats(kind)) {
        // one landing is said: each other one beside it, landed already or yet to land, is to be
        // said as done twice (or stay in doubt)
        int said = -1;
        // With calls 3 and 5 unresolved and only 5 applied, 5 is the one said and 3 goes to
        // m_watched. With neither applied, 3 is taken for the one said and 5 is watched.
        for (int id : dirty) {
            if (!m_calls[id].aged && !m_calls[id].told && m_calls[id].applied && said < 0)
                said = id;
        }
        for (int id : dirty) {
            if (m_calls[id].aged || m_calls[id].told)
                continue;
            if (said < 0)
                said = id;   // the same change made elsewhere was taken for it
            if (id != said)
                m_watched[kind].append(id);
        }
    }
    resolved(kind, nullptr);
}

// Recognises toasts by pieces of their Chinese text, so these literals must follow the terminal's
// wording; a toast that matches none is only logged.
inline void Schedule::onToast(const QString &text)
{
    SeedLog::append(QStringLiteral("  toast: ") + text);
    if (text.contains(QStringLiteral("上次未确认的提交也已完成"))) {
        // said once for a watched first call the venue applied (or when another desk made the same
        // change since that call's touch began, which nothing tells apart: as for done)
        see("a confirmed repeat's first call said landed too");
        note(QStringLiteral("said: ") + text);
        // One toast pays for one call: the first match is marked told and the search stops, so a
        // second toast needs a second call to explain it.
        for (int k = 0; k < kKinds; ++k) {
            for (int i = 0; i < m_watched[k].size(); ++i) {
                Call &c = m_calls[m_watched[k].at(i)];
                if (c.applied || m_ambiguousTick[k] >= c.clickTick) {
                    c.told = true;
                    m_watched[k].removeAt(i);
                    return;
                }
            }
            // ... or a call of a confirmed repeat without an answer and its first call, both in doubt:
            // two landings one read shows are both said, the done twice maybe first
            const bool paired = std::any_of(m_dirty[k].cbegin(), m_dirty[k].cend(),
                                            [&](int id) { return !m_calls[id].firsts.isEmpty(); });
            // Without a repeat among the kind's unresolved calls, paired is false and none of them
            // can explain the toast. A call marked here stays in m_dirty, and onDone passes over
            // it.
            for (int id : qAsConst(m_dirty[k])) {
                Call &c = m_calls[id];
                if (paired && !c.aged && !c.told && (c.applied || m_ambiguousTick[k] >= c.clickTick)) {
                    c.told = true;
                    return;
                }
            }
        }
        fail("twice", QStringLiteral("said booked twice with no first call of a confirmed repeat applied, or said "
                                     "again: ") + text);
        return;
    }
    if (text.contains(QStringLiteral("无法区分")) && m_click) {
        // a repeat refused: no read told its first call's effect from another own call's yet
        note(QStringLiteral("said: ") + text.left(text.indexOf(QStringLiteral("："))) + QStringLiteral(": refused, cannot tell apart"));
        const bool waits = !text.contains(QStringLiteral("满一天"));
        see(waits ? "a repeat refused: waits for another call's check" : "a repeat refused: no read can tell the calls apart");
        // The tick keeps the refusal open until refusalEnds. With waits set, checkAtRest ends it
        // once the check no longer reports effectMayShow; a done message or the next call of the
        // kind ends it too.
        m_refusedTick[m_click->ownKind()] = ++m_tick;
        m_refusalWaits[m_click->ownKind()] = waits;
        return;
    }
    if (!text.contains(QStringLiteral("未能保存在本机")))
        return;
    for (auto it = m_lines.begin(); it != m_lines.end(); ++it) {
        if (text.contains(it.key()))
            it->named = true;
    }
}

// Plays the operator in front of a question: 1 is yes, 0 is no. While the dialog is open the
// touch's record carries openKind and the answer -1, which the steps run meanwhile read.
inline int Schedule::onQuestion(const QString &msg)
{
    if (msg.contains(QStringLiteral("仍要退出"))) {
        m_quitQuestion = msg;
        return 0;
    }
    if (!m_click) {
        fail("harness", QStringLiteral("a repeat question with no operator action: ") + msg);
        return 0;
    }
    Click &c = *m_click;
    // the kind it asks about: the one whose check the question names
    int kind = c.kind;
    // A touch can send more than one kind, so the question is matched by the heading of each
    // kind's live check, escaped because the question is HTML. If none matches, the touch's own
    // kind stays.
    for (int k : sentBy(c.kind)) {
        const orv::PendingOutcome *check = orv::PendingOutcome::find(info(k).operation, info(k).target);
        if (check && msg.startsWith(check->heading().toHtmlEscaped()))
            kind = k;
    }
    Asked &a = c.asked[kind];
    // Only the first question of the touch sets the tick, so an effect seen between two questions
    // still counts as seen after asking.
    if (a.questions++ == 0)
        a.askedTick = ++m_tick;
    c.openKind = kind;
    a.answer = -1;
    note(QStringLiteral("question: %1").arg(msg.left(msg.indexOf(QStringLiteral("："))).left(60)));
    see("repeat question");
    const int n = m_story ? 0 : choose(Question, {20, 35, 25, 20});
    // the dialog waits in an event loop of its own, as on the terminal
    ++m_dialogs;
    QEventLoop dialog;
    // The zero timer fires once exec runs the loop; without the quit at its end the dialog would
    // not return.
    QTimer::singleShot(0, &dialog, [&] {
        for (int i = 0; i < n && m_failure.isEmpty(); ++i)
            nestedStep(kind, true);
        dialog.quit();
    });
    dialog.exec();
    --m_dialogs;
    c.openKind = -1;
    if (c.world != m_life) {
        note(QStringLiteral("the program stopped with the question open"));
        return 0;
    }
    const int answer = m_story || chance(Question, 65) || (countsRepeats(kind) && chance(Reach, 60)) ? 1 : 0;
    c.asked[kind].answer = answer;
    note(answer == 1 ? QStringLiteral("the operator confirms the repeat") : QStringLiteral("the operator declines"));
    return answer;
}

inline bool Schedule::guarded(int kind) const
{
    if (orv::PendingOutcome::find(info(kind).operation, info(kind).target))
        return true;
    for (const orv::StoredCheck &row : orv::storedChecks()) {
        if (row.operation == info(kind).operation && row.target == info(kind).target
            && row.state != orv::PendingOutcome::kHeld)
            return true;
    }
    return false;
}

// Collects the tags kept in the live check's memo and in the stored rows; a tag may come twice. A
// live check decides unconfirmed, and only without one does a row in the held state set it.
inline QStringList Schedule::heldInStore(int kind, bool *unconfirmed) const
{
    QStringList tags;
    *unconfirmed = false;
    const orv::PendingOutcome *check = orv::PendingOutcome::find(info(kind).operation, info(kind).target);
    if (check) {
        for (const new_item_struct &line : orv::heldLines(check->memo()))
            tags << line.itemName;
        *unconfirmed = check->state() == orv::PendingOutcome::Unconfirmed;
    }
    for (const orv::StoredCheck &row : orv::storedChecks()) {
        if (row.operation != info(kind).operation || row.target != info(kind).target)
            continue;
        for (const new_item_struct &line : orv::heldLines(row.memo))
            tags << line.itemName;
        if (!check)
            *unconfirmed = row.state == orv::PendingOutcome::kHeld;
    }
    return tags;
}

inline void Schedule::checkAtRest()
{
    // a refusal waiting for another call's check ends once a read told the calls apart (the
    // effect its own, or a change made elsewhere: the repeat asks as usual)
    for (int k = 0; k < kKinds; ++k) {
        const orv::PendingOutcome *check = orv::PendingOutcome::find(info(k).operation, info(k).target);
        if (m_refusedTick[k] != 0 && m_refusalWaits[k] && check && !check->effectMayShow())
            refusalEnds(k);
    }
    // a check whose call is unresolved keeps reading until it sees its effect or a day has passed:
    // a probe of its schedule is due, or its slow read
    for (orv::PendingOutcome *check : SimClock::checks()) {
        const int k = kindOf(check->operation(), check->target());
        if (k < 0 || !guardedCalls(k) || check->state() == orv::PendingOutcome::Done
            || check->state() == orv::PendingOutcome::Sending || !m_failure.isEmpty())
            continue;
        // An Unconfirmed check must have its slow timer; a Checking, Elsewhere or Watched one must
        // have a read due.
        const bool reads = check->state() == orv::PendingOutcome::Unconfirmed ? SimClock::slowTimer(check) != nullptr
                                                                              : readDue(check);
        if (!reads)
            fail("reads", QStringLiteral("the check of %1 (%2) stopped reading, its call unresolved")
                              .arg(nameOf(k), stateName(check)));
    }
    // the verdict is the last read's: "无法核对" only when the last read failed
    for (orv::PendingOutcome *check : SimClock::checks()) {
        const int k = kindOf(check->operation(), check->target());
        if (k < 0 || check->state() != orv::PendingOutcome::Unconfirmed || !guardedCalls(k)
            || !m_failure.isEmpty())
            continue;
        // LastRead::None, set as a call is sent, counts like a failed read here: a verdict other
        // than unread needs a good read after that send.
        const bool read = m_lastRead[k] == LastRead::Good;
        if (check->unread() && read)
            fail("verdict", QStringLiteral("the check of %1 says it could not read its target (无法核对), "
                                           "though the last read of it read it")
                                .arg(nameOf(k)));
        else if (!check->unread() && !read)
            fail("verdict", QStringLiteral("the check of %1 says \"%2\", though the last reads of its target "
                                           "failed (its verdict taken from an earlier read)")
                                .arg(nameOf(k), check->stateNote()));
    }
    for (int k = 0; k < kKinds && m_failure.isEmpty(); ++k) {
        if (!m_dirty[k].isEmpty() && !guardedCalls(k) && !guarded(k)) {
            // a day old, its check has ended: a change it made is now another desk's, which
            // nothing tells from the same change by another road
            for (int id : qAsConst(m_dirty[k])) {
                if (!m_calls[id].applied)
                    continue;
                m_ambiguousTick[k] = m_tick;
                for (int other : confusable(k))
                    m_ambiguousTick[other] = m_tick;
            }
            m_dirty[k].clear();
        }
        // A call that is not aged needs a guard whether it landed or not, as the terminal cannot
        // know which; without one the next touch could send with no question.
        if (guardedCalls(k) && !guarded(k)) {
            const Call &c = m_calls[m_dirty[k].last()];
            fail("guarded",
                 QStringLiteral(
                     "call #%1 of %2 (%3 by the venue) is unresolved and nothing guards its target")
                     .arg(c.id)
                     .arg(nameOf(k),
                          c.applied ? QStringLiteral("applied") : QStringLiteral("not applied")));
        }
    }
    for (int kind : {Save, Booking}) {
        if (!m_failure.isEmpty())
            return;
        bool shownMarked = false;
        const QStringList store = heldInStore(kind, &shownMarked);
        const QStringList shown = m_desk->lines(kind);
        // Booked lines must have left the entry list. Held lines that no message named must be in
        // the list or the store, and while the booking is unconfirmed and its card is shown, the
        // store alone is not enough.
        for (auto it = m_lines.cbegin(); it != m_lines.cend() && m_failure.isEmpty(); ++it) {
            const QString &tag = it.key();
            if (it->kind != kind)
                continue;
            if (it->booked) {
                if (shown.contains(tag))
                    fail("lines",
                         QStringLiteral("line %1 is known booked but still in the entry list (the next save "
                                        "books it again)")
                             .arg(tag));
            } else if (it->held && !it->named && !shown.contains(tag) && !store.contains(tag)) {
                fail("lines", QStringLiteral("held line %1 of %2 is gone without a message").arg(tag, nameOf(kind)));
            } else if (it->held && !it->named && shownMarked && m_desk->showsCard(kind) && store.contains(tag)
                       && !shown.contains(tag)) {
                fail("lines",
                     QStringLiteral("held line %1 is not shown on its card although its booking is unconfirmed")
                         .arg(tag));
            }
        }
    }
}

}   // namespace sim
