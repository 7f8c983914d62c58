#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>

class ApiRes;
class GetBathQueueList;
class GetBathQuqeuePassLogList;
class GetCardSelfOrder;
class GetHardCardDetail;
class GetPkgTktsList;
class GetRuvaZ5ItemList;
class GetRuvaZ5QueueList;
class GetTrmSelfOrderDetail;
class GetTrmSelfOrderSum;
class GetWxBindQrcode;

// The queue and hand-card module "/baa01" of the cloud API: hand cards, the bath-assistance and
// RuvaZ5 queues, self-service entries, package tickets and the WeChat binding code. Each call sends
// the caller's object as the request data, unchanged, blocks in the request road and returns a new
// result that the caller owns and releases with deleteLater(); never null. Operator input is
// swallowed while a call waits, the queue reloads included: a touch during a reload would start
// an operation whose state the older reply then overwrites.
class Baa01Service : public QObject
{
    Q_OBJECT

public:
    static Baa01Service *getInstance();

    // Hand cards.
    GetHardCardDetail *getHardCardDetail(const QJsonObject &data);   // "/getHardCardInfo"
    ApiRes *SaveHandCard(const QJsonObject &data);                   // "/saveHandCard"
    GetWxBindQrcode *getWxBindQrcode(const QJsonObject &data);

    // Self-service entries and package tickets.
    GetCardSelfOrder *getCardSelfOrder(const QJsonObject &data);     // card key "cardno"
    ApiRes *selfInput(const QJsonObject &data);
    GetTrmSelfOrderSum *getTrmSelfOrderSum(const QJsonObject &data);        // "/getTrmSelfOdrSum"
    GetTrmSelfOrderDetail *getTrmSelfOrderDetail(const QJsonObject &data);  // "/getTrmSelfOdrDetail"
    GetPkgTktsList *getPkgTktsList(const QJsonObject &data);
    ApiRes *editPkgCards(const QJsonObject &data);

    // Bath-assistance queue.
    GetBathQueueList *getBathQueueList(const QJsonObject &data);
    GetBathQuqeuePassLogList *getBathQueuePassLog(const QJsonObject &data);
    ApiRes *addBathQueue(const QJsonObject &data);
    ApiRes *cancelBathQueue(const QJsonObject &data);
    ApiRes *recallBathQueue(const QJsonObject &data);
    ApiRes *crossBathQueue(const QJsonObject &data);
    ApiRes *finishBathQueue(const QJsonObject &data);
    ApiRes *callNextBathQueue(const QJsonObject &data);
    ApiRes *sortBathQueue(const QJsonObject &data);

    // RuvaZ5 service queue.
    GetRuvaZ5QueueList *getRuvaZ5QueueList(const QJsonObject &data);
    GetRuvaZ5ItemList *getRuvaZ5ItemList(const QJsonObject &data);
    ApiRes *addRuvaZ5Queue(const QJsonObject &data);
    ApiRes *cancelRuvaZ5Queue(const QJsonObject &data);
    ApiRes *crossRuvaZ5Queue(const QJsonObject &data);
    ApiRes *callNextRuvaZ5Queue(const QJsonObject &data);
    ApiRes *sortRuvaZ5Queue(const QJsonObject &data);
    ApiRes *reruvaZ5Queue(const QJsonObject &data);   // repeats a technician's call

private:
    explicit Baa01Service(QObject *parent = nullptr);

    QString m_prefix;
};
