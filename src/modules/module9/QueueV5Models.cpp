/*
 * Copies the server's queue, technician and item records into plain row structs that the screens
 * read through named roles. Each constructor ties a role and its name to a struct member. Each
 * update first builds a complete vector from the records that are not null, then hands it to the
 * row model in one step. How it is handed over differs: queue entries go through a refresh, items
 * and assignable technicians through a reset, and the desk's technicians are written in place as
 * long as their number stays the same.
 */
#include "modules/module9/QueueV5Models.h"

#include "dto/queues/RuvaZ5QueueRecords.h"
#include "dto/staff/StaffRecords.h"

// The role "waitTime" reads the member waitMins; the other roles here carry their member's name.
// Roles are tied by member pointer, so the order of this table need not follow the struct.
QueneWaitV5Model::QueneWaitV5Model(QObject *parent)
    : RowListModel({{OrderIdRole, "orderId", orv::field(&call_v5_queue_struct::orderId)},
                    {CardNoRole, "cardNo", orv::field(&call_v5_queue_struct::cardNo)},
                    {WaitTimeRole, "waitTime", orv::field(&call_v5_queue_struct::waitMins)},
                    {CallCountRole, "callCount", orv::field(&call_v5_queue_struct::callCount)},
                    {LastTimeRole, "lastTime", orv::field(&call_v5_queue_struct::lastTime)},
                    {CreateTimeRole, "createTime", orv::field(&call_v5_queue_struct::createTime)},
                    {ItemNoRole, "itemNo", orv::field(&call_v5_queue_struct::itemNo)},
                    {ItemNameRole, "itemName", orv::field(&call_v5_queue_struct::itemName)},
                    {StaffNumRole, "staffNum", orv::field(&call_v5_queue_struct::staffNum)},
                    {TypeRole, "type", orv::field(&call_v5_queue_struct::type)},
                    {NeedWaitMinsRole, "needWaitMins", orv::field(&call_v5_queue_struct::needWaitMins)}},
                   parent)
{
}

void QueneWaitV5Model::update(const QList<RuvaZ5QueueDto *> &list)
{
    QVector<call_v5_queue_struct> rows;
    rows.reserve(list.size());
    for (const RuvaZ5QueueDto *dto : list) {
        // A null record gives no row, so there can be fewer rows than records; reserve() sets
        // capacity, not size.
        if (!dto)
            continue;
        call_v5_queue_struct r;
        r.orderId = dto->orderId();
        r.cardNo = dto->cardNo();
        r.createTime = dto->createTime();
        r.waitMins = dto->waitMins();
        r.needWaitMins = dto->needWaitMins();
        r.callCount = dto->callCount();
        r.lastTime = dto->lastTime();
        r.itemNo = dto->itemNo();
        r.itemName = dto->itemName();
        r.staffNum = dto->staffNum();
        r.type = dto->type();
        rows.append(r);
    }
    refreshRows(std::move(rows));
}

QueneStaffModel::QueneStaffModel(QObject *parent)
    : RowListModel({{StaffNoRole, "staffNo", orv::field(&call_v5_staff_struct::staffNo)},
                    {PzModeRole, "pzMode", orv::field(&call_v5_staff_struct::pzMode)},
                    {PzModeValRole, "pzModeVal", orv::field(&call_v5_staff_struct::pzModeVal)},
                    {StatusRole, "status", orv::field(&call_v5_staff_struct::status)},
                    {StatusValRole, "statusVal", orv::field(&call_v5_staff_struct::statusVal)},
                    {ItemNoRole, "itemNo", orv::field(&call_v5_staff_struct::itemNo)},
                    {ItemNameRole, "itemName", orv::field(&call_v5_staff_struct::itemName)},
                    {LeftMinsRole, "leftMins", orv::field(&call_v5_staff_struct::leftMins)},
                    {WaitMinsRole, "waitMins", orv::field(&call_v5_staff_struct::waitMins)},
                    {CardNoRole, "cardNo", orv::field(&call_v5_staff_struct::cardNo)},
                    {SexRole, "sex", orv::field(&call_v5_staff_struct::sex)},
                    {ETimeRole, "eTime", orv::field(&call_v5_staff_struct::eTime)},
                    {PreStatusRole, "preStatus", orv::field(&call_v5_staff_struct::preStatus)},
                    {PreStatusValRole, "preStatusVal", orv::field(&call_v5_staff_struct::preStatusVal)},
                    {RoomNoRole, "roomNo", orv::field(&call_v5_staff_struct::roomNo)}},
                   parent)
{
}

