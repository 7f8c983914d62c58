/*
 * Turns the server's sales summaries into blocks that views show and the report prints. A summary
 * that has lines or groups becomes one row object holding the server's totals and its own line
 * model, and groups are flattened into plain lines with a computed total row behind them. The
 * values are copied out of the reply objects, so the rows don't depend on them once update()
 * returns. Each block is filled completely before the single reset that brings the blocks into the
 * model.
 */
#include "modules/module2/SellSumModels.h"

#include "common/Figures.h"

namespace {
// The shown name prefers the room number, "dataNo" the card number.
QVariant displayName(const sell_sum_item_struct &r)
{
    // The room is tested last and overwrites the card: card 12 with room 305 shows "[305]name",
    // though dataNo() still gives the card for that line. Only the role carries this prefix; the
    // record keeps the bare itemName.
    QString number;
    if (!r.cardNo.isEmpty())
        number = r.cardNo;
    if (!r.roomNo.isEmpty())
        number = r.roomNo;
    return number.isEmpty() ? r.itemName : QStringLiteral("[%1]%2").arg(number, r.itemName);
}

// Here the card wins over the room, the reverse of displayName(). A group's total row has neither
// number and gives an empty text.
QVariant dataNo(const sell_sum_item_struct &r)
{
    if (!r.cardNo.isEmpty())
        return QStringLiteral("牌·%1").arg(r.cardNo);
    if (!r.roomNo.isEmpty())
        return QStringLiteral("房·%1").arg(r.roomNo);
    return QString();
}
} // namespace

SellSumItemModel::SellSumItemModel(QObject *parent)
    : RowListModel({{ItemNameRole, "itemName", displayName},
                    {UnitRole, "unit", orv::field(&sell_sum_item_struct::unit)},
                    {NumRole, "num", orv::field(&sell_sum_item_struct::num)},
                    {PriceRole, "price", orv::field(&sell_sum_item_struct::price)},
                    {AmountRole, "amount", orv::field(&sell_sum_item_struct::amount)},
                    {CreateTimeRole, "createTime", orv::field(&sell_sum_item_struct::createTime)},
                    {DataNoRole, "dataNo", dataNo},
                    {StaffNoRole, "staffNo", orv::field(&sell_sum_item_struct::staffNo)},
                    {StaffNameRole, "staffName", orv::field(&sell_sum_item_struct::staffName)}},
                   parent)
{
}

sell_sum_item_struct SellSumItemModel::record(const SellSumItemDto &line)
{
    sell_sum_item_struct r;
    r.itemName = line.itemName();
    r.unit = line.unit();
    r.statusVal = line.statusVal();
    r.createTime = line.createTime();
    r.cardNo = line.cardNo();
    r.roomNo = line.roomNo();
    r.staffNo = line.staffNo();
    r.staffName = line.staffName();
    r.num = line.num();
    r.price = line.price();
    r.amount = line.amount();
    r.isParent = line.isParent();
    return r;
}

void SellSumItemModel::update(const QList<SellSumItemDto *> &list)
{
    QVector<sell_sum_item_struct> records;
    records.reserve(list.size());
    for (const SellSumItemDto *line : list) {
        if (line)
            records.append(record(*line));
    }
    resetRows(std::move(records));
}

// ---------------------------------------------------------------------------------------------

SellSumAreaVm::SellSumAreaVm(QObject *parent)
    : QObject(parent)
{
}

SellSumModel::SellSumModel(QObject *parent)
    : ObjectRowModel({{AreaNameRole, "areaName", [](const SellSumAreaVm &a) { return QVariant(a.areaName()); }},
                      {TotalNumRole, "totalNum", [](const SellSumAreaVm &a) { return QVariant(a.totalNum()); }},
                      {TotalAmountRole, "totalAmount", [](const SellSumAreaVm &a) { return QVariant(a.totalAmount()); }},
                      {OrderListRole, "orderList", orv::objectRole(&SellSumAreaVm::pSellItemModel)}},
                     parent)
{
}

void SellSumModel::update(const QList<SellSumDto *> &list)
{
    QVector<SellSumAreaVm *> rows;
    for (const SellSumDto *dto : list) {
        if (!dto)
            continue;
        QVector<sell_sum_item_struct> lines;
        // Direct lines take precedence: when a summary carries both lines and groups, the groups
        // are ignored.
        if (!dto->list().isEmpty()) {
            for (const SellSumItemDto *line : dto->list()) {
                if (line)
                    lines.append(SellSumItemModel::record(*line));
            }
        } else if (!dto->parentList().isEmpty()) {
            for (const SellParentDto *group : dto->parentList()) {
                if (!group || group->list().isEmpty())
                    continue;
                double num = 0;
                double amount = 0;
                for (const SellSumItemDto *line : group->list()) {
                    if (!line)
                        continue;
                    lines.append(SellSumItemModel::record(*line));
                    num += line->num();
                    amount += orv::roundMoney(line->amount());   // the lines as shown and printed
                }
                // The total row leaves price at 0 and the card and room numbers empty, so
                // displayName() shows its title without a bracket. It follows its group's lines
                // directly, and isParent is what tells it from a sale.
                sell_sum_item_struct total;
                total.itemName = QStringLiteral("=【%1】=").arg(group->name());
                total.num = num;
                // Rounded once more because adding doubles can leave a tiny binary remainder even
                // when each addend was rounded.
                total.amount = orv::roundMoney(amount);
                total.isParent = true;
                lines.append(total);
            }
        } else {
            continue;   // neither lines nor groups: no block
        }
        // Created without a parent: the row is handed to the model by resetRows() below, which
        // also sees to its removal later.
        auto *row = new SellSumAreaVm;
        row->setAreaName(dto->departName());
        row->setTotalNum(dto->totalNum());       // the server's totals, not the lines' sums
        row->setTotalAmount(dto->totalAmount());
        row->pSellItemModel()->update(std::move(lines));
        rows.append(row);
    }
    resetRows(std::move(rows));
}
