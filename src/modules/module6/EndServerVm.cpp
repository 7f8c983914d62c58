#include "modules/module6/EndServerVm.h"

#include "app/Ask.h"
#include "app/BusyScope.h"
#include "app/TargetRead.h"
#include "common/CardMask.h"
#include "common/LocalSettings.h"
#include "common/MyMessage.h"
#include "modules/module3/CardOrderLookup.h"
#include "modules/module2/Module2Vm.h"
#include "modules/module3/ClockCheck.h"
#include "dto/orders/ItemRecords.h"
#include "dto/orders/OrderRecords.h"
#include "net/GlobalConfig.h"
#include "printing/PosPrint.h"
#include "services/Bca01Service.h"
#include "services/Bda02Service.h"

#include <QJsonArray>
#include <QPointer>
#include <QScopeGuard>

#include <algorithm>


namespace {
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// The start as the server may send it: a "T" or a space between date and time, with or without
// seconds. Invalid when it fits none of these.
QDateTime readStart(const QString &text)
{
    static const QStringList forms{kTimeFormat, QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"),
                                   QStringLiteral("yyyy-MM-dd HH:mm"), QStringLiteral("yyyy-MM-dd'T'HH:mm")};
    const QString trimmed = text.trimmed();
    for (const QString &form : forms) {
        const QDateTime at = QDateTime::fromString(trimmed, form);
        if (at.isValid())
            return at;
    }
    return QDateTime();
}

// Seconds from a start text to now; an unreadable start counts as now (the page's header only:
// the direct end refuses such a start).
qint64 secondsSince(const QString &start, const QDateTime &now)
{
    const QDateTime at = readStart(start);
    return at.isValid() ? at.secsTo(now) : 0;
}

} // namespace

EndServerVm::EndServerVm(QObject *parent)
    : QObject(parent)
    , m_now([] { return QDateTime::currentDateTime(); })
    , m_printer([](int kind, const QVariant &record) { PosPrint::getInstance()->print(kind, record, "", ""); })
{
    const int columns = GlobalConfig::getInstance()->jsItemCount;
    setItemColumns(columns < 8 ? 8 : columns);
    initArea();
    // the card's booking checked (also one begun before a restart or on another page): seen, its
    // marked lines were booked; unconfirmed or no longer guarded, they come back marked
    connect(&m_booking, &orv::PendingWatch::changed, this, [this] { restoreHeldLines(); });
    connect(&m_booking, &orv::PendingWatch::done, this, &EndServerVm::dropMarkedLines);
}

void EndServerVm::initArea()
{
    areaList()->get() = GlobalConfig::getInstance()->workAreaList()->toVector();
    areaList()->refresh();
    if (areaList()->rowCount() == 1) {
        const area_type_struct only = areaList()->get().first();
        selectArea(only.areaId, only.areaName);
    }
}

void EndServerVm::init(StaffWorkInfoDto *info)
{
    if (!info) {
        setIsEnabled(false);
        return;
    }
    m_staffId = info->id();
    setStaffNo(info->code());
    m_ending.setTarget(staffNo());
    setStaffName(info->name());
    setStartTime(info->serverStartTime());
    setTimeSpan(QStringLiteral("%1分钟").arg(secondsSince(startTime(), m_now()) / 60));
}

void EndServerVm::selectArea(const QString &id, const QString &name)
{
    if (id.isEmpty() || name.isEmpty())
        return;
    setAreaName(name);
    setAreaId(id);
    getItemTypeApi();
}

void EndServerVm::getItemTypeApi()
{
    if (areaId().isEmpty())
        return;
    auto res = orv::ask(this, [&] {
        return Bca01Service::getInstance()->getItemTypeList({{QStringLiteral("selAreaId"), areaId()}});
    });
    if (!res || res->data().isEmpty())
        return;
    typeList()->update(res->data());
    const ItemTypeDto *first = res->data().first();
    getItemListApi(first ? first->code() : QString(), QString(), QString());
}

void EndServerVm::getItemListApi(const QString &typeId, const QString &firstCode, const QString &barCode)
{
    QJsonObject query{{QStringLiteral("selAreaId"), areaId()}};
    if (!typeId.isEmpty())
        query.insert(QStringLiteral("typeId"), typeId);
    if (!firstCode.isEmpty())
        query.insert(QStringLiteral("plucode"), firstCode);
    if (!barCode.isEmpty())
        query.insert(QStringLiteral("barCode"), barCode);
    QPointer<EndServerVm> self(this);
    auto res = orv::ask(
        this, [&] { return Bca01Service::getInstance()->getItemList(query); },
        orv::AskOptions().requireData());
    // the marked category is the one whose items are shown (none: the grid says so); a refused
    // load leaves both as they were
    if (!self || !res)
        return;
    if (res->data().isEmpty())
        itemList()->clear();
    else
        itemList()->update(res->data());
    typeList()->onChecked(typeId);
}

