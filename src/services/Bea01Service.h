#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>

class ApiRes;
class GetStaffList;
class GetSysCode;

// The staff and system-code module "/bea01": system-code lists, the release of consumption
// entry's order locks and the staff list. (Staff verification is Baa00Service's.) Calls block
// with input swallowed and return a new result the caller owns; never null.
class Bea01Service : public QObject
{
    Q_OBJECT

public:
    static Bea01Service *getInstance();

    GetSysCode *getSysCode(const QJsonObject &data);       // {"code": "0049"}
    // {"lockMode": "1" (a text), "cardList": [..], "roomList": [..]}
    ApiRes *cancelLock(const QJsonObject &data);
    GetStaffList *getStaffList(const QJsonObject &data);   // {"staffNo"}

private:
    explicit Bea01Service(QObject *parent = nullptr);

    QString m_prefix;
};
