#pragma once

#include "common/ObjectRowModel.h"
#include "common/RowListModel.h"
#include "dto/orders/StockSalesRecords.h"
#include "serializer/OrvProperty.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVector>

// One line of a sales summary, or a group's total row (isParent).
struct sell_sum_item_struct
{
    QString itemName;
    QString unit;
    QString statusVal;
    QString createTime;
    QString cardNo;
    QString roomNo;
    QString staffNo;
    QString staffName;
    double num = 0;
    double price = 0;
    double amount = 0;
    bool isParent = false;
};

// The lines of one summary block.
class SellSumItemModel : public orv::RowListModel<sell_sum_item_struct>
{
    Q_OBJECT

public:
    enum Roles {
        ItemNameRole = 1,
        UnitRole,
        NumRole,
        PriceRole,
        AmountRole,
        CreateTimeRole,
        DataNoRole,
        StaffNoRole,
        StaffNameRole,
    };

    explicit SellSumItemModel(QObject *parent = nullptr);

    // One record per non-null line, in order; a reset.
    void update(const QList<SellSumItemDto *> &list);
    void update(QVector<sell_sum_item_struct> records) { resetRows(std::move(records)); }
    QList<sell_sum_item_struct> getAll() const { return rows().toList(); }

    static sell_sum_item_struct record(const SellSumItemDto &line);
};

// One block of a sales summary: a department or area with the server's totals and its lines.
class SellSumAreaVm : public QObject
{
    Q_OBJECT
    ORV_PROPERTY(QString, areaName, setAreaName)
    ORV_PROPERTY(double, totalNum, setTotalNum)
    ORV_PROPERTY(double, totalAmount, setTotalAmount)
    ORV_MODEL(SellSumItemModel, pSellItemModel)

public:
    explicit SellSumAreaVm(QObject *parent = nullptr);
};

// A sales summary, one row object per block. A grouped block is flattened: each group's lines,
// then a total row of just those lines. Rows that leave go with deleteLater(), as a dialog's
// views may still hold their line models.
class SellSumModel : public orv::ObjectRowModel<SellSumAreaVm>
{
    Q_OBJECT

public:
    enum Roles { AreaNameRole = 1, TotalNumRole, TotalAmountRole, OrderListRole };

    explicit SellSumModel(QObject *parent = nullptr);

    // Replaces every block; a summary with neither lines nor groups gives none. One reset.
    void update(const QList<SellSumDto *> &list);
    QList<SellSumAreaVm *> getAll() const { return rows().toList(); }
};
