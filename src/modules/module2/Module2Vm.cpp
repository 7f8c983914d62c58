#include "modules/module2/Module2Vm.h"

#include "app/Ask.h"
#include "app/BusyScope.h"
#include "app/MainClass.h"
#include "app/TargetRead.h"
#include "common/CardMask.h"
#include "common/DlgManager.h"
#include "common/Figures.h"
#include "common/LocalSettings.h"
#include "common/MyMessage.h"
#include "common/SettingKeys.h"
#include "dto/orders/ItemRecords.h"
#include "dto/orders/OrderRecords.h"
#include "dto/orders/StockSalesRecords.h"
#include "dto/rooms/RoomDetailRecords.h"
#include "dto/system/QtParamsDto.h"
#include "dto/system/UserDto.h"
#include "dto/system/WorkAreaDto.h"
#include "modules/module2/ConsumeReceipt.h"
#include "net/GlobalConfig.h"
#include "printing/PosPrint.h"
#include "services/Bba01Service.h"
#include "services/Bca01Service.h"
#include "services/Bea01Service.h"

#include <QDateTime>
#include <QJsonArray>
#include <QPointer>
#include <QScopeGuard>
#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <limits>

#include <utility>

namespace {
const QString kOne = QStringLiteral("1");
// Quantities (weights among them) this close are the same.
constexpr double kSame = 1e-6;

QString text(const QVariantMap &data, const char *key)
{
    return data.value(QLatin1String(key)).toString();
}

// A held line as the check's memo keeps it, and back.
QJsonObject lineJson(const new_item_struct &line)
{
    return QJsonObject{{"itemId", line.itemId},
                       {"itemName", line.itemName},
                       {"price", line.price},
                       {"num", line.num},
                       {"orderType", line.orderType},
                       {"isDeskNo", line.isDeskNo},
                       {"staffNo", line.staffNo},
                       {"pushNo", line.pushNo},
                       {"status", line.status},
                       {"orderId", line.orderId},
                       {"overFlg", line.overFlg},
                       {"serviceType", line.serviceType},
                       {"isAdd", line.isAdd},
                       {"remark", line.remark},
                       {"tagIds", QJsonArray::fromVariantList(line.tagIds)},
                       {"minNum", line.minNum},
                       {"sellFlg", line.sellFlg},
                       {"unitMins", line.unitMins},
                       {"orgTime", line.orgTime},
                       {"departNo", line.departNo},
                       {"departName", line.departName},
                       {"isTemp", line.isTemp},
                       {"isJsxm", line.isJsxm},
                       {"isWeighed", line.isWeighed}};
}

new_item_struct lineFrom(const QJsonObject &o)
{
    new_item_struct line;
    line.itemId = o.value("itemId").toString();
    line.itemName = o.value("itemName").toString();
    line.price = o.value("price").toDouble();
    line.num = o.value("num").toDouble();
    line.orderType = o.value("orderType").toInt();
    line.isDeskNo = o.value("isDeskNo").toString();
    line.staffNo = o.value("staffNo").toString();
    line.pushNo = o.value("pushNo").toString();
    line.status = o.value("status").toInt();
    line.orderId = o.value("orderId").toString();
    line.overFlg = o.value("overFlg").toInt();
    line.serviceType = o.value("serviceType").toString();
    line.isAdd = o.value("isAdd").toInt();
    line.remark = o.value("remark").toString();
    line.tagIds = o.value("tagIds").toArray().toVariantList();
    line.minNum = o.value("minNum").toDouble();
    line.sellFlg = o.value("sellFlg").toInt();
    line.unitMins = o.value("unitMins").toInt();
    line.orgTime = o.value("orgTime").toString();
    line.departNo = o.value("departNo").toString();
    line.departName = o.value("departName").toString();
    line.isTemp = o.value("isTemp").toString();
    line.isJsxm = o.value("isJsxm").toString();
    line.isWeighed = o.value("isWeighed").toString();
    return line;
}

// "card:0042" -> "手牌0042", "room:301" -> "房间301"
QString targetLabel(const QString &target)
{
    const QString key = target.mid(target.indexOf(QLatin1Char(':')) + 1);
    return (target.startsWith(QLatin1String("card:")) ? QStringLiteral("手牌%1") : QStringLiteral("房间%1"))
        .arg(key);
}

// Quantities are compared on their decimal value: 0.3 - 0.1 - 0.1 leaves 0.1 to refund, not
// 0.09999999999999998.
double refundQty(double value)
{
    return orv::roundDecimal(value, 6);
}
} // namespace

Module2Vm::Module2Vm(QObject *parent)
    : BaseObject(parent)
{
    // The check of the shown card's or room's save (also one begun before a restart) ends: seen
    // booked, the order loads again with the lines among the ordered ones; unconfirmed, they come
    // back to the entry list.
    connect(&m_pending, &orv::PendingWatch::done, this, [this] {
        // lines that came back marked while the server could not be read were booked after all
        QVector<new_item_struct> kept;
        QVector<new_item_struct> booked;
        for (const new_item_struct &line : newItemList()->rows()) {
            if (!line.unconfirmed)
                kept.append(line);
            else
                booked.append(line);
        }
        if (kept.size() != newItemList()->rowCount()) {
            newItemList()->resetRows(kept);
            refreshAmounts();
        }
        const QString target = orderTarget();
        const bool onCard = target.startsWith(QLatin1String("card:"));
        const QString key = target.mid(target.indexOf(QLatin1Char(':')) + 1);
        if (target.isEmpty())
            return;
        // booked: its lines stay in sight until the order loaded again lists them
        if (m_checkedFor != target || m_checkedShown.isEmpty()) {
            for (new_item_struct &line : booked)
                line.unconfirmed = false;
            m_checkedShown = booked;
            m_checkedFor = target;
        }
        if (!m_checkedShown.isEmpty()) {
            setCheckedBooked(true);
            showCheckedLines();
        }
        getOrderInfo(QString(), onCard ? key : QString(), onCard ? QString() : key);
    });
    connect(&m_pending, &orv::PendingWatch::changed, this, [this] { restoreHeldLines(); });
    GlobalConfig *config = GlobalConfig::getInstance();
    setIsSinglePerformance(config->isHaveAuth(QStringLiteral("990204")));
    setIsDepartPerformance(config->isHaveAuth(QStringLiteral("990207")));
    if (config->consItemCount > orv::keys::kConsItemColumnsFloor)
        setItemColumns(config->consItemCount);
    if (const QtParamsDto *params = config->qtParams()) {
        setCloseFlg(params->is_input_close_after_save() == 1);
        setIsShowRemark(params->is_input_bill_show_remark() == 1);
    }
    setIsSmallImgMode(orv::keys::isSet(MainClass::getInstance()->getSqlData(orv::keys::kIsSmallImgMode)));
}

Module2Vm::~Module2Vm()
{
    showTarget(QString());
    cancelLock();
    if (m_cardDto)
        m_cardDto->deleteLater();
    if (m_roomDto)
        m_roomDto->deleteLater();
    MainClass::getInstance()->onDestruct(QStringLiteral("module2"));
}

void Module2Vm::readingExec(QString number)
{
    getOrderInfo(number, QString(), QString());
}

void Module2Vm::readingHandExec(QString number)
{
    getOrderInfo(number, QString(), QString());
}

// ---------------------------------------------------------------------------------------------
// loading

