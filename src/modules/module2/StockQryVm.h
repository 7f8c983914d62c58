#pragma once

#include "app/BaseObject.h"
#include "modules/module2/StockModels.h"
#include "serializer/OrvProperty.h"

#include <QString>

// The department stock page: the operator picks departments among the work areas, queries their
// stock and prints it as the stock report. It takes no card swipes.
class StockQryVm : public BaseObject
{
    Q_OBJECT
    ORV_PROPERTY_INIT(bool, hideZero, setHideZeroFlag, true)
    ORV_PROPERTY(bool, isBtnEnabled, setIsBtnEnabled)   // a department selected and no query running
    ORV_PROPERTY(int, selectedCount, setSelectedCount)
    ORV_PROPERTY(int, totalCount, setTotalCount)
    ORV_PROPERTY(QString, staffNo, setStaffNo)
    ORV_PROPERTY(QString, staffName, setStaffName)
    ORV_MODEL(StockSelectModel, pSelectModel)
    ORV_MODEL(DepartStockModel, pStockModel)
    // The result as one list of heads and lines, for the page's single list view.
    ORV_MODEL(StockLineModel, pStockLines)

public:
    Q_INVOKABLE explicit StockQryVm(QObject *parent = nullptr);

    Q_INVOKABLE void init();
    Q_INVOKABLE void selectDepart(int index);
    Q_INVOKABLE void selectAll();
    Q_INVOKABLE void query();
    Q_INVOKABLE void print();
    Q_INVOKABLE void setHideZero(bool hide) { setHideZeroFlag(hide); }
    Q_INVOKABLE int getSelectedCount() const { return pSelectModel()->selectedCount(); }
    Q_INVOKABLE QString getHiddenTip() const;

private:
    // The report of the rows shown; its remark describes the query that produced them.
    QVariant printRecord() const;
    void initArea();
    void takeSelection();

    // Whether the rows shown left out zero-stock lines: the receipt says what it prints, even
    // when the switch has moved since.
    bool m_shownHideZero = true;
};
