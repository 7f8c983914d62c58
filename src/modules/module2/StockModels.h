#pragma once

#include "common/ObjectRowModel.h"
#include "common/RecordListModel.h"
#include "common/RowListModel.h"
#include "dto/orders/StockSalesRecords.h"
#include "net/AreaTypeStruct.h"
#include "serializer/OrvProperty.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVector>

// One department the stock page offers.
struct stock_select_row
{
    QString areaId;
    QString areaName;
    bool isSelected = false;
};

// The departments to choose from: the operator's work areas, any number selected. The three stock
// models announce their count after every reset (refresh() included), as the page redraws on it.
class StockSelectModel : public orv::RowListModel<stock_select_row>
{
    Q_OBJECT

public:
    using select_area_struct = stock_select_row;
    enum Roles { AreaNameRole = 1, AreaIdRole, IsSelectedRole };

    explicit StockSelectModel(QObject *parent = nullptr);

    // One unselected row per work area, in order; a reset.
    void update(const QList<area_type_struct> &list);
    // The codes of the selected rows, in row order.
    QList<QString> selectedIds() const;
    int selectedCount() const;
    bool hasSelected() const { return selectedCount() > 0; }
    void setAllSelected(bool selected);
    // Flips one row; an index outside the rows does nothing.
    void toggle(int index);
};

// The stock lines of one department: owned deep copies of the server's lines.
class StockItemModel : public orv::RecordListModel<DepartStockItemDto>
{
    Q_OBJECT

public:
    enum Roles { CodeRole = 1, NameRole, NumRole, AmountRole, UnitRole };

    explicit StockItemModel(QObject *parent = nullptr);

    // Copies of the non-null lines, in order; a reset.
    void update(const QList<DepartStockItemDto *> &list) { resetRows(list); }
    QList<DepartStockItemDto *> getAll() const { return rows().toList(); }
};

// One department of a stock result, with its lines.
class DepartStockVm : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, departNo, setDepartNo)
    ORV_PROPERTY(QString, departName, setDepartName)
    ORV_PROPERTY(int, itemCount, setItemCount)
    ORV_PROPERTY(int, warnCount, setWarnCount)   // lines below zero
    ORV_MODEL(StockItemModel, pStockItemModel)

public:
    explicit DepartStockVm(QObject *parent = nullptr);
};

// A stock result, one row object per department. Rows that leave go with deleteLater(), as the
// page's views may still hold their line models.
class DepartStockModel : public orv::ObjectRowModel<DepartStockVm>
{
    Q_OBJECT

public:
    enum Roles { DepartNoRole = 1, DepartNameRole, ItemCountRole, WarnCountRole, ItemListRole };

    explicit DepartStockModel(QObject *parent = nullptr);

    // One row per non-null department, its lines copied; one reset.
    void update(const QList<DepartStockDto *> &list);
    QList<DepartStockVm *> getAll() const { return rows().toList(); }
    int totalCount() const;
    int totalWarnCount() const;
};

// The stock result as one list of department heads, each followed by its lines, so a view
// creates delegates only for what it shows. Follows every reset of the department model.
class StockLineModel : public orv::ListModelBase
{
    Q_OBJECT

public:
    enum Roles {
        IsHeadRole = 1,
        DepartNameRole,
        ItemCountRole,
        WarnCountRole,
        CodeRole,
        NameRole,
        NumRole,
        UnitRole,
    };

    explicit StockLineModel(QObject *parent = nullptr);

    void setSource(DepartStockModel *source);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    void rebuild();

    struct Entry
    {
        DepartStockVm *depart;
        int line;   // -1: the department's head
    };
    DepartStockModel *m_source = nullptr;
    QVector<Entry> m_entries;
};
