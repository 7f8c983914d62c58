#pragma once

#include "dto/orders/OrderRecords.h"
#include "net/ApiCall.h"

#include <QString>

class QObject;

// The hand-card lookup of the clock pages: the card's reader id as "cardUid" and the typed number
// under `numberKey`, each only when given. The start-clock page names the number "cardNo", the end
// page of a service without items "cardno"; the server reads both. Null when the view model went
// away or the server refused (its message shown); otherwise the reply, data or not.
orv::ResultPtr<GetCardOrderInfo> askCardOrder(QObject *vm, const QString &rfid, const QString &cardNo,
                                              const QString &numberKey);
