/*
 * Collects a card, an item and, for a requested technician, a staff number, and sends them as one
 * add to the station's queue. The setters and selection handlers keep the choices consistent:
 * changing the type or the item drops a technician picked under the old one. submit() checks the
 * inputs, then orv::ask runs the preparing step, which reads the queue and fills the request and
 * the memo, before the send. The memo describes the expected entry, so an add left without an
 * answer can be looked for in the queue. The dialog learns the result through submitResult.
 */
#include "modules/module9/AddQueueVm.h"

#include "app/Ask.h"
#include "app/BusyScope.h"
#include "common/MyMessage.h"
#include "dto/queues/HandCardRecords.h"
#include "dto/queues/RuvaZ5QueueRecords.h"
#include "dto/staff/StaffRecords.h"
#include "modules/module9/Module9Vm.h"
#include "modules/queuedesk/QueueDesk.h"
#include "net/GlobalConfig.h"
#include "services/Baa01Service.h"
#include "services/Bda02Service.h"

#include <QPointer>

namespace {

// The queue type that requires a technician; it also decides whether staffNo is sent and which
// list the new entry is expected in.
const QLatin1String kRequested("1");

}   // namespace

AddQueueVm::AddQueueVm(QObject *parent)
    : QObject(parent)
{
    // the watch follows the card on the dialog: another guest's add is not held back
    const auto follow = [this] {
        m_adding.setTarget(orv::queue::guestTarget(orv::queue::stationNo(), cardNo()));
    };
    connect(this, &AddQueueVm::cardNoChanged, this, follow);
    // The connection reports only later changes, so the first target, for the card as it is at
    // construction, is set by hand.
    follow();
}

void AddQueueVm::setQueueType(const QString &type)
{
    // Setting the same type again must not cost the operator the technician already chosen.
    if (type == m_queueType)
        return;
    m_queueType = type;
    emit queueTypeChanged();
    clearStaff();
    staffList()->clear();
    if (type == kRequested && !selectedItemNo().isEmpty())
        getCanAssignStaffListApi();
}

void AddQueueVm::clearStaff()
{
    setSelectedStaffNo(QString());
    setSelectedStaffName(QString());
}

void AddQueueVm::init()
{
    getItemListApi();
    staffList()->clear();
}

void AddQueueVm::getItemListApi()
{
    const auto res = orv::ask(
        this, [] { return Baa01Service::getInstance()->getRuvaZ5ItemList(QJsonObject()); },
        orv::AskOptions().requireData());
    // After a failed load the items already listed stay.
    if (!res)
        return;
    itemList()->update(res->data());
}

bool AddQueueVm::validateCardNo(const QString &cardNo, const QString &cardUid)
{
    // Giving no card is not a refusal here; submit() is what insists on one.
    if (cardNo.isEmpty() && cardUid.isEmpty())
        return true;
    QJsonObject query;
    if (!cardNo.isEmpty())
        query.insert(QStringLiteral("cardNo"), cardNo);
    if (!cardUid.isEmpty())
        query.insert(QStringLiteral("cardUid"), cardUid);
    const auto res = orv::ask(this, [&] { return Baa01Service::getInstance()->getHardCardDetail(query); });
    if (!res)
        return false;
    const CardDetailDto *card = res->data();
    if (!card) {
        MyMessage::getInstance()->ShowError(QStringLiteral("手牌不存在"));
        return false;
    }
    if (card->status() != QLatin1String("1") && card->status() != QLatin1String("2")) {
        MyMessage::getInstance()->ShowError(QStringLiteral("手牌非在用状态"));
        return false;
    }
    // The server's number is kept, so a swipe that supplied only cardUid still ends with the card
    // number submit() needs.
    setCardNo(card->cardNo());
    return true;
}

void AddQueueVm::onSelectItem(int index)
{
    const call_v5_item_struct item = itemList()->getOne(index);
    if (item.itemId.isEmpty())
        return;
    setSelectedItemNo(item.itemId);
    setSelectedItemName(item.itemName);
    // Technicians are loaded per item, so a choice made for the previous item no longer holds.
    // Other types need no technician and skip the request.
    if (m_queueType == kRequested) {
        clearStaff();
        getCanAssignStaffListApi();
    }
}

void AddQueueVm::onSelectStaff(int index)
{
    const QList<call_v5_staff_struct> rows = staffList()->getAll();
    // The index comes from QML and may be -1 or outlive a reload of the list, so it is checked
    // against the rows as they are now.
    if (index < 0 || index >= rows.size())
        return;
    setSelectedStaffNo(rows.at(index).staffNo);
    setSelectedStaffName(rows.at(index).statusVal);
}

void AddQueueVm::getCanAssignStaffListApi()
{
    if (selectedItemNo().isEmpty())
        return;
    const QJsonObject query{{QStringLiteral("itemNo"), selectedItemNo()}, {QStringLiteral("status"), 0}};
    const QPointer<AddQueueVm> alive(this);
    orv::ResultPtr<GetCanAssignStaffList> res(Bda02Service::getInstance()->getCanAssignStaffList(query));
    // Without a reply the rows stay as they are; a refusal further down empties them, because
    // technicians from an earlier item must not remain selectable.
    if (!alive || !res)
        return;
    if (res->code() == orv::ResultCode::Ok) {
        if (res->isSpoiled())
            MyMessage::getInstance()->ShowError(orv::kSpoiledReply);   // the panel keeps its rows
        else
            staffList()->updateByCanAssign(res->data());
        return;
    }
    staffList()->updateByCanAssign({});   // the panel empties before the message
    MyMessage::getInstance()->ShowError(res->msg());
}

