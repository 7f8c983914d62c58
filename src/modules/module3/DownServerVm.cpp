/*
 * Runs the page of a technician whose clock is running: adding, changing or refunding a service
 * item, changing the card or clock type, and stopping the clock. An operation tests its right,
 * takes the page's busy flag, sends its request through orv::ask with a pending watch, and on
 * success reads the technician again so the page shows the server's state. If the answer never
 * comes, the check given with the request judges the outcome from later reads. Stopping differs:
 * it prints vouchers instead of reading the page again, and its check closes the page.
 */
#include "modules/module3/DownServerVm.h"

#include "app/Ask.h"
#include "app/BusyScope.h"
#include "common/DlgManager.h"
#include "common/MyMessage.h"
#include "modules/module3/ClockCheck.h"
#include "net/OvertakeMark.h"
#include "net/GlobalConfig.h"
#include "printing/PosPrint.h"
#include "services/Bda02Service.h"

#include <QJsonArray>
#include <QPointer>
#include <QSet>

#include <algorithm>

namespace {
// The constructor turns these into the enabled flags of the buttons, and the operations test them
// again when called, so a flag set at construction is not the sole gate.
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

// Printing goes through the m_printer function, which forwards to PosPrint by default; stopServer
// calls that function and never PosPrint's print directly.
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
    // Only a setting above 5 replaces the default column count: 6 gives six columns, while 5 or 0
    // changes nothing.
    const int columns = GlobalConfig::getInstance()->jsItemCount;
    if (columns > 5)
        setItemColumns(columns);
    pTypeModel()->update(ServerTypeModel::clockTypes());
}

// Fills the page from one read of the technician. updateStaffInfo calls it again after a reload,
// so whatever is set here must bear being set repeatedly. A null staff leaves the page as it was.
void DownServerVm::init(StaffDetailDto *staff, const QList<ServerItemDto *> &items,
                        const QList<OnServerItemDto *> &running)
{
    if (!staff)
        return;
    setStaffNo(staff->staffNo());
    // The watches follow the technician on the page, so this must come after setStaffNo, whose
    // value it reads.
    for (orv::PendingWatch *watch : watches())
        watch->setTarget(staffNo());
    setStaffName(staff->name());
    setCardNo(staff->cardNo());
    setRoomNo(staff->roomNo());
    // The line list is rebuilt below without a checked line, so the selected flag has to drop with
    // it.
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
        // A line in status "2" offers no refund; the first line may lose its refund below as well.
        line.isVisRefund = item->orderStatus() != QLatin1String("2");
        lines.append(line);
    }
    // With added clocks, the clock that was started cannot be refunded.
    if (lines.size() > 1)
        lines.first().isVisRefund = false;
    pOnServerModel()->upate(lines);

    // Kept so that chgAssignType can tell when the chosen type is already in force.
    m_pzMode = staff->pzMode();
    pTypeModel()->checkType(staff->pzMode());
}

void DownServerVm::onChecked(int index)
{
    pOnServerModel()->onChecked(index);
    setIsSelectedItem(true);
}

// Returns false when the read gave no usable reply. True means it was answered, which includes a
// read dropped as overtaken and one that closed the page, so confirmChange still reports the
// change as done in those cases.
bool DownServerVm::updateStaffInfo()
{
    // A spoiled reply keeps the page as it is (and says so); a refusal closes it.
    bool spoiled = false;
    // a reload a check's verdict runs lets the operator's touches through: a change they made
    // meanwhile read the page again after it, and this older read is dropped
    const orv::OvertakeMark mark;
    auto res = orv::ask(
        this,
        [&] {
            GetStaffInfo *got =
                Bda02Service::getInstance()->getStaffInfo({{QStringLiteral("staffNo"), staffNo()}});
            // Copied out here because the failure handler below gets no reply to look at.
            spoiled = got->isSpoiled();
            return got;
        },
        orv::AskOptions().requireData().orElse([this, &spoiled] {
            if (!spoiled)
                emit onCloseSignal();
        }));
    if (!res)
        return false;
    if (mark.overtaken())
        return true;
    // A reply can carry data and still hold no staff record, so both are tested before the work
    // state is read.
    const StaffDetailInfoDto *info = res->data();
    if (!info || !info->staffInfo()) {
        MyMessage::getInstance()->ShowError(QStringLiteral("未找到工号【%1】信息").arg(staffNo()));
        emit onCloseSignal();
        return true;
    }
    // This page is for a running clock; once the technician no longer serves, it closes instead of
    // showing old lines.
    if (!Module3Vm::isServing(info->staffInfo()->workStatus())) {
        MyMessage::getInstance()->ShowError(QStringLiteral("当前技师状态发生变化"));
        emit onCloseSignal();
        return true;
    }
    init(info->staffInfo(), info->serverItem(), info->itemList());
    return true;
}

