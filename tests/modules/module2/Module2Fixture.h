/*
 * Builds the JSON replies a scripted cloud server hands out and fills the operator state that
 * consumption tests run under. Objects from orderLine go into the arrays that cardOrder and
 * roomOrder wrap, and both pass their data through ok, which adds the success envelope; failure
 * builds its own envelope and carries no data. setOperator writes to the GlobalConfig singleton,
 * so its values last until something overwrites them.
 */
#pragma once

// Replies of the venue's order calls and the operator a consumption test works as.

#include "FakeCloudServer.h"

#include "dto/system/UserDto.h"
#include "net/AreaTypeStruct.h"
#include "net/GlobalConfig.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace m2test {

inline QJsonObject orderLine(const QString &orderId, const QString &code, double qty, double price = 10,
                             const QString &pkgCode = QString())
{
    // Department D1 and staff number 8001 match the first entry of kTwoAreas and the operator of
    // setOperator; change them together.
    return QJsonObject{{"orderId", orderId},   {"itemCode", code},          {"itemName", "可乐"},
                       {"qty", qty},           {"price", price},            {"departNo", "D1"},
                       {"departName", "水吧"}, {"createTime", "2026-12-14 09:00:00"},
                       {"staffNo", "8001"},    {"pkgCode", pkgCode}};
}

inline orvtest::FakeReply ok(const QJsonValue &data)
{
    return orvtest::FakeReply::json(QJsonObject{{"code", "0"}, {"msg", "ok"}, {"data", data}});
}

inline orvtest::FakeReply failure(const QString &msg, const QString &code = "500")
{
    return orvtest::FakeReply::json(QJsonObject{{"code", code}, {"msg", msg}});
}

// The amount is sent as given and not summed from the lines, so a test that checks totals must
// pass a matching figure.
inline orvtest::FakeReply cardOrder(const QString &cardNo, const QJsonArray &lines = {}, double amount = 0,
                                    const QString &remark = QString())
{
    return ok(QJsonObject{{"cardInfo", QJsonObject{{"cardNo", cardNo}, {"status", "1"}, {"remark", remark}}},
                          {"amount", amount},
                          {"orderList", lines}});
}

inline orvtest::FakeReply roomOrder(const QString &roomNo, const QJsonArray &lines = {}, double amount = 0)
{
    // The order id is derived from the room number: room 301 gives "RO-301".
    return ok(QJsonObject{{"roomInfo", QJsonObject{{"roomNo", roomNo}, {"orderId", "RO-" + roomNo}}},
                          {"amount", amount},
                          {"orderList", lines}});
}

inline QJsonObject item(const QString &code, double price = 10)
{
    return QJsonObject{{"code", code}, {"name", "品" + code}, {"price", price}, {"unit", "瓶"}};
}

// The logged-in operator: staff number, name, work kinds and work areas.
inline void setOperator(const QList<area_type_struct> &areas, const QString &kind = "1")
{
    GlobalConfig *config = GlobalConfig::getInstance();
    config->userInfo()->setStaffNo("8001");
    config->userInfo()->setStaffName("李收银");
    config->userInfo()->setKind(kind);
    *config->workAreaList() = areas;
}

inline const QList<area_type_struct> kTwoAreas{{"D1", "水吧"}, {"D2", "餐厅"}};

} // namespace m2test
