/*
 * Sends a guest's service ratings to the server as pairs of an order id and an assess id. init()
 * has to come first: it keeps the card and staff ids that send() puts into each request and fills
 * both lists. assess() sends one pair, assessAll() one pair per listed order. Both take the
 * enabled flag through a BusyScope, so a call made while another runs returns at once, and both
 * report success only after send() gave true.
 */
#include "modules/module4/ServiceEvalVm.h"

#include "app/Ask.h"
#include "app/BusyScope.h"
#include "app/UnknownSays.h"
#include "common/MyMessage.h"
#include "services/Bca01Service.h"

#include <QPointer>

namespace {

QJsonObject mark(const QString &orderId, const QString &assessId)
{
    return {{QStringLiteral("hardOrderId"), orderId}, {QStringLiteral("assessInfoId"), assessId}};
}

}   // namespace

ServiceEvalVm::ServiceEvalVm(QObject *parent)
    : BaseObject(parent)
    , m_cards(this, orv::CardListening::Staff)
{
    orv::registerAssessTypes();
}

void ServiceEvalVm::init(const QString &cardId, const QString &staffId, const QList<assess_info_struct> &infoList,
                         const QList<assess_order_struct> &orderList)
{
    m_cardId = cardId;
    m_staffId = staffId;
    pAssessModel()->update(infoList);
    pAssessOrderModel()->update(orderList);
}

bool ServiceEvalVm::send(const QJsonArray &marks)
{
    const QJsonObject body{{QStringLiteral("hardCardId"), m_cardId},
                           {QStringLiteral("staffId"), m_staffId},
                           {QStringLiteral("hardOrderAssess"), marks}};
    // it sets the marks (a repeat sets the same ones): an unknown outcome is said, nothing more
    return bool(orv::ask(
        this, [&] { return Bca01Service::getInstance()->assessHardCardOrders(body); },
        orv::unknownSays(QStringLiteral("服务评价"))));
}

void ServiceEvalVm::assess(int index, const QString &assessId, const QString &orderId, AssessInfoModel *pAssess)
{
    orv::BusyScope busy(this, &ServiceEvalVm::isEnabled, &ServiceEvalVm::setIsEnabled);
    if (!busy)
        return;
    // The QPointer turns null if the option list is destroyed while send() waits; the tick is then
    // skipped.
    const QPointer<AssessInfoModel> options(pAssess);
    if (!send(QJsonArray{mark(orderId, assessId)}))
        return;
    if (options)
        options->onChecked(index);
    MyMessage::getInstance()->showOk(QStringLiteral("评价成功"));
}

// Every listed order gets the same assessId in a single request. False means busy or not
// confirmed.
bool ServiceEvalVm::assessAll(const QString &assessId)
{
    orv::BusyScope busy(this, &ServiceEvalVm::isEnabled, &ServiceEvalVm::setIsEnabled);
    if (!busy)
        return false;
    QJsonArray marks;
    for (const AssessOrderVm *row : pAssessOrderModel()->rows())
        marks.append(mark(row->orderId(), assessId));
    if (!send(marks))
        return false;
    MyMessage::getInstance()->showOk(QStringLiteral("评价成功"));
    return true;
}