void Module2Vm::init(const QString &cardNo)
{
    QPointer<Module2Vm> self(this);
    if (m_departs.isEmpty()) {
        auto res = orv::ask(this, [] { return Bca01Service::getInstance()->getDepartments(); });
        if (!self)
            return;
        if (res) {
            for (const WorkAreaDto *depart : res->data()) {
                if (depart)
                    m_departs.insert(depart->code(), depart->name());
            }
        }
    }
    getItemTypeApi();
    if (self && !cardNo.isEmpty())
        getOrderInfo(QString(), cardNo, QString());
}

bool Module2Vm::getOrderInfo(const QString &rfid, const QString &cardNo, const QString &roomNo)
{
    orv::BusyScope busy(this, &Module2Vm::isEnabled, &Module2Vm::setIsEnabled);
    if (!busy)
        return false;
    QPointer<Module2Vm> self(this);

    QJsonObject query{{QStringLiteral("lockMode"), 1}};
    if (!rfid.isEmpty())
        query.insert(QStringLiteral("cardUid"), rfid);
    if (!cardNo.isEmpty())
        query.insert(QStringLiteral("cardNo"), cardNo);
    if (!roomNo.isEmpty())
        query.insert(QStringLiteral("roomNo"), roomNo);

    // What this terminal holds locked before the load: a successful load that replaces it
    // releases it, so no card or room stays locked once the screen no longer shows it.
    QStringList lockedCards;
    QStringList lockedRooms;
    if (cardDto())
        lockedCards.append(cardDto()->cardNo());
    if (m_roomDto)
        lockedRooms.append(m_roomDto->roomNo());

    // Lines entered for the order shown before: said once the load has replaced that order.
    const QString shownBefore = orderTarget();
    int refunds = 0;
    int held = 0;   // marked lines held for that order: they come back with it, never move
    for (const new_item_struct &line : newItemList()->rows()) {
        refunds += line.status == LineStatus::Refund;
        held += line.status != LineStatus::Refund && line.unconfirmed;
    }
    const int entered = newItemList()->rowCount() - refunds - held;

    // A load of a card and a room may replace the card and then fail on the room: what it
    // replaced is released all the same, on every way out.
    bool loaded = true;
    if (!rfid.isEmpty() || !cardNo.isEmpty()) {
        loaded = loadCard(query);
        if (!self)
            return false;
        if (loaded && cardDto() && !lockedCards.contains(cardDto()->cardNo()))
            lockedCards.append(cardDto()->cardNo());
    }
    if (loaded && !roomNo.isEmpty()) {
        loaded = loadRoom(query);
        if (!self)
            return false;
    }

    QStringList released;
    for (const QString &card : qAsConst(lockedCards)) {
        if (!cardDto() || cardDto()->cardNo() != card)
            released.append(card);
    }
    QStringList releasedRooms;
    for (const QString &room : qAsConst(lockedRooms)) {
        if (!m_roomDto || m_roomDto->roomNo() != room)
            releasedRooms.append(room);
    }
    unlock(released, releasedRooms);
    showTarget(orderTarget());
    if (!shownBefore.isEmpty() && !orderTarget().isEmpty() && orderTarget() != shownBefore)
        sayLinesMoved(shownBefore, refunds, entered);
    if (loaded)
        restoreHeldLines();
    return loaded;
}

bool Module2Vm::loadCard(const QJsonObject &query)
{
    QPointer<Module2Vm> self(this);
    auto res = orv::ask(
        this, [&] { return Bca01Service::getInstance()->getCardOrderInfo(query); },
        orv::AskOptions().requireData());
    if (!self || !res || !res->data())
        return false;
    clearLoaded();
    const GetCardOrderDto *order = res->data();
    const HandCardInfoDto *card = order->cardInfo();
    if (!card) {
        MyMessage::getInstance()->ShowError(QStringLiteral("未找到手牌信息"));
        return false;
    }
    if (!card->remark().isEmpty())
        setRemark(QStringLiteral("【%1】%2").arg(card->cardNo(), card->remark()));
    replaceCard(new HandCardInfoDto(card));
    setCardNo(cardDto()->cardNo());
    replaceRoom(nullptr);
    showOrdered(order->amount(), order->orderList());
    return true;
}

void Module2Vm::clearLoaded()
{
    setCardNo(QString());
    setRoomNo(QString());
    setRemark(QString());
}

// The server's own total of the order is shown as it gives it.
void Module2Vm::showOrdered(double amount, const QList<OldOrderItemDto *> &lines)
{
    setOldAmount(amount);
    setTotalAmount(orv::roundMoney(oldAmount() + newAmount()));
    oldItemList()->update(lines, m_weighedItems);
    if (checkedBooked()) {
        // the lines seen booked are among the ordered ones now
        setCheckedBooked(false);
        m_checkedShown.clear();
        showCheckedLines();
    }
}

bool Module2Vm::loadRoom(const QJsonObject &query)
{
    QPointer<Module2Vm> self(this);
    auto res = orv::ask(
        this, [&] { return Bca01Service::getInstance()->getHisRoomOrderInfo(query); },
        orv::AskOptions().requireData());
    if (!self || !res || !res->data())
        return false;
    clearLoaded();
    const GetRoomOrderDto *order = res->data();
    if (!order->roomInfo()) {
        MyMessage::getInstance()->ShowError(QStringLiteral("未找到房间信息"));
        return false;
    }
    replaceRoom(new RoomInfoDto(order->roomInfo()));
    setRoomNo(m_roomDto->roomNo());
    setIsCustMode(true);
    replaceCard(nullptr);
    showOrdered(order->amount(), order->orderList());
    return true;
}

// QML may be bound to the card: the property moves first, the old copy goes later.
void Module2Vm::replaceCard(HandCardInfoDto *card)
{
    HandCardInfoDto *old = std::exchange(m_cardDto, card);
    if (old == card)
        return;
    emit cardDtoChanged();
    if (!old)
        return;
    if (!card || card->cardNo() != old->cardNo())
        dropOrderLines();
    old->deleteLater();
}

void Module2Vm::replaceRoom(RoomInfoDto *room)
{
    RoomInfoDto *old = std::exchange(m_roomDto, room);
    if (!old || old == room)
        return;
    if (!room || room->roomNo() != old->roomNo())
        dropOrderLines();
    old->deleteLater();
}

void Module2Vm::dropOrderLines()
{
    QVector<new_item_struct> kept;
    for (const new_item_struct &line : newItemList()->rows()) {
        if (line.status != LineStatus::Refund && !line.unconfirmed)
            kept.append(line);
    }
    if (kept.size() == newItemList()->rows().size())
        return;
    newItemList()->resetRows(kept);
    refreshAmounts();
}

// Another card or room replaced the one the lines were entered for: its refunds went with it,
// new lines stay for the one now loaded. One toast says both, before anything is saved.
void Module2Vm::sayLinesMoved(const QString &before, int refunds, int entered)
{
    QStringList parts;
    if (refunds > 0)
        parts << QStringLiteral("%1条退单属于%2，已移除").arg(refunds).arg(targetLabel(before));
    if (entered > 0)
        parts << QStringLiteral("%1条新消费保留，将记入%2").arg(entered).arg(targetLabel(orderTarget()));
    if (!parts.isEmpty())
        MyMessage::getInstance()->showMessage(parts.join(QStringLiteral("；")), 3);
}