// After a change the server took: the page's lines are read again; when that read fails the
// success is said with the warning, after the read's own message, never in its place.
void DownServerVm::confirmChange(const QString &okText)
{
    // The page may be destroyed while the read waits, so the pointer is tested before anything
    // more is done.
    const QPointer<DownServerVm> self(this);
    const bool refreshed = updateStaffInfo();
    if (!self)
        return;
    if (refreshed)
        MyMessage::getInstance()->showOk(okText);
    else
        MyMessage::getInstance()->ShowError(QStringLiteral("%1，但列表未更新").arg(okText));
}

// init retargets the watches through this list, so a watch left out would keep its former
// technician.
QList<orv::PendingWatch *> DownServerVm::watches()
{
    return {adding(), changing(), refunding(), carding(), typing(), stopping()};
}

// Shared course of the changes that need no preparation: test the right, take the busy flag, send,
// then confirm. The callers' lambdas capture their locals by reference, so they must be called
// before the caller returns. addServer and stopServer follow the same order on their own.
template<class Call>
void DownServerVm::change(const QString &right, const QString &okText, Call call, orv::PendingWatch &watch,
                          std::function<orv::Outcome()> check)
{
    if (!hasRight(right))
        return;
    orv::BusyScope busy(this, &DownServerVm::isEnabled, &DownServerVm::setIsEnabled);
    // Another operation holds the page, so this one is dropped without a message.
    if (!busy)
        return;
    auto res = orv::ask(this, call, orv::AskOptions().pending(watch, staffNo(), std::move(check)));
    if (!res)
        return;
    // The busy flag is still held here, so the page is read through updateStaffInfo; refreshIfIdle
    // would skip the read.
    confirmChange(okText);
}

// doneText must contain %1, which takes the technician's number: with 12, "技师%1已换钟" becomes
// "技师12已换钟". When the check finds the change done, the page is read again if it is idle.
orv::Outcome DownServerVm::changeCheck(const char *effect, const QString &doneText, const QJsonObject &more)
{
    return orv::clock::changeCheck(staffNo(), orv::clock::changeMemo(effect, doneText.arg(staffNo()), more))
        .whenDone([this] { refreshIfIdle(); });
}

// While an operation holds the page the read is skipped; an operation that changes a line, card or
// type reads the page itself when it succeeds.
void DownServerVm::refreshIfIdle()
{
    // the page shows the clock as the server has it now (the check's verdict runs it as the
    // program's own work: no supervisor is asked, the operator's touches go on meanwhile)
    if (isEnabled())
        updateStaffInfo();
}

// A repeat books more clocks: the running lines are read after the admission, just before the send
// (nothing is sent when they cannot be read), and the check looks for `num` lines of the item that
// were not among them.
void DownServerVm::addServer(const QString &itemId, int num)
{
    if (!hasRight(kRightAdd))
        return;
    orv::BusyScope busy(this, &DownServerVm::isEnabled, &DownServerVm::setIsEnabled);
    if (!busy)
        return;
    // Zero or a negative number books one clock; 3 stays 3. The request and the check both use
    // this count, so they cannot disagree.
    const int count = num > 0 ? num : 1;
    QJsonArray before;
    QPointer<DownServerVm> self(this);
    const QJsonObject body{{QStringLiteral("staffNo"), staffNo()},
                           {QStringLiteral("itemCode"), itemId},
                           {QStringLiteral("num"), count}};
    // Filled by the preparation step and read by the lambda that builds the check, so the check
    // must be built after the preparation has run; built earlier, it would have no item, count or
    // baseline.
    QJsonObject memo;
    auto res = orv::ask(
        this, [&] { return Bda02Service::getInstance()->addServer(body); },
        orv::AskOptions()
            .pending(m_adding, staffNo(),
                     [&] {
                         return orv::clock::addCheck(staffNo(), memo)
                             .sent(QStringLiteral("/bda01/addServer"), body)
                             .whenDone([this] { refreshIfIdle(); });
                     })
            .preparedBy([&] {
                // Its own message is switched off because the failure is reported below, in words
                // that fit adding a clock.
                auto now = orv::ask(
                    this,
                    [&] {
                        return Bda02Service::getInstance()->getStaffInfo({{QStringLiteral("staffNo"), staffNo()}});
                    },
                    orv::AskOptions().withoutMessage());
                // Tested first, since the lines below use members of a page that may have gone
                // during the wait.
                if (!self)
                    return false;
                if (!now || !orv::clock::readsStaff(now->data(), staffNo())) {
                    MyMessage::getInstance()->ShowError(
                        QStringLiteral("无法读取技师%1当前的项目，请稍后再试").arg(staffNo()));
                    return false;
                }
                // Started afresh so that a second preparation does not pile onto the first. With
                // lines A and B running, the baseline is [A, B]; after adding one clock, a new
                // line C of the item is what the check looks for.
                before = QJsonArray();
                for (const OnServerItemDto *line : now->data()->itemList())
                    before.append(line->orderId());
                memo = {{QStringLiteral("item"), itemId},
                        {QStringLiteral("count"), count},
                        {QStringLiteral("before"), before}};
                return true;
            }));
    if (!self || !res)
        return;
    confirmChange(QStringLiteral("加钟成功"));
}