void EndServerVm::queryPlu(const QString &plu)
{
    if (plu.isEmpty()) {
        itemList()->clear();
        return;
    }
    auto res = orv::ask(
        this,
        [&] {
            return Bca01Service::getInstance()->getItemList(
                {{QStringLiteral("selAreaId"), areaId()}, {QStringLiteral("plucode"), plu}});
        },
        orv::AskOptions().requireData());
    if (!res)
        return;
    if (res->data().isEmpty())
        itemList()->clear();
    else
        itemList()->update(res->data());
    emit typeListChanged();
}

bool EndServerVm::holdsBooking()
{
    if (m_heldLines.isEmpty() || !m_booking.checking())
        return false;
    m_booking.admit(m_booking.target());   // says that the check runs
    return true;
}

bool EndServerVm::getOrderInfo(const QString &rfid, const QString &cardNo)
{
    if (holdsBooking())
        return false;
    orv::BusyScope busy(this, &EndServerVm::isEnabled, &EndServerVm::setIsEnabled);
    if (!busy)
        return false;
    auto res = askCardOrder(this, rfid, cardNo, QStringLiteral("cardno"));
    if (!res || !res->data() || !res->data()->cardInfo())
        return false;
    const HandCardInfoDto *card = res->data()->cardInfo();
    if (card->status() != QLatin1String("1")) {
        MyMessage::getInstance()->ShowError(tr("当前手牌不处于在用状态"));
        return false;
    }
    setCardNo(card->cardNo());
    m_booking.setTarget(card->cardNo());
    return true;
}

// The item the record names by code (found again in a grid refreshed meanwhile), else the row at
// `index`; a quantity typed in the set-price dialog is a weight only for a weighed item.
void EndServerVm::addNewItem(int index, const QVariantMap &data)
{
    const ItemModel::Picked picked = itemList()->picked(index, data);
    if (picked.itemId.isEmpty())
        return;
    const QString &itemId = picked.itemId;
    const item_struct &item = picked.item;
    const bool listed = picked.listed;
    const QString weighed = listed ? item.isWeighed : data.value(QStringLiteral("isWeighed")).toString();
    double num = 0;
    const QString refusal =
        orv::typedQty(data.value(QStringLiteral("num"), 1).toDouble(), weighed == QLatin1String("1"), &num);
    if (!refusal.isEmpty()) {
        MyMessage::getInstance()->ShowError(refusal);
        return;
    }
    new_item_struct line;
    line.itemId = itemId;
    line.itemName = data.contains(QStringLiteral("itemName")) || !listed
        ? data.value(QStringLiteral("itemName")).toString()
        : item.itemName;
    line.num = num;
    line.price = data.value(QStringLiteral("price")).toDouble();
    line.remark = data.value(QStringLiteral("remark")).toString();
    line.status = LineStatus::Normal;
    line.isWeighed = weighed == QLatin1String("1") ? weighed : QStringLiteral("0");
    line.sellFlg = data.value(QStringLiteral("sellFlg")).toInt();          // 0 when undefined
    line.serviceType = data.value(QStringLiteral("serverType")).toString(); // "" when undefined
    newItemList()->add(line);
}

// + and - count whole units; on a weighed line they say that its weight is typed.
void EndServerVm::addNum(int index, int num)
{
    const QString refusal = newItemList()->addNum(index, num);
    if (!refusal.isEmpty())
        MyMessage::getInstance()->ShowError(refusal);
}

void EndServerVm::subNum(int index, int num)
{
    const QString refusal = newItemList()->subNum(index, num);
    if (!refusal.isEmpty())
        MyMessage::getInstance()->ShowError(refusal);
}

// As on consumption entry: a weighed line takes the typed weight to three decimals, any other
// line only a whole number (a fraction is refused with a word, the line unchanged).
void EndServerVm::changeNum(int index, double typed)
{
    if (!newItemList()->hasRow(index))
        return;
    double num = 0;
    const QString refusal =
        orv::typedQty(typed, newItemList()->rows().at(index).isWeighed == QLatin1String("1"), &num);
    if (!refusal.isEmpty()) {
        MyMessage::getInstance()->ShowError(refusal);
        return;
    }
    newItemList()->changeNum(index, num);
}

