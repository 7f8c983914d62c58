/*
 * Builds the JSON a fake cloud server answers with and reads back what a client sent to it. The
 * record builders return plain objects; staffInfo() combines a staff record, offered items and
 * running lines, and ok() or failure() wraps the result as a FakeReply that a test routes to a
 * call. sent() covers the other direction, giving the last request's body for comparison. The
 * functions keep no state, so a test may build and change records freely.
 */
#pragma once

// The venue's replies to the clock calls, as the service-clock and no-item service tests script
// them on the fake cloud server.

#include "FakeCloudServer.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>

namespace clocktest {

// A null or undefined `data` leaves the member out altogether, which is how a test scripts a
// success without data. An empty object or array is still inserted.
inline orvtest::FakeReply ok(const QJsonValue &data = QJsonValue())
{
    QJsonObject body{{"code", "0"}, {"msg", "ok"}};
    if (!data.isUndefined() && !data.isNull())
        body.insert("data", data);
    return orvtest::FakeReply::json(body);
}

inline orvtest::FakeReply failure(const QString &msg, const QString &code = "500")
{
    return orvtest::FakeReply::json(QJsonObject{{"code", code}, {"msg", msg}});
}

// What the page sent on `call`, without the members the request layer adds.
inline QJsonObject sent(const orvtest::FakeCloudServer &server, const QString &call)
{
    QJsonObject data = server.lastRequest(orvtest::FakeCloudServer::api(call)).jsonData();
    // With these three members gone a test can compare the whole body, so an unexpected extra
    // member fails it too.
    for (const char *added : {"appid", "deviceNo", "operCode"})
        data.remove(added);
    return data;
}

inline QJsonObject staffRecord(const QString &workStatus, const QJsonObject &extra = {})
{
    QJsonObject staff{{"staffNo", "T01"}, {"name", "小林"},  {"workStatus", workStatus}, {"isStoped", 0},
                      {"isJsType", 1},    {"pzMode", "1"},   {"leftMins", 25},           {"cardNo", "A08"},
                      {"roomNo", "V02"}};
    // The extras go in last and replace a default of the same key: {{"isStoped", 1}} turns the 0
    // above into 1.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        staff.insert(it.key(), it.value());
    return staff;
}

inline QJsonObject serverItem(const QString &code, double price = 98, int mins = 60)
{
    // The added time is half by integer division: 60 gives 30, 90 gives 45, and an odd 25 would
    // give 12.
    return QJsonObject{{"itemCode", code}, {"itemName", "足疗" + code}, {"price", price},
                       {"timeMins", mins}, {"timeMinsAdd", mins / 2}};
}

inline QJsonObject runningLine(const QString &orderId, const QString &code, const QString &status = "0")
{
    return QJsonObject{{"orderId", orderId},   {"itemCode", code},  {"itemName", "足疗" + code},
                       {"price", 98},          {"timeMins", 60},    {"unit", "钟"},
                       {"pzMode", "1"},        {"pzModeVal", "点钟"}, {"orderStatus", status}};
}

inline orvtest::FakeReply staffInfo(const QJsonObject &staff, const QJsonArray &items = {},
                                    const QJsonArray &running = {})
{
    return ok(QJsonObject{{"staffInfo", staff}, {"serverItem", items}, {"itemList", running}});
}

// The work state of a service without items; its start at `start`.
inline QJsonObject workInfo(int serverStatus, const QDateTime &start)
{
    return QJsonObject{{"id", "ID-T01"},
                       {"name", "小林"},
                       {"code", "T01"},
                       {"serverStatus", serverStatus},
                       {"serverStartTime", start.toString("yyyy-MM-dd HH:mm:ss")}};
}

inline QJsonObject saleItem(const QString &code, double price)
{
    return QJsonObject{{"code", code}, {"name", "品" + code}, {"price", price}, {"unit", "份"}};
}

} // namespace clocktest
