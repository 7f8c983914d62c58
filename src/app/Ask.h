#pragma once

// The one way a view model calls the server:
//
//   auto res = orv::ask(this, [&] { return Bea01Service::getInstance()->getStaffList(query); });
//   if (!res)
//       return;           // the view model died during the wait, or the failure was shown
//   if (!res->data())     // success without data: the caller decides
//       ...
//
// The call runs (its wait keeps the event loop going, so the view model may be deleted meanwhile).
// ask() gives null when the view model is gone, and when the reply's code is not the success
// code, after the reply's msg as an error toast unless told silent (and the failure callback, if
// any). Otherwise the result, which the caller holds until its scope ends.
//
// A load of what a screen shows (a list, a queue, a card's order) asks with requireData(): a
// success whose "data" is missing, null or of another JSON type (ApiRes::isSpoiled) is then a
// failure too, with kSpoiledReply as its message, so the screen keeps what it shows and says so
// (a background refresh once per failing streak, as any failed refresh).
//
// A call that changes state and that no check watches says what it may change (changing): a
// check never takes that change for its own call's effect.
//
// A call that changes state names its pending-outcome check (app/pending/PendingOutcome.h): the send is
// admitted first (nothing is sent while a check of the same operation on the target runs; after an
// unconfirmed one the operator is asked, and the answer judged as it is given), then what the road
// reads and builds from the screen runs (preparedBy: a baseline, the request's body; after the
// answer, so the body is the screen as it is then), the admission is judged again as it stands
// (the effect seen meanwhile sends nothing, a change made elsewhere meanwhile asks again and
// prepares again), its outcome is described and stored before the request goes out, and an
// unknown outcome starts that check instead of showing the transport's message (also when the view
// model went during the wait); a refusal of a confirmed repeat puts the first call's check back:
//   QJsonObject request;
//   orv::ask(this, [&] { return rooms->leaveRoomNew(request); },
//            orv::AskOptions().pending(m_pending, roomNo, [&] { return leaveCheck(cards); })
//                .preparedBy([&] { request = leaveRequest(); return true; }));

#include "app/pending/PendingOutcome.h"
#include "common/CardMask.h"
#include "common/MyMessage.h"
#include "net/ApiCall.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <type_traits>
#include <utility>

namespace orv {

// What a load says of a spoiled reply.
inline const QString kSpoiledReply = QStringLiteral("服务器应答缺少数据，显示的内容未更新");

// How ask() treats a reply; chain what differs:
//   orv::AskOptions().succeedOn("200").withoutMessage().orElse([this] { emit errorSignal(); })
struct AskOptions
{
    QString successCode = ResultCode::Ok;
    bool silent = false;               // a failure ends without a message
    bool needsData = false;            // a spoiled success is a failure
    std::function<void()> onFailure;   // after the message, only while the view model lives
    std::function<bool()> admit;       // before the call: false sends nothing
    // After the admission: reads and builds what the call sends; false sends nothing (it said why).
    std::function<bool()> prepare;
    // After the preparation: the admission judged again as it stands now.
    std::function<PendingWatch::Pass()> recheck;
    // After the admission, just before the call: writes its guard, which the result then ends
    // (an unknown outcome is then neither a message nor onFailure).
    std::function<PendingSend()> guard;
    // An unknown outcome of a call no check watches (instead of message and onFailure; only while
    // the view model lives): orv::unknownSays.
    std::function<void()> onUnknown;
    // What a call no check watches may change (a check's own call says it in its outcome): once it
    // has landed, or while its outcome is unknown, the checks it meets never take it for theirs.
    Changes changes;

    AskOptions &succeedOn(const QString &code)
    {
        successCode = code;
        return *this;
    }
    AskOptions &withoutMessage()
    {
        silent = true;
        return *this;
    }
    AskOptions &requireData()
    {
        needsData = true;
        return *this;
    }
    AskOptions &orElse(std::function<void()> then)
    {
        onFailure = std::move(then);
        return *this;
    }
    // The operation of `watch` on `target`: admitted first; `outcome` (called after the admission,
    // before the call) describes its check, stored ahead and begun if the outcome is unknown.
    AskOptions &pending(PendingWatch &watch, const QString &target, std::function<Outcome()> outcome)
    {
        PendingWatch *w = &watch;
        // each road is admitted afresh: an answer the operator gave belongs to the road that asked
        admit = [w, target] { return w->admit(target); };
        recheck = [w, target] { return w->recheck(target); };
        guard = [w, outcome = std::move(outcome)] { return w->sending(outcome()); };
        return *this;
    }
    // A call no check watches that may change `what` (orv::Changes: a room's state, a card's lines).
    AskOptions &changing(const Changes &what)
    {
        changes.add(what);
        return *this;
    }
    // What the call sends is read and built here, after the admission (and again after a question
    // asked again); false sends nothing.
    AskOptions &preparedBy(std::function<bool()> then)
    {
        prepare = std::move(then);
        return *this;
    }
};

template<class F>
auto ask(QObject *vm, F &&call, const AskOptions &options = {})
    -> ResultPtr<std::remove_pointer_t<std::invoke_result_t<F>>>
{
    using Result = ResultPtr<std::remove_pointer_t<std::invoke_result_t<F>>>;
    QPointer<QObject> alive(vm);
    for (;;) {
        if (options.admit && (!options.admit() || !alive))
            return Result();
        if (options.prepare && (!options.prepare() || !alive))
            return Result();
        const PendingWatch::Pass pass = options.recheck ? options.recheck() : PendingWatch::Pass::Go;
        if (!alive || pass == PendingWatch::Pass::Stop)
            return Result();
        if (pass == PendingWatch::Pass::Go)
            break;
        // asked again: what was read and built before the new answer is built again after it
    }
    PendingSend sent = options.guard ? options.guard() : PendingSend();
    const ShownBy shown(vm);   // what the call reads stays noted while the view model shows it
    const quint64 sentAs = callsSent() + 1;   // the call goes out next
    Result res(std::forward<F>(call)());
    // whether or not the view model is still there
    sent.ended(res.get(), options.successCode);
    if (!options.guard)
        PendingOutcome::unwatchedEnded(options.changes, sentAs, res.get(), options.successCode);
    if (!alive || !res)
        return Result();
    if (options.guard && res->isOutcomeUnknown())
        return Result();
    if (options.onUnknown && res->isOutcomeUnknown()) {
        options.onUnknown();
        return Result();
    }
    const bool spoiled = options.needsData && res->code() == options.successCode && res->isSpoiled();
    if (res->code() != options.successCode || spoiled) {
        if (!options.silent)
            MyMessage::getInstance()->ShowError(spoiled ? kSpoiledReply : res->msg());
        if (options.onFailure)
            options.onFailure();
        return Result();
    }
    return res;
}

}   // namespace orv
