#include "modules/module3/DownServerVm.h"

#include "app/Ask.h"
#include "app/BusyScope.h"
#include "common/MyMessage.h"
#include "net/GlobalConfig.h"
#include "printing/PosPrint.h"
#include "services/Bda02Service.h"

#include <QLoggingCategory>
#include <QPointer>

namespace {
const QString kRightAdd = QStringLiteral("990406");
const QString kRightChange = QStringLiteral("990410");
const QString kRightRefund = QStringLiteral("990411");
const QString kRightCard = QStringLiteral("990409");
const QString kRightType = QStringLiteral("990420");
const QString kRightStop = QStringLiteral("990403");

bool hasRight(const QString &code)
{
    return GlobalConfig::getInstance()->isHaveAuth(code);
}
} // namespace

DownServerVm::DownServerVm(QObject *parent)
    : QObject(parent)
    , m_printer([](int kind, const QVariant &record) { PosPrint::getInstance()->print(kind, record, "", ""); })
{
    Module3Vm::registerListTypes();
    setIsAddEnabled(hasRight(kRightAdd));
    setIsChgEnabled(hasRight(kRightChange));
    setIsRefundEnabled(hasRight(kRightRefund));
    setIsCardEnabled(hasRight(kRightCard));
    setIsTypeEnabled(hasRight(kRightType));
    setIsStopEnabled(hasRight(kRightStop));
    const int columns = GlobalConfig::getInstance()->jsItemCount;
    if (columns > 5)
        setItemColumns(columns);
    pTypeModel()->update(ServerTypeModel::clockTypes());
}

void DownServerVm::init(StaffDetailDto *staff, const QList<ServerItemDto *> &items,
                        const QList<OnServerItemDto *> &running)
{
    if (!staff)
        return;
    setStaffNo(staff->staffNo());
    setStaffName(staff->name());
    setCardNo(staff->cardNo());
    setRoomNo(staff->roomNo());
    setIsSelectedItem(false);
    setSurplus(static_cast<int>(staff->leftMins()));

    pServerModel()->upate(orv::serverTiles(items));

    QList<on_server_struct> lines;
    for (const OnServerItemDto *item : running) {
        on_server_struct line;
        line.orderId = item->orderId();
        line.itemId = item->itemCode();
        line.itemName = item->itemName();
        line.typeName = item->pzModeVal();
        line.price = item->price();
        line.times = item->timeMins();
        line.unit = item->unit();
        line.orderStatus = item->orderStatus();
        line.isVisRefund = item->orderStatus() != QLatin1String("2");
        lines.append(line);
    }
    // With added clocks, the clock that was started cannot be refunded.
    if (lines.size() > 1)
        lines.first().isVisRefund = false;
    pOnServerModel()->upate(lines);

    m_pzMode = staff->pzMode();
    pTypeModel()->checkType(staff->pzMode());
}

void DownServerVm::onChecked(int index)
{
    pOnServerModel()->onChecked(index);
    setIsSelectedItem(true);
}

void DownServerVm::updateStaffInfo()
{
    // A spoiled reply keeps the page as it is (and says so); a refusal closes it.
    bool spoiled = false;
    auto res = orv::ask(
        this,
        [&] {
            GetStaffInfo *got =
                Bda02Service::getInstance()->getStaffInfo({{QStringLiteral("staffNo"), staffNo()}});
            spoiled = got->isSpoiled();
            return got;
        },
        orv::AskOptions().requireData().orElse([this, &spoiled] {
            if (!spoiled)
                emit onCloseSignal();
        }));
    if (!res)
        return;
    const StaffDetailInfoDto *info = res->data();
    if (!info || !info->staffInfo()) {
        MyMessage::getInstance()->ShowError(QStringLiteral("未找到工号【%1】信息").arg(staffNo()));
        emit onCloseSignal();
        return;
    }
    if (!Module3Vm::isServing(info->staffInfo()->workStatus())) {
        MyMessage::getInstance()->ShowError(QStringLiteral("当前技师状态发生变化"));
        emit onCloseSignal();
        return;
    }
    init(info->staffInfo(), info->serverItem(), info->itemList());
}

template<class Call>
void DownServerVm::change(const QString &right, const QString &okText, Call call)
{
    if (!hasRight(right))
        return;
    orv::BusyScope busy(this, &DownServerVm::isEnabled, &DownServerVm::setIsEnabled);
    if (!busy)
        return;
    auto res = orv::ask(this, call);
    if (!res)
        return;
    updateStaffInfo();
    MyMessage::getInstance()->showOk(okText);
}

void DownServerVm::addServer(const QString &itemId, int num)
{
    const QJsonObject body{{QStringLiteral("staffNo"), staffNo()},
                           {QStringLiteral("itemCode"), itemId},
                           {QStringLiteral("num"), num > 0 ? num : 1}};
    change(kRightAdd, QStringLiteral("加钟成功"), [&] { return Bda02Service::getInstance()->addServer(body); });
}

