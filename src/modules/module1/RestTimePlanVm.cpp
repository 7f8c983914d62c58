#include "modules/module1/RestTimePlanVm.h"

#include "dto/rooms/RoomDetailRecords.h"
#include "services/Bba01Service.h"

#include <QPointer>

#include <memory>

RestAddTimeVm::RestAddTimeVm(QObject *parent)
    : RoomPageVm(parent)
{
    // the check's reads reach every page of the room, not only the one that sent (nor only before
    // a restart): a baseline moved by a change made elsewhere is the hours the room holds now
    connect(&m_pending, &orv::PendingWatch::memoMoved, this, &RestAddTimeVm::showBaseline);
}

// The hours the check's last read found ("read"), or its baseline before any.
void RestAddTimeVm::showBaseline(const QJsonObject &memo)
{
    QJsonValue hours = memo.value(QStringLiteral("read"));
    if (hours.isUndefined())
        hours = memo.value(QStringLiteral("before"));
    if (!hours.isUndefined())
        setRoomHours(hours.toVariant().toLongLong());
}

RestAddTimeVm::~RestAddTimeVm() = default;

void RestAddTimeVm::init(const QString &roomId)
{
    m_roomNo = roomId;
    m_pending.setTarget(roomId);
    showBaseline(m_pending.memo());   // a check of the room runs: what its reads found
}

// A repeat adds again: the room's hours are read after the admission, just before the send (nothing
// is sent when they cannot be read), and the check looks for exactly these hours more.
bool RestAddTimeVm::save()
{
    QPointer<RestAddTimeVm> self(this);
    QJsonObject memo;
    QJsonObject sent;
    return submit(
        &Bba01Service::restRoomAddTime,
        [&](QJsonObject &request) {
            request = {{QStringLiteral("roomNo"), m_roomNo}, {QStringLiteral("hours"), hours()}};
            sent = request;
            return QString();
        },
        SaveRule()
            .pending(m_pending, m_roomNo,
                     [&] {
                         return addTimeCheck(m_roomNo, memo,
                                             [self](qint64 now) {
                                                 if (self)
                                                     self->setRoomHours(now);
                                             })
                             .sent(QStringLiteral("/bba01/restRoomAddTime"), sent);
                     })
            .readFirst([&] {
                auto room = roompage::readRoom(
                    this, m_roomNo, QStringLiteral("无法读取房间%1当前的时长，请稍后再试").arg(m_roomNo));
                if (!self || !room)
                    return false;
                setRoomHours(room->data()->hours());
                memo = {{QStringLiteral("before"), room->data()->hours()},
                        {QStringLiteral("added"), hours()}};
                return true;
            }));
}

const QString RestAddTimeVm::kCheckKind = QStringLiteral("addTime");

orv::Outcome RestAddTimeVm::addTimeCheck(const QString &roomNo, const QJsonObject &memo,
                                         std::function<void(qint64 hours)> read)
{
    const int added = memo.value(QStringLiteral("added")).toInt();
    const orv::CountAdded judge(memo.value(QStringLiteral("before")).toVariant().toLongLong(), added);
    judge.expect(memo.value(QStringLiteral("expects")).toVariant().toLongLong());
    QJsonObject kept = memo;
    // what the last read found, kept with the memo: every page of the room shows it as it is read,
    // also one under the repeat question, whose read found the add
    auto lastRead = std::make_shared<qint64>(
        memo.contains(QStringLiteral("read")) ? memo.value(QStringLiteral("read")).toVariant().toLongLong() : -1);
    return roompage::roomJudged(roomNo, roomNo,
                                [judge, lastRead, read = std::move(read)](const RoomDetailDto &room) {
                                    *lastRead = room.hours();
                                    if (read)
                                        read(room.hours());
                                    if (!roompage::occupied(room))
                                        return orv::Seen::Elsewhere;
                                    return judge(room.hours());
                                })
        .doneSays(QStringLiteral("房间%1已加时%2小时").arg(roomNo).arg(added))
        .elsewhereSays(QStringLiteral("房间%1的时长已被其他操作改变，请核对后再操作").arg(roomNo))
        // another call of this terminal that sets the hours (a plan's) is never this add
        .changesIn(orv::changes::room(roomNo), {QStringLiteral("hours")},
                   roompage::roomRead(roomNo, roomNo,
                                      [judge](const RoomDetailDto &room) {
                                          judge.moveTo(room.hours());
                                          return orv::Seen::Elsewhere;
                                      })
                       .judge)
        // a confirmed repeat's hours join the baseline once a read shows them: this add landing too
        // still shows
        .repeatTakenIn([judge](const QJsonObject &repeat, const QJsonObject &) {
            judge.expect(repeat.value(QStringLiteral("added")).toVariant().toLongLong());
        })
        .restorable(kCheckKind, memo)
        .memoFollows([judge, kept, lastRead]() mutable {
            kept.insert(QStringLiteral("before"), judge.before());
            kept.insert(QStringLiteral("expects"), judge.expected());
            if (*lastRead >= 0)
                kept.insert(QStringLiteral("read"), *lastRead);
            return kept;
        });
}

RestChgPlanVm::RestChgPlanVm(QObject *parent)
    : RoomPageVm(parent)
{
}

RestChgPlanVm::~RestChgPlanVm() = default;

void RestChgPlanVm::init(const QString &roomId)
{
    m_roomNo = roomId;
    m_pending.setTarget(roomId);
    loadPlans(m_roomNo, pPlanListModel());
}

void RestChgPlanVm::selectPlan(int index)
{
    pPlanListModel()->onChecked(index);
}

bool RestChgPlanVm::save()
{
    QString plan;
    return submit(
        &Bba01Service::changeFeePlan,
        [&](QJsonObject &request) {
            plan = roompage::checkedPlan(*pPlanListModel()).planId;
            if (plan.isEmpty())
                return QStringLiteral("请选择计费方案");
            request = {{QStringLiteral("roomNo"), m_roomNo}, {QStringLiteral("planNo"), plan}};
            return QString();
        },
        SaveRule().pending(m_pending, m_roomNo, [&] {
            return roompage::storedRoomCheck(
                m_roomNo,
                roompage::roomMemo("plan", m_roomNo, m_roomNo,
                                   QStringLiteral("房间%1已更改方案").arg(m_roomNo),
                                   {{QStringLiteral("plan"), plan}}));
        }));
}
