/*
 * Builds a card order query from whichever of the two card identifiers is not empty and sends it
 * through orv::ask; with both empty, the query is sent empty.
 */
#include "modules/module3/CardOrderLookup.h"

#include "app/Ask.h"
#include "services/Bca01Service.h"

#include <QJsonObject>

orv::ResultPtr<GetCardOrderInfo> askCardOrder(QObject *vm, const QString &rfid, const QString &cardNo,
                                              const QString &numberKey)
{
    QJsonObject query;
    if (!rfid.isEmpty())
        query.insert(QStringLiteral("cardUid"), rfid);
    if (!cardNo.isEmpty())
        query.insert(numberKey, cardNo);
    return orv::ask(vm, [&] { return Bca01Service::getInstance()->getCardOrderInfo(query); });
}