void EndServerVm::deleteNewItem(int index)
{
    const bool marked = newItemList()->hasRow(index) && newItemList()->rows().at(index).unconfirmed;
    newItemList()->deleteItem(index);
    if (marked)
        keepHeldLines();
}

int EndServerVm::getNewItemIndex(const QString &itemId) const
{
    const QVector<new_item_struct> &lines = newItemList()->rows();
    for (int i = 0; i < lines.size(); ++i) {
        if (lines.at(i).itemId == itemId)
            return i;
    }
    return -1;
}

bool EndServerVm::stopServer(int sType)
{
    MyMessage *message = MyMessage::getInstance();
    if (m_staffId.isEmpty()) {
        message->ShowError(QStringLiteral("未能获取到技师信息"));
        return false;
    }
    if (holdsBooking())
        return false;
    if (sType == 1 && m_ended) {
        message->showOk(QStringLiteral("操作成功"));
        return true;
    }
    if (sType == 1 && !readStart(startTime()).isValid()) {
        // Whether the service is still within the direct end's time cannot be told.
        message->ShowError(QStringLiteral("无法读取上钟时间，不能直接下钟"));
        return false;
    }
    if (sType == 1 && secondsSince(startTime(), m_now()) > 959) {
        message->ShowError(QStringLiteral("超过允许直接下钟时间"));
        return false;
    }
    if (sType == 2) {
        if (cardNo().isEmpty()) {
            message->ShowError(QStringLiteral("手牌号不能为空"));
            return false;
        }
        if (newItemList()->rowCount() == 0) {
            message->ShowError(QStringLiteral("请选择需要录入的项目"));
            return false;
        }
    }
    orv::BusyScope busy(this, &EndServerVm::isEnabled, &EndServerVm::setIsEnabled);
    if (!busy)
        return false;
    QPointer<EndServerVm> self(this);
    setBusyText(sType == 2 ? QStringLiteral("正在下钟并录入手牌%1的项目…").arg(cardNo())
                           : QStringLiteral("正在为技师%1下钟…").arg(staffNo()));
    const auto waited = qScopeGuard([&] {
        if (self)
            setBusyText(QString());
    });
    if (!m_ended) {
        auto res = orv::ask(
            this,
            [&] {
                return Bda02Service::getInstance()->updateStaffWorkStatus(
                    {{QStringLiteral("staffId"), m_staffId}, {QStringLiteral("serverStatus"), 0}});
            },
            orv::AskOptions().pending(m_ending, staffNo(), [&] { return endCheck(sType); }));
        if (!res)
            return false;
        m_ended = true;
    }
    if (sType == 2 && !saveBatch())
        return false;
    message->showOk(QStringLiteral("操作成功"));
    return true;
}

// Seen ended, the end is not sent again; a direct end closes the page, an end with items stays
// for the booking, which was not sent.
orv::Outcome EndServerVm::endCheck(int sType)
{
    return orv::clock::serviceCheck(
               staffNo(),
               orv::clock::serviceMemo(m_staffId, 0,
                                       sType == 2 ? QStringLiteral("技师%1已下钟，项目未录入").arg(staffNo())
                                                  : QStringLiteral("技师%1已下钟").arg(staffNo())))
        .whenDone([this, sType] {
            m_ended = true;
            if (sType != 2)
                emit closeSignal();
        });
}

// The sent lines leave the list while the check runs, so nothing can book them twice; seen
// booked, the service is over (the page closes, its receipt was not printed); never seen, they
// come back marked for a booking the operator confirms.
orv::Outcome EndServerVm::bookingCheck(const QString &card, const QVector<new_item_struct> &sent,
                                       const QHash<QString, double> &before, const QJsonObject &body)
{
    QJsonObject memo = orv::heldMemo(sent, before);
    memo.insert(QStringLiteral("staffNo"), staffNo());
    if (GlobalConfig::getInstance()->stopServerPrintCount > 0)
        memo.insert(QStringLiteral("receipt"), QStringLiteral("结钟单未打印"));
    return storedBookingCheck(card, memo)
        .sent(QStringLiteral("/bca01/saveHandCardOrder"), body)
        .whenUnknown([this, sent] {
            m_heldLines = sent;
            m_markedFor.clear();
            newItemList()->resetRows({});
        })
        .whenDone([this] {
            m_heldLines.clear();
            emit closeSignal();
        })
        .whenUnconfirmed([this] {
            m_heldLines.clear();
            restoreHeldLines();
        });
}

const QString EndServerVm::kBookingCheck = QStringLiteral("serviceBooking");

