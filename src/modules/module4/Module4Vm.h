#pragma once

#include "modules/module4/AssessModels.h"
#include "modules/module4/QueueModels.h"
#include "modules/queuedesk/QueueDeskVm.h"
#include "serializer/OrvProperty.h"

#include <QJsonObject>
#include <QList>
#include <QString>

class GetBathQueueList;

// The bath-assistance queue desk: the server's four lists of one station, reloaded when the
// server pushes a change, the operations on entries, the calls spoken from the server's pushes,
// and the hand-off of a card to consumption entry. Swipes on the screen add the card. Each kind of
// operation has its watch of the queue (app/pending/PendingOutcome.h): sent without an answer, it is not
// sent again while the lists are checked for its effect.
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
    // the queue's calls ("叫下一位", "叫多位") and a guest's (a row's "叫", "叫号" and "重叫"): a
    // guest's check holds back only that guest
    ORV_PENDING(calling, "bathCall", "叫号")
    ORV_PENDING(callingGuest, "bathCallGuest", "叫号")
    ORV_PENDING(sorting, "bathSort", "排序")
    ORV_PENDING(passing, "bathPass", "过号")
    ORV_PENDING(removing, "bathCancel", "取消排队")
    ORV_PENDING(finishing, "bathFinish", "确认")
    ORV_PENDING(adding, "bathAdd", "加入排队")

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

public:
    // The station's lists read from the server, for the checks; empty when unread (a failure, or a
    // reply whose record holds none of the lists: queue::holdsLists).
    static std::optional<orv::queue::QueueState> readQueue(const QString &posNo);
    // The station's lists as its checks read them, and the lists a reply holds.
    static orv::queue::QueueRead readerOf(const QString &posNo);
    static std::optional<orv::queue::QueueState> listsIn(const GetBathQueueList &res);
    // The check of an operation kept before a restart, rebuilt from its memo; registered once.
    static orv::Outcome restoredCheck(const QString &target, const QJsonObject &memo);
    // The check of an add by card from its memo (queue::effect with "cardNo", or "cardUid" for a
    // card read by its chip, the lists before, "posNo", "label", "done").
    static orv::Outcome addCheck(const QJsonObject &memo);
    static void registerRestorer();

protected:
    void loadLists() override;
    void speakCalls(const QString &msg) override;
    QString queueLabel() const override;
    QString checkKind() const override;
    orv::queue::QueueRead queueReader() const override;
    orv::queue::QueueState shownLists() const override;

private:
    // Every entry operation names the station; one on entry `orderId` is checked per guest, one
    // without on the whole queue.
    void entry(orv::PendingWatch &watch, const QString &orderId,
               ApiRes *(Baa01Service::*call)(const QJsonObject &), QJsonObject data, const QString &doneText,
               const QJsonObject &effect, bool freshBefore = false);
};
