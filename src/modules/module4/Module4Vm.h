#pragma once

#include "modules/module4/AssessModels.h"
#include "modules/module4/QueueModels.h"
#include "modules/queuedesk/QueueDeskVm.h"
#include "serializer/OrvProperty.h"

#include <QJsonObject>
#include <QList>
#include <QString>

// The bath-assistance queue desk: the server's four lists of one station, reloaded when the
// server pushes a change, the operations on entries, the calls spoken from the server's pushes,
// and the hand-off of a card to consumption entry. Swipes on the screen add the card.
class Module4Vm : public QueueDeskVm
{
    Q_OBJECT
    ORV_MODEL(QueneWaitModel, pNormalQueue)
    ORV_MODEL(QueneWaitModel, pHeighQueue)
    ORV_MODEL(QueneWaitModel, pCallQueue)
    ORV_MODEL(QueneWaitModel, pPassQueue)
    ORV_PROPERTY(int, normalCount, setNormalCount)
    ORV_PROPERTY(int, heighCount, setHeighCount)
    ORV_PROPERTY(int, callCount, setCallCount)
    ORV_PROPERTY(int, passCount, setPassCount)
    ORV_PROPERTY_INIT(bool, isHeigh, setIsHeigh, true)
    ORV_PROPERTY_INIT(bool, isMultiCall, setIsMultiCall, true)
    ORV_PROPERTY_INIT(bool, isNormalCard, setIsNormalCard, true)
    ORV_PROPERTY(bool, isSameCard, setIsSameCard)
    ORV_PROPERTY(bool, isCallNextNeedAuth, setIsCallNextNeedAuth)
    ORV_PROPERTY(bool, isCallMoreNeedAuth, setIsCallMoreNeedAuth)

public:
    Q_INVOKABLE explicit Module4Vm(QObject *parent = nullptr);

    void readingExec(QString number) override;
    void readingHandExec(QString number) override;

    // -- entry operations (guarded by isEnabled)
    Q_INVOKABLE void cancelWait(const QString &id);
    Q_INVOKABLE void repeat(const QString &id);
    Q_INVOKABLE void cross(const QString &id);
    Q_INVOKABLE void finish(const QString &id);
    Q_INVOKABLE void callNext(int num, const QString &orderId = QString());
    Q_INVOKABLE void sort(const QString &id, int type);
    Q_INVOKABLE void startServer(const QString &user, const QString &pwd, const QString &rfid);

    // Not guarded: a swipe adds at any time.
    Q_INVOKABLE void addQuene(const QString &cardNo, const QString &rfid);

    // Staff number, password and card are taken and not checked.
    Q_INVOKABLE void assess(const QString &cardNo, const QString &rfid, const QString &user, const QString &pwd,
                            const QString &staffUid);

signals:
    void assessSignal(QString cardId, QString staffId, QList<assess_info_struct> infoList,
                      QList<assess_order_struct> orderList);
    void showMsgSignal(QString msg);

protected:
    void loadLists() override;
    void speakCalls(const QString &msg) override;

private:
    // Every entry operation names the station.
    void entry(ApiRes *(Baa01Service::*call)(const QJsonObject &), QJsonObject data);
};
