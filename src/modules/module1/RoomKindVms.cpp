/*
 * Changes a room from massage to rest or back, sending the cards listed on the page. init keeps
 * the room number and fills the card list through listRoom; the operator then edits cards and
 * picks a plan or the paying card, and save goes through convert. convert builds the part of the
 * request both directions share, and a lambda from each save adds its own fields or returns the
 * message that refuses. init sets m_roomNo, which loading and saving use, so it has to come first.
 */
#include "modules/module1/RoomKindVms.h"

#include "dto/rooms/RoomDetailRecords.h"
#include "services/Bba01Service.h"


RoomKindVm::RoomKindVm(QObject *parent)
    : RoomPageVm(parent)
{
}

bool RoomKindVm::getCardInfo(const QString &cardNo, const QString &rfid)
{
    return m_entry.enter(cardNo, rfid, pCardListModel());
}

bool RoomKindVm::listRoom(const QString &roomId, const QString &roomNo, const RoomDetailDto *dto)
{
    // The id is what later requests send as "roomNo"; the roomNo argument is used only as a card
    // number in the usedRoomMod branch.
    m_roomNo = roomId;
    m_pending.setTarget(roomId);
    // getCardInfo is virtual, so the massage page enters the number through its own override; the
    // false result then keeps its init from loading plans.
    if (usedRoomMod()) {
        getCardInfo(roomNo, QString());
        return false;
    }
    const QList<card_struct> rows = roompage::roomCardRows(dto, true);
    if (!rows.isEmpty())
        pCardListModel()->upate(rows);
    return true;
}

bool RoomKindVm::convert(ApiRes *(Bba01Service::*call)(const QJsonObject &), const Checks &more, const QString &to)
{
    return submit(
        call,
        [&](QJsonObject &request) {
            const QJsonArray cards = roompage::cardNumbers(*pCardListModel());
            if (cards.isEmpty())
                return QStringLiteral("请先添加手牌");
            // Assigned as a whole, so a second run of the checks starts from nothing; `more` must
            // come after it, or its fields would be lost.
            request = {{QStringLiteral("roomNo"), m_roomNo}, {QStringLiteral("cards"), cards}};
            return more(request);
        },
        SaveRule().checksFirst().pending(m_pending, m_roomNo, [this, to] {
            const QString done = QStringLiteral("房间%1已%2")
                                     .arg(m_roomNo,
                                          to == QLatin1String("12") ? QStringLiteral("改为休息房")
                                                                    : QStringLiteral("改为按摩房"));
            // The memo carries `to` as "status", which the check compares with the room's status:
            // after a change to "12", a room read as "12" counts as changed.
            return roompage::storedRoomCheck(
                m_roomNo,
                roompage::roomMemo("status", m_roomNo, m_roomNo, done, {{QStringLiteral("status"), to}}));
        }));
}

MassChgRestVm::MassChgRestVm(QObject *parent)
    : RoomKindVm(parent)
{
}

void MassChgRestVm::init(const QString &roomId, const QString &roomNo, RoomDetailDto *dto)
{
    if (listRoom(roomId, roomNo, dto))
        getRoomPlan();
}

// No plan is preselected, not even a single one.
void MassChgRestVm::getRoomPlan()
{
    loadPlans(m_roomNo, pPlanListModel());
}

bool MassChgRestVm::getCardInfo(const QString &cardNo, const QString &rfid)
{
    return m_entry.enterUnlisted(cardNo, rfid, pCardListModel(), {pCardListModel()});
}

void MassChgRestVm::deleteCard(int index, const QString &)
{
    pCardListModel()->deleteOne(index);
}

void MassChgRestVm::selectPlan(int index)
{
    pPlanListModel()->onChecked(index);
}

bool MassChgRestVm::save()
{
    return convert(&Bba01Service::massToRestRoom, [this](QJsonObject &request) {
        const QString plan = roompage::checkedPlan(*pPlanListModel()).planId;
        if (plan.isEmpty())
            return QStringLiteral("请选择计费方案");
        request.insert(QStringLiteral("planNo"), plan);
        return QString();
    }, QStringLiteral("12"));
}

RestChgMassVm::RestChgMassVm(QObject *parent)
    : RoomKindVm(parent)
{
}

void RestChgMassVm::init(const QString &roomId, const QString &roomNo, RoomDetailDto *dto)
{
    listRoom(roomId, roomNo, dto);
}

void RestChgMassVm::deleteCard(int index)
{
    pCardListModel()->deleteOne(index);
}

void RestChgMassVm::checkCard(int index)
{
    pCardListModel()->onChecked(index);
}

bool RestChgMassVm::save()
{
    return convert(&Bba01Service::restToMassRoom, [this](QJsonObject &request) {
        const QString bill = roompage::checkedCardNo(*pCardListModel());
        if (bill.isEmpty())
            return QStringLiteral("请选择需要计入消费的手牌");
        request.insert(QStringLiteral("billCard"), bill);
        request.insert(QStringLiteral("hours"), hours());
        request.insert(QStringLiteral("type"), 1);
        return QString();
    }, QStringLiteral("11"));
}
