#pragma once

// The fake cloud server's replies the room view-model tests route.

#include "FakeCloudServer.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace roomfx {

inline orvtest::FakeReply ok(const QJsonValue &data = QJsonValue())
{
    return orvtest::FakeReply::json(QJsonObject{{"code", "0"}, {"msg", "ok"}, {"data", data}});
}

inline orvtest::FakeReply failed(const QString &code, const QString &msg)
{
    return orvtest::FakeReply::json(QJsonObject{{"code", code}, {"msg", msg}});
}

}   // namespace roomfx
