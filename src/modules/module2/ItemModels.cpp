/*
 * Fills the category chips and item tiles from server records and answers which chip is marked and
 * which tile was touched. Selecting a category marks its chip here, then Module2Vm fetches that
 * category's items and passes them to the grid. Dialogs may stay open between a touch and the
 * adding of the line, so a touched tile is looked up again by its code rather than trusted to its
 * old position.
 */
#include "modules/module2/ItemModels.h"

#include "dto/orders/ItemRecords.h"

ItemTypeModel::ItemTypeModel(QObject *parent)
    : RowListModel({{TypeNameRole, "typeName", orv::field(&Item_Type_struct::typeName)},
                    {TypeIdRole, "typeId", orv::field(&Item_Type_struct::typeId)},
                    {CheckedRole, "checked", orv::field(&Item_Type_struct::checked)}},
                   parent)
{
}

void ItemTypeModel::update(const QList<ItemTypeDto *> &list)
{
    QVector<Item_Type_struct> next;
    next.reserve(list.size());
    // Marks are read from the current rows, so this has to happen before the reset below replaces
    // them.
    const bool sameLength = list.size() == m_rows.size();
    for (int i = 0; i < list.size(); ++i) {
        Item_Type_struct row;
        if (sameLength)
            row.checked = m_rows.at(i).checked;
        // A null entry still takes a row, blank but for its mark, so row positions match the
        // server's list.
        if (const ItemTypeDto *type = list.at(i)) {
            row.typeName = type->name();
            row.typeId = type->code();
        }
        next.append(row);
    }
    resetRows(std::move(next));
}

// An empty code marks the rows whose code is empty, such as those made from null entries.
void ItemTypeModel::onChecked(const QString &typeId)
{
    updateRows([&typeId](QVector<Item_Type_struct> &rows) {
        for (Item_Type_struct &row : rows)
            row.checked = row.typeId == typeId;
    });
}

QString ItemTypeModel::checkedId() const
{
    for (const Item_Type_struct &row : m_rows) {
        if (row.checked)
            return row.typeId;
    }
    return QString();
}

ItemModel::ItemModel(QObject *parent)
    : RowListModel({{ItemNameRole, "itemName", orv::field(&item_struct::itemName)},
                    {ItemIdRole, "itemId", orv::field(&item_struct::itemId)},
                    {PriceRole, "price", orv::field(&item_struct::price)},
                    {UnitRole, "unit", orv::field(&item_struct::unit)},
                    {ItemTypeRole, "itemType", orv::field(&item_struct::itemType)},
                    {ImgRole, "img", orv::field(&item_struct::img)},
                    {WorkKindRole, "workKind", orv::field(&item_struct::workKind)},
                    {IsTempRole, "isTemp", orv::field(&item_struct::isTemp)},
                    {IsJsxmRole, "isJsxm", orv::field(&item_struct::isJsxm)},
                    {IsMethodRole, "isMethod", orv::field(&item_struct::isMethod)},
                    {DepartsRole, "departs", orv::field(&item_struct::departs)},
                    {IsWeighedRole, "isWeighed", orv::field(&item_struct::isWeighed)}},
                   parent)
{
}

item_struct ItemModel::fromDto(const ItemDto &item)
{
    item_struct row;
    row.itemId = item.code();
    row.itemName = item.name();
    row.price = item.price();
    row.itemType = item.itemType();
    row.unit = item.unit();
    row.img = item.img().isEmpty() ? QString::fromLatin1(kEmptyImage) : item.img();
    row.isDeskNo = item.isDeskNo();
    row.workKind = item.kind();
    row.isTemp = item.isTemp();
    row.isJsxm = item.isJsxm();
    row.isMethod = item.isMethod();
    row.isWeighed = item.isWeighed();
    row.departs = item.departments();
    return row;
}

void ItemModel::update(const QList<ItemDto *> &list)
{
    QVector<item_struct> next;
    next.reserve(list.size());
    for (const ItemDto *item : list) {
        // Null entries take no tile, so later tiles move up: of A, null, B the last one sits at
        // row 1.
        if (item)
            next.append(fromDto(*item));
    }
    refreshRows(std::move(next), orv::EmptyToEmpty::Nothing);
}

int ItemModel::indexOf(const QString &itemId) const
{
    // With duplicate codes the first tile wins.
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).itemId == itemId)
            return i;
    }
    return -1;
}

ItemModel::Picked ItemModel::picked(int index, const QVariantMap &record) const
{
    Picked picked;
    picked.itemId = record.value(QStringLiteral("itemId")).toString();
    // A code that is no longer in the grid gives -1 and does not fall back to `index`, where
    // another item may now sit. The caller then gets the code with a default item and `listed`
    // false.
    const int at = picked.itemId.isEmpty() ? index : indexOf(picked.itemId);
    picked.listed = hasRow(at);
    picked.item = row(at);
    // Without a code in the record the tile supplies it; outside the grid it stays empty, and
    // addNewItem then adds nothing.
    if (picked.itemId.isEmpty())
        picked.itemId = picked.item.itemId;
    return picked;
}
