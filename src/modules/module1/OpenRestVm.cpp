#include "modules/module1/OpenRestVm.h"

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
    if (usedRoomMod())
        getCardInfo(roomNo, QString());
    else
        getRoomPlan();
}

void OpenRestVm::getRoomPlan()
{
    loadPlans(m_roomId, pPlanListModel());
}

void OpenRestVm::getCardInfo(const QString &cardNo, const QString &rfid)
{
    m_entry.enter(cardNo, rfid, pCardListModel());
}

void OpenRestVm::deleteCard(int index, const QString &)
{
    pCardListModel()->deleteOne(index);
}

void OpenRestVm::checkPlan(int index)
{
    pPlanListModel()->onChecked(index);
}

// The plans carry neither hours nor a fee: the receipt shows 0 hours and no fee line.
bool OpenRestVm::save()
{
    plan_struct plan;
    QString mainCard;
    QPointer<OpenRestVm> self(this);
    const bool saved = submit(
        &Bba01Service::openRestRoom,
        [&](QJsonObject &request) {
            const QJsonArray cards = roompage::cardNumbers(*pCardListModel());
            if (cards.isEmpty())
                return QStringLiteral("请先添加手牌");
            plan = roompage::checkedPlan(*pPlanListModel());
            if (plan.planId.isEmpty())
                return QStringLiteral("请选择计费方案");
            mainCard = cards.first().toString();
            request = {{QStringLiteral("roomNo"), m_roomId},
                       {QStringLiteral("cards"), cards},
                       {QStringLiteral("type"), 1},
                       {QStringLiteral("planNo"), plan.planId}};
            return QString();
        },
        {},
        [&](ApiRes &) {
            roompage::printOpenRoom(m_roomNo, plan.planName, mainCard, plan.planHours,
                                    double(qint64(plan.planFee)));
        });
    // Sent without an answer: the room may be open already; look before anything is sent again.
    if (!saved && self && saveOutcomeUnknown())
        return recheckUnknownOpening(m_roomId, m_roomNo);
    return saved;
}
