#include "modules/module1/RoomAddCardsVm.h"

#include "app/Ask.h"
#include "app/BusyScope.h"
#include "common/MyMessage.h"
#include "dto/rooms/RoomDetailRecords.h"
#include "dto/rooms/RoomOperationRecords.h"
#include "services/Bba01Service.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

QList<card_struct> roomCardRows(const RoomDetailDto *dto, bool keyed)
{
    QList<card_struct> rows;
    if (!dto)
        return rows;
    QSet<QString> taken;
    const QList<RoomCardsDto *> cards = dto->cardList();
    for (const RoomCardsDto *card : cards) {
        if (taken.contains(card->cardNo()))
            continue;
        taken.insert(card->cardNo());
        card_struct row;
        row.cardNo = card->cardNo();
        if (keyed)
            row.cardId = card->cardNo();
        rows << row;
    }
    return rows;
}

RoomAddCardsVm::RoomAddCardsVm(QObject *parent)
    : QObject(parent)
{
}

bool RoomAddCardsVm::init(const QString &roomNo, RoomDetailDto *dto)
{
    m_roomNo = roomNo;
    const QList<card_struct> rows = roomCardRows(dto, true);
    if (!rows.isEmpty())
        pOldCardModel()->upate(rows);
    return true;
}

// A typed number already listed costs no lookup; the number the server answers is tested
// against both lists again, so a card typed in another letter case is not listed twice.
void RoomAddCardsVm::getCardInfo(const QString &cardNo, const QString &rfid)
{
    m_entry.enterUnlisted(cardNo, rfid, pNewCardModel(), {pOldCardModel(), pNewCardModel()});
}

void RoomAddCardsVm::deleteCard(int index)
{
    pNewCardModel()->deleteOne(index);
}

bool RoomAddCardsVm::save()
{
    orv::BusyScope busy(this, &RoomAddCardsVm::isEnabled, &RoomAddCardsVm::setIsEnabled);
    if (!busy)
        return false;
    QJsonArray cards;
    for (const card_struct &row : pNewCardModel()->getAll())
        cards.append(row.cardNo);
    if (cards.isEmpty()) {
        MyMessage::getInstance()->ShowError(QStringLiteral("请先添加手牌"));
        return false;
    }
    const QJsonObject request{{QStringLiteral("roomNo"), m_roomNo}, {QStringLiteral("cards"), cards}};
    if (!orv::ask(this, [&] { return Bba01Service::getInstance()->roomAddCard(request); }))
        return false;
    MyMessage::getInstance()->showOk(QStringLiteral("操作成功"));
    return true;
}