// The four members these records lack (sex, eTime, preStatus, preStatusVal) stay at their defaults
// in the new rows until the in-place branch fills them from the rows shown.
void QueneStaffModel::update(const QList<RuvaZ5StaffDto *> &list)
{
    QVector<call_v5_staff_struct> rows;
    rows.reserve(list.size());
    for (const RuvaZ5StaffDto *dto : list) {
        if (!dto)
            continue;
        call_v5_staff_struct r;
        r.staffNo = dto->staffNo();
        r.pzMode = dto->pzMode();
        r.pzModeVal = dto->pzModeVal();
        r.status = dto->status();
        r.statusVal = dto->statusVal();
        r.itemNo = dto->itemNo();
        r.itemName = dto->itemName();
        r.leftMins = dto->leftMins();
        r.waitMins = dto->waitMins();
        r.cardNo = dto->cardNo();
        r.roomNo = dto->roomNo();
        rows.append(r);
    }
    // Held from the comparison with count() to the end of the write: the loop below indexes `rows`
    // by the model's own positions and needs both to keep the same size.
    QMutexLocker lock(&updateMutex());
    // With 8 rows shown, 8 records are written in place, while 7 or 9 reset the model and leave
    // the four kept members at their defaults. An empty load also resets, even over an empty
    // model.
    if (rows.isEmpty() || rows.size() != count()) {
        resetRows(std::move(rows));
        return;
    }
    updateRows([&rows](QVector<call_v5_staff_struct> &current) {
        for (int i = 0; i < current.size(); ++i) {
            call_v5_staff_struct &r = rows[i];
            r.sex = current.at(i).sex;
            r.eTime = current.at(i).eTime;
            r.preStatus = current.at(i).preStatus;
            r.preStatusVal = current.at(i).preStatusVal;
            // Comes last: it overwrites current[i], from which the four values above are taken,
            // and leaves rows[i] moved from.
            current[i] = std::move(r);
        }
    });
}

// The item, card, pzMode and leftMins members are not filled and stay empty or 0. Nothing is
// carried over from the rows shown before.
void QueneStaffModel::updateByCanAssign(const QList<CanAssignStaffDto *> &list)
{
    QVector<call_v5_staff_struct> rows;
    rows.reserve(list.size());
    for (const CanAssignStaffDto *dto : list) {
        if (!dto)
            continue;
        call_v5_staff_struct r;
        r.staffNo = dto->staffNo();
        r.status = dto->status();
        r.statusVal = dto->statusVal();
        r.roomNo = dto->roomNo();
        r.sex = dto->sex();
        r.waitMins = dto->waitMins();
        r.eTime = dto->eTime();
        r.preStatus = dto->preStatus();
        r.preStatusVal = dto->preStatusVal();
        rows.append(r);
    }
    resetRows(std::move(rows));
}

RuvaZ5ItemModel::RuvaZ5ItemModel(QObject *parent)
    : RowListModel({{ItemNameRole, "itemName", orv::field(&call_v5_item_struct::itemName)},
                    {ItemIdRole, "itemId", orv::field(&call_v5_item_struct::itemId)},
                    {ItemCodeRole, "itemCode", orv::field(&call_v5_item_struct::itemCode)},
                    {PriceRole, "price", orv::field(&call_v5_item_struct::price)},
                    {UnitRole, "unit", orv::field(&call_v5_item_struct::unit)},
                    {TimeMinsRole, "timeMins", orv::field(&call_v5_item_struct::timeMins)}},
                   parent)
{
}

void RuvaZ5ItemModel::update(const QList<RuvaZ5ItemDto *> &list)
{
    QVector<call_v5_item_struct> rows;
    rows.reserve(list.size());
    for (const RuvaZ5ItemDto *dto : list) {
        if (!dto)
            continue;
        // Filled by position, so the order must be that of call_v5_item_struct: id, code, name,
        // price, unit, minutes. The first three are all texts, and swapping them would still
        // compile.
        rows.append({dto->id(), dto->code(), dto->name(), dto->price(), dto->unit(), dto->timeMins()});
    }
    resetRows(std::move(rows));
}
