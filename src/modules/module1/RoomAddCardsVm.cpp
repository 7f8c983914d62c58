#include "modules/module1/RoomAddCardsVm.h"

#include "dto/rooms/RoomDetailRecords.h"
#include "dto/rooms/RoomOperationRecords.h"
#include "services/Bba01Service.h"



RoomAddCardsVm::RoomAddCardsVm(QObject *parent)
    : RoomPageVm(parent)
{
}

bool RoomAddCardsVm::init(const QString &roomNo, RoomDetailDto *dto)
{
    m_roomNo = roomNo;
    m_pending.setTarget(roomNo);
    const QList<card_struct> rows = roompage::roomCardRows(dto, true);
    if (!rows.isEmpty())
        pOldCardModel()->upate(rows);
    return true;
}

// A typed number already listed costs no lookup; the number the server answers is tested
// against both lists again, so a card typed in another letter case is not listed twice.
bool RoomAddCardsVm::getCardInfo(const QString &cardNo, const QString &rfid)
{
    return m_entry.enterUnlisted(cardNo, rfid, pNewCardModel(), {pOldCardModel(), pNewCardModel()});
}

// Sent without an answer, the room is checked for every card added.
bool RoomAddCardsVm::save()
{
    QStringList added;
    return submit(
        &Bba01Service::roomAddCard,
        [&](QJsonObject &request) -> QString {
            const QJsonArray cards = roompage::cardNumbers(*pNewCardModel());
            if (cards.isEmpty())
                return QStringLiteral("请先添加手牌");
            added.clear();
            for (const QJsonValue &card : cards)
                added << card.toString();
            request = {{QStringLiteral("roomNo"), m_roomNo}, {QStringLiteral("cards"), cards}};
            return {};
        },
        SaveRule().pending(m_pending, m_roomNo, [&] {
            return roompage::storedRoomCheck(
                m_roomNo,
                roompage::roomMemo("holds", m_roomNo, m_roomNo,
                                   QStringLiteral("房间%1已新增手牌").arg(m_roomNo),
                                   {{QStringLiteral("cards"), QJsonArray::fromStringList(added)}}));
        }));
}
