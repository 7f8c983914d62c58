/*
 * Holds the stock page's data: the departments to choose from, the result as one object per
 * department with its own lines, and the same result flattened into a single list.
 * DepartStockModel builds its rows with their counts and lines complete and then resets once; that
 * reset makes StockLineModel rebuild its entries. The flat list copies no stock data: its entries
 * point into the department rows, so it is valid only as long as it follows each reset of its
 * source.
 */
#include "modules/module2/StockModels.h"

#include <QMutexLocker>

StockSelectModel::StockSelectModel(QObject *parent)
    : RowListModel({{AreaNameRole, "areaName", orv::field(&stock_select_row::areaName)},
                    {AreaIdRole, "areaId", orv::field(&stock_select_row::areaId)},
                    {IsSelectedRole, "isSelected", orv::field(&stock_select_row::isSelected)}},
                   parent)
{
    setCountOnEveryReset(true);
}

void StockSelectModel::update(const QList<area_type_struct> &list)
{
    QVector<stock_select_row> rows;
    rows.reserve(list.size());
    // Filled by position, id before name. Both are strings, so swapping them would still compile.
    // Each update starts with nothing selected.
    for (const area_type_struct &area : list)
        rows.append({area.areaId, area.areaName, false});
    resetRows(std::move(rows));
}

QList<QString> StockSelectModel::selectedIds() const
{
    QList<QString> ids;
    for (const stock_select_row &row : rows()) {
        if (row.isSelected)
            ids.append(row.areaId);
    }
    return ids;
}

int StockSelectModel::selectedCount() const
{
    int n = 0;
    for (const stock_select_row &row : rows())
        n += row.isSelected ? 1 : 0;
    return n;
}

// All rows change inside one updateRows() call, so views get one reset and not a notice per row.
void StockSelectModel::setAllSelected(bool selected)
{
    updateRows(
        [selected](QVector<stock_select_row> &rows) {
            for (stock_select_row &row : rows)
                row.isSelected = selected;
        },
        orv::Notify::Reset);
}

void StockSelectModel::toggle(int index)
{
    // The base class must be named: this one-argument toggle() hides the base's version that takes
    // the field to flip.
    RowListModel::toggle(index, &stock_select_row::isSelected);
}

// ---------------------------------------------------------------------------------------------

StockItemModel::StockItemModel(QObject *parent)
    : RecordListModel({{CodeRole, "code", [](const DepartStockItemDto &d) { return QVariant(d.code()); }},
                       {NameRole, "name", [](const DepartStockItemDto &d) { return QVariant(d.name()); }},
                       {NumRole, "num", [](const DepartStockItemDto &d) { return QVariant(d.num()); }},
                       {AmountRole, "amount", [](const DepartStockItemDto &d) { return QVariant(d.amount()); }},
                       {UnitRole, "unit", [](const DepartStockItemDto &d) { return QVariant(d.unit()); }}},
                      parent)
{
    setCountOnEveryReset(true);
}

// ---------------------------------------------------------------------------------------------

DepartStockVm::DepartStockVm(QObject *parent)
    : QObject(parent)
{
}

DepartStockModel::DepartStockModel(QObject *parent)
    : ObjectRowModel({{DepartNoRole, "departNo", [](const DepartStockVm &d) { return QVariant(d.departNo()); }},
                      {DepartNameRole, "departName", [](const DepartStockVm &d) { return QVariant(d.departName()); }},
                      {ItemCountRole, "itemCount", [](const DepartStockVm &d) { return QVariant(d.itemCount()); }},
                      {WarnCountRole, "warnCount", [](const DepartStockVm &d) { return QVariant(d.warnCount()); }},
                      {ItemListRole, "itemList", orv::objectRole(&DepartStockVm::pStockItemModel)}},
                     parent)
{
    setCountOnEveryReset(true);
}

