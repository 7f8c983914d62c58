#include "modules/module1/OpenRestVm.h"

#include "app/Ask.h"
#include "dto/rooms/RoomDetailRecords.h"
#include "services/Bba01Service.h"

#include <QPointer>

OpenRestVm::OpenRestVm(QObject *parent)
    : RoomPageVm(parent)
{
}

OpenRestVm::~OpenRestVm() = default;

void OpenRestVm::init(const QString &roomId, const QString &roomNo)
{
    m_roomId = roomId;
    m_roomNo = roomNo;
    m_pending.setTarget(roomId);
    if (usedRoomMod())
        getCardInfo(roomNo, QString());
    else
        getRoomPlan();
}

void OpenRestVm::getRoomPlan()
{
    loadPlans(m_roomId, pPlanListModel());
}

bool OpenRestVm::getCardInfo(const QString &cardNo, const QString &rfid)
{
    return m_entry.enter(cardNo, rfid, pCardListModel());
}

void OpenRestVm::deleteCard(int index, const QString &)
{
    pCardListModel()->deleteOne(index);
}

void OpenRestVm::checkPlan(int index)
{
    pPlanListModel()->onChecked(index);
}

// The hours the room was opened for, as the room reads after its opening; 0 when not known.
static double openedHours(QObject *vm, const QString &roomKey)
{
    auto res = orv::ask(
        vm,
        [&] {
            return Bba01Service::getInstance()->getRoomDetailNew1({{QStringLiteral("roomNo"), roomKey}});
        },
        orv::AskOptions().withoutMessage());
    return res && res->data() ? double(res->data()->hours()) : 0.0;
}

// The plans carry no fee (no fee line) and may carry no hours: the receipt then takes them from
// the room read after the opening, and leaves the line out when that does not tell either. Sent
// without an answer, the room is checked as the massage room's opening is.
bool OpenRestVm::save()
{
    plan_struct plan;
    QString mainCard;
    QStringList cards;
    return submit(
        &Bba01Service::openRestRoom,
        [&](QJsonObject &request) {
            const QJsonArray sent = roompage::cardNumbers(*pCardListModel());
            if (sent.isEmpty())
                return QStringLiteral("请先添加手牌");
            plan = roompage::checkedPlan(*pPlanListModel());
            if (plan.planId.isEmpty())
                return QStringLiteral("请选择计费方案");
            mainCard = sent.first().toString();
            cards.clear();
            for (const QJsonValue &card : sent)
                cards << card.toString();
            request = {{QStringLiteral("roomNo"), m_roomId},
                       {QStringLiteral("cards"), sent},
                       {QStringLiteral("type"), 1},
                       {QStringLiteral("planNo"), plan.planId}};
            return QString();
        },
        SaveRule().pending(
            m_pending, m_roomId,
            [&] { return roompage::openingCheck(m_roomId, m_roomNo, QStringLiteral("12"), cards); }),
        [&](ApiRes &) {
            QPointer<OpenRestVm> self(this);
            const double hours = plan.planHours > 0 ? plan.planHours : openedHours(this, m_roomId);
            if (self)
                roompage::printOpenRoom(m_roomNo, plan.planName, mainCard, hours,
                                        double(qint64(plan.planFee)));
        });
}
