#include "modules/module1/RoomCardSplitVm.h"

#include "app/Ask.h"
#include "app/BusyScope.h"
#include "common/MyMessage.h"
#include "dto/rooms/RoomDetailRecords.h"
#include "dto/rooms/RoomListRecords.h"
#include "modules/module1/RoomAddCardsVm.h"
#include "services/Bba01Service.h"

#include <QJsonArray>
#include <QJsonObject>

RoomCardSplitVm::RoomCardSplitVm(QObject *parent)
    : QObject(parent)
{
}

void RoomCardSplitVm::init(RoomDetailDto *dto)
{
    if (!dto)
        return;
    m_roomNo = dto->roomNo();
    const QList<card_struct> rows = roomCardRows(dto, false);
    if (!rows.isEmpty())
        pCardListModel()->upate(rows);
    getRoomInfo(QString());
}

// Vacant rooms and massage rooms in use may take the cards; the room being split is among them
// when the server lists it, and the server decides.
void RoomCardSplitVm::getRoomInfo(const QString &roomNo)
{
    QJsonObject query;
    if (!roomNo.isEmpty())
        query.insert(QStringLiteral("roomNo"), roomNo);
    auto res = orv::ask(this, [&] { return Bba01Service::getInstance()->getRoomList(query); });
    if (!res)
        return;
    QList<temp_struct> rows;
    const QList<RoomDto *> rooms = res->data();
    for (const RoomDto *room : rooms) {
        const bool vacant = room->status() == QLatin1String("0");
        if (!vacant && room->status() != QLatin1String("11"))
            continue;
        temp_struct row;
        row.tempId = room->code();
        row.tempName = QStringLiteral("%1  -[%2] %3")
                           .arg(room->code(), vacant ? QStringLiteral("空闲") : QStringLiteral("在用"), room->name());
        rows << row;
    }
    pEmptyRoomModel()->upate(rows);
}

bool RoomCardSplitVm::save()
{
    orv::BusyScope busy(this, &RoomCardSplitVm::isEnabled, &RoomCardSplitVm::setIsEnabled);
    if (!busy)
        return false;
    QString target;
    for (const temp_struct &room : pEmptyRoomModel()->getAll()) {
        if (room.isChecked) {
            target = room.tempId;
            break;
        }
    }
    if (target.isEmpty()) {
        MyMessage::getInstance()->ShowError(QStringLiteral("请选择需要进入的房间"));
        return false;
    }
    QJsonArray cards;
    for (const card_struct &card : pCardListModel()->getAll()) {
        if (card.isSelected)
            cards.append(card.cardNo);
    }
    if (cards.isEmpty()) {
        MyMessage::getInstance()->ShowError(QStringLiteral("请选择需要拆离的手牌"));
        return false;
    }
    const QJsonObject request{{QStringLiteral("oldRoomNo"), m_roomNo},
                              {QStringLiteral("newRoomNo"), target},
                              {QStringLiteral("cards"), cards}};
    return orv::ask(this, [&] { return Bba01Service::getInstance()->unpackRoom(request); }) != nullptr;
}
