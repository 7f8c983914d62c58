#pragma once

#include "app/BaseObject.h"
#include "app/CardListening.h"
#include "modules/module9/QueueV5Models.h"
#include "serializer/OrvProperty.h"

#include <QJsonObject>
#include <QString>

class ApiRes;
class Baa01Service;
class MainClass;

namespace orv {
class PushRefresh;
}

// The RuvaZ5 calling desk: the station's rotation, chosen-technician and passed lists and the
// technicians, reloaded when the server pushes a change; the operations on entries and
// technicians, the calls spoken from the server's pushes, and the hand-off of a card to
// consumption entry. Swipes on the screen do nothing: it only keeps them from the screen below.
class Module9Vm : public BaseObject
{
    Q_OBJECT
    ORV_PROPERTY_INIT(bool, isEnabled, setIsEnabled, true)
    ORV_MODEL(QueneWaitV5Model, pNormalQueue)
    ORV_MODEL(QueneWaitV5Model, pHeighQueue)
    ORV_MODEL(QueneWaitV5Model, pPassQueue)
    ORV_MODEL(QueneStaffModel, pStaffQueue)
    ORV_PROPERTY_INIT(bool, isHeigh, setIsHeigh, true)
    ORV_PROPERTY(int, normalCount, setNormalCount)
    ORV_PROPERTY(int, heighCount, setHeighCount)
    ORV_PROPERTY(int, passCount, setPassCount)
    ORV_PROPERTY(bool, isUpMoveNeedAuth, setIsUpMoveNeedAuth)
    ORV_PROPERTY(bool, isDownMoveNeedAuth, setIsDownMoveNeedAuth)
    ORV_PROPERTY(bool, isPassNeedAuth, setIsPassNeedAuth)
    ORV_PROPERTY(bool, isDelNeedAuth, setIsDelNeedAuth)
    ORV_PROPERTY(bool, isCallNeedAuth, setIsCallNeedAuth)
    ORV_PROPERTY(bool, isCallNextNeedAuth, setIsCallNextNeedAuth)

public:
    Q_INVOKABLE explicit Module9Vm(QObject *parent = nullptr);
    ~Module9Vm() override;

    void readingExec(QString number) override;
    void readingHandExec(QString number) override;

    Q_INVOKABLE void init();

    // -- queue operations (guarded by isEnabled); the server's push reloads the lists
    Q_INVOKABLE void cancelWait(const QString &id);
    Q_INVOKABLE void cross(const QString &id);
    // Both texts are sent also when empty: an empty orderId lets the server pick the next entry.
    Q_INVOKABLE void callNext(const QString &orderId, const QString &roomNo);
    Q_INVOKABLE void sort(const QString &id, int type);
    Q_INVOKABLE void staffCross(const QString &staffNo);
    Q_INVOKABLE void staffCanncel(const QString &staffNo);
    // Repeats the call of technician row `index`; not guarded (its button is).
    Q_INVOKABLE void recall(int index);

    Q_INVOKABLE bool checkStaff(const QString &user, const QString &pwd, const QString &staffUid);
    Q_INVOKABLE void complate(const QString &cardNo, const QString &rfid, const QString &user, const QString &pwd,
                              const QString &staffUid);

    Q_INVOKABLE QString getOperCode() const;
    Q_INVOKABLE QString getOperName() const;
    Q_INVOKABLE void setOperCodeName(const QString &code, const QString &name);

    // named by the system, not called yet
    // The add-to-queue dialog sends its own request.
    Q_INVOKABLE void addQuene(const QString &cardNo, const QString &rfid, const QString &type, const QString &itemNo,
                              const QString &staffNo);
    // end of named, not called yet

public slots:
    void timeEvent();
    void mqttEvent(QString topic, QString msg);

signals:
    void beginConsumeSignal(QString cardNo, QString staffNo, QString staffName);

private:
    void getQuene();
    void operation(ApiRes *(Baa01Service::*call)(const QJsonObject &), QJsonObject data);

    MainClass *m_main;
    QString m_ttsText;
    int m_ttsCount = 0;
    QString m_commonPlay;
    bool m_loading = false;   // a load waits for the server: the tick inside it does nothing
    orv::PushRefresh *m_push = nullptr;
    orv::CardListening m_cards;
};