void DepartStockModel::update(const QList<DepartStockDto *> &list)
{
    QVector<DepartStockVm *> rows;
    for (const DepartStockDto *dto : list) {
        if (!dto)
            continue;
        auto *row = new DepartStockVm;
        row->setDepartNo(dto->departNo());
        row->setDepartName(dto->departName());
        int lines = 0;
        int negative = 0;
        // Null lines are left out of the counts, as they are out of the line model, so itemCount
        // matches its rows. Quantities 5, 0 and -2 give three lines and one warning; zero is not
        // below zero.
        for (const DepartStockItemDto *line : dto->list()) {
            if (!line)
                continue;
            ++lines;
            negative += line->num() < 0 ? 1 : 0;
        }
        // The line model copies the lines itself; it has no view yet, so its reset costs nothing.
        row->pStockItemModel()->update(dto->list());
        row->setItemCount(lines);
        row->setWarnCount(negative);
        rows.append(row);
    }
    // The reset comes last because StockLineModel reads the rows' line models as soon as it is
    // signalled.
    resetRows(std::move(rows));
}

// Adds up the counts stored by update() and doesn't look at the lines again; without rows the
// result is 0.
int DepartStockModel::totalCount() const
{
    int n = 0;
    for (const DepartStockVm *row : rows())
        n += row->itemCount();
    return n;
}

int DepartStockModel::totalWarnCount() const
{
    int n = 0;
    for (const DepartStockVm *row : rows())
        n += row->warnCount();
    return n;
}

// ---------------------------------------------------------------------------------------------

StockLineModel::StockLineModel(QObject *parent)
    : ListModelBase(parent)
{
}

// Null is accepted and empties the list. The old source is disconnected first, or its resets would
// go on triggering rebuilds here.
void StockLineModel::setSource(DepartStockModel *source)
{
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (m_source)
        connect(m_source, &QAbstractItemModel::modelReset, this, &StockLineModel::rebuild);
    // The new source may already hold rows, and no reset would announce those.
    rebuild();
}

void StockLineModel::rebuild()
{
    QVector<Entry> entries;
    if (m_source) {
        for (DepartStockVm *depart : m_source->rows()) {
            // The head goes in even for a department without lines. Departments A with two lines
            // and B with none give (A, -1), (A, 0), (A, 1), (B, -1).
            entries.append({depart, -1});
            const int lines = depart->pStockItemModel()->rowCount();
            for (int i = 0; i < lines; ++i)
                entries.append({depart, i});
        }
    }
    // The entries are built beforehand, so only the exchange takes place inside the reset.
    resetWith([&] { m_entries = std::move(entries); });
}

int StockLineModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: Qt asks with a valid parent for the children of a row, and there are none.
    return parent.isValid() ? 0 : m_entries.size();
}

QVariant StockLineModel::data(const QModelIndex &index, int role) const
{
    if (!isRow(index))
        return QVariant();
    const Entry &e = m_entries.at(index.row());
    // These roles are answered for heads and lines alike, so a line row also knows its
    // department's name and counts.
    switch (role) {
    case IsHeadRole:
        return e.line < 0;
    case DepartNameRole:
        return e.depart->departName();
    case ItemCountRole:
        return e.depart->itemCount();
    case WarnCountRole:
        return e.depart->warnCount();
    default:
        break;
    }
    // A head has no stock line, so the roles below give it empty texts and 0 rather than an
    // invalid value; delegates can bind them on either kind of row.
    const DepartStockItemDto *line = e.line < 0 ? nullptr : e.depart->pStockItemModel()->row(e.line);
    switch (role) {
    case CodeRole:
        return line ? line->code() : QString();
    case NameRole:
        return line ? line->name() : QString();
    case NumRole:
        return line ? line->num() : 0.0;
    case UnitRole:
        return line ? line->unit() : QString();
    default:
        return QVariant();
    }
}

// Delegates bind to these names, so a role added to the enum needs an entry here as well as a case
// in data().
QHash<int, QByteArray> StockLineModel::roleNames() const
{
    return {{IsHeadRole, "isHead"},       {DepartNameRole, "departName"}, {ItemCountRole, "itemCount"},
            {WarnCountRole, "warnCount"}, {CodeRole, "code"},             {NameRole, "name"},
            {NumRole, "num"},             {UnitRole, "unit"}};
}