orv::Outcome EndServerVm::storedBookingCheck(const QString &card, const QJsonObject &memo)
{
    return orv::orderJudged(orv::Outcome(QStringLiteral("手牌%1").arg(card)), QStringLiteral("card:") + card,
                            memo)
        .doneSays(QStringLiteral("手牌%1的项目已录入，技师%2已下钟")
                      .arg(card, memo.value(QStringLiteral("staffNo")).toString()),
                  memo.value(QStringLiteral("receipt")).toString())
        .restorable(kBookingCheck, memo)
        .keptWhenEnded();
}

void EndServerVm::restoreHeldLines(bool repeated)
{
    showCheckedLines();
    const QString card = m_booking.target();
    setHeldMark(orv::heldMark(m_booking, card));
    QJsonObject memo;
    if (!card.isEmpty()) {
        const orv::PendingOutcome *check = orv::PendingOutcome::find(m_booking.operation(), card);
        if (check && (check->state() == orv::PendingOutcome::Unconfirmed || (repeated && check->asksFirst())))
            memo = check->memo();
        else if (!check)
            memo = orv::keptMemo(m_booking.operation(), card);
    }
    QVector<new_item_struct> lines;
    bool marked = false;
    for (const new_item_struct &line : newItemList()->rows()) {
        if (line.unconfirmed)
            marked = true;
        else
            lines.append(line);
    }
    if (marked && m_markedFor == card)
        return;   // back already (a marked line the operator removed stays removed)
    QVector<new_item_struct> held = orv::heldLines(memo);
    if (!marked && held.isEmpty())
        return;
    for (new_item_struct &line : held) {
        line.unconfirmed = true;
        lines.append(line);
    }
    m_markedFor = held.isEmpty() ? QString() : card;
    newItemList()->resetRows(lines);
}

// While the booking is checked its lines stay in sight on its card, marked and apart; a repeat the
// operator confirmed takes them back to send.
void EndServerVm::showCheckedLines()
{
    checkingList()->refreshRows(orv::checkedLines(m_booking, m_booking.target()), orv::EmptyToEmpty::Nothing);
    setCheckingAmount(checkingList()->getAmount());
}

void EndServerVm::dropMarkedLines()
{
    QVector<new_item_struct> kept;
    for (const new_item_struct &line : newItemList()->rows()) {
        if (!line.unconfirmed)
            kept.append(line);
    }
    m_markedFor.clear();
    if (kept.size() != newItemList()->rowCount())
        newItemList()->resetRows(kept);
}

void EndServerVm::keepHeldLines()
{
    const QString card = m_markedFor;
    if (orv::keepHeldLines(m_booking.operation(), card, newItemList()->rows()) != orv::HeldRow::Dropped)
        return;
    qWarning().noquote() << "booking lines held for card" << orv::maskCardNo(card) << "removed by the operator";
    m_markedFor.clear();
}

void EndServerVm::holdMarkedLines(const QString &card, const QHash<QString, double> &before)
{
    QVector<new_item_struct> marked;
    for (const new_item_struct &line : newItemList()->rows()) {
        if (line.unconfirmed)
            marked.append(line);
    }
    if (marked.isEmpty() || card != m_markedFor)
        return;
    orv::StoredCheck held;
    held.operation = m_booking.operation();
    held.target = card;
    held.title = m_booking.title();
    held.label = QStringLiteral("手牌%1").arg(card);
    held.kind = kBookingCheck;
    held.state = orv::PendingOutcome::kHeld;
    held.memo = orv::heldMemo(marked, before);
    held.memo.insert(QStringLiteral("staffNo"), staffNo());
    held.startedMs = QDateTime::currentMSecsSinceEpoch();
    if (orv::storeCheck(held))
        return;
    // they would be gone with the page: the operator reads which lines
    QStringList names;
    for (const new_item_struct &line : qAsConst(marked))
        names << QStringLiteral("%1×%2").arg(line.itemName).arg(line.num);
    MyMessage::getInstance()->ShowError(QStringLiteral("%1未确认的项目未能保存在本机：%2")
                                            .arg(held.label, names.join(QStringLiteral("、"))));
}

