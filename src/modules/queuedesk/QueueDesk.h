#pragma once

// The steps the two queue desks (bath assistance and RuvaZ5) and the add-to-queue dialog share:
// the staff check in front of a guarded action, the preparation of the hand-off of a hand card to
// consumption entry, the station number and the operator. QueueDeskVm builds the desks on them;
// the screens' side is qml/QueueDesk.

#include "dto/system/VerifyStaff.h"
#include "net/ApiCall.h"

#include <QObject>
#include <QString>

#include <optional>

namespace orv::queue {

// Asks the server whether it knows the staff member: {"cardUid"} after a swipe (the typed
// number and password are then ignored), else {"user", "passwd"} with the password enciphered
// under "pwd_key". Null when refused (the server's message was shown) or the view model died.
ResultPtr<VerifyStaff> verifyStaff(QObject *vm, const QString &user, const QString &pwd, const QString &staffUid);

// The staff check: it proves identity only and tests no right. A reply without the staff
// member counts as refused.
bool checkStaff(QObject *vm, const QString &user, const QString &pwd, const QString &staffUid);

struct ConsumeHandOff
{
    QString cardNo;   // as the server knows the card, whatever was typed or read
    QString staffNo;
    QString staffName;
};

// Looks the card up, checks that this terminal offers consumption entry, verifies the staff
// member and his right "9902". Empty (after its message) when any step refuses.
std::optional<ConsumeHandOff> prepareConsumeHandOff(QObject *vm, const QString &cardNo, const QString &rfid,
                                                    const QString &user, const QString &pwd,
                                                    const QString &staffUid);

// The station number the queue calls send as "posNo"; empty before the initial configuration.
QString stationNo();

// The operator every request names ("operCode") and his name; the hand-off makes the verified
// staff member the operator for the time of the consumption entry.
QString operName();
void setOperator(const QString &code, const QString &name);

}   // namespace orv::queue
