/*
 * Offers the requests under one path prefix, among them hand cards, self orders, the bath queue
 * and the RuvaZ5 queue. A call joins m_prefix with its own path, passes the caller's JSON to
 * orv::call unchecked and hands the typed result straight on. Get calls name a result class of
 * their own, while Post calls answer with a plain ApiRes. No call stores anything in the service,
 * and none sets an input mode, so the default of orv::call applies throughout.
 */
#include "services/Baa01Service.h"

#include "common/Singleton.h"
#include "dto/queues/BathQueueRecords.h"
#include "dto/queues/HandCardRecords.h"
#include "dto/queues/RuvaZ5QueueRecords.h"
#include "dto/queues/SelfOrderRecords.h"
#include "dto/queues/WxBindRecords.h"
#include "net/ApiCall.h"

// The paths below bring their own leading slash, so the prefix must not end in one: "/baa01" and
// "/saveHandCard" join to "/baa01/saveHandCard".
Baa01Service::Baa01Service(QObject *parent)
    : QObject(parent)
    , m_prefix(QStringLiteral("/baa01"))
{
}

Baa01Service *Baa01Service::getInstance()
{
    return orv::Singleton<Baa01Service>::instance([] { return new Baa01Service; });
}

// The path ends in getHardCardInfo, unlike the method's name; the literal is what goes out, so
// renaming the method must leave it alone.
GetHardCardDetail *Baa01Service::getHardCardDetail(const QJsonObject &data)
{ return orv::call<GetHardCardDetail>(Get, m_prefix + QStringLiteral("/getHardCardInfo"), data); }

ApiRes *Baa01Service::SaveHandCard(const QJsonObject &data)
{ return orv::call<ApiRes>(Post, m_prefix + QStringLiteral("/saveHandCard"), data); }

GetWxBindQrcode *Baa01Service::getWxBindQrcode(const QJsonObject &data)
{ return orv::call<GetWxBindQrcode>(Get, m_prefix + QStringLiteral("/getWxBindQrcode"), data); }

GetCardSelfOrder *Baa01Service::getCardSelfOrder(const QJsonObject &data)
{ return orv::call<GetCardSelfOrder>(Get, m_prefix + QStringLiteral("/getCardSelfOrder"), data); }

ApiRes *Baa01Service::selfInput(const QJsonObject &data)
{ return orv::call<ApiRes>(Post, m_prefix + QStringLiteral("/selfInput"), data); }

// This path and the next write Odr where the method names have Order, while /getCardSelfOrder
// spells it out; a path rebuilt from the method name would be a different one.
GetTrmSelfOrderSum *Baa01Service::getTrmSelfOrderSum(const QJsonObject &data)
{ return orv::call<GetTrmSelfOrderSum>(Get, m_prefix + QStringLiteral("/getTrmSelfOdrSum"), data); }

GetTrmSelfOrderDetail *Baa01Service::getTrmSelfOrderDetail(const QJsonObject &data)
{ return orv::call<GetTrmSelfOrderDetail>(Get, m_prefix + QStringLiteral("/getTrmSelfOdrDetail"), data); }

GetPkgTktsList *Baa01Service::getPkgTktsList(const QJsonObject &data)
{ return orv::call<GetPkgTktsList>(Get, m_prefix + QStringLiteral("/getPkgTktsList"), data); }

ApiRes *Baa01Service::editPkgCards(const QJsonObject &data)
{ return orv::call<ApiRes>(Post, m_prefix + QStringLiteral("/editPkgCards"), data); }

GetBathQueueList *Baa01Service::getBathQueueList(const QJsonObject &data)
{ return orv::call<GetBathQueueList>(Get, m_prefix + QStringLiteral("/getBathQueueList"), data); }

// The result class is spelled Quqeue but the path has Queue; the class name has to match its
// declaration, so the two spellings cannot be aligned here alone.
GetBathQuqeuePassLogList *Baa01Service::getBathQueuePassLog(const QJsonObject &data)
{ return orv::call<GetBathQuqeuePassLogList>(Get, m_prefix + QStringLiteral("/getBathQueuePassLog"), data); }

ApiRes *Baa01Service::addBathQueue(const QJsonObject &data)
{ return orv::call<ApiRes>(Post, m_prefix + QStringLiteral("/addBathQueue"), data); }

ApiRes *Baa01Service::cancelBathQueue(const QJsonObject &data)
{ return orv::call<ApiRes>(Post, m_prefix + QStringLiteral("/cancelBathQueue"), data); }

ApiRes *Baa01Service::recallBathQueue(const QJsonObject &data)
{ return orv::call<ApiRes>(Post, m_prefix + QStringLiteral("/recallBathQueue"), data); }

ApiRes *Baa01Service::crossBathQueue(const QJsonObject &data)
{ return orv::call<ApiRes>(Post, m_prefix + QStringLiteral("/crossBathQueue"), data); }

ApiRes *Baa01Service::finishBathQueue(const QJsonObject &data)
{ return orv::call<ApiRes>(Post, m_prefix + QStringLiteral("/finishBathQueue"), data); }

ApiRes *Baa01Service::callNextBathQueue(const QJsonObject &data)
{ return orv::call<ApiRes>(Post, m_prefix + QStringLiteral("/callNextBathQueue"), data); }

ApiRes *Baa01Service::sortBathQueue(const QJsonObject &data)
{ return orv::call<ApiRes>(Post, m_prefix + QStringLiteral("/sortBathQueue"), data); }

// The RuvaZ5 calls follow the bath queue's pattern with separate paths, so a change to one group
// does not reach the other. Recall and finish exist for the bath queue only.
GetRuvaZ5QueueList *Baa01Service::getRuvaZ5QueueList(const QJsonObject &data)
{ return orv::call<GetRuvaZ5QueueList>(Get, m_prefix + QStringLiteral("/getRuvaZ5QueueList"), data); }

GetRuvaZ5ItemList *Baa01Service::getRuvaZ5ItemList(const QJsonObject &data)
{ return orv::call<GetRuvaZ5ItemList>(Get, m_prefix + QStringLiteral("/getRuvaZ5ItemList"), data); }

ApiRes *Baa01Service::addRuvaZ5Queue(const QJsonObject &data)
{ return orv::call<ApiRes>(Post, m_prefix + QStringLiteral("/addRuvaZ5Queue"), data); }

ApiRes *Baa01Service::cancelRuvaZ5Queue(const QJsonObject &data)
{ return orv::call<ApiRes>(Post, m_prefix + QStringLiteral("/cancelRuvaZ5Queue"), data); }

ApiRes *Baa01Service::crossRuvaZ5Queue(const QJsonObject &data)
{ return orv::call<ApiRes>(Post, m_prefix + QStringLiteral("/crossRuvaZ5Queue"), data); }

ApiRes *Baa01Service::callNextRuvaZ5Queue(const QJsonObject &data)
{ return orv::call<ApiRes>(Post, m_prefix + QStringLiteral("/callNextRuvaZ5Queue"), data); }

ApiRes *Baa01Service::sortRuvaZ5Queue(const QJsonObject &data)
{ return orv::call<ApiRes>(Post, m_prefix + QStringLiteral("/sortRuvaZ5Queue"), data); }

// Has a path of its own, /baa01/reruvaZ5Queue, and does not go through the add or call-next
// requests.
ApiRes *Baa01Service::reruvaZ5Queue(const QJsonObject &data)
{ return orv::call<ApiRes>(Post, m_prefix + QStringLiteral("/reruvaZ5Queue"), data); }
