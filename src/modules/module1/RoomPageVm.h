#pragma once

// The shape every room operation page shares: the page is loaded into a room dialog, `init` keeps
// the room and loads the page's lists, list loads leave the busy flag alone, and `save()` is the
// page's input checks and one request. A page is its request table and its checks:
//
//   class RestChgPlanVm : public RoomPageVm
//   {
//       ...
//       void init(const QString &roomId)
//       {
//           m_roomNo = roomId;
//           loadPlans(m_roomNo, pPlanListModel());            // no busy test; failures are shown
//       }
//       bool save()
//       {
//           return submit(&Bba01Service::changeFeePlan, [this](QJsonObject &request) -> QString {
//               const QString plan = roompage::checkedPlan(*pPlanListModel()).planId;
//               if (plan.isEmpty())
//                   return QStringLiteral("请选择计费方案");      // shown; nothing is sent
//               request = {{"roomNo", m_roomNo}, {"planNo", plan}};
//               return {};                                        // good: send it
//           });
//       }
//   };
//
// submit() runs: the busy test (false while a save runs), the checks, the request through
// orv::ask (its failure shown), the page's hook with the typed result (a receipt), "操作成功"
// (held back until an error the hook showed has gone from the screen); the flag is set again on
// every path. What differs between pages is chained on SaveRule:
//   submit(call, checks, RoomPageVm::SaveRule().checksFirst().withoutToast(), [this](LeaveRoomNew &res) {...});
// runSave() is the same frame around a sending step of the page's own (several calls in a row).
// A page whose call may end without an answer names the check of its outcome on the rule
// (app/pending/PendingOutcome.h); the page's QML shows `vm.pending`. The admission comes before what the
// call is built from: a baseline read (readFirst) runs after it, and after a repeat the operator
// confirmed the checks build the request again from the page as it is then (so they only assign
// what they fill):
//   submit(&Bba01Service::restRoomAddTime, checks,
//          SaveRule().pending(m_pending, m_roomNo, [&] { return roompage::storedRoomCheck(...); })
//              .readFirst([&] { return readBaseline(); }));

#include "app/Ask.h"
#include "app/pending/PendingOutcome.h"
#include "modules/module1/PickListModels.h"
#include "serializer/OrvProperty.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class GetRoomDetailNew;
class RoomDetailDto;

class RoomPageVm : public QObject
{
    Q_OBJECT
    ORV_PROPERTY_INIT(bool, isEnabled, setIsEnabled, true)

public:
    explicit RoomPageVm(QObject *parent = nullptr);
    ~RoomPageVm() override;

    // Fills `request` and gives "" when the input is good; otherwise the message to show.
    using Checks = std::function<QString(QJsonObject &request)>;
    // Sends the checked request through `ask` (orv::ask's options, the admission's among them);
    // true on success (failures are shown by the step).
    using Send = std::function<bool(const QJsonObject &request, const orv::AskOptions &ask)>;

    struct SaveRule
    {
        bool checksBeforeBusy = false;   // a refusal leaves the busy flag untouched
        bool toast = true;               // "操作成功" on success
        bool hookAfterToast = false;     // the hook (a receipt) after "操作成功"

        SaveRule &checksFirst()
        {
            checksBeforeBusy = true;
            return *this;
        }
        SaveRule &withoutToast()
        {
            toast = false;
            return *this;
        }
        // A print error then stays as the last message.
        SaveRule &toastFirst()
        {
            hookAfterToast = true;
            return *this;
        }
        // The request is admitted by `watch` for `target`, and an unknown outcome starts the check
        // `outcome` describes (orv::AskOptions::pending).
        SaveRule &pending(orv::PendingWatch &watch, const QString &target, std::function<orv::Outcome()> outcome)
        {
            ask.pending(watch, target, std::move(outcome));
            watched = &watch;
            watchedTarget = target;
            return *this;
        }
        // After the admission, before the send: reads what the check compares with (false: nothing
        // is sent; the read said why).
        SaveRule &readFirst(std::function<bool()> read)
        {
            baseline = std::move(read);
            return *this;
        }

        orv::AskOptions ask;
        orv::PendingWatch *watched = nullptr;
        QString watchedTarget;
        std::function<bool()> baseline;
    };

protected:
    // std::type_identity of C++20: keeps the hook out of the deduction of Result, so that a
    // lambda converts to it.
    template<class T>
    struct NoDeduce
    {
        using type = T;
    };

    // `afterToast` runs once the save has succeeded and its message is out.
    bool runSave(const SaveRule &rule, const Checks &checks, const Send &send,
                 const std::function<void()> &afterToast = {});

    template<class Service, class Result>
    bool submit(Result *(Service::*call)(const QJsonObject &), const Checks &checks,
                const SaveRule &rule = {},
                const typename NoDeduce<std::function<void(Result &)>>::type &hook = {})
    {
        orv::ResultPtr<Result> kept;   // for a hook after the toast
        return runSave(
            rule, checks,
            [&](const QJsonObject &request, const orv::AskOptions &ask) {
                auto res = orv::ask(this, [&] { return (Service::getInstance()->*call)(request); }, ask);
                if (!res)
                    return false;
                if (hook && !rule.hookAfterToast)
                    hook(*res);
                kept = std::move(res);
                return true;
            },
            [&] {
                if (hook && rule.hookAfterToast && kept)
                    hook(*kept);
            });
    }

