#pragma once

#include <QJsonObject>
#include <QString>

// The two request forms that identify a staff member to the server: {"cardUid": card} when a
// card was swiped, else {"user": number, "passwd": enciphered password}.
struct StaffCredentials
{
    QJsonObject request;
    QString sentPassword;   // the enciphered text sent ("" for a card)

    static StaffCredentials make(const QString &userNo, const QString &pwd, const QString &rfid);
};
