/*
 * Lets the operator pick one replacement ticket for a card's order and sends the change. init()
 * keeps the card, order and operation type and loads the tickets for the card type; onSelect()
 * marks a row; save() finds that row and sends it with the kept values, so init() has to come
 * first.
 */
#include "modules/module2/ChgTpVm.h"

#include "app/Ask.h"
#include "app/BusyScope.h"
#include "common/MyMessage.h"
#include "services/Baa01Service.h"

#include <QJsonObject>

#include <algorithm>

ChgTpModel::ChgTpModel(QObject *parent)
    : RowListModel({{NameRole, "name", orv::field(&tp_struct::name)},
                    {PriceRole, "price", orv::field(&tp_struct::price)},
                    {IsSelectedRole, "isSelected", orv::field(&tp_struct::isSelected)}},
                   parent)
{
}

void ChgTpModel::update(const QList<TpInfoDto *> &list)
{
    QVector<tp_struct> rows;
    for (const TpInfoDto *ticket : list) {
        // Only the value 1 counts as a pack ticket; 0 or 2 gives false. No row starts selected.
        if (ticket)
            rows.append({ticket->name(), ticket->id(), ticket->price(), ticket->isPackTicket() == 1, false});
    }
    resetRows(std::move(rows));
}

void ChgTpModel::onSelect(int index)
{
    checkOnly(index, &tp_struct::isSelected, orv::Notify::Reset);
}

// ---------------------------------------------------------------------------------------------

ChgTpVm::ChgTpVm(QObject *parent)
    : BaseObject(parent)
{
}

void ChgTpVm::init(const QString &cardId, const QString &cardType, const QString &orderId, int operType)
{
    m_cardId = cardId;
    m_cardType = cardType;
    m_orderId = orderId;
    m_operType = operType;
    const QJsonObject query{{QStringLiteral("cardType"), cardType}};
    auto res = orv::ask(
        this, [&] { return Baa01Service::getInstance()->getPkgTktsList(query); },
        orv::AskOptions().requireData());
    // On a failure, or a reply without its list, the rows shown before stay.
    if (res)
        pTpList()->update(res->data());
}

bool ChgTpVm::save()
{
    // Taken before anything else, so a second save started while one is waiting returns false
    // without sending.
    orv::BusyScope busy(this, &ChgTpVm::isBtnEnabled, &ChgTpVm::setIsBtnEnabled);
    if (!busy)
        return false;
    QJsonObject data{{QStringLiteral("cardId"), m_cardId},
                     {QStringLiteral("orderId"), m_orderId},
                     {QStringLiteral("type"), m_operType},
                     {QStringLiteral("checkMode"), 2}};
    const QList<tp_struct> tickets = pTpList()->getAll();
    const auto chosen = std::find_if(tickets.begin(), tickets.end(), [](const tp_struct &t) { return t.isSelected; });
    if (chosen == tickets.end()) {
        // Also reached when the list is empty; nothing has been sent yet.
        MyMessage::getInstance()->ShowError(QStringLiteral("请选择需要更换的套票"));
        return false;
    }
    // For a ticket that is no pack ticket the request still goes out, but without `pkgTktId`.
    if (chosen->isPackTicket)
        data.insert(QStringLiteral("pkgTktId"), chosen->id);
    auto res = orv::ask(this, [&] { return Baa01Service::getInstance()->editPkgCards(data); });
    // Only success or failure matters here; the reply's content is not read.
    return res != nullptr;
}
