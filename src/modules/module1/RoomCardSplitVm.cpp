#include "modules/module1/RoomCardSplitVm.h"

#include "dto/rooms/RoomDetailRecords.h"
#include "dto/rooms/RoomListRecords.h"
#include "services/Bba01Service.h"


RoomCardSplitVm::RoomCardSplitVm(QObject *parent)
    : RoomPageVm(parent)
{
}

void RoomCardSplitVm::init(RoomDetailDto *dto)
{
    if (!dto)
        return;
    m_roomNo = dto->roomNo();
    m_pending.setTarget(m_roomNo);
    const QList<card_struct> rows = roompage::roomCardRows(dto, false);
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
    load(&Bba01Service::getRoomList, query, [this](GetRoomListDto &res) {
        QList<temp_struct> rows;
        const QList<RoomDto *> rooms = res.data();
        for (const RoomDto *room : rooms) {
            const bool vacant = room->status() == QLatin1String("0");
            if (!vacant && room->status() != QLatin1String("11"))
                continue;
            const QString state = vacant ? QStringLiteral("空闲") : QStringLiteral("在用");
            rows << temp_struct{room->code(), QStringLiteral("%1  -[%2] %3").arg(room->code(), state, room->name()),
                                false, false};
        }
        pEmptyRoomModel()->upate(rows);
    });
}

// The target room is checked before the cards; a move closes the dialog without a toast.
bool RoomCardSplitVm::save()
{
    QString target;
    QStringList moving;
    return submit(
        &Bba01Service::unpackRoom,
        [&](QJsonObject &request) -> QString {
            target = roompage::checkedTempId(*pEmptyRoomModel());
            if (target.isEmpty())
                return QStringLiteral("请选择需要进入的房间");
            const QJsonArray cards = roompage::selectedCardNumbers(*pCardListModel());
            if (cards.isEmpty())
                return QStringLiteral("请选择需要拆离的手牌");
            request = {{QStringLiteral("oldRoomNo"), m_roomNo},
                       {QStringLiteral("newRoomNo"), target},
                       {QStringLiteral("cards"), cards}};
            moving.clear();
            for (const QJsonValue &card : cards)
                moving << card.toString();
            return {};
        },
        // sent without an answer: the cards are in the room they went to
        SaveRule().withoutToast().pending(m_pending, m_roomNo, [&] {
            return roompage::storedRoomCheck(
                m_roomNo,
                roompage::roomMemo("holds", target, target, QStringLiteral("手牌已拆到房间%1").arg(target),
                                   {{QStringLiteral("cards"), QJsonArray::fromStringList(moving)}}));
        }));
}