QJsonObject EndServerVm::bookingBody() const
{
    QJsonArray items;
    for (const new_item_struct &line : newItemList()->rows()) {
        QJsonObject item{{QStringLiteral("id"), line.itemId},
                         {QStringLiteral("status"), line.status},
                         {QStringLiteral("orderType"), line.orderType}};
        if (!line.remark.isEmpty())
            item.insert(QStringLiteral("remark"), line.remark);
        if (!roomNo().isEmpty())
            item.insert(QStringLiteral("roomNo"), roomNo());
        item.insert(QStringLiteral("num"), line.num);
        if (line.sellFlg == 2)
            item.insert(QStringLiteral("price"), line.price);
        if (line.orderType == 1 || line.orderType == 3)
            item.insert(QStringLiteral("achiNo"), line.staffNo);
        if (line.orderType == 2) {
            item.insert(QStringLiteral("staffNo"), line.staffNo);
            item.insert(QStringLiteral("type"), line.serviceType);
            item.insert(QStringLiteral("pushNo"), pushNo());
            item.insert(QStringLiteral("overFlg"), line.overFlg);
        }
        items.append(item);
    }
    return QJsonObject{{QStringLiteral("items"), items},
                       {QStringLiteral("opType"), 2},
                       {QStringLiteral("mode"), 0},
                       {QStringLiteral("hardCardId"), cardNo()},
                       {QStringLiteral("isNormal"), true}};
}

QString EndServerVm::durationText(const QDateTime &start, const QDateTime &due, const QDateTime &now)
{
    const qint64 served = start.isValid() ? start.secsTo(now) : 0;
    const qint64 minutes = served / 60;
    const qint64 over = due.isValid() ? due.secsTo(now) / 60 : minutes;
    if (served <= 3599)
        return QStringLiteral("%1分钟 %2").arg(minutes).arg(over);
    return QStringLiteral("%1小时%2分钟 %3").arg(served / 3600).arg(minutes % 60).arg(over);
}

bool EndServerVm::saveBatch()
{
    if (cardNo().isEmpty()) {
        MyMessage::getInstance()->ShowError(QStringLiteral("手牌号不能为空"));
        return false;
    }
    const QString card = cardNo();
    QVector<new_item_struct> lines;
    QHash<QString, double> before;
    QJsonObject body;
    bool sentOut = false;   // the request went (its guard written)
    QPointer<EndServerVm> self(this);
    auto res = orv::ask(
        this, [&] { return Bca01Service::getInstance()->batchUpdateOrder(body); },
        orv::AskOptions()
            .pending(m_booking, card,
                     [&] {
                         sentOut = true;
                         return bookingCheck(card, lines, before, body);
                     })
            .preparedBy([&] {
                // after the admission (and the operator's answer): a repeat of a booking whose
                // lines are not listed sends them too, or its row would go with them
                if (m_booking.confirmed(card))
                    restoreHeldLines(true);
                // The card's order before the booking: what its check compares with, read now.
                // Unread (a failure, or a reply whose record does not name the card), nothing is
                // sent: the lines already booked would count as new.
                before.clear();
                auto order = askCardOrder(this, QString(), card, QStringLiteral("cardno"));
                if (!self)
                    return false;
                const GetCardOrderDto *read = order ? order->data() : nullptr;
                if (!read || !read->cardInfo() || !orv::namesTarget(read->cardInfo()->cardNo(), card)) {
                    MyMessage::getInstance()->ShowError(
                        QStringLiteral("无法读取手牌%1当前的项目，请稍后再试").arg(card));
                    return false;
                }
                for (const OldOrderItemDto *line : read->orderList())
                    before.insert(line->orderId(), line->qty());
                // the page as it is now, after the answer and the read
                if (cardNo() != card || newItemList()->rowCount() == 0)
                    return false;
                lines = newItemList()->rows();
                body = bookingBody();
                return true;
            }));
    if (self && !res && sentOut && !orv::PendingOutcome::find(m_booking.operation(), card))
        holdMarkedLines(card, before);
    if (!res)
        return false;

    qint64 dueMinutes = 0;
    for (const new_item_struct &line : lines)
        dueMinutes = static_cast<qint64>(dueMinutes + line.num * line.unitMins);
    const QDateTime now = m_now();
    const QDateTime start = readStart(startTime());
    const QDateTime due = start.addSecs(60 * dueMinutes);
    js_server_print record;
    record.techNo = staffNo();
    record.positionNo = roomNo();
    record.cardNo = cardNo();
    record.startTime = startTime();
    record.endTime = now.toString(kTimeFormat);
    record.dueTime = due.toString(kTimeFormat);
    record.durationText = durationText(start, due, now);
    for (const new_item_struct &line : lines) {
        consumer_item_struct item;
        item.itemName = line.itemName;
        item.qty = line.num;
        item.amount = line.num * line.price;
        item.price = line.price;
        item.staffNo = line.staffNo;
        record.items.append(item);
    }
    if (GlobalConfig::getInstance()->stopServerPrintCount > 0)
        m_printer(50, QVariant::fromValue(record));
    return true;
}
