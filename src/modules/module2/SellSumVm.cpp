/*
 * Drives the sales summary dialogs from the choice of period to the printed report. Construction
 * fills in the current business day and the work areas; query() has request() check the fields and
 * build the request, then replaces the blocks with the reply. print() works only from the blocks
 * already in the model and doesn't ask the server again. The two share the remembered period,
 * which changes only together with the rows, so a refused or failed query leaves both as they
 * were.
 */
#include "modules/module2/SellSumVm.h"

#include "app/Ask.h"
#include "app/BusyScope.h"
#include "common/MyMessage.h"
#include "dto/system/SysConfigDto.h"
#include "dto/system/UserDto.h"
#include "net/GlobalConfig.h"
#include "printing/PosPrint.h"
#include "printing/PrintRecords.h"
#include "services/Bca01Service.h"

#include <QTime>

namespace {
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
// The department summary's right, the one that offers its button.
const QString kDepartRight = QStringLiteral("990207");

// A function-local static, so the clock exists from its first use, whatever the order in which
// other statics are set up. An empty function tests false, which makes now() fall back to the
// system time.
SellSumVm::Clock &clockSource()
{
    static SellSumVm::Clock source;
    return source;
}

QDateTime now()
{
    return clockSource() ? clockSource()() : QDateTime::currentDateTime();
}

QString operatorNo()
{
    const UserDto *user = GlobalConfig::getInstance()->userInfo();
    return user ? user->staffNo() : QString();
}
} // namespace

SellSumVm::SellSumVm(QObject *parent)
    : BaseObject(parent)
{
    // The time is read once, so the end of the period and the business day it falls in come from
    // the same instant.
    const QDateTime current = now();
    setEndTime(current.toString(kTimeFormat));
    const SysConfigDto *config = GlobalConfig::getInstance()->sysConfig();
    setStartTime(businessDayStart(current, config ? config->startTime() : QString()).toString(kTimeFormat));
    initArea();
}

void SellSumVm::setClock(Clock clock)
{
    clockSource() = std::move(clock);
}

QDateTime SellSumVm::businessDayStart(const QDateTime &now, const QString &dayStart)
{
    QTime at = QTime::fromString(dayStart, QStringLiteral("HH:mm:ss"));
    if (!at.isValid())
        at = QTime(0, 0);
    // With a day starting at 06:00, 03:00 on the 2nd is before that day's start and gives 06:00 on
    // the 1st; 06:00 exactly already belongs to the new day.
    const QDateTime start(now.date(), at);
    return now < start ? start.addDays(-1) : start;
}

void SellSumVm::initArea()
{
    // The areas are added to the live rows, which the views learn of through refresh(). They are
    // appended, not replaced, so a second call would list them twice.
    pAreaModel()->get().append(GlobalConfig::getInstance()->workAreaList()->toVector());
    pAreaModel()->refresh();
}

QJsonObject SellSumVm::request()
{
    const QDateTime start = QDateTime::fromString(startTime(), kTimeFormat);
    const QDateTime end = QDateTime::fromString(endTime(), kTimeFormat);
    // The times are parsed only for this comparison; the request carries the texts as they stand.
    // Equal limits pass.
    if (end < start) {
        MyMessage::getInstance()->ShowError(QStringLiteral("开始日期不能大于结束日期"));
        return {};
    }
    QJsonObject data{{QStringLiteral("startTime"), startTime()},
                     {QStringLiteral("endTime"), endTime()},
                     {QStringLiteral("isOneItem"), isOneItem() ? 1 : 0},
                     {QStringLiteral("selectLocal"), isLocal()},
                     {QStringLiteral("type"), 1}};
    // A staff number and a department narrow the personal summary together when both are set. The
    // operator's own number goes in only when both are empty, so choosing just a department covers
    // more than the operator's sales.
    if (mode() == 0) {
        if (!staffNo().isEmpty())
            data.insert(QStringLiteral("staffNo"), staffNo());
        if (!areaId().isEmpty())
            data.insert(QStringLiteral("departNo"), areaId());
        if (staffNo().isEmpty() && areaId().isEmpty())
            data.insert(QStringLiteral("staffNo"), operatorNo());
    } else if (mode() == 1) {
        // Any operator opens the personal summary; a department's sales need the right that
        // offers the department summary.
        if (!GlobalConfig::getInstance()->isHaveAuth(kDepartRight)) {
            MyMessage::getInstance()->ShowError(QStringLiteral("无权使用本功能模块"));
            return {};
        }
        if (areaId().isEmpty()) {
            MyMessage::getInstance()->ShowError(QStringLiteral("请选择查询部门"));
            return {};
        }
        data.insert(QStringLiteral("departNo"), areaId());
    }
    data.insert(QStringLiteral("orderType"), 2);
    return data;
}

void SellSumVm::query()
{
    orv::BusyScope busy(this, &SellSumVm::isBtnEnabled, &SellSumVm::setIsBtnEnabled);
    if (!busy)
        return;
    const QJsonObject data = request();
    // An empty object can only mean a refusal, as an accepted request has its fixed keys. The user
    // has already seen the reason.
    if (data.isEmpty())
        return;
    // a spoiled reply keeps the rows shown, so 打印 never prints an empty summary for it
    auto res = orv::ask(
        this, [&] { return Bca01Service::getInstance()->getSumList(data); }, orv::AskOptions().requireData());
    if (!res)
        return;
    pSellSumModel()->update(res->data());
    // Taken from the request that was sent, not from the properties, so the period belongs to the
    // rows just stored.
    m_shownStart = data.value(QStringLiteral("startTime")).toString();
    m_shownEnd = data.value(QStringLiteral("endTime")).toString();
}

void SellSumVm::print()
{
    const QList<SellSumAreaVm *> areas = pSellSumModel()->getAll();
    if (areas.isEmpty())
        return;
    sell_sum_print_struct record;
    // the period the rows were read for, not what the fields hold since
    record.startTime = m_shownStart;
    record.endTime = m_shownEnd;
    record.operNo = operatorNo();
    for (const SellSumAreaVm *area : areas) {
        sell_sum_area_print_struct block;
        block.areaName = area->areaName();
        block.totalQty = area->totalNum();
        block.totalAmount = area->totalAmount();
        // The values are matched to the print line by position, so their order must follow that
        // struct's fields. The name goes out bare, without the card or room number the list shows.
        for (const sell_sum_item_struct &line : area->pSellItemModel()->getAll())
            block.orders.append({line.itemName, QString(), line.num, line.price, line.amount, line.isParent});
        record.areas.append(block);
    }
    PosPrint::getInstance()->print(16, QVariant::fromValue(record), QString(), QString());
}