// Changing an item needs the right to add as well as the right to change. The busy state is tested
// up front, so a touch during another operation does not bring up the message about selecting a
// line.
void DownServerVm::changeServer(const QString &itemId)
{
    if (!hasRight(kRightAdd) || !hasRight(kRightChange) || !isEnabled())
        return;
    QString orderId;
    // The first checked line is the one changed; its order id also tells the check which line
    // should carry the new item.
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
    change(
        kRightChange, QStringLiteral("换钟成功"),
        [&] { return Bda02Service::getInstance()->changeServer(body); }, m_changing,
        [&] {
            return changeCheck("changed", QStringLiteral("技师%1已换钟"),
                               {{QStringLiteral("orderId"), orderId}, {QStringLiteral("item"), itemId}});
        });
}

void DownServerVm::chargeBack(const QString &orderId)
{
    const QJsonObject body{{QStringLiteral("staffNo"), staffNo()}, {QStringLiteral("orderId"), orderId}};
    // A named local, so it lives until change has returned and covers the whole request, including
    // any wait for the supervisor.
    const DlgManager::Purpose purpose(QStringLiteral("退钟需主管授权，请主管刷卡或输入工号"));
    change(
        kRightRefund, QStringLiteral("退钟成功"),
        [&] { return Bda02Service::getInstance()->chargeBack(body); }, m_refunding,
        [&] {
            return changeCheck("refunded", QStringLiteral("技师%1已退钟"),
                               {{QStringLiteral("orderId"), orderId}});
        });
}

// The page's own card number is not set here; it changes when confirmChange reads the technician
// again, so it shows what the server holds.
void DownServerVm::chgHandCard(const QString &cardNo)
{
    const QJsonObject body{{QStringLiteral("staffNo"), staffNo()}, {QStringLiteral("cardNo"), cardNo}};
    change(
        kRightCard, QStringLiteral("操作成功"), [&] { return Bda02Service::getInstance()->changeCard(body); },
        m_carding,
        [&] {
            return changeCheck("card", QStringLiteral("技师%1已更换手牌"),
                               {{QStringLiteral("cardNo"), cardNo}});
        });
}

void DownServerVm::chgAssignType(int index)
{
    // Guards the at() below, which must not be given an index outside the list.
    if (!pTypeModel()->hasRow(index))
        return;
    const QString newType = pTypeModel()->getAll().at(index).typeId;
    if (newType == m_pzMode)
        return;   // the type in force: nothing to change
    const QJsonObject body{{QStringLiteral("newType"), newType}, {QStringLiteral("staffNo"), staffNo()}};
    change(
        kRightType, QStringLiteral("更换成功"),
        [&] { return Bda02Service::getInstance()->chgAssignType(body); }, m_typing,
        [&] {
            return changeCheck("type", QStringLiteral("技师%1已更换钟类型"),
                               {{QStringLiteral("type"), newType}});
        });
}

// Turns the server's stop summary into the print record. The item order matters: the first line
// shows its own clock type and the later ones "加钟", so three items print as the type, 加钟, 加钟.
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
    // The technician's number is printed as the operator too, not that of the logged-in user.
    record.operNo = summary.staffNo();
    return record;
}

// Returns true once the server has answered the stop, even if no voucher could be printed; false
// means no right, a busy page or no successful reply.
bool DownServerVm::stopServer()
{
    if (!hasRight(kRightStop))
        return false;
    // Declared outside the block below, because the record is filled while the page is busy and
    // printed after it is released.
    end_server_print_struct record;
    bool hasVoucher = false;
    // Worked out before the request because the check needs it too: the warning about an unprinted
    // voucher is added only if at least one copy was due.
    const int copies = PosPrint::voucherCopies(GlobalConfig::getInstance()->stopServerPrintCount);
    {
        orv::BusyScope busy(this, &DownServerVm::isEnabled, &DownServerVm::setIsEnabled);
        if (!busy)
            return false;
        // Sent without an answer: the clock is read again until it shows stopped (the screen then
        // closes; the voucher was not printed) or the last probe still finds it running.
        auto res = orv::ask(
            this,
            [&] {
                return Bda02Service::getInstance()->endServer({{QStringLiteral("staffNo"), staffNo()}});
            },
            orv::AskOptions().pending(m_stopping, staffNo(), [&] {
                QJsonObject memo =
                    orv::clock::changeMemo("stopped", QStringLiteral("技师%1已停钟").arg(staffNo()));
                if (copies > 0)
                    memo.insert(QStringLiteral("receipt"), QStringLiteral("工作凭证未打印"));
                if (!cardNo().isEmpty())
                    memo.insert(QStringLiteral("bookCard"), cardNo());   // its lines are booked there
                // Calls the namespace function instead of this class's changeCheck, because a
                // stopped clock should close the page, not reload it.
                return orv::clock::changeCheck(staffNo(), memo).whenDone([this] { emit onCloseSignal(); });
            }));
        if (!res)
            return false;
        const EndServerDto *summary = res->data();
        // The stop counts as successful without a summary, so the success message below is shown
        // either way.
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
    // With zero copies the loop prints nothing and the stop still returns true.
    for (int i = 0; i < copies; ++i)
        m_printer(13, QVariant::fromValue(record));
    return true;
}