QStringList Module2Vm::getRoomCards(const QString &roomNo)
{
    auto res = orv::ask(this, [&] {
        return Bba01Service::getInstance()->getRoomDetailNew(QJsonObject{{QStringLiteral("roomNo"), roomNo}});
    });
    QStringList cards;
    if (!res || !res->data())
        return cards;
    for (const RoomCardsDto *card : res->data()->cardList()) {
        if (card)
            cards.append(card->cardNo());
    }
    return cards;
}

QJsonObject Module2Vm::itemQuery(const QJsonObject &keys) const
{
    QJsonArray departs;
    for (const area_type_struct &area : qAsConst(*GlobalConfig::getInstance()->workAreaList()))
        departs.append(area.areaId);
    QJsonObject query = keys;
    if (!departs.isEmpty())
        query.insert(QStringLiteral("departList"), departs);
    return query;
}

void Module2Vm::getItemTypeApi()
{
    QPointer<Module2Vm> self(this);
    auto res = orv::ask(
        this,
        [] {
            return Bca01Service::getInstance()->getItemTypeList(QJsonObject{{QStringLiteral("ver"), 1}});
        },
        orv::AskOptions().requireData());
    if (!self || !res || res->data().isEmpty())
        return;
    typeList()->update(res->data());
    const ItemTypeDto *first = res->data().first();
    onSelectType(first ? first->code() : QString());
}

void Module2Vm::onSelectType(const QString &code)
{
    typeList()->onChecked(code);
    getItemListApi(code, QString(), QString());
}

void Module2Vm::getItemListApi(const QString &typeId, const QString &firstCode, const QString &barCode)
{
    QJsonObject keys{{QStringLiteral("ver"), 1}, {QStringLiteral("plu"), firstCode}};
    if (!typeId.isEmpty())
        keys.insert(QStringLiteral("onType"), typeId);
    if (!barCode.isEmpty())
        keys.insert(QStringLiteral("barCode"), barCode);
    const QJsonObject query = itemQuery(keys);
    QPointer<Module2Vm> self(this);
    auto res = orv::ask(
        this, [&] { return Bca01Service::getInstance()->getItemList(query); },
        orv::AskOptions().requireData());
    if (!self || !res)
        return;
    noteItems(res->data());
    // Written over the grid rather than after emptying it, so a category of the same size keeps
    // the tiles in place; the rows shown are the same either way.
    if (res->data().isEmpty())
        itemList()->clear();
    else
        itemList()->update(res->data());
}

void Module2Vm::queryPlu(const QString &plu)
{
    if (plu.isEmpty()) {
        itemList()->clear();
        return;
    }
    if (plu.size() == 1)
        return;
    const QJsonObject query = itemQuery(QJsonObject{{QStringLiteral("plu"), plu}});
    QPointer<Module2Vm> self(this);
    auto res = orv::ask(
        this, [&] { return Bca01Service::getInstance()->getItemList(query); },
        orv::AskOptions().requireData());
    if (!self || !res)
        return;
    noteItems(res->data());
    itemList()->update(res->data());
    emit typeListChanged();
}

void Module2Vm::noteItems(const QList<ItemDto *> &items)
{
    for (const ItemDto *item : items) {
        if (!item)
            continue;
        if (item->isWeighed() == kOne) {
            m_weighedItems.insert(item->code());
            m_countedItems.remove(item->code());
        } else {
            m_countedItems.insert(item->code());
            m_weighedItems.remove(item->code());
        }
    }
}

bool Module2Vm::isWeighedOrdered(int index)
{
    const old_item_struct ordered = oldItemList()->getOne(index);
    if (ordered.isWeighed || m_weighedItems.contains(ordered.itemId))
        return true;
    if (ordered.itemId.isEmpty() || m_countedItems.contains(ordered.itemId))
        return false;
    // An item no list has shown yet: its record is read by its code.
    const QJsonObject query = itemQuery(QJsonObject{{QStringLiteral("plu"), ordered.itemId}});
    QPointer<Module2Vm> self(this);
    auto res = orv::ask(this, [&] { return Bca01Service::getInstance()->getItemList(query); });
    if (!self || !res)
        return false;
    QList<ItemDto *> same;
    for (ItemDto *item : res->data()) {
        if (item && item->code() == ordered.itemId)
            same.append(item);
    }
    noteItems(same);
    return m_weighedItems.contains(ordered.itemId);
}

bool Module2Vm::checkDepart(int index)
{
    const item_struct item = itemList()->getOne(index);
    const QList<area_type_struct> &areas = *GlobalConfig::getInstance()->workAreaList();
    areaList()->clear();
    QList<area_type_struct> candidates;
    if (item.departs.isEmpty()) {
        candidates = areas;
    } else if (!areas.isEmpty()) {
        for (const QString &code : item.departs) {
            for (const area_type_struct &area : areas) {
                if (area.areaId == code) {
                    candidates.append(area);
                    break;
                }
            }
        }
    } else {
        for (const QString &code : item.departs) {
            if (m_departs.contains(code))
                candidates.append(area_type_struct{code, m_departs.value(code)});
        }
    }
    if (candidates.isEmpty()) {
        MyMessage::getInstance()->ShowError(QStringLiteral("项目未设置部门"));
        return false;
    }
    areaList()->update(candidates);
    return true;
}

// The item is the one the record names by "itemId", found in the item list by its code (a grid
// refreshed in place while the item's dialogs waited keeps it), else the row at `index`. Its flags
// come from the list; from the record only when the list no longer holds the item.
void Module2Vm::addNewItem(int index, const QVariantMap &data)
{
    const ItemModel::Picked picked = itemList()->picked(index, data);
    if (picked.itemId.isEmpty())
        return;
    const QString &itemId = picked.itemId;
    const item_struct &item = picked.item;
    const bool listed = picked.listed;
    orv::BusyScope busy(this, &Module2Vm::isEnabled, &Module2Vm::setIsEnabled);
    if (!busy)
        return;
    // A flag the record does not carry is off, as on an item record.
    const auto flag = [&data](const char *key) {
        const QString value = text(data, key);
        return value.isEmpty() ? QStringLiteral("0") : value;
    };
    new_item_struct line;
    line.itemId = itemId;
    line.itemName = data.contains(QStringLiteral("itemName")) || !listed ? text(data, "itemName")
                                                                         : item.itemName;
    line.num = data.value(QStringLiteral("num")).toDouble();
    line.price = data.value(QStringLiteral("price")).toDouble();
    line.departNo = text(data, "departNo");
    line.departName = text(data, "departName");
    line.staffNo = text(data, "staffNo");
    line.remark = text(data, "remark");
    if (data.contains(QStringLiteral("tagIds")))
        line.tagIds = data.value(QStringLiteral("tagIds")).toList();
    line.isDeskNo = listed ? item.isDeskNo : flag("isDeskNo");
    line.isTemp = listed ? item.isTemp : flag("isTemp");
    line.isJsxm = listed ? item.isJsxm : flag("isJsxm");
    line.isWeighed = listed ? item.isWeighed : flag("isWeighed");
    if (line.isJsxm == kOne) {
        line.overFlg = data.value(QStringLiteral("overFlg")).toInt();
        line.pushNo = text(data, "pushNo");
        line.serviceType = text(data, "serviceType");
        line.isAdd = data.value(QStringLiteral("isAdd")).toInt();
    }
    if (line.isWeighed == kOne)
        m_weighedItems.insert(line.itemId);
    newItemList()->add(line);
    refreshAmounts();
}

