/*
 * Lets the operator pick departments, query their stock and print the result. The work areas held
 * by GlobalConfig fill the selection model, and its selected ids go to Bca01Service. The reply
 * replaces the rows of the stock model, which feed both the flat line list and the printed report.
 * The selection count and the enabled flag are copied from the selection model after a change to
 * it, and printing works on the rows already loaded.
 */
#include "modules/module2/StockQryVm.h"

#include "app/Ask.h"
#include "app/BusyScope.h"
#include "common/MyMessage.h"
#include "dto/system/UserDto.h"
#include "net/GlobalConfig.h"
#include "printing/PosPrint.h"
#include "printing/PrintRecords.h"
#include "services/Bca01Service.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>

namespace {
const QString kHiddenTip = QStringLiteral("已隐藏库存为 0 的项目");
} // namespace

StockQryVm::StockQryVm(QObject *parent)
    : BaseObject(parent)
{
    // Without a logged-in user both staff fields keep their initial values, and the report then
    // carries that staff number.
    if (const UserDto *user = GlobalConfig::getInstance()->userInfo()) {
        setStaffNo(user->staffNo());
        setStaffName(user->staffName());
    }
    pStockLines()->setSource(pStockModel());
    initArea();
}

void StockQryVm::init()
{
    initArea();
}

QString StockQryVm::getHiddenTip() const
{
    return kHiddenTip;
}

void StockQryVm::initArea()
{
    pSelectModel()->update(*GlobalConfig::getInstance()->workAreaList());
    pSelectModel()->refresh();
    takeSelection();
}

void StockQryVm::takeSelection()
{
    setSelectedCount(pSelectModel()->selectedCount());
    setIsBtnEnabled(pSelectModel()->hasSelected());
}

void StockQryVm::selectDepart(int index)
{
    // The new selection state is copied to the page properties last, after the toggle.
    pSelectModel()->toggle(index);
    pSelectModel()->refresh();
    takeSelection();
}

void StockQryVm::selectAll()
{
    pSelectModel()->setAllSelected(true);
    takeSelection();
}

void StockQryVm::query()
{
    // The flag covers two cases: nothing is selected, or a query is still running.
    if (!isBtnEnabled())
        return;
    const QList<QString> ids = pSelectModel()->selectedIds();
    if (ids.isEmpty()) {
        MyMessage::getInstance()->ShowError(QStringLiteral("请先选择部门"));
        return;
    }
    orv::BusyScope busy(this, &StockQryVm::isBtnEnabled, &StockQryVm::setIsBtnEnabled);
    // Read once, so the request and the later remark agree even if the switch moves while the
    // reply is awaited.
    const bool hide = hideZero();
    const QJsonObject request{{QStringLiteral("departs"), QJsonArray::fromStringList(ids)},
                              {QStringLiteral("type"), hide ? 0 : 1}};
    auto res = orv::ask(
        this, [&] { return Bca01Service::getInstance()->getDepartStocks(request); },
        orv::AskOptions().requireData());
    if (!res)
        return;   // a failure was shown (the rows stay), or the page is gone
    pStockModel()->update(res->data());
    // Set together with the new rows; a failed query returns earlier and leaves the old rows with
    // their old remark.
    m_shownHideZero = hide;
    setTotalCount(pStockModel()->totalCount());
}

QVariant StockQryVm::printRecord() const
{
    stock_print_struct record;
    record.operNo = staffNo();
    record.queryTime = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // The remark follows the loaded rows, not the switch; it is empty when zero-stock lines were
    // asked for.
    record.remark = m_shownHideZero ? QStringLiteral("备注: ") + kHiddenTip : QString();
    const QList<DepartStockVm *> departs = pStockModel()->getAll();
    record.departCount = departs.size();
    record.itemCount = pStockModel()->totalCount();
    for (const DepartStockVm *depart : departs) {
        stock_depart_print_struct block;
        block.departName = depart->departName();
        block.itemCount = depart->itemCount();
        for (const DepartStockItemDto *line : depart->pStockItemModel()->getAll())
            block.items.append({line->name(), line->code(), line->unit(), line->num()});
        record.departs.append(block);
    }
    return QVariant::fromValue(record);
}

void StockQryVm::print()
{
    if (pStockModel()->getAll().isEmpty()) {
        MyMessage::getInstance()->ShowError(QStringLiteral("没有可打印的库存数据"));
        return;
    }
    PosPrint::getInstance()->print(17, printRecord(), QString(), QString());
}
