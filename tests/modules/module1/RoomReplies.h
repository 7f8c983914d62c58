#pragma once

// The fake cloud server's replies the room view-model tests route.

#include "FakeCloudServer.h"
#include "dto/rooms/RoomDetailRecords.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <memory>

namespace roomfx {

inline orvtest::FakeReply ok(const QJsonValue &data = QJsonValue())
{
    return orvtest::FakeReply::json(QJsonObject{{"code", "0"}, {"msg", "ok"}, {"data", data}});
}

inline orvtest::FakeReply failed(const QString &code, const QString &msg)
{
    return orvtest::FakeReply::json(QJsonObject{{"code", code}, {"msg", msg}});
}

// A room's detail as the dialogs hand it to their pages: its number, state and cards.
inline std::unique_ptr<RoomDetailDto> roomDetail(const QString &roomNo, const QString &status,
                                                 const QStringList &cards)
{
    auto d = std::make_unique<RoomDetailDto>();
    d->setRoomNo(roomNo);
    d->setStatus(status);
    Array<RoomCardsDto *> list;
    for (const QString &no : cards) {
        auto *c = new RoomCardsDto;
        c->setCardNo(no);
        list.append(c);
    }
    d->setCardList(list);
    return d;
}

}   // namespace roomfx
