#pragma once

#include "common/RowListModel.h"

#include <QList>
#include <QString>

class BathQueueDto;

// One entry of a bath-assistance list, copied from the server's record.
struct bath_queue_struct
{
    QString orderId;
    QString cardNo;
    QString createTime;
    qint64 waitTime = 0;
    bool isHeigh = false;
    int callCount = 0;
    QString lastTime;
    bool isChild = false;

    // equal members give equal role values (a refresh passes over such a row)
    bool operator==(const bath_queue_struct &o) const
    {
        return orderId == o.orderId && cardNo == o.cardNo && createTime == o.createTime && waitTime == o.waitTime
               && isHeigh == o.isHeigh && callCount == o.callCount && lastTime == o.lastTime && isChild == o.isChild;
    }
};

// One list of the bath-assistance queue. A load with the same number of entries is written in
// place (only changed rows signal), so delegates and scroll positions survive the 500 ms refreshes.
class QueneWaitModel : public orv::RowListModel<bath_queue_struct>
{
    Q_OBJECT

public:
    enum Roles { OrderIdRole = 1, CardNoRole, IconRole, WaitTimeRole, CallCountRole, LastTimeRole,
                 CreateTimeRole, IsHeighRole, IsChildRole };

    explicit QueneWaitModel(QObject *parent = nullptr);

    void update(const QList<BathQueueDto *> &list);
    QList<bath_queue_struct> getAll() const { return QList<bath_queue_struct>(rows().begin(), rows().end()); }
};

// One line of the pass log.
struct call_pass_struct
{
    QString cardNo;
    QString cardType;
    QString createTime;
    int callNum = 0;
    QString statusVal;
    QString operCode;
};

// The pass log: every load rebuilds the view.
class CallPassModel : public orv::RowListModel<call_pass_struct>
{
    Q_OBJECT

public:
    enum Roles { CardNoRole = 1, CardTypeRole, StatusValRole, CallNumRole, OperCodeRole, CreateTimeRole };

    explicit CallPassModel(QObject *parent = nullptr);

    void update(const QList<call_pass_struct> &list) { resetRows(QVector<call_pass_struct>(list.begin(), list.end())); }
};
