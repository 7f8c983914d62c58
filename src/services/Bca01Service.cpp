/*
 * Sends the order, item, stock and wait-call requests of the "/bca01" module. Each method is a
 * single orv::call: the verb separates reading (Get) from changing (Post), the path follows
 * m_prefix, and the template argument fixes the class of the result. The methods share only
 * m_prefix, which is set once in the constructor, and none calls another, so any sequence, such as
 * adding a wait call before completing it, is up to the caller. The included dto headers supply
 * the full definitions of the result classes.
 */
#include "services/Bca01Service.h"

#include "common/Singleton.h"
#include "dto/orders/AssessRecords.h"
#include "dto/orders/ItemRecords.h"
#include "dto/orders/OrderRecords.h"
#include "dto/orders/StockSalesRecords.h"
#include "dto/orders/WaitCallRecords.h"
#include "dto/staff/HelpCallLogRecords.h"
#include "net/ApiCall.h"

Bca01Service::Bca01Service(QObject *parent)
    : QObject(parent)
    , m_prefix(QStringLiteral("/bca01"))
{
}

Bca01Service *Bca01Service::getInstance()
{
    // The factory lambda is needed because the constructor is private: written inside a member
    // function it may call new, which the template may not.
    return orv::Singleton<Bca01Service>::instance([] { return new Bca01Service; });
}

GetTypeList *Bca01Service::getItemTypeList(const QJsonObject &data)
{ return orv::call<GetTypeList>(Get, m_prefix + QStringLiteral("/getTypeList"), data); }

GetItemList *Bca01Service::getItemList(const QJsonObject &data)
{ return orv::call<GetItemList>(Get, m_prefix + QStringLiteral("/getItemList"), data); }

GetTagList *Bca01Service::getTagList(const QJsonObject &data)
{ return orv::call<GetTagList>(Get, m_prefix + QStringLiteral("/getTagList"), data); }

// Orders of a card and orders of a room are read through separate paths and come back as separate
// classes, so the result of this call cannot stand in for that of getHisRoomOrderInfo.
GetCardOrderInfo *Bca01Service::getCardOrderInfo(const QJsonObject &data)
{ return orv::call<GetCardOrderInfo>(Get, m_prefix + QStringLiteral("/getCardOrderInfo"), data); }

GetRoomOrderInfo *Bca01Service::getHisRoomOrderInfo(const QJsonObject &data)
{ return orv::call<GetRoomOrderInfo>(Get, m_prefix + QStringLiteral("/getHisRoomOrderInfo"), data); }

// Card orders and room orders are saved through two paths with one result class. Calling this in
// place of batchUpdateRoomOrder compiles without a warning and posts the lines to
// "/saveHandCardOrder".
BatchUpdateOrder *Bca01Service::batchUpdateOrder(const QJsonObject &data)
{ return orv::call<BatchUpdateOrder>(Post, m_prefix + QStringLiteral("/saveHandCardOrder"), data); }

BatchUpdateOrder *Bca01Service::batchUpdateRoomOrder(const QJsonObject &data)
{ return orv::call<BatchUpdateOrder>(Post, m_prefix + QStringLiteral("/saveHisRoomOrder"), data); }

ApiRes *Bca01Service::startServerCallInfo(const QJsonObject &data)
{ return orv::call<ApiRes>(Post, m_prefix + QStringLiteral("/startServerCallInfo"), data); }

// This posts assessments, while the similarly named getHardCardAssessOrders reads with Get and
// returns its own class.
ApiRes *Bca01Service::assessHardCardOrders(const QJsonObject &data)
{ return orv::call<ApiRes>(Post, m_prefix + QStringLiteral("/assessHardCardOrders"), data); }

GetHardCardAssessOrders *Bca01Service::getHardCardAssessOrders(const QJsonObject &data)
{ return orv::call<GetHardCardAssessOrders>(Get, m_prefix + QStringLiteral("/getHardCardAssessOrders"), data); }

GetRePrintOrderList *Bca01Service::getRePrintOrderList(const QJsonObject &data)
{ return orv::call<GetRePrintOrderList>(Get, m_prefix + QStringLiteral("/getRePrintOrderList"), data); }

GetSumList *Bca01Service::getSumList(const QJsonObject &data)
{ return orv::call<GetSumList>(Get, m_prefix + QStringLiteral("/getSellSumList"), data); }

GetDepartment *Bca01Service::getDepartments()
{ return orv::call<GetDepartment>(Get, m_prefix + QStringLiteral("/getDepartments")); }

GetDepartStocks *Bca01Service::getDepartStocks(const QJsonObject &data)
{ return orv::call<GetDepartStocks>(Get, m_prefix + QStringLiteral("/getDepartStocks"), data); }

ApiRes *Bca01Service::addWaitCallInfos(const QJsonObject &data)
{ return orv::call<ApiRes>(Post, m_prefix + QStringLiteral("/addWaitCallInfos"), data); }

// Method and path are spelled alike, and the path is sent as written. Changing a letter in the
// literal changes the request, while renaming the method does not.
ApiRes *Bca01Service::cacelWaitCall(const QJsonObject &data)
{ return orv::call<ApiRes>(Post, m_prefix + QStringLiteral("/cacelWaitCall"), data); }

ApiRes *Bca01Service::crossCallInfo(const QJsonObject &data)
{ return orv::call<ApiRes>(Post, m_prefix + QStringLiteral("/crossCallInfo"), data); }

ApiRes *Bca01Service::repeatCallInfo(const QJsonObject &data)
{ return orv::call<ApiRes>(Post, m_prefix + QStringLiteral("/repeatCallInfo"), data); }

ApiRes *Bca01Service::callNextHardCards(const QJsonObject &data)
{ return orv::call<ApiRes>(Post, m_prefix + QStringLiteral("/callNextHardCards"), data); }

GetHardCardCallList *Bca01Service::getHardCardCallList(const QJsonObject &data)
{ return orv::call<GetHardCardCallList>(Get, m_prefix + QStringLiteral("/getHardCardCallList"), data); }

GetMqttCallInfoDataByKey *Bca01Service::getMqttCallInfoDataByKey(const QJsonObject &data)
{ return orv::call<GetMqttCallInfoDataByKey>(Get, m_prefix + QStringLiteral("/getMqttCallInfoDataByKey"), data); }

// Unlike the other wait-call posts, which return ApiRes, this one returns a class of its own.
CompleteWaitCall *Bca01Service::completeWaitCall(const QJsonObject &data)
{ return orv::call<CompleteWaitCall>(Post, m_prefix + QStringLiteral("/completeWaitCall"), data); }

GetHelpCallBashApiLogPageList *Bca01Service::getHelpCallBashApiLogPageList(const QJsonObject &data,
                                                                         const QMap<QString, QString> &params)
{
    // The only call here with a fourth argument: params travels beside data and is not merged into
    // it in this method.
    return orv::call<GetHelpCallBashApiLogPageList>(
        Get, m_prefix + QStringLiteral("/getHelpCallBashApiLogPageList"), data, params);
}