// Fills the same staffList as getCanAssignStaffListApi(), so whichever reply is applied last
// decides the rows.
void AddQueueVm::getStaffListApi()
{
    const QJsonObject query{{QStringLiteral("posNo"), orv::queue::stationNo()}};
    const auto res = orv::ask(
        this, [&] { return Baa01Service::getInstance()->getRuvaZ5QueueList(query); },
        orv::AskOptions().requireData());
    if (res && res->data())
        staffList()->update(res->data()->staffList());
}

void AddQueueVm::submit()
{
    // The busy scope below holds isEnabled false during an add, so a second press ends here.
    if (!isEnabled())
        return;
    MyMessage *message = MyMessage::getInstance();
    if (cardNo().isEmpty()) {
        message->ShowError(QStringLiteral("手牌号不能为空"));
        return;
    }
    if (selectedItemNo().isEmpty()) {
        message->ShowError(QStringLiteral("请选择服务项目"));
        return;
    }
    if (m_queueType == kRequested && selectedStaffNo().isEmpty()) {
        message->ShowError(QStringLiteral("点钟请选择技师"));
        return;
    }
    // Declared outside the block because the reply and the busy scope end with it: the message and
    // submitResult come after the dialog is enabled again.
    bool added = false;
    {
        orv::BusyScope busy(this, &AddQueueVm::isEnabled, &AddQueueVm::setIsEnabled);
        const QString queue = orv::queue::stationNo();
        // The card is fixed here, since the target and the check are tied to it; the preparing
        // step compares it with the dialog's card again before sending.
        const QString card = cardNo();
        // one guest's add is checked apart from the others'
        const QString target = orv::queue::guestTarget(queue, card);
        const QPointer<AddQueueVm> alive(this);
        // Both objects start empty and are filled by the preparing step. The lambdas capture them
        // by reference, so the request and the check see the filled values.
        QJsonObject data;
        QJsonObject memo;
        bool sent = false;   // the request went (refused or unread before, the dialog hears nothing)
        const auto res = orv::ask(
            this, [&] { return Baa01Service::getInstance()->addRuvaZ5Queue(data); },
            orv::AskOptions()
                .pending(m_adding, target,
                         [&] {
                             sent = true;
                             return Module9Vm::restoredCheck(target, memo).whenDone([this] {
                                 emit submitResult(true);
                             });
                         })
                .preparedBy([&] {
                    // A repeat adds the guest twice: the queue is read after the admission (and the
                    // operator's answer), nothing is sent unread (a failure, or a reply whose record
                    // holds no lists), and the check looks for exactly one entry of the card that
                    // was not among its entries. A queue without technicians is a queue.
                    const std::optional<orv::queue::QueueState> before = Module9Vm::readQueue(queue);
                    // Reading the queue waits for the server, and the dialog may be closed
                    // meanwhile.
                    if (!alive)
                        return false;
                    if (!before) {
                        MyMessage::getInstance()->ShowError(orv::queue::kQueueUnread);
                        return false;
                    }
                    // the request from the dialog as it is now
                    if (cardNo() != card)
                        return false;
                    // Type, item and technician are read from the dialog only now, so a change
                    // made during the wait is what gets sent.
                    data = {{QStringLiteral("cardNo"), card},
                            {QStringLiteral("type"), m_queueType},
                            {QStringLiteral("itemNo"), selectedItemNo()},
                            {QStringLiteral("operCode"), GlobalConfig::getInstance()->operCode()}};
                    if (m_queueType == kRequested)
                        data.insert(QStringLiteral("staffNo"), selectedStaffNo());
                    // the entry it makes: in the list of its type, for its item
                    memo = orv::queue::effect(
                        "added", QString(),
                        {{QStringLiteral("cardNo"), card},
                         {QStringLiteral("list"),
                          m_queueType == kRequested ? orv::queue::Priority : orv::queue::Normal},
                         {QStringLiteral("itemNo"), selectedItemNo()},
                         {QStringLiteral("before"), orv::queue::stateJson(*before)},
                         {QStringLiteral("posNo"), queue},
                         {QStringLiteral("label"), QStringLiteral("手牌%1").arg(card)},
                         {QStringLiteral("done"), QStringLiteral("手牌%1已加入排队").arg(card)}});
                    // Only this return lets the request go, with data and memo describing the same
                    // add: type "1" is expected in the Priority list, type "0" in Normal.
                    return true;
                }));
        if (!alive || !sent)
            return;
        // A refused add and one without an answer both give false. For the unanswered one the
        // check can still emit submitResult(true) later, so a listener must accept true after
        // false.
        added = static_cast<bool>(res);
    }
    if (added)
        MyMessage::getInstance()->showOk(QStringLiteral("操作成功"));
    emit submitResult(added);
}
