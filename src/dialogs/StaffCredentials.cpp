/*
 * Builds the request that identifies a staff member; a non-empty rfid wins, and number and
 * password are then ignored.
 */
#include "dialogs/StaffCredentials.h"

#include "net/StaffPassword.h"

StaffCredentials StaffCredentials::make(const QString &userNo, const QString &pwd, const QString &rfid)
{
    StaffCredentials c;
    if (!rfid.isEmpty()) {
        c.request.insert(QStringLiteral("cardUid"), rfid);
    } else {
        c.sentPassword = StaffPassword::encipher(pwd);
        c.request.insert(QStringLiteral("user"), userNo);
        c.request.insert(QStringLiteral("passwd"), c.sentPassword);
    }
    return c;
}