int Module2Vm::getNewItemIndex(const QString &itemId) const
{
    const QVector<new_item_struct> &lines = newItemList()->rows();
    for (int i = 0; i < lines.size(); ++i) {
        if (lines.at(i).itemId == itemId)
            return i;
    }
    return -1;
}

bool Module2Vm::isNeedDeskNo() const
{
    for (const new_item_struct &line : newItemList()->rows()) {
        if (line.isDeskNo == kOne)
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// line editing

void Module2Vm::refreshAmounts()
{
    setNewAmount(newItemList()->getAmount());
    setTotalAmount(orv::roundMoney(oldAmount() + newAmount()));
}

void Module2Vm::subNum(int index, int num)
{
    newItemList()->subNum(index, num);
    refreshAmounts();
}

void Module2Vm::addNum(int index, int num)
{
    newItemList()->addNum(index, num);
    refreshAmounts();
}

// A weighed line takes the typed weight, any other line a whole number (a fraction is refused
// with a word, never cut); on a refund line the number is what is refunded, within what the
// ordered line still allows.
void Module2Vm::changeNum(int index, double typed)
{
    if (!newItemList()->hasRow(index))
        return;
    const new_item_struct &line = newItemList()->rows().at(index);
    double num = 0;
    const QString refusal = orv::typedQty(typed, line.isWeighed == kOne, &num);
    if (!refusal.isEmpty()) {
        MyMessage::getInstance()->ShowError(refusal);
        return;
    }
    double value = num;
    if (line.status == LineStatus::Refund) {
        if (refundQty(num) > refundQty(-line.minNum)) {
            MyMessage::getInstance()->ShowError(
                QStringLiteral("超过最大可退数量，最多可退%1").arg(orv::qtyText(refundQty(-line.minNum))));
            return;
        }
        value = -num;
    }
    newItemList()->changeNum(index, value);
    refreshAmounts();
}

void Module2Vm::deleteNewItem(int index)
{
    const bool held = newItemList()->hasRow(index) && newItemList()->rows().at(index).unconfirmed;
    newItemList()->deleteItem(index);
    refreshAmounts();
    if (held)
        keepHeldLines();
}

// A save that carried held lines and failed (its row went with it): the marked lines are held
// again for their card or room, so they still come back there and never move to another order.
void Module2Vm::holdMarkedLines(const QString &target, const QHash<QString, double> &before)
{
    QVector<new_item_struct> marked;
    for (const new_item_struct &line : newItemList()->rows()) {
        if (line.unconfirmed)
            marked.append(line);
    }
    if (marked.isEmpty())
        return;
    orv::StoredCheck held;
    held.operation = m_pending.operation();
    held.target = target;
    held.title = m_pending.title();
    held.label = targetLabel(target);
    held.kind = orv::kSaveCheck;
    held.state = orv::PendingOutcome::kHeld;
    held.memo = orv::heldMemo(marked, before);
    held.startedMs = QDateTime::currentMSecsSinceEpoch();
    if (orv::storeCheck(held))
        return;
    // they would be gone with the screen: the operator reads which lines and what they come to
    QStringList names;
    double amount = 0;
    for (const new_item_struct &line : qAsConst(marked)) {
        names << QStringLiteral("%1×%2").arg(line.itemName).arg(line.num);
        amount += orv::lineMoney(line.num, line.price);
    }
    MyMessage::getInstance()->ShowError(QStringLiteral("%1未确认的项目未能保存在本机：%2，共%3元")
                                            .arg(held.label, names.join(QStringLiteral("、")))
                                            .arg(orv::roundMoney(amount), 0, 'f', 2));
}

void Module2Vm::keepHeldLines()
{
    const QString target = orderTarget();
    if (orv::keepHeldLines(m_pending.operation(), target, newItemList()->rows()) == orv::HeldRow::Dropped)
        qWarning().noquote() << "consumption lines held for" << targetLabel(target) << "removed by the operator";
}

void Module2Vm::giveFree(int index)
{
    newItemList()->giveFreeItem(index);
    refreshAmounts();
}

void Module2Vm::setRemark(int index, const QString &remark)
{
    newItemList()->setRemark(index, remark);
}

// ---------------------------------------------------------------------------------------------
// saving

QJsonObject Module2Vm::saveBody(const QString &deskNo) const
{
    QJsonObject body{{QStringLiteral("lockMode"), kOne}};
    QJsonArray items;
    for (const new_item_struct &line : newItemList()->rows()) {
        QJsonObject item{{QStringLiteral("itemCode"), line.itemId},
                         {QStringLiteral("departNo"), line.departNo},
                         {QStringLiteral("status"), line.status}};
        if (!line.remark.isEmpty())
            item.insert(QStringLiteral("remark"), line.remark);
        if (line.status == LineStatus::Normal || line.status == LineStatus::Gift) {
            item.insert(QStringLiteral("num"), line.num);
            if (line.isTemp == kOne)
                item.insert(QStringLiteral("price"), line.price);
            item.insert(QStringLiteral("staffNo"), line.staffNo);
            if (!line.tagIds.isEmpty())
                item.insert(QStringLiteral("tags"), QJsonArray::fromVariantList(line.tagIds));
            if (line.isJsxm == kOne) {
                item.insert(QStringLiteral("pzMode"), line.serviceType);
                item.insert(QStringLiteral("pushNo"), line.pushNo);
                item.insert(QStringLiteral("overFlg"), line.overFlg);
                if (line.isAdd != 0)
                    item.insert(QStringLiteral("isAdd"), 1);
            }
            if (line.status == LineStatus::Normal) {
                body.insert(QStringLiteral("isNormal"), 1);
            } else {
                body.insert(QStringLiteral("isFree"), 1);
                item.insert(QStringLiteral("price"), 0);
                item.insert(QStringLiteral("isFree"), 1);
            }
            if (line.isDeskNo == kOne && !deskNo.isEmpty())
                item.insert(QStringLiteral("deskNo"), deskNo);
        } else if (line.status == LineStatus::Refund) {
            body.insert(QStringLiteral("isDel"), 1);
            item.insert(QStringLiteral("orderId"), line.orderId);
            item.insert(QStringLiteral("num"), -line.num);
        }
        items.append(item);
    }
    body.insert(QStringLiteral("items"), items);
    return body;
}

bool Module2Vm::save(const QString &deskNo)
{
    if (!cardDto() && !m_roomDto)
        return false;
    if (newItemList()->rowCount() == 0)
        return false;
    orv::BusyScope busy(this, &Module2Vm::isEnabled, &Module2Vm::setIsEnabled);
    if (!busy)
        return false;
    // a supervisor asked for by the server is asked for the refund the save carries
    const QVector<new_item_struct> &entered = newItemList()->rows();
    const bool refunds = std::any_of(entered.begin(), entered.end(),
                                     [](const new_item_struct &line) { return line.status == LineStatus::Refund; });
    const DlgManager::Purpose purpose(refunds ? QStringLiteral("退款需主管授权，请主管刷卡或输入工号") : QString());
    QPointer<Module2Vm> self(this);
    const bool onCard = cardDto() != nullptr;
    const QString target = orderTarget();
    QJsonObject body;
    QVector<new_item_struct> sent;
    QHash<QString, double> before;
    bool sentOut = false;   // the request went (its guard written)
    const auto waited = qScopeGuard([&] {
        if (self)
            setBusyText(QString());
    });
    auto res = orv::ask(
        this,
        [&] {
            return onCard ? Bca01Service::getInstance()->batchUpdateOrder(body)
                          : Bca01Service::getInstance()->batchUpdateRoomOrder(body);
        },
        orv::AskOptions()
            .pending(m_pending, target,
                     [&] {
                         sentOut = true;
                         return saveCheck(target, body, sent, before);
                     })
            .preparedBy([&] {
                // after the admission (and the operator's answer): a repeat of a save whose lines
                // are not listed sends them too, or its row would go with them
                if (m_pending.confirmed(target))
                    restoreHeldLines(true);
                setBusyText(QStringLiteral("正在保存%1的消费…").arg(targetLabel(target)));
                // What the save is checked against when it ends without an answer: the lines sent
                // and the order as the server holds it just before (read now, not taken from the
                // screen). Unread, or not the record of this card or room, nothing is sent: the
                // lines booked would count as new.
                before.clear();
                const orv::Seen read =
                    orv::readOrder(target, [&before](const QList<OldOrderItemDto *> &lines) {
                        for (const OldOrderItemDto *line : lines) {
                            if (line)
                                before.insert(line->orderId(), line->qty());
                        }
                        return orv::Seen::NoEffect;
                    });
                if (!self)
                    return false;
                if (read == orv::Seen::Unread) {
                    MyMessage::getInstance()->ShowError(
                        QStringLiteral("无法读取%1当前的项目，请稍后再试").arg(targetLabel(target)));
                    return false;
                }
                // the screen as it is now, after the answer and the read
                if (orderTarget() != target || newItemList()->rowCount() == 0)
                    return false;
                sent = newItemList()->rows();
                body = saveBody(deskNo);
                if (onCard) {
                    body.insert(QStringLiteral("cardNo"), cardDto()->cardNo());
                } else {
                    body.insert(QStringLiteral("mode"), 1);
                    body.insert(QStringLiteral("roomUid"), m_roomDto->orderId());
                }
                return true;
            }));
    if (self && !res && sentOut && !orv::PendingOutcome::find(m_pending.operation(), target))
        holdMarkedLines(target, before);
    if (!self || !res)
        return false;
    MyMessage::getInstance()->showOk(QStringLiteral("操作成功"));
    // The server booked the lines: they leave the screen whether or not the reply says more,
    // or a second save would book them again.
    if (res->data())
        printSaved(*res, deskNo);
    else
        qWarning("consumption saved on %s without reply data: no receipt printed",
                 qPrintable(onCard ? orv::maskCardNo(cardDto()->cardNo()) : m_roomDto->roomNo()));
    cleanData();
    return true;
}

QString Module2Vm::orderTarget() const
{
    if (cardDto())
        return QStringLiteral("card:") + cardDto()->cardNo();
    if (m_roomDto)
        return QStringLiteral("room:") + m_roomDto->roomNo();
    return QString();
}

// Once the outcome is unknown the sent lines leave the entry list: a second save cannot send them
// while the check runs. They are held with the check, stored with it, so they outlive the screen
// and a restart; while it runs the screen lists them apart (checkingList).
orv::Outcome Module2Vm::saveCheck(const QString &target, const QJsonObject &sentBody,
                                  const QVector<new_item_struct> &sent, const QHash<QString, double> &before)
{
    const QJsonObject memo = orv::heldMemo(sent, before);
    const bool onCard = target.startsWith(QLatin1String("card:"));
    return orv::saveOrderCheck(target, memo)
        .sent(onCard ? QStringLiteral("/bca01/saveHandCardOrder") : QStringLiteral("/bca01/saveHisRoomOrder"),
              sentBody)
        .whenUnknown([this] {
            newItemList()->clear();
            refreshAmounts();
        });
}

// Unconfirmed, or no longer guarded (a day old) but never seen booked, the held lines come back
// marked, once per showing (a line already back is not added again), until the operator saves or
// removes them. `repeated`: the operator confirmed a repeat of a save still checked (changed
// elsewhere), which sends them again.
void Module2Vm::restoreHeldLines(bool repeated)
{
    showCheckedLines();
    const QString target = orderTarget();
    setHeldMark(orv::heldMark(m_pending, target));
    if (target.isEmpty())
        return;
    QJsonObject memo;
    const orv::PendingOutcome *check = orv::PendingOutcome::find(m_pending.operation(), target);
    if (check && (check->state() == orv::PendingOutcome::Unconfirmed || (repeated && check->asksFirst())))
        memo = check->memo();
    else if (!check)
        memo = orv::keptMemo(m_pending.operation(), target);
    if (memo.isEmpty())
        return;
    const QVector<new_item_struct> shown = newItemList()->rows();
    if (std::any_of(shown.begin(), shown.end(), [](const new_item_struct &line) { return line.unconfirmed; }))
        return;
    QVector<new_item_struct> lines = orv::heldLines(memo);
    if (lines.isEmpty())
        return;
    for (new_item_struct &line : lines)
        line.unconfirmed = true;
    newItemList()->resetRows(shown + lines);
    refreshAmounts();
}

void Module2Vm::showTarget(const QString &target)
{
    const QString shown = m_pending.target();
    if (shown != target && !shown.isEmpty()) {
        const orv::PendingOutcome *check = orv::PendingOutcome::find(m_pending.operation(), shown);
        if (check
            && (check->state() == orv::PendingOutcome::Checking
                || check->state() == orv::PendingOutcome::Elsewhere)
            && !orv::heldLines(check->memo()).isEmpty())
            // where the lines went: news, not a failure
            MyMessage::getInstance()->showMessage(QStringLiteral("%1的项目正在核对，回到该%2时可见")
                                                      .arg(targetLabel(shown),
                                                           shown.startsWith(QLatin1String("card:"))
                                                               ? QStringLiteral("手牌")
                                                               : QStringLiteral("房间")),
                                                  3);
    }
    m_pending.setTarget(target);
    showCheckedLines();
}

// While a save is checked its lines stay in sight on its card or room, marked and apart (they are
// not sent again and not counted); a repeat the operator confirmed takes them back to send.
void Module2Vm::showCheckedLines()
{
    const QString target = orderTarget();
    QVector<new_item_struct> lines = orv::checkedLines(m_pending, target);
    if (!lines.isEmpty()) {
        m_checkedShown = lines;
        m_checkedFor = target;
        setCheckedBooked(false);
    } else if (m_checkedFor == target) {
        // kept for the done that may follow the check's end; in sight once seen booked, until
        // the order loaded again lists them
        if (checkedBooked())
            lines = m_checkedShown;
    } else {
        m_checkedShown.clear();
        m_checkedFor.clear();
        setCheckedBooked(false);
    }
    checkingList()->refreshRows(lines, orv::EmptyToEmpty::Nothing);
    setCheckingAmount(checkingList()->getAmount());
}

void Module2Vm::printSaved(const BatchUpdateOrder &res, const QString &deskNo)
{
    const UserDto *user = GlobalConfig::getInstance()->userInfo();
    ConsumeOrder order;
    order.onRoom = cardDto() == nullptr;
    order.cardNo = cardDto() ? cardDto()->cardNo() : QString();
    order.roomNo = m_roomDto ? m_roomDto->roomNo() : QString();
    order.deskNo = deskNo;
    order.operNo = user ? user->staffNo() : QString();
    order.operName = user ? user->staffName() : QString();
    order.authNo = res.authNo();
    order.authName = res.authName();
    const consumer_print_struct record = consumeReceipt(order, *res.data(), newItemList()->rows());
    PosPrint::getInstance()->print(PosPrint::Consumption, QVariant::fromValue(record), QString(), QString());
}

// ---------------------------------------------------------------------------------------------
// refund, reprint, clearing

double Module2Vm::checkRefundNum(int index) const
{
    const old_item_struct ordered = oldItemList()->getOne(index);
    double entered = 0;
    for (const new_item_struct &line : newItemList()->rows()) {
        if (line.status == LineStatus::Refund && line.orderId == ordered.orderId) {
            entered = -line.num;
            break;
        }
    }
    // a refund sent in a save still checked may have lowered the line already
    for (const new_item_struct &line : checkingList()->rows()) {
        if (line.status == LineStatus::Refund && line.orderId == ordered.orderId)
            entered -= line.num;
    }
    return refundQty(ordered.num - entered);
}

void Module2Vm::refund(int index, double num, const QString &remark)
{
    Q_UNUSED(remark)
    // A refund of nothing (or less) would book a zero or positive line as a refund.
    if (!(num > 0) || !oldItemList()->hasRow(index))
        return;
    const old_item_struct ordered = oldItemList()->getOne(index);
    if (checkRefundNum(index) < refundQty(num)) {
        MyMessage::getInstance()->ShowError(QStringLiteral("当前已无可退数量"));
        return;
    }
    // A weighed line is refunded by weight, any other line in whole units, whatever the booked
    // quantity happens to be (1.00 kg is still a weight).
    QPointer<Module2Vm> self(this);
    const bool weighed = isWeighedOrdered(index);   // may read the item's record
    if (!self)
        return;
    double typed = 0;
    const QString refusal = orv::typedQty(num, weighed, &typed);
    if (!refusal.isEmpty()) {
        MyMessage::getInstance()->ShowError(refusal);
        return;
    }
    num = typed;
    // A further refund of the same ordered line adds its exact quantity to the pending refund
    // line: weighed items are refunded in fractions, and none of them may be lost.
    const QVector<new_item_struct> &lines = newItemList()->rows();
    for (int i = 0; i < lines.size(); ++i) {
        if (lines.at(i).status == LineStatus::Refund && lines.at(i).orderId == ordered.orderId) {
            newItemList()->updateRow(
                i, [num](new_item_struct &line) { line.num = -refundQty(-line.num + num); }, orv::Notify::Reset);
            refreshAmounts();
            return;
        }
    }
    new_item_struct line;
    line.itemId = ordered.itemId;
    line.itemName = ordered.itemName;
    line.price = ordered.price;
    line.staffNo = ordered.staffNo;
    line.departNo = ordered.departNo;
    line.departName = ordered.departName;
    line.orderId = ordered.orderId;
    line.orgTime = ordered.orderedAt;
    line.num = -num;
    line.minNum = -ordered.num;
    line.status = LineStatus::Refund;
    line.isWeighed = weighed ? kOne : QStringLiteral("0");
    newItemList()->add(line);
    refreshAmounts();
}

void Module2Vm::reprint(const QString &orderId)
{
    QPointer<Module2Vm> self(this);
    orv::ResultPtr<GetRePrintOrderList> res(
        Bca01Service::getInstance()->getRePrintOrderList(QJsonObject{{QStringLiteral("orderId"), orderId}}));
    if (!self)
        return;
    const UserDto *user = GlobalConfig::getInstance()->userInfo();
    const consumer_print_struct record =
        reprintReceipt(res->data(), user ? user->staffNo() : QString(), user ? user->staffName() : QString());
    if (!record.items.isEmpty())
        PosPrint::getInstance()->print(PosPrint::ConsumptionReprint, QVariant::fromValue(record), QString(), QString());
}

bool Module2Vm::saveWaits()
{
    const QString target = orderTarget();
    if (target.isEmpty() || !m_pending.checking())
        return false;
    MyMessage::getInstance()->showMessage(
        QStringLiteral("%1的上次保存正在核对，核对完成后才能保存").arg(targetLabel(target)), 3);
    return true;
}

int Module2Vm::unsavedCount() const
{
    return newItemList()->unsavedCount();
}

void Module2Vm::cleanData()
{
    QPointer<Module2Vm> self(this);
    cancelLock();
    if (!self)
        return;
    replaceRoom(nullptr);
    replaceCard(nullptr);
    newItemList()->clear();
    oldItemList()->clear();
    itemList()->clear();
    typeList()->clear();
    setIsCustMode(false);
    setNewAmount(0);
    setOldAmount(0);
    setTotalAmount(0);
    setCardNo(QString());
    setRoomNo(QString());
    setAreaId(QString());
    setAreaName(QString());
    showTarget(QString());
    getItemTypeApi();
    if (self)
        setIsEnabled(true);
}

void Module2Vm::cancelLock()
{
    QStringList cards;
    QStringList rooms;
    if (cardDto())
        cards.append(cardDto()->cardNo());
    if (m_roomDto)
        rooms.append(m_roomDto->roomNo());
    unlock(cards, rooms);
}

void Module2Vm::unlock(const QStringList &cards, const QStringList &rooms)
{
    if (cards.isEmpty() && rooms.isEmpty())
        return;
    const QJsonObject body{{QStringLiteral("lockMode"), kOne},
                           {QStringLiteral("cardList"), QJsonArray::fromStringList(cards)},
                           {QStringLiteral("roomList"), QJsonArray::fromStringList(rooms)}};
    orv::ResultPtr<ApiRes> res(Bea01Service::getInstance()->cancelLock(body));
}

// ---------------------------------------------------------------------------------------------
// the check of a save without an answer

bool orv::saveBooked(const QVector<new_item_struct> &sent, const QHash<QString, double> &before,
                     const QList<OldOrderItemDto *> &lines)
{
    QHash<QString, double> now;
    QList<const OldOrderItemDto *> fresh;   // lines that were not there before the save
    for (const OldOrderItemDto *line : lines) {
        if (!line)
            continue;
        now.insert(line->orderId(), line->qty());
        if (!before.contains(line->orderId()))
            fresh.append(line);
    }
    for (const new_item_struct &line : sent) {
        if (line.status == LineStatus::Refund) {
            const double left = before.value(line.orderId) + line.num;   // a refund's num is negative
            if (left > kSame) {
                if (!now.contains(line.orderId) || qAbs(now.value(line.orderId) - left) > kSame)
                    return false;
            } else if (now.contains(line.orderId)) {
                return false;
            }
            continue;
        }
        const auto match = std::find_if(fresh.begin(), fresh.end(), [&](const OldOrderItemDto *booked) {
            return booked->itemCode() == line.itemId && qAbs(booked->qty() - line.num) < kSame;
        });
        if (match == fresh.end())
            return false;
        fresh.erase(match);
    }
    return true;
}

orv::Seen orv::saveSeen(const QVector<new_item_struct> &sent, const QHash<QString, double> &before,
                        const QList<OldOrderItemDto *> &lines)
{
    // what each line ordered before should hold now: refunds lower theirs (gone when refunded whole)
    QHash<QString, double> expected = before;
    int adds = 0;
    for (const new_item_struct &line : sent) {
        if (line.status == LineStatus::Refund)
            expected[line.orderId] += line.num;   // a refund's num is negative
        else
            ++adds;
    }
    int fresh = 0;
    bool changed = false;
    bool asExpected = true;
    QSet<QString> present;
    for (const OldOrderItemDto *line : lines) {
        if (!line)
            continue;
        present.insert(line->orderId());
        if (!before.contains(line->orderId())) {
            ++fresh;
            continue;
        }
        changed = changed || qAbs(line->qty() - before.value(line->orderId())) > kSame;
        const double left = expected.value(line->orderId());
        asExpected = asExpected && left > kSame && qAbs(line->qty() - left) <= kSame;
    }
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (present.contains(it.key()))
            continue;
        changed = true;
        asExpected = asExpected && expected.value(it.key()) <= kSame;
    }
    if (fresh == 0 && !changed)
        return Seen::NoEffect;
    // exactly the order before plus this save; anything more or else was done elsewhere
    return asExpected && fresh == adds && saveBooked(sent, before, lines) ? Seen::Effect : Seen::Elsewhere;
}

orv::ReadProbe orv::orderRead(const QString &target,
                              std::function<Seen(const QList<OldOrderItemDto *> &lines)> judge)
{
    // the record names its card or room: a load of it by any key (a card by its uid) is judged
    const QString key = target.mid(target.indexOf(QLatin1Char(':')) + 1);
    if (target.startsWith(QLatin1String("card:")))
        return probe(
            &Bca01Service::getCardOrderInfo, {{QStringLiteral("cardNo"), key}},
            [key, judge](const GetCardOrderInfo &res) {
                if (!res.data() || !res.data()->cardInfo() || !namesTarget(res.data()->cardInfo()->cardNo(), key))
                    return Seen::Unread;
                return judge(res.data()->orderList());
            },
            ReadsOf::Record);
    return probe(
        &Bca01Service::getHisRoomOrderInfo, {{QStringLiteral("roomNo"), key}},
        [key, judge](const GetRoomOrderInfo &res) {
            if (!res.data() || !res.data()->roomInfo() || !namesTarget(res.data()->roomInfo()->roomNo(), key))
                return Seen::Unread;
            return judge(res.data()->orderList());
        },
        ReadsOf::Record);
}

orv::Seen orv::readOrder(const QString &target,
                         const std::function<Seen(const QList<OldOrderItemDto *> &)> &judge)
{
    return orderRead(target, judge)();
}

namespace {

// What a booking changes on the order: a line of each item it books, the ordered lines it refunds.
QStringList bookedParts(const QVector<new_item_struct> &sent)
{
    QStringList parts;
    for (const new_item_struct &line : sent) {
        const QString part = line.status == LineStatus::Refund ? QStringLiteral("refund:") + line.orderId
                                                                : QStringLiteral("line:") + line.itemId;
        if (!parts.contains(part))
            parts << part;
    }
    return parts;
}

// The lines booked new (not refunds) with the order's time the server answered: {"at", "lines":
// [{"item", "qty"}]}; {} when the answer names no time.
QJsonObject bookedIdentity(const QVector<new_item_struct> &sent, const ApiRes &answer)
{
    const auto *saved = dynamic_cast<const BatchUpdateOrder *>(&answer);
    const QString at = saved && saved->data() ? saved->data()->orderDate() : QString();
    QJsonArray lines;
    for (const new_item_struct &line : sent) {
        if (line.status != LineStatus::Refund)
            lines.append(QJsonObject{{QStringLiteral("item"), line.itemId}, {QStringLiteral("qty"), line.num}});
    }
    if (at.isEmpty() || lines.isEmpty())
        return {};
    return {{QStringLiteral("at"), at}, {QStringLiteral("lines"), lines}};
}

// A time as the server writes it: "2025-01-15 10:00:00", with milliseconds, or ISO with its 'T'
// (an offset too); invalid for anything else.
QDateTime serverTime(QString text)
{
    text = text.trimmed();
    if (text.size() > 10 && text.at(10) == QLatin1Char(' '))
        text[10] = QLatin1Char('T');
    return QDateTime::fromString(text, Qt::ISODateWithMs);
}

// One instant, however each is written; text that does not read as a time only as the same text.
bool sameInstant(const QString &a, const QString &b)
{
    if (a == b)
        return !a.isEmpty();
    const QDateTime x = serverTime(a);
    const QDateTime y = serverTime(b);
    return x.isValid() && y.isValid() && x == y;
}

// The lines another booking of this terminal put on the order (each of its item and quantity,
// at the time its answer gave) join `before`: they are no line of this check's. True only when the
// order shows every line of it: otherwise nothing tells it from this booking. `anyTime`: the
// booking is known landed before the order was read (a confirmed repeat answered), so its lines
// are any of that item and quantity when its time is not known.
bool takeBooked(QHash<QString, double> &before, const QList<OldOrderItemDto *> &lines, const QJsonObject &identity,
                bool anyTime = false)
{
    const QString at = identity.value(QStringLiteral("at")).toString();
    anyTime = anyTime && !serverTime(at).isValid();
    const QJsonArray booked = identity.value(QStringLiteral("lines")).toArray();
    QHash<QString, double> found;
    for (const QJsonValue &v : booked) {
        const QJsonObject line = v.toObject();
        const QString item = line.value(QStringLiteral("item")).toString();
        const double qty = line.value(QStringLiteral("qty")).toDouble();
        const OldOrderItemDto *counted = nullptr;
        const OldOrderItemDto *fresh = nullptr;
        for (const OldOrderItemDto *l : lines) {
            if (!l || found.contains(l->orderId()) || l->itemCode() != item || qAbs(l->qty() - qty) >= kSame)
                continue;
            // a line already in the baseline (a read that showed it before the answer told its time
            // moved the baseline onto it) is set apart by its time alone
            if (before.contains(l->orderId())) {
                if (!counted && !anyTime && sameInstant(l->createTime(), at))
                    counted = l;
            } else if (!fresh && (anyTime || sameInstant(l->createTime(), at))) {
                fresh = l;
            }
        }
        // the times are seconds: a line in the baseline and a new one of the same item, quantity and
        // time are two bookings within one second, and nothing tells which is this one
        if (counted && fresh)
            return false;
        const OldOrderItemDto *own = counted ? counted : fresh;
        if (!own)
            return false;
        found.insert(own->orderId(), own->qty());
    }
    if (found.isEmpty())
        return false;
    for (auto it = found.cbegin(); it != found.cend(); ++it) {
        if (!before.contains(it.key()))
            before.insert(it.key(), it.value());
    }
    return true;
}

// A confirmed repeat of the booking landed: its refunds lower `before` at once, its new lines
// (with the time its answer gave) wait in `repeats` for the read that shows them.
void takeInRepeat(QHash<QString, double> &before, QJsonArray &repeats, const QJsonObject &repeatMemo,
                  const QJsonObject &identity)
{
    QJsonArray booked;
    for (const new_item_struct &line : orv::heldLines(repeatMemo)) {
        if (line.status != LineStatus::Refund) {
            booked.append(QJsonObject{{QStringLiteral("item"), line.itemId}, {QStringLiteral("qty"), line.num}});
            continue;
        }
        if (!before.contains(line.orderId))
            continue;
        const double left = before.value(line.orderId) + line.num;   // a refund's num is negative
        if (left > kSame)
            before.insert(line.orderId, left);
        else
            before.remove(line.orderId);
    }
    if (!booked.isEmpty())
        repeats.append(QJsonObject{{QStringLiteral("lines"), booked}, {QStringLiteral("at"), identity.value(QStringLiteral("at"))}});
}

// The repeats' lines a read shows join `before`; those it does not show yet wait.
void takeRepeats(QHash<QString, double> &before, QJsonArray &repeats, const QList<OldOrderItemDto *> &lines)
{
    for (int i = repeats.size() - 1; i >= 0; --i) {
        if (takeBooked(before, lines, repeats.at(i).toObject(), true))
            repeats.removeAt(i);
    }
}

// A repeat's lines still waiting that its answer's time should have shown.
bool repeatUntold(const QJsonArray &repeats)
{
    return std::any_of(repeats.begin(), repeats.end(), [](const QJsonValue &repeat) {
        return serverTime(repeat.toObject().value(QStringLiteral("at")).toString()).isValid();
    });
}

}   // namespace

orv::Outcome orv::orderJudged(Outcome outcome, const QString &target, const QJsonObject &memo)
{
    const QVector<new_item_struct> sent = heldLines(memo);
    auto before = std::make_shared<QHash<QString, double>>(orderedBefore(memo));
    // a confirmed repeat's lines not yet read (kept with the memo across a restart)
    auto repeats = std::make_shared<QJsonArray>(memo.value(QStringLiteral("repeats")).toArray());
    const auto takeAll = [before, repeats](const QList<OldOrderItemDto *> &lines) {
        before->clear();
        *repeats = QJsonArray();
        for (const OldOrderItemDto *line : lines) {
            if (line)
                before->insert(line->orderId(), line->qty());
        }
    };
    // The terminal's other bookings on the order (consumption, 下钟并录单, a stop or a leave that
    // books) are never this one; one whose answer gave its time is told apart by it.
    outcome.changesIn(changes::order(target), bookedParts(sent),
                      orderRead(target, [takeAll](const QList<OldOrderItemDto *> &lines) {
                          takeAll(lines);
                          return Seen::Elsewhere;
                      }).judge)
        .identifiedBy([sent](const ApiRes &answer) { return bookedIdentity(sent, answer); })
        .setsApart([target, before](const ReadMade &read, const QJsonObject &identity) {
            bool found = false;
            orderRead(target, [&](const QList<OldOrderItemDto *> &lines) {
                found = takeBooked(*before, lines, identity);
                return Seen::NoEffect;
            }).judge(read);
            return found;
        })
        // a confirmed repeat's lines join the baseline: this booking landing too still shows
        .repeatTakenIn([before, repeats](const QJsonObject &repeatMemo, const QJsonObject &identity) {
            takeInRepeat(*before, *repeats, repeatMemo, identity);
        });
    return outcome
        .probedBy(orderRead(target, [sent, before, repeats, takeAll](const QList<OldOrderItemDto *> &lines) {
            takeRepeats(*before, *repeats, lines);
            Seen seen = saveSeen(sent, *before, lines);
            // a repeat answered with its time is in every read a watched first call judges: while
            // its lines are not told apart, what looks like this booking may be the repeat's own
            if (seen == Seen::Effect && repeatUntold(*repeats))
                seen = Seen::NoEffect;
            if (seen == Seen::Elsewhere)
                takeAll(lines);
            return seen;
        }))
        .memoFollows([memo, before, repeats] {
            QJsonObject kept = memo;
            kept.insert(QStringLiteral("before"), heldMemo({}, *before).value(QStringLiteral("before")));
            if (repeats->isEmpty())
                kept.remove(QStringLiteral("repeats"));
            else
                kept.insert(QStringLiteral("repeats"), *repeats);
            return kept;
        });
}

QJsonObject orv::keptMemo(const QString &operation, const QString &target)
{
    for (const StoredCheck &check : storedChecks()) {
        if (check.operation == operation && check.target == target && check.state == PendingOutcome::kHeld)
            return check.memo;
    }
    return {};
}

orv::HeldRow orv::keepHeldLines(const QString &operation, const QString &target,
                                const QVector<new_item_struct> &rows)
{
    if (target.isEmpty() || PendingOutcome::find(operation, target))
        return HeldRow::None;
    const QList<StoredCheck> stored = storedChecks();
    const auto row = std::find_if(stored.begin(), stored.end(), [&](const StoredCheck &check) {
        return check.operation == operation && check.target == target && check.state == PendingOutcome::kHeld;
    });
    if (row == stored.end())
        return HeldRow::None;
    QVector<new_item_struct> left;
    for (const new_item_struct &line : rows) {
        if (line.unconfirmed)
            left.append(line);
    }
    if (left.isEmpty()) {
        dropStoredCheck(row->operation, row->target);
        return HeldRow::Dropped;
    }
    // the rest of the memo (what the done text names) stays as it was
    StoredCheck kept = *row;
    kept.memo.insert(QStringLiteral("lines"), heldMemo(left, {}).value(QStringLiteral("lines")));
    storeCheck(kept);
    return HeldRow::Kept;
}

QVector<new_item_struct> orv::heldLines(const QJsonObject &memo)
{
    QVector<new_item_struct> lines;
    for (const QJsonValue &line : memo.value(QStringLiteral("lines")).toArray())
        lines.append(lineFrom(line.toObject()));
    return lines;
}

QString orv::heldMark(const PendingWatch &watch, const QString &target)
{
    const PendingOutcome *check = target.isEmpty() ? nullptr : PendingOutcome::find(watch.operation(), target);
    return check && check->unread() ? QStringLiteral("无法核对") : QStringLiteral("服务器未确认");
}

QVector<new_item_struct> orv::checkedLines(const PendingWatch &watch, const QString &target)
{
    const PendingOutcome *check = target.isEmpty() ? nullptr : PendingOutcome::find(watch.operation(), target);
    if (!check || watch.confirmed(target))
        return {};
    const PendingOutcome::State state = check->state();
    return state == PendingOutcome::Checking || state == PendingOutcome::Elsewhere || state == PendingOutcome::Done
        ? heldLines(check->memo())
        : QVector<new_item_struct>();
}

QJsonObject orv::heldMemo(const QVector<new_item_struct> &sent, const QHash<QString, double> &before)
{
    QJsonArray lines;
    for (const new_item_struct &line : sent)
        lines.append(lineJson(line));
    QJsonObject ordered;
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        ordered.insert(it.key(), it.value());
    return {{QStringLiteral("lines"), lines}, {QStringLiteral("before"), ordered}};
}

QHash<QString, double> orv::orderedBefore(const QJsonObject &memo)
{
    QHash<QString, double> before;
    const QJsonObject ordered = memo.value(QStringLiteral("before")).toObject();
    for (auto it = ordered.begin(); it != ordered.end(); ++it)
        before.insert(it.key(), it.value().toDouble());
    return before;
}

// Seen booked: done, the receipt not printed named; never seen: the lines wait with the check
// for the card or room to be shown again.
orv::Outcome orv::saveOrderCheck(const QString &target, const QJsonObject &memo)
{
    const QString label = targetLabel(target);
    return orderJudged(Outcome(label), target, memo)
        .doneSays(QStringLiteral("%1的消费已保存").arg(label),
                  QStringLiteral("消费单未打印，可在历史消费中重印"))
        // a room's pushes name the room: a card's check reads on those that name the card
        .probedOnPush(topicIs(QStringLiteral("ROOMSTATUS")), {target.mid(target.indexOf(QLatin1Char(':')) + 1)})
        .restorable(kSaveCheck, memo)
        .keptWhenEnded();
}