    // A list load: no busy test; a failure, or a success without its list, is shown and `fill`
    // is not called, so the pick list keeps what it shows.
    template<class Service, class Result>
    bool load(Result *(Service::*call)(const QJsonObject &), const QJsonObject &query,
              const typename NoDeduce<std::function<void(Result &)>>::type &fill)
    {
        auto res = orv::ask(
            this, [&] { return (Service::getInstance()->*call)(query); }, orv::AskOptions().requireData());
        if (!res)
            return false;
        fill(*res);
        return true;
    }

    // The room's fee plans ("planType" 1) into `plans`, unchecked, in the server's order; a
    // failure leaves `plans` as it was.
    bool loadPlans(const QString &roomNo, PlanListModel *plans);

};

// Reading the pick lists the way the pages send them.
namespace roompage {

QJsonArray cardNumbers(const CardListModel &cards);           // every row, in row order
QJsonArray selectedCardNumbers(const CardListModel &cards);   // the rows with isSelected
QString checkedCardNo(const CardListModel &cards);            // the checked row's number, "" for none
plan_struct checkedPlan(const PlanListModel &plans);          // the first checked row, empty for none
QString checkedTempId(const TempDataModel &rooms);            // the first checked row's key, "" for none

// The card rows of a room's detail in its order, each number once (its first place counts);
// none for a null detail. `keyed`: the row's cardId carries the number too.
QList<card_struct> roomCardRows(const RoomDetailDto *dto, bool keyed);

QString nowText();   // local time as "yyyy-MM-dd HH:mm:ss"

// A read of room `roomNo`: a detail that names that room (the query may name it by another key,
// the detail always by its number) and carries its status. An empty record ("data": {}) or another
// room's tells nothing about this one.
bool readsRoom(const RoomDetailDto *room, const QString &roomNo);

// The room's detail as it is now, the baseline of a repeat-add; null after a failure or a reply
// that is no read of the room (readsRoom), which says `unread` ("无法读取房间301当前的时长，请稍后再试").
orv::ResultPtr<GetRoomDetailNew> readRoom(QObject *vm, const QString &roomNo, const QString &unread);

// The room is open: massage ("11") or rest ("12").
bool occupied(const RoomDetailDto &room);

// A read of room `roomNo`'s detail ("roomNo" `roomKey`) and `judge` of it; a reply that is no read
// of that room (readsRoom) is unread and never reaches the judge.
orv::ReadProbe roomRead(const QString &roomKey, const QString &roomNo,
                        std::function<orv::Seen(const RoomDetailDto &room)> judge);
// The check of a room operation whose outcome is unknown: the room's detail ("roomNo" `roomKey`)
// judged by `judge` (which may also see the room changed by something else, orv::Seen::Elsewhere);
// probed again on every room-status push. A reply that is no read of room `roomNo` (readsRoom) is
// unread and never reaches the judge. Messages name "房间<roomNo>".
orv::Outcome roomJudged(const QString &roomKey, const QString &roomNo,
                        std::function<orv::Seen(const RoomDetailDto &room)> judge);
// The detail's card numbers, each once.
QStringList roomCards(const RoomDetailDto &room);
// True when every one of `cards` is in the room.
bool holdsAll(const RoomDetailDto &room, const QStringList &cards);
// An opening's effect: the room is in `status` ("11" massage, "12" rest) with every sent card.
orv::Outcome openingCheck(const QString &roomKey, const QString &roomNo, const QString &status,
                          const QStringList &cards);

// A room operation's check that outlives a restart, built from its memo at the send and by the
// restorer of kRoomCheck alike. The memo: {"effect": its name, "room": the room read ("roomNo" of
// the query), "roomNo": the room messages name, "done", "receipt", and what the effect needs}:
//   "status" {"status"}: the room is in that status (occupy, clean, vacant, mass/rest change);
//   "opened" {"status", "cards"}: in that status with every card sent;
//   "holds" {"cards"}: every card sent is in the room (cards added, a split's target room);
//   "left" {"cards"}: the room is no longer open, or none of the leaving cards is in it;
//   "plan" {"plan"}: the room's fee plan; "inUse": the room moved into is open;
//   "merged" {"rooms"}: the room's group holds each room chosen; "closed": no longer open;
//   "ungrouped": in no group; "restarted" {"started"}: its time started anew (no longer open:
//   changed elsewhere).
// Each effect is false on the room as it was before the call. The check says what the operation
// may change (orv::Changes: the room's "status", "hours", "plan", "start", "group" and cards
// "card:0011"; the room a move or a split came from; the card a leave books the room's time on,
// the memo's "bill"), and takes no change another call of this terminal may have made there for
// its effect.
inline const QString kRoomCheck = QStringLiteral("roomOperation");
QJsonObject roomMemo(const char *effect, const QString &roomKey, const QString &roomNo, const QString &done,
                     QJsonObject more = {});
orv::Outcome storedRoomCheck(const QString &target, const QJsonObject &memo);

// The open-room receipt (kind 30): no estimated-fee line, the logged-in operator.
void printOpenRoom(const QString &roomNo, const QString &planText, const QString &mainCard,
                   double presetHours, double estimatedFee);

}   // namespace roompage
