#pragma once

#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QString>

class ApiRes;
class BatchUpdateOrder;
class CompleteWaitCall;
class GetCardOrderInfo;
class GetDepartment;
class GetDepartStocks;
class GetHardCardAssessOrders;
class GetHardCardCallList;
class GetHelpCallBashApiLogPageList;
class GetItemList;
class GetMqttCallInfoDataByKey;
class GetRePrintOrderList;
class GetRoomOrderInfo;
class GetSumList;
class GetTagList;
class GetTypeList;

// The order and item module "/bca01": the item catalogue, placed orders and the saving of new
// lines, reprints, departments, stock, sales summaries, assessments, wait calls and the
// help-call log. Each call blocks with input swallowed and returns a new result of exactly the
// class named here, which the caller owns and releases with deleteLater(); never null. The
// caller's object is sent as it is. Where a method's name differs from its path, the path is
// noted.
class Bca01Service : public QObject
{
    Q_OBJECT

public:
    static Bca01Service *getInstance();

    GetTypeList *getItemTypeList(const QJsonObject &data);             // "/getTypeList"
    GetItemList *getItemList(const QJsonObject &data);
    GetTagList *getTagList(const QJsonObject &data);                   // {"itemCode"}
    GetCardOrderInfo *getCardOrderInfo(const QJsonObject &data);
    GetRoomOrderInfo *getHisRoomOrderInfo(const QJsonObject &data);
    BatchUpdateOrder *batchUpdateOrder(const QJsonObject &data);       // "/saveHandCardOrder"
    BatchUpdateOrder *batchUpdateRoomOrder(const QJsonObject &data);   // "/saveHisRoomOrder"
    ApiRes *startServerCallInfo(const QJsonObject &data);              // {"posNo"}
    ApiRes *assessHardCardOrders(const QJsonObject &data);
    GetHardCardAssessOrders *getHardCardAssessOrders(const QJsonObject &data);
    GetRePrintOrderList *getRePrintOrderList(const QJsonObject &data);   // {"orderId"}
    GetSumList *getSumList(const QJsonObject &data);                   // "/getSellSumList"
    GetDepartment *getDepartments();                                   // only the identity keys
    GetDepartStocks *getDepartStocks(const QJsonObject &data);         // {"departs", "type"}

    // Wait calls and the help-call log: the server's calls, not made by any screen today.
    ApiRes *addWaitCallInfos(const QJsonObject &data);
    ApiRes *cacelWaitCall(const QJsonObject &data);
    ApiRes *crossCallInfo(const QJsonObject &data);
    ApiRes *repeatCallInfo(const QJsonObject &data);
    ApiRes *callNextHardCards(const QJsonObject &data);
    GetHardCardCallList *getHardCardCallList(const QJsonObject &data);
    GetMqttCallInfoDataByKey *getMqttCallInfoDataByKey(const QJsonObject &data);
    CompleteWaitCall *completeWaitCall(const QJsonObject &data);
    // params become extra URL members (percent-encoded like every value).
    GetHelpCallBashApiLogPageList *getHelpCallBashApiLogPageList(const QJsonObject &data,
                                                                 const QMap<QString, QString> &params);

private:
    explicit Bca01Service(QObject *parent = nullptr);

    QString m_prefix;
};
