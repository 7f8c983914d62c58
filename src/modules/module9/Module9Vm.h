#pragma once

#include "modules/module9/QueueV5Models.h"
#include "modules/queuedesk/QueueDeskVm.h"
#include "serializer/OrvProperty.h"

#include <QJsonObject>
#include <QString>

class GetRuvaZ5QueueList;

// The RuvaZ5 calling desk: the station's rotation, chosen-technician and passed lists and the
// technicians, reloaded when the server pushes a change; the operations on entries and
// technicians, the calls spoken from the server's pushes, and the hand-off of a card to
// consumption entry. Swipes on the screen do nothing: it only keeps them from the screen below.
// Each kind of operation has its watch of the queue (app/pending/PendingOutcome.h): sent without an
// answer, it is not sent again while the lists are checked for its effect.
class Module9Vm : public QueueDeskVm
{
    Q_OBJECT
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
    // the queue's call ("叫下一位") and a guest's (a waiting row's "叫", a passed row's "叫号", a
    // technician's "叫"): a guest's check holds back only that guest
    ORV_PENDING(calling, "v5Call", "叫号")
    ORV_PENDING(callingGuest, "v5CallGuest", "叫号")
    ORV_PENDING(sorting, "v5Sort", "排序")
    ORV_PENDING(passing, "v5Pass", "过号")
    ORV_PENDING(removing, "v5Cancel", "取消")

public:
    Q_INVOKABLE explicit Module9Vm(QObject *parent = nullptr);

    void readingExec(QString number) override;
    void readingHandExec(QString number) override;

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

    // named by the system, not called yet
    // The add-to-queue dialog sends its own request.
    Q_INVOKABLE void addQuene(const QString &cardNo, const QString &rfid, const QString &type, const QString &itemNo,
                              const QString &staffNo);
    // end of named, not called yet

    // The lists read from the server, for the checks and the baselines; empty when unread (a failure,
    // or a reply whose record holds none of the lists: queue::holdsLists).
    static std::optional<orv::queue::QueueState> readQueue(const QString &posNo);
    // The station's lists as its checks read them, and the lists a reply holds.
    static orv::queue::QueueRead readerOf(const QString &posNo);
    static std::optional<orv::queue::QueueState> listsIn(const GetRuvaZ5QueueList &res);
    static QString queueName();
    // The check of an operation kept before a restart, rebuilt from its memo; registered once.
    static orv::Outcome restoredCheck(const QString &target, const QJsonObject &memo);
    // A technician's repeated call, from its memo {"posNo", "cardNo", "calls": the card's calls
    // counted before the send, "staffNo"}: exactly one more is the call, more was made elsewhere and
    // is counted from (orv::CountAdded); a record without the card or with fewer is unread.
    static orv::Outcome recallCheck(const QString &target, const QJsonObject &memo);
    static void registerRestorer();

protected:
    void loadLists() override;
    void speakCalls(const QString &msg) override;
    QString queueLabel() const override { return queueName(); }
    QString checkKind() const override;
    orv::queue::QueueRead queueReader() const override;
    orv::queue::QueueState shownLists() const override;

private:
    // Every operation names the operator; it is checked on `target`, named `label`.
    void operation(orv::PendingWatch &watch, const QString &target, const QString &label,
                   ApiRes *(Baa01Service::*call)(const QJsonObject &), QJsonObject data,
                   const QString &doneText, const QJsonObject &effect, bool freshBefore = false,
                   const FromBefore &fromBefore = {});
    // A technician's call passed or removed: his card read from the server just before the send.
    void staffRelease(const QString &staffNo, QJsonObject data, const QString &doneText);
    // The guest a technician row carries, as the checks key him.
    QString staffGuest(const QString &staffNo) const;
    QString staffCard(const QString &staffNo) const;

    QString m_ttsText;
    int m_ttsCount = 0;
};
