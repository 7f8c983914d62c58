#pragma once

#include "common/RowListModel.h"

#include <QList>
#include <QString>

class CanAssignStaffDto;
class RuvaZ5ItemDto;
class RuvaZ5QueueDto;
class RuvaZ5StaffDto;

// One entry of a RuvaZ5 waiting or passed list, copied from the server's record.
struct call_v5_queue_struct
{
    QString orderId;
    QString cardNo;
    QString createTime;
    qint64 waitMins = 0;
    qint64 needWaitMins = 0;
    int callCount = 0;
    QString lastTime;
    QString itemNo;
    QString itemName;
    QString staffNum;
    QString type;
};

// One RuvaZ5 list (rotation, chosen technician or passed). Rows are matched by position: a load
// with as many entries is written in place and only the rows that changed signal, so delegates
// and scroll positions survive the 500 ms refreshes.
class QueneWaitV5Model : public orv::RowListModel<call_v5_queue_struct>
{
    Q_OBJECT

public:
    enum Roles { OrderIdRole = 1, CardNoRole, WaitTimeRole, CallCountRole, LastTimeRole, CreateTimeRole,
                 ItemNoRole, ItemNameRole, StaffNumRole, TypeRole, NeedWaitMinsRole };

    explicit QueneWaitV5Model(QObject *parent = nullptr);

    void update(const QList<RuvaZ5QueueDto *> &list);
    QList<call_v5_queue_struct> getAll() const { return QList<call_v5_queue_struct>(rows().begin(), rows().end()); }
};

// One technician row: from the queue's technician list, or from the assignable technicians of an
// item (which alone carry sex, end time and previous state).
struct call_v5_staff_struct
{
    QString staffNo;
    QString pzMode;
    QString pzModeVal;
    QString status;
    QString statusVal;
    QString itemNo;
    QString itemName;
    qint64 leftMins = 0;
    qint64 waitMins = 0;
    QString cardNo;
    QString roomNo;
    int sex = 0;
    QString eTime;
    QString preStatus;
    QString preStatusVal;

    // equal members give equal role values (a refresh passes over such a row)
    bool operator==(const call_v5_staff_struct &o) const
    {
        return staffNo == o.staffNo && pzMode == o.pzMode && pzModeVal == o.pzModeVal && status == o.status
               && statusVal == o.statusVal && itemNo == o.itemNo && itemName == o.itemName
               && leftMins == o.leftMins && waitMins == o.waitMins && cardNo == o.cardNo && roomNo == o.roomNo
               && sex == o.sex && eTime == o.eTime && preStatus == o.preStatus && preStatusVal == o.preStatusVal;
    }
};

// The technicians of the RuvaZ5 screen and of the add-to-queue dialog.
class QueneStaffModel : public orv::RowListModel<call_v5_staff_struct>
{
    Q_OBJECT

public:
    enum Roles { StaffNoRole = 1, PzModeRole, PzModeValRole, StatusRole, StatusValRole, ItemNoRole, ItemNameRole,
                 LeftMinsRole, WaitMinsRole, CardNoRole, SexRole, ETimeRole, PreStatusRole, PreStatusValRole,
                 RoomNoRole };

    explicit QueneStaffModel(QObject *parent = nullptr);

    // As many technicians as rows: written in place, keeping each row's sex, end time and
    // previous state (the queue's records carry none). Any other count resets.
    void update(const QList<RuvaZ5StaffDto *> &list);
    // Always a reset; null elements are skipped.
    void updateByCanAssign(const QList<CanAssignStaffDto *> &list);
    QList<call_v5_staff_struct> getAll() const { return QList<call_v5_staff_struct>(rows().begin(), rows().end()); }
};

// One service item a guest can queue for.
struct call_v5_item_struct
{
    QString itemId;
    QString itemCode;
    QString itemName;
    double price = 0.0;
    QString unit;
    int timeMins = 0;
};

// The service items of the add-to-queue dialog; every load rebuilds the grid.
class RuvaZ5ItemModel : public orv::RowListModel<call_v5_item_struct>
{
    Q_OBJECT

public:
    enum Roles { ItemNameRole = 1, ItemIdRole, ItemCodeRole, PriceRole, UnitRole, TimeMinsRole };

    explicit RuvaZ5ItemModel(QObject *parent = nullptr);

    void update(const QList<RuvaZ5ItemDto *> &list);
    // The row at `index`; outside the rows a row of empty texts and zeros.
    call_v5_item_struct getOne(int index) const
    {
        QMutexLocker lock(&updateMutex());
        return row(index);
    }
};
