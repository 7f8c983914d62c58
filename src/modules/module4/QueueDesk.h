#pragma once

// What the two queue desks (bath assistance and RuvaZ5) share: the staff check in front of a
// guarded action, and the preparation of the hand-off of a hand card to consumption entry. The
// screen's side of the hand-off is qml/Module4/ConsumeHandOff.qml.

#include "app/BusyScope.h"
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

// complate() of a queue desk: under the desk's busy flag, prepares the hand-off and then emits the
// desk's beginConsumeSignal(cardNo, staffNo, staffName) with the flag set again.
template<class Desk>
void handOffToConsume(Desk *desk, const QString &cardNo, const QString &rfid, const QString &user,
                      const QString &pwd, const QString &staffUid)
{
    std::optional<ConsumeHandOff> handOff;
    {
        BusyScope busy(desk, &Desk::isEnabled, &Desk::setIsEnabled);
        if (!busy)
            return;
        handOff = prepareConsumeHandOff(desk, cardNo, rfid, user, pwd, staffUid);
    }
    if (handOff)
        emit desk->beginConsumeSignal(handOff->cardNo, handOff->staffNo, handOff->staffName);
}

// The station number the queue calls send as "posNo"; empty before the initial configuration.
QString stationNo();

// The operator every request names ("operCode") and his name; the hand-off makes the verified
// staff member the operator for the time of the consumption entry.
QString operName();
void setOperator(const QString &code, const QString &name);

}   // namespace orv::queue
