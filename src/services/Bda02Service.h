#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>

class ApiRes;
class EndServer;
class GetCanAssignStaffList;
class GetStaffInfo;
class GetStaffItemList;
class GetStaffWorkInfo;

// The technician service-clock module "/bda01" (the class says 02, the server module 01).
// Each call blocks in the request road with operator input swallowed and returns a new result
// that the caller owns and releases with deleteLater(); never null. The caller's object is sent
// as it is.
class Bda02Service : public QObject
{
    Q_OBJECT

public:
    static Bda02Service *getInstance();

    // {"staffNo", "itemCode", "cardNo", "pzMode", "roomNo"?, "pushNo"?}: work state "1".
    ApiRes *startServerWithoutOrder(const QJsonObject &data);
    // The same without "pushNo": a technician booked on a hand card.
    ApiRes *startServer(const QJsonObject &data);
    ApiRes *addServer(const QJsonObject &data);        // {"staffNo", "itemCode", "num"}
    ApiRes *changeCard(const QJsonObject &data);       // {"staffNo", "cardNo"}
    ApiRes *changeServer(const QJsonObject &data);     // {"orderId", "itemCode", "staffNo"}
    ApiRes *chgAssignType(const QJsonObject &data);    // {"newType", "staffNo"}
    ApiRes *chargeBack(const QJsonObject &data);       // {"staffNo", "orderId"}
    ApiRes *updateStaffWorkStatus(const QJsonObject &data);   // {"staffId", "serverStatus": 1|0}
    EndServer *endServer(const QJsonObject &data);     // {"staffNo"}
    GetStaffInfo *getStaffInfo(const QJsonObject &data);             // {"staffNo"}
    GetStaffWorkInfo *getStaffWorkInfo(const QJsonObject &data);     // {"staffId"}
    GetStaffItemList *getStaffItemList(const QJsonObject &data);
    GetCanAssignStaffList *getCanAssignStaffList(const QJsonObject &data);   // {"itemNo", "status": 0}

private:
    explicit Bda02Service(QObject *parent = nullptr);

    QString m_prefix;
};
