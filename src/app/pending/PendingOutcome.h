#pragma once

// An unknown outcome, held until the server shows it: a call that changes state was sent and got
// no answer (orv::ResultCode::OutcomeUnknown), so the server may have done it. One shared piece for
// every screen, one file per job:
//   PendingReads.h/.cpp     what a read is and how it is taken: Seen, probe(), CountAdded
//   PendingChanges.h/.cpp   what a call may change: Changes, changes::room and the like
//   PendingPushes.h/.cpp    which pushes concern a check: topicIs, pushSays
//   PendingCheck.h/.cpp     one check (Outcome, PendingOutcome) and its life: begun, replaced, ended
//   PendingSchedule.cpp     when it reads: the schedule, pushes, probes, the slow pace
//   PendingJudge.cpp        every read of its target judged, the verdict of the last read
//   PendingClaims.cpp       the claims of the terminal's other own calls on what it reads
//   PendingVerdicts.cpp     what checks conclude and say, held while a road runs
//   PendingWatch.h/.cpp     a view model's side: the admission, the repeat question, the guard
//   PendingStore.cpp        the checks written ahead and brought back after a restart
//   PendingShared.h         what these files share among themselves
//   PendingKnobs.h/.cpp     what tests turn: schedule, slow pace, clock, a restart (no screen)
//
// The rules, whatever the screen:
// - A read is a read, wherever it is made (PendingJudge.cpp): while a check lives, every successful
//   read of its target the terminal makes (its probes, the baseline read before a repeat, a
//   screen's load of the same card, room, technician, queue or call record, another check's probe)
//   is judged by it. The effect seen ends it as done, said; the road that read sends nothing.
// - A verdict from the last read (by when its request went out; PendingJudge.cpp): "服务器未确认该操作" only
//   when the last read read the target and found no effect; when it failed the check is unread
//   ("无法核对…"), whatever earlier reads found. The note follows the last read both ways.
// - A guard lifts only on the seen effect (PendingSchedule.cpp): a check that has not seen it keeps
//   guarding and reads at the slow pace until it sees it, a day passes, or a confirmed repeat's own
//   row replaces it (a repeat the server refuses puts it back).
// - A confirmed repeat that lands keeps the first call watched where its check counts from a
//   baseline (Outcome::repeatTakenIn; PendingCheck.cpp): no guard, its own row, the baseline taking
//   the repeat in; its own late landing is said once, as done twice (pending::landedTwice). A road
//   judged by a state cannot tell two landings apart: its check ends with the repeat.
// - The answer is judged when it is given and up to the send (PendingWatch.cpp): the repeat
//   question is asked while the check goes on; the effect seen by then sends nothing, a change made
//   elsewhere asks again.
// - A check's effect is its own call's, on every road (PendingClaims.cpp): every call that changes
//   state says what it may change (orv::Changes; a watched call in its outcome, Outcome::changesIn
//   and changes, one no check watches in AskOptions::changing), and a read that may hold the change
//   another of them made (answered, still checked, or without an answer) is a change made
//   elsewhere, never this call's effect. A count takes it into its baseline; a state stays in
//   doubt. A booking whose answer tells its lines apart (Outcome::identifiedBy) is taken out of a
//   read that shows all of them so, and stays in doubt in any other. A read that showed the effect
//   so is never followed by a send of the call (PendingOutcome::effectMayShow).
//
// A view model names the operation once, and per call the target and its check:
//
//   class OpenMassVm : public RoomPageVm {
//       ORV_PENDING(pending, "openRoom", "开房")     // Q_PROPERTY orv::PendingWatch *pending
//       ...
//   };
//   auto res = orv::ask(this, [&] { return rooms->openMassRoom(request); },
//                       orv::AskOptions().pending(m_pending, roomNo, [&] {
//                           return orv::Outcome(QStringLiteral("房间%1").arg(roomNo))
//                               .probedBy(orv::probe(&Bba01Service::getRoomDetailNew1, {{"roomNo", roomNo}},
//                                                    [](const GetRoomDetailNew &r) { return r.data()->status() == "11"; }))
//                               .doneSays(QStringLiteral("房间%1已开房").arg(roomNo), QStringLiteral("开房单未打印"))
//                               .probedOnPush(orv::topicIs("ROOMSTATUS"), {roomNo});
//                       }));
//
// What the operator sees:
// - at the time-out: "结果未知，正在核对…" (the watch's note, and a toast naming the target); the
//   same operation on the same target sends nothing while the check runs (PendingWatch::admit
//   answers with a message; QML disables the control through `pending.checking`); other targets
//   stay usable, also from other screens and after the view model has gone;
// - the effect seen: done, with the receipt that was not printed ("开房单未打印"); the view model's
//   onEffect runs (it treats the call as done) and the watch emits done();
// - the target changed otherwise (Seen::Elsewhere): the elsewhere text is said, the check goes on
//   probing to the end of its schedule (its own late effect still ends it as done) and meanwhile a
//   send of the operation asks first; at the end it is unconfirmed with that note;
// - no effect by the last read: "服务器未确认该操作", or the unread verdict when that read failed;
//   onNoEffect runs; the next send of the operation on that target asks first for a confirmation
//   that a repeat may be booked twice (a queue call: called twice, PendingWatch::repeatMay).
//
// The check probes at once and then at the steps of the schedule after the time-out (3, 10, 30, 60
// and 120 s), and after each push of the outcome's topics that names its target (one naming nothing
// it can match reads at most once per 5 s, one naming others never); only the last step decides
// that the effect never came. Everything runs on the GUI thread. Probes, and what a verdict does (a
// screen's reload once the effect is seen), are the program's own work: their calls never ask a
// supervisor and their waits let the operator's input through (orv::BackgroundCalls). What a check concludes (toasts, the view model's callbacks, the watch's
// signals that close or change a page) waits while a watched road runs and is never told from
// inside a call that read (holdVerdicts()), so no page goes under a handler of its own that is still
// running.
//
// Written ahead: the outcome is described before the request goes out (its builder may only read
// what exists then; what the screen does once the outcome is unknown goes in whenUnknown) and
// stored as "sending" (operation, target, texts, the request and the memo of `restorable`). A
// success or a failure the server stated removes it, an unknown outcome makes it the check, also
// when the view model has gone meanwhile. A restart (after a login, restoreStored()) brings every
// stored check less than a day old back in the state it was stored in, through the restorer its
// kind registered (addRestorer, at start-up); one without a restorer comes back unconfirmed. A
// confirmed repeat replaces the stored guard with its own "sending" row in one write.

#include "app/pending/PendingCheck.h"
#include "app/pending/PendingWatch.h"