void DownServerVm::changeServer(const QString &itemId)
{
    if (!hasRight(kRightAdd) || !hasRight(kRightChange) || !isEnabled())
        return;
    QString orderId;
    for (const on_server_struct &line : pOnServerModel()->getAll()) {
        if (line.isChecked) {
            orderId = line.orderId;
            break;
        }
    }
    if (orderId.isEmpty()) {
        MyMessage::getInstance()->ShowError(QStringLiteral("请先选择需要换钟的项目"));
        return;
    }
    const QJsonObject body{{QStringLiteral("orderId"), orderId},
                           {QStringLiteral("itemCode"), itemId},
                           {QStringLiteral("staffNo"), staffNo()}};
    change(kRightChange, QStringLiteral("换钟成功"), [&] { return Bda02Service::getInstance()->changeServer(body); });
}

void DownServerVm::chargeBack(const QString &orderId)
{
    const QJsonObject body{{QStringLiteral("staffNo"), staffNo()}, {QStringLiteral("orderId"), orderId}};
    change(kRightRefund, QStringLiteral("退钟成功"), [&] { return Bda02Service::getInstance()->chargeBack(body); });
}

void DownServerVm::chgHandCard(const QString &cardNo)
{
    const QJsonObject body{{QStringLiteral("staffNo"), staffNo()}, {QStringLiteral("cardNo"), cardNo}};
    change(kRightCard, QStringLiteral("操作成功"), [&] { return Bda02Service::getInstance()->changeCard(body); });
}

void DownServerVm::chgAssignType(int index)
{
    if (!pTypeModel()->hasRow(index))
        return;
    const QString newType = pTypeModel()->getAll().at(index).typeId;
    if (newType == m_pzMode)
        return;   // the type in force: nothing to change
    const QJsonObject body{{QStringLiteral("newType"), newType}, {QStringLiteral("staffNo"), staffNo()}};
    change(kRightType, QStringLiteral("更换成功"), [&] { return Bda02Service::getInstance()->chgAssignType(body); });
}

end_server_print_struct DownServerVm::voucher(const EndServerDto &summary)
{
    end_server_print_struct record;
    record.techNo = summary.staffNo();
    record.roomNo = summary.roomNo();
    record.cardNo = summary.cardNo();
    record.surplusMinutes = summary.surplus();
    bool first = true;
    for (const EndServerItemDto *item : summary.list()) {
        js_item_struct line;
        line.itemName = item->itemName();
        line.clockText = first ? item->pzModeVal() : QStringLiteral("加钟");
        line.qty = static_cast<int>(item->qty());
        line.amount = item->amount();
        line.startTime = item->sTime();
        line.endTime = item->eTime();
        record.items.append(line);
        first = false;
    }
    record.operNo = summary.staffNo();
    return record;
}

// The stop was sent and got no answer: the clock may be stopped. The technician is loaded again:
// no longer serving means stopped (the screen closes, the voucher was not printed); still serving
// means the stop did not happen and the page shows the clock as it runs.
bool DownServerVm::recheckUnknownStop()
{
    QPointer<DownServerVm> self(this);
    auto res = orv::ask(this, [&] {
        return Bda02Service::getInstance()->getStaffInfo({{QStringLiteral("staffNo"), staffNo()}});
    });
    if (!self)
        return false;
    const StaffDetailInfoDto *info = res ? res->data() : nullptr;
    if (!info || !info->staffInfo()) {
        MyMessage::getInstance()->ShowError(
            QStringLiteral("停钟结果未知，工单未打印，请核对技师%1的状态").arg(staffNo()));
        return false;
    }
    if (Module3Vm::isServing(info->staffInfo()->workStatus())) {
        init(info->staffInfo(), info->serverItem(), info->itemList());
        MyMessage::getInstance()->ShowError(QStringLiteral("技师%1仍在上钟，未停钟，可重新停钟").arg(staffNo()));
        return false;
    }
    qWarning().noquote() << "clock of" << staffNo() << "stopped after a stop without an answer: no voucher printed";
    MyMessage::getInstance()->ShowError(QStringLiteral("技师%1已停钟，工单未打印").arg(staffNo()));
    return true;
}

bool DownServerVm::stopServer()
{
    if (!hasRight(kRightStop))
        return false;
    end_server_print_struct record;
    bool hasVoucher = false;
    QPointer<DownServerVm> self(this);
    bool outcomeUnknown = false;
    {
        orv::BusyScope busy(this, &DownServerVm::isEnabled, &DownServerVm::setIsEnabled);
        if (!busy)
            return false;
        auto res = orv::ask(this, [&] {
            EndServer *sent = Bda02Service::getInstance()->endServer({{QStringLiteral("staffNo"), staffNo()}});
            outcomeUnknown = sent->isOutcomeUnknown();
            return sent;
        });
        if (!res && self && outcomeUnknown)
            return recheckUnknownStop();   // still busy meanwhile
        if (!res)
            return false;
        const EndServerDto *summary = res->data();
        if (summary) {
            record = voucher(*summary);
            hasVoucher = true;
        }
        MyMessage::getInstance()->showOk(QStringLiteral("停钟成功"));
    }   // the page is free again before the voucher prints
    if (!hasVoucher) {
        // The clock is stopped; only the voucher is missing.
        qWarning("stop of a service clock answered without a summary: no voucher printed");
        return true;
    }
    const int copies = PosPrint::voucherCopies(GlobalConfig::getInstance()->stopServerPrintCount);
    for (int i = 0; i < copies; ++i)
        m_printer(13, QVariant::fromValue(record));
    return true;
}
