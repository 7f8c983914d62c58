/*
 * Builds the replies of the clock calls as JSON, from single records up to the full technician
 * answer. Staff, item and line records are put together by staffInfo(), which passes them through
 * ok() to become a FakeReply; failure() gives the refusing counterpart. No state is kept between
 * calls.
 */
#pragma once

// Replies of the venue's clock calls for the service-clock tests.

#include "FakeCloudServer.h"

#include <QJsonArray>
#include <QJsonObject>

namespace m3test {

inline orvtest::FakeReply ok(const QJsonValue &data = QJsonValue())
{
    QJsonObject body{{"code", "0"}, {"msg", "ok"}};
    // ok() without an argument therefore sends no "data" member, while an empty array or object is
    // sent as it is.
    if (!data.isUndefined() && !data.isNull())
        body.insert("data", data);
    return orvtest::FakeReply::json(body);
}

inline orvtest::FakeReply failure(const QString &msg, const QString &code = "500")
{
    return orvtest::FakeReply::json(QJsonObject{{"code", code}, {"msg", msg}});
}

inline QJsonObject staffRecord(const QString &workStatus, const QJsonObject &extra = {})
{
    QJsonObject staff{{"staffNo", "T01"}, {"name", "小林"},  {"workStatus", workStatus}, {"isStoped", 0},
                      {"isJsType", 1},    {"pzMode", "1"},   {"leftMins", 25},           {"cardNo", "A08"},
                      {"roomNo", "V02"}};
    // Inserted after the defaults, so an extra with a known key overrides it and a new key is
    // added.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        staff.insert(it.key(), it.value());
    return staff;
}

inline QJsonObject serverItem(const QString &code, double price = 98, int mins = 60)
{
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
    // Empty lists stay in the reply as empty arrays; the keys are not dropped.
    return ok(QJsonObject{{"staffInfo", staff}, {"serverItem", items}, {"itemList", running}});
}

} // namespace m3test
