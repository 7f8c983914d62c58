/*
 * Backs the two line lists of an order: the lines being entered, which can be edited, and the
 * lines already ordered, which are only rebuilt whole from the server's records. Free helpers
 * check a typed quantity, recognise weight units and build the texts that the models' roles show.
 * The roles compute names, amounts and tastes from the row at each read, so an edit has no second
 * copy to update. A refund line carries a negative quantity throughout, and the step methods keep
 * it below zero.
 */
#include "modules/module2/OrderLineModels.h"

#include "common/Figures.h"
#include "dto/orders/OrderRecords.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>

// Gives the message to show when the quantity is refused, or an empty string when it is accepted.
// `*qty` is written only on acceptance, so a refusal leaves the caller's value as it was.
QString orv::typedQty(double typed, bool weighed, double *qty)
{
    const double value = orv::roundQty(typed);
    // The test is on the rounded value, so a typed figure that rounds to 0 is refused too;
    // isfinite stops infinity, which would pass the comparison with 0.
    if (!std::isfinite(typed) || !(value > 0))
        return QStringLiteral("数量必须大于0");
    if (value > std::numeric_limits<int>::max())   // beyond what any line is booked in
        return QStringLiteral("数量超出范围");
    // 2.5 passes on a weighed line and is refused on a counted one; 2.0 passes on both.
    if (!weighed && value != std::floor(value))
        return QStringLiteral("该项目按整数数量录入，请输入整数");
    *qty = value;
    return QString();
}

bool orv::isWeightUnit(const QString &unit)
{
    static const QStringList weights{QStringLiteral("kg"), QStringLiteral("g"),    QStringLiteral("斤"),
                                     QStringLiteral("两"), QStringLiteral("公斤"), QStringLiteral("千克"),
                                     QStringLiteral("克"), QStringLiteral("lb")};
    return weights.contains(unit.trimmed(), Qt::CaseInsensitive);
}

// With isJsxm "1", mode "1" and added true, a name gains "[点]·加". An empty mode returns the bare
// name, even for an added line.
QString orv::clockMarkedName(const QString &name, const QString &isJsxm, const QString &mode, bool added)
{
    if (isJsxm != QLatin1String("1") || mode.isEmpty())
        return name;
    static const QStringList marks{QStringLiteral("[轮]"), QStringLiteral("[点]"), QStringLiteral("[选]"),
                                   QStringLiteral("[捡]")};
    QString shown = name;
    bool ok = false;
    const int code = mode.toInt(&ok);
    // The mode is an index into marks and must be a single character: "01" parses as 1 yet gets no
    // mark, and "7" is past the end. Either can still get the "·加" below.
    if (ok && mode.size() == 1 && code >= 0 && code < marks.size())
        shown += marks.at(code);
    if (added)
        shown += QStringLiteral("·加");
    return shown;
}

QString tasteText(const QVariantList &tagIds)
{
    QStringList names;
    for (const QVariant &group : tagIds) {
        const QVariantMap map = group.toMap();
        // Entries that are not maps, or have no "tags" key, add nothing to the text.
        if (group.canConvert<QVariantMap>() && map.contains(QStringLiteral("tags"))) {
            for (const QVariant &tag : map.value(QStringLiteral("tags")).toList())
                names << tag.toMap().value(QStringLiteral("name")).toString();
        }
    }
    // between the tastes only: "半糖", "少冰/少糖"
    return names.join(QLatin1Char('/'));
}

NewItemModel::NewItemModel(QObject *parent)
    : RowListModel({{ItemNameRole, "itemName",
                     [](const new_item_struct &r) {
                         return QVariant(
                             orv::clockMarkedName(r.itemName, r.isJsxm, r.serviceType, r.isAdd == 1));
                     }},
                    {NumRole, "num", orv::field(&new_item_struct::num)},
                    {PriceRole, "price", orv::field(&new_item_struct::price)},
                    {AmountRole, "amount",
                     [](const new_item_struct &r) { return QVariant(orv::lineMoney(r.num, r.price)); }},
                    {StaffNoRole, "staffNo", orv::field(&new_item_struct::staffNo)},
                    {StatusRole, "status", orv::field(&new_item_struct::status)},
                    {SellFlgRole, "sellFlg", orv::field(&new_item_struct::sellFlg)},
                    {DepartNameRole, "departName", orv::field(&new_item_struct::departName)},
                    {UnconfirmedRole, "unconfirmed", orv::field(&new_item_struct::unconfirmed)},
                    {IsWeighedRole, "isWeighed",
                     [](const new_item_struct &r) { return QVariant(r.isWeighed == QLatin1String("1")); }},
                    {TasteRole, "taste", [](const new_item_struct &r) { return QVariant(tasteText(r.tagIds)); }}},
                   parent)
{
}

void NewItemModel::deleteItem(int index)
{
    if (index >= m_rows.size())
        return;
    if (index < 0) {
        refresh();   // a negative index only makes the views read the lines again
        return;
    }
    removeRowAt(index);
}

// The new line goes on top, so every line already there moves down by one and an index taken
// before the call is out of date.
void NewItemModel::add(const new_item_struct &line)
{
    insertRowAt(0, line);
}

int NewItemModel::unsavedCount() const
{
    return int(std::count_if(m_rows.begin(), m_rows.end(),
                             [](const new_item_struct &line) { return !line.unconfirmed; }));
}

// Sums the same lineMoney figures the amount role shows. Negative refund lines lower the total,
// and the marked lines that unsavedCount leaves out are counted here.
double NewItemModel::getAmount() const
{
    double amount = 0;
    for (const new_item_struct &line : m_rows)
        amount += orv::lineMoney(line.num, line.price);
    return orv::roundMoney(amount);
}

