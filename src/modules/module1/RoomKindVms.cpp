#include "modules/module1/RoomKindVms.h"

#include "app/Ask.h"
#include "app/BusyScope.h"
#include "common/MyMessage.h"
#include "dto/rooms/RoomDetailRecords.h"
#include "modules/module1/RoomPlanList.h"
#include "services/Bba01Service.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

namespace {

// The room's cards in the detail's order, each number once.
void listRoomCards(const RoomDetailDto *dto, CardListModel *cards)
{
    if (!dto || dto->cardList().isEmpty())
        return;
    QSet<QString> taken;
    QList<card_struct> rows;
    for (const RoomCardsDto *card : dto->cardList()) {
        if (taken.contains(card->cardNo()))
            continue;
        taken.insert(card->cardNo());
        card_struct row;
        row.cardId = card->cardNo();
        row.cardNo = card->cardNo();
        rows << row;
    }
    cards->upate(rows);
}

} // namespace

MassChgRestVm::MassChgRestVm(QObject *parent)
    : QObject(parent)
{
}

void MassChgRestVm::init(const QString &roomId, const QString &roomNo, RoomDetailDto *dto)
{
    m_roomNo = roomId;
    if (usedRoomMod()) {
        getCardInfo(roomNo, QString());
        return;
    }
    listRoomCards(dto, pCardListModel());
    getRoomPlan();
}

void MassChgRestVm::getRoomPlan()
{
    loadRoomPlans(this, m_roomNo, pPlanListModel());
}

void MassChgRestVm::getCardInfo(const QString &cardNo, const QString &rfid)
{
    m_entry.enterUnlisted(cardNo, rfid, pCardListModel(), {pCardListModel()});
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
    QJsonArray cards;
    for (const card_struct &card : pCardListModel()->getAll())
        cards.append(card.cardNo);
    if (cards.isEmpty()) {
        MyMessage::getInstance()->ShowError(QStringLiteral("请先添加手牌"));
        return false;
    }
    QString plan;
    for (const plan_struct &row : pPlanListModel()->getAll()) {
        if (row.isChecked) {
            plan = row.planId;
            break;
        }
    }
    if (plan.isEmpty()) {
        MyMessage::getInstance()->ShowError(QStringLiteral("请选择计费方案"));
        return false;
    }
    orv::BusyScope busy(this, &MassChgRestVm::isEnabled, &MassChgRestVm::setIsEnabled);
    if (!busy)
        return false;
    const QJsonObject request{{QStringLiteral("roomNo"), m_roomNo},
                              {QStringLiteral("cards"), cards},
                              {QStringLiteral("planNo"), plan}};
    auto res = orv::ask(this, [&] { return Bba01Service::getInstance()->massToRestRoom(request); });
    if (!res)
        return false;
    MyMessage::getInstance()->showOk(QStringLiteral("操作成功"));
    return true;
}

RestChgMassVm::RestChgMassVm(QObject *parent)
    : QObject(parent)
{
    setHours(roomOpenHours());
}

void RestChgMassVm::init(const QString &roomId, const QString &roomNo, RoomDetailDto *dto)
{
    m_roomNo = roomId;
    if (usedRoomMod()) {
        getCardInfo(roomNo, QString());
        return;
    }
    listRoomCards(dto, pCardListModel());
}

void RestChgMassVm::getCardInfo(const QString &cardNo, const QString &rfid)
{
    m_entry.enter(cardNo, rfid, pCardListModel());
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
    QJsonArray cards;
    QString bill;
    for (const card_struct &card : pCardListModel()->getAll()) {
        cards.append(card.cardNo);
        if (card.isChecked)
            bill = card.cardNo;
    }
    if (cards.isEmpty()) {
        MyMessage::getInstance()->ShowError(QStringLiteral("请先添加手牌"));
        return false;
    }
    if (bill.isEmpty()) {
        MyMessage::getInstance()->ShowError(QStringLiteral("请选择需要计入消费的手牌"));
        return false;
    }
    orv::BusyScope busy(this, &RestChgMassVm::isEnabled, &RestChgMassVm::setIsEnabled);
    if (!busy)
        return false;
    const QJsonObject request{{QStringLiteral("roomNo"), m_roomNo},
                              {QStringLiteral("cards"), cards},
                              {QStringLiteral("billCard"), bill},
                              {QStringLiteral("hours"), hours()},
                              {QStringLiteral("type"), 1}};
    auto res = orv::ask(this, [&] { return Bba01Service::getInstance()->restToMassRoom(request); });
    if (!res)
        return false;
    MyMessage::getInstance()->showOk(QStringLiteral("操作成功"));
    return true;
}
