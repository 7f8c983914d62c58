#pragma once

// The station, the operator and the replies a bath-assistance test works with.

#include "FakeCloudServer.h"

#include "app/MainClass.h"
#include "dto/system/QtParamsDto.h"
#include "dto/system/UserDto.h"
#include "net/FuncMenuModel.h"
#include "net/GlobalConfig.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

namespace m4test {

inline orvtest::FakeReply ok(const QJsonValue &data)
{
    return orvtest::FakeReply::json(QJsonObject{{"code", "0"}, {"msg", "ok"}, {"data", data}});
}

inline orvtest::FakeReply okNoData()
{
    return orvtest::FakeReply::json(QJsonObject{{"code", "0"}, {"msg", "ok"}});
}

inline orvtest::FakeReply failure(const QString &msg, const QString &code = "500")
{
    return orvtest::FakeReply::json(QJsonObject{{"code", code}, {"msg", msg}});
}

inline QJsonObject entry(const QString &id, const QString &card)
{
    return QJsonObject{{"orderId", id}, {"cardNo", card}, {"createTime", "2026-12-14 10:00:00"},
                       {"lastTime", ""}, {"waitMins", 4}, {"callCount", 0}, {"isHeigh", 0}, {"isChild", 0}};
}

inline orvtest::FakeReply queue(const QJsonArray &normal, const QJsonArray &call = {})
{
    return ok(QJsonObject{{"normalList", normal}, {"heighList", QJsonArray()}, {"passList", QJsonArray()},
                          {"callList", call}});
}

inline orvtest::FakeReply staff(const QString &no, const QStringList &rights)
{
    return ok(QJsonObject{{"staffNo", no}, {"staffName", "员工" + no}, {"permissions", QJsonArray::fromStringList(rights)}});
}

// Station "3", the operator 0001 and a menu with the given function codes.
inline void setTerminal(const QStringList &menu = {"HELP_BASH_WAIT", "CONSUME_CTRL"}, int noPrior = 0)
{
    GlobalConfig *config = GlobalConfig::getInstance();
    if (!config->qtParams())
        config->setQtParams(new QtParamsDto(config));
    config->qtParams()->setPos_num("3");
    config->qtParams()->setIs_sort_v4_no_prior(noPrior);
    config->setOperCode("0001");
    config->userInfo()->setStaffNo("0001");
    config->userInfo()->setStaffName("王前台");
    if (!config->funcMenu())
        config->setFuncMenu(new FuncMenuModel(config));
    QVector<Func_Menu_struct> rows;
    for (const QString &code : menu)
        rows.append({code, code});
    config->funcMenu()->resetRows(rows);
}

} // namespace m4test
