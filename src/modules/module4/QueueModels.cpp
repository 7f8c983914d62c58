/*
 * Feeds the queue lists and the pass log to QML. Each constructor ties a role to the name QML
 * reads and to a getter on the row struct. Waiting rows are built from the server's records in
 * update(), while pass-log rows arrive ready made from PassRecordVm. A new column therefore needs
 * its role here and its value where the rows are filled.
 */
#include "modules/module4/QueueModels.h"

#include "dto/queues/BathQueueRecords.h"

QueneWaitModel::QueneWaitModel(QObject *parent)
    : RowListModel({{OrderIdRole, "orderId", orv::field(&bath_queue_struct::orderId)},
                    {CardNoRole, "cardNo", orv::field(&bath_queue_struct::cardNo)},
                    {IconRole, "icon", [](const bath_queue_struct &) { return QVariant(QString()); }},
                    {WaitTimeRole, "waitTime", orv::field(&bath_queue_struct::waitTime)},
                    {CallCountRole, "callCount", orv::field(&bath_queue_struct::callCount)},
                    {LastTimeRole, "lastTime", orv::field(&bath_queue_struct::lastTime)},
                    {CreateTimeRole, "createTime", orv::field(&bath_queue_struct::createTime)},
                    {IsHeighRole, "isHeigh", orv::field(&bath_queue_struct::isHeigh)},
                    {IsChildRole, "isChild", orv::field(&bath_queue_struct::isChild)}},
                   parent)
{
}

// Copies the records into plain rows, so the model keeps no pointer into the reply that owns them.
void QueneWaitModel::update(const QList<BathQueueDto *> &list)
{
    QVector<bath_queue_struct> rows;
    rows.reserve(list.size());
    for (const BathQueueDto *dto : list) {
        // A null record is skipped, so the model can hold fewer rows than the list has entries.
        if (!dto)
            continue;
        bath_queue_struct r;
        r.orderId = dto->orderId();
        r.cardNo = dto->cardNo();
        r.createTime = dto->createTime();
        r.waitTime = dto->waitMins();
        r.lastTime = dto->lastTime();
        r.callCount = dto->callCount();
        // Only 1 counts as set: a flag of 0 or 2 gives false.
        r.isHeigh = dto->isHeigh() == 1;
        r.isChild = dto->isChild() == 1;
        rows.append(r);
    }
    // The new rows are handed over in one piece; the local list must not be used after the move.
    refreshRows(std::move(rows));
}

CallPassModel::CallPassModel(QObject *parent)
    : RowListModel({{CardNoRole, "cardNo", orv::field(&call_pass_struct::cardNo)},
                    {CardTypeRole, "cardType", orv::field(&call_pass_struct::cardType)},
                    {StatusValRole, "statusVal", orv::field(&call_pass_struct::statusVal)},
                    {CallNumRole, "callNum", orv::field(&call_pass_struct::callNum)},
                    {OperCodeRole, "operCode", orv::field(&call_pass_struct::operCode)},
                    {CreateTimeRole, "createTime", orv::field(&call_pass_struct::createTime)}},
                   parent)
{
}