// Written straight into the row without telling the views: the remark is not among this model's
// roles.
void NewItemModel::setRemark(int index, const QString &remark)
{
    if (hasRow(index))
        m_rows[index].remark = remark;
}

// Stores the number as given, with no check of sign, range or whole number. The caller passes a
// checked quantity, negative for a refund line.
void NewItemModel::changeNum(int index, double num)
{
    updateRow(index, [num](new_item_struct &line) { line.num = num; });
}

namespace {
// Shared by addNum and subNum, which refuse weighed lines because their whole-number steps would
// lose the weight: 0.35 plus 1 would be cut to 1.
const QString kWeighedKeys = QStringLiteral("称重项目按重量录入，请点击数量输入重量");
}   // namespace

// Returns the text to show when the step is refused; empty when the line was changed or the index
// has no row.
QString NewItemModel::addNum(int index, int n)
{
    if (!hasRow(index))
        return QString();
    if (m_rows.at(index).isWeighed == QLatin1String("1"))
        return kWeighedKeys;
    updateRow(
        index,
        [n](new_item_struct &line) {
            double num = std::trunc(line.num + n);
            // Adding to a refund line refunds less: -3 becomes -2, but -1 plus 1 gives 0 and is
            // put back to -1, so it never turns into a sale.
            if (line.status == LineStatus::Refund && num >= 0)
                num = -1;
            line.num = num;
        },
        orv::Notify::Reset);
    return QString();
}

QString NewItemModel::subNum(int index, int n)
{
    if (!hasRow(index))
        return QString();
    if (m_rows.at(index).isWeighed == QLatin1String("1"))
        return kWeighedKeys;
    updateRow(
        index,
        [n](new_item_struct &line) {
            double num = std::trunc(line.num - n);
            // Subtracting from a refund line refunds more, down to minNum: with minNum -2.5, a
            // step from -2 gives -3 and is set to -2, the last whole number within the limit.
            if (line.status == LineStatus::Refund) {
                if (num < line.minNum)
                    num = std::trunc(line.minNum);
            } else if (num <= 0) {
                // Other lines stop at 1; stepping down does not remove a line, deleteItem does.
                num = 1;
            }
            line.num = num;
        },
        orv::Notify::Reset);
    return QString();
}

void NewItemModel::giveFreeItem(int index)
{
    updateRow(
        index,
        [](new_item_struct &line) {
            // The else matters: two separate tests would turn a normal line into a gift and
            // straight back. A refund line keeps its status.
            if (line.status == LineStatus::Normal)
                line.status = LineStatus::Gift;
            else if (line.status == LineStatus::Gift)
                line.status = LineStatus::Normal;
        },
        orv::Notify::Reset);
}

OldItemModel::OldItemModel(QObject *parent)
    : RowListModel({{ItemNameRole, "itemName",
                     [](const old_item_struct &r) {
                         return QVariant(orv::clockMarkedName(r.itemName, r.isJsxm, r.pzMode,
                                                              r.workMode == QLatin1String("1")));
                     }},
                    {NumRole, "num", orv::field(&old_item_struct::num)},
                    {PriceRole, "price", orv::field(&old_item_struct::price)},
                    {AmountRole, "amount",
                     [](const old_item_struct &r) { return QVariant(orv::lineMoney(r.num, r.price)); }},
                    {StaffNoRole, "staffNo", orv::field(&old_item_struct::staffNo)},
                    {StatusRole, "status", orv::field(&old_item_struct::status)},
                    {ItemIdRole, "itemId", orv::field(&old_item_struct::itemId)},
                    {AreaNameRole, "areaName", orv::field(&old_item_struct::departName)},
                    {OrderIdRole, "orderId", orv::field(&old_item_struct::orderId)},
                    {IsPackTicketRole, "isPackTicket", orv::field(&old_item_struct::isPackTicket)},
                    {CreateTimeRole, "createTime", orv::field(&old_item_struct::createTime)},
                    {ServerTypeRole, "serverType", orv::field(&old_item_struct::serverType)}},
                   parent)
{
}

QString OldItemModel::shortTime(QString time)
{
    for (const char *year : {"2025-", "2026-", "2027-", "2028-"})
        time.remove(QLatin1String(year), Qt::CaseSensitive);
    return time;
}

// Copies the values out of the records, so the rows do not depend on them afterwards. Null records
// are skipped, so a row's index can differ from its place in `list`.
void OldItemModel::update(const QList<OldOrderItemDto *> &list, const QSet<QString> &weighedItems)
{
    QVector<old_item_struct> next;
    next.reserve(list.size());
    for (const OldOrderItemDto *dto : list) {
        if (!dto)
            continue;
        old_item_struct line;
        line.itemId = dto->itemCode();
        line.itemName = dto->itemName();
        line.price = dto->price();
        line.num = dto->qty();
        line.status = 1;
        line.staffNo = dto->staffNo();
        line.orderId = dto->orderId();
        line.departNo = dto->departNo();
        line.departName = dto->departName();
        line.isPackTicket = !dto->pkgCode().isEmpty();
        line.createTime = shortTime(dto->createTime());
        // The full time is kept beside createTime, whose year shortTime may have removed.
        line.orderedAt = dto->createTime();
        line.isJsxm = dto->isJsxm();
        line.pzMode = dto->pzMode();
        line.workMode = dto->workMode();
        line.unit = dto->unit();
        // Either sign is enough: a weight unit on the line itself, or an item code the caller
        // knows as weighed when the unit does not tell.
        line.isWeighed = orv::isWeightUnit(line.unit) || weighedItems.contains(line.itemId);
        next.append(line);
    }
    resetRows(std::move(next));
}
