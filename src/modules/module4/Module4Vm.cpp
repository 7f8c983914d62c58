#include "modules/module4/Module4Vm.h"

#include "app/Ask.h"
#include "app/BusyScope.h"
#include "app/MainClass.h"
#include "app/PushRefresh.h"
#include "app/UnknownSays.h"
#include "common/MyMessage.h"
#include "common/SettingKeys.h"
#include "dto/orders/AssessRecords.h"
#include "dto/queues/BathQueueRecords.h"
#include "dto/queues/HandCardRecords.h"
#include "dto/system/QtParamsDto.h"
#include "net/GlobalConfig.h"
#include "services/Baa01Service.h"
#include "services/Bca01Service.h"

#include <QPointer>

#include <memory>

namespace {

const QString kOk = QStringLiteral("操作成功");
const QString kCheckKind = QStringLiteral("bathDesk");
using orv::queue::effect;
const QString kAlreadyWaiting = QStringLiteral("10174");
// The memo's effect of an add by card: the card (or, read by its chip, its uid) in an entry that was
// not in the lists before.
const char kSwipeAdded[] = "swipeAdded";

// A card as a check of its add names it: by its number once the server named it, before that by
// the last characters of the chip read (two guests' swipes are told apart).
QString cardLabel(const QString &cardNo, const QString &uid)
{
    if (!cardNo.isEmpty())
        return QStringLiteral("手牌%1").arg(cardNo);
    return uid.isEmpty() ? QStringLiteral("所刷手牌") : QStringLiteral("芯片尾号%1的手牌").arg(uid.right(4));
}

QString addedText(const QString &label)
{
    return QStringLiteral("%1已加入排队").arg(label);
}

// Asks the server which card the chip `rfid` is; the number, or "" (`asked` keeps the answer).
QString numberOfChip(const QString &rfid, orv::ResultPtr<GetHardCardDetail> &asked)
{
    asked.reset(Baa01Service::getInstance()->getHardCardDetail({{QStringLiteral("cardUid"), rfid}}));
    return asked && asked->code() == orv::ResultCode::Ok && asked->data() ? asked->data()->cardNo() : QString();
}

// The number a read of the card by its chip `rfid` names, wherever the terminal made it; "" for any
// other read.
QString numberRead(const orv::ReadMade &read, const QString &rfid)
{
    const auto *res = dynamic_cast<const GetHardCardDetail *>(read.result);
    if (!res || res->code() != orv::ResultCode::Ok || res->isSpoiled() || !res->data()
        || read.data.value(QStringLiteral("cardUid")).toString() != rfid)
        return QString();
    return res->data()->cardNo();
}

}   // namespace

Module4Vm::Module4Vm(QObject *parent)
    : QueueDeskVm(QStringLiteral("ZYCALL_QUEUE"), QStringLiteral("ZYCALL_DATA"), parent)
{
    namespace keys = orv::keys;
    orv::registerAssessTypes();
    setIsCallNextNeedAuth(keys::isSet(controller()->getSqlData(keys::kIsCallNextNeedAuth)));
    setIsCallMoreNeedAuth(keys::isSet(controller()->getSqlData(keys::kIsCallMoreNeedAuth)));

    GlobalConfig *config = GlobalConfig::getInstance();
    if (config->qtParams() && config->qtParams()->is_sort_v4_no_prior() == 1)
        setIsHeigh(false);
    cards().listen(config->isHandCardDevice == 1 ? orv::CardListening::Hand : orv::CardListening::Staff);
    followLiveChecks({calling(), callingGuest()}, {sorting(), passing(), removing(), finishing(), adding()});
}

void Module4Vm::readingExec(QString number)
{
    addQuene(QString(), number);
}

void Module4Vm::readingHandExec(QString number)
{
    addQuene(QString(), number);
}

void Module4Vm::loadLists()
{
    const QJsonObject query{{QStringLiteral("posNo"), posNo()}};
    const auto res = orv::ask(
        this, [&] { return Baa01Service::getInstance()->getBathQueueList(query); },
        orv::AskOptions().requireData());
    if (!res || !res->data())
        return;
    const BathQueueList *lists = res->data();
    pNormalQueue()->update(lists->normalList());
    pHeighQueue()->update(lists->heighList());
    pPassQueue()->update(lists->passList());
    pCallQueue()->update(lists->callList());
    setNormalCount(lists->normalList().size());
    setHeighCount(lists->heighList().size());
    setPassCount(lists->passList().size());
    setCallCount(lists->callList().size());
}

void Module4Vm::speakCalls(const QString &msg)
{
    controller()->speakBathCalls(msg);
}

QString Module4Vm::checkKind() const
{
    return kCheckKind;
}

orv::Outcome Module4Vm::restoredCheck(const QString &target, const QJsonObject &memo)
{
    Q_UNUSED(target)
    const QString pos = memo.value(QStringLiteral("posNo")).toString();
    if (memo.value(QStringLiteral("effect")).toString() == QLatin1String(kSwipeAdded))
        return addCheck(memo);
    return orv::queue::deskCheck(kCheckKind, memo, readerOf(pos), QStringLiteral("ZYCALL_QUEUE"));
}

// A card read by its chip is named by the server once, by the check's first read (a judge asks the
// server nothing: until then no read of the lists tells anything of the card). A look-up that does
// not name it is the read that failed, whatever the lists would say. The number, once known, names
// the check and stays in its memo, so a restart knows it too.
orv::Outcome Module4Vm::addCheck(const QJsonObject &memo)
{
    const QString pos = memo.value(QStringLiteral("posNo")).toString();
    // the lists it counts from: rebased on another desk's add of the card, and kept so
    const orv::queue::Baseline base = orv::queue::baselineOf(memo);
    const QString rfid = memo.value(QStringLiteral("cardUid")).toString();
    auto card = std::make_shared<QString>(memo.value(QStringLiteral("cardNo")).toString());
    const orv::queue::QueueRead lists = readerOf(pos);
    const orv::queue::QueueRead named = [lists, card, rfid](orv::queue::QueueEffect effect) {
        orv::ReadProbe read = lists(std::move(effect));
        read.read = [card, rfid, readLists = read.read]() -> orv::ResultPtr<ApiRes> {
            if (card->isEmpty()) {
                orv::ResultPtr<GetHardCardDetail> found;
                *card = numberOfChip(rfid, found);
                if (card->isEmpty())
                    return orv::ResultPtr<ApiRes>(found.release());
            }
            return readLists();
        };
        // any read of the card by its chip names it (the desk's own look-up before a repeat, too)
        read.judge = [card, rfid, judgeLists = read.judge](const orv::ReadMade &made) {
            if (card->isEmpty() && !rfid.isEmpty())
                *card = numberRead(made, rfid);
            return judgeLists(made);
        };
        return read;
    };
    orv::Outcome check =
        orv::queue::queueCheck(
            memo.value(QStringLiteral("label")).toString(), named,
            [base, card](const orv::queue::QueueState &now) {
                return card->isEmpty() ? orv::Seen::Unread : orv::queue::added(*card, base)(now);
            },
            QStringLiteral("ZYCALL_QUEUE"), pos)
            .doneSays(memo.value(QStringLiteral("done")).toString())
            .namedBy([card] { return card->isEmpty() ? QString() : cardLabel(*card, QString()); })
            .restorable(kCheckKind, memo)
            .memoFollows([memo, base, card] {
                QJsonObject now = orv::queue::memoWith(memo, base);
                if (!card->isEmpty() && memo.value(QStringLiteral("cardNo")).toString().isEmpty()) {
                    const QString label = cardLabel(*card, QString());
                    now.insert(QStringLiteral("cardNo"), *card);
                    now.insert(QStringLiteral("label"), label);
                    now.insert(QStringLiteral("done"), addedText(label));
                }
                return now;
            });
    // the card's entry; a card not yet named may be any
    orv::queue::sharesLists(check, kCheckKind, memo, lists, base, [card] {
        return card->isEmpty() ? QStringList() : QStringList{QStringLiteral("card:") + card->toUpper()};
    });
    return check;
}

void Module4Vm::registerRestorer()
{
    orv::PendingOutcome::addRestorer(kCheckKind, &Module4Vm::restoredCheck);
}

QString Module4Vm::queueLabel() const
{
    return QStringLiteral("助浴队列");
}

std::optional<orv::queue::QueueState> Module4Vm::readQueue(const QString &posNo)
{
    return orv::queue::readLists(readerOf(posNo));
}

orv::queue::QueueRead Module4Vm::readerOf(const QString &posNo)
{
    return orv::queue::listsRead(&Baa01Service::getBathQueueList, {{QStringLiteral("posNo"), posNo}}, &listsIn);
}

std::optional<orv::queue::QueueState> Module4Vm::listsIn(const GetBathQueueList &res)
{
    if (!res.data() || !orv::queue::holdsLists(res, {"normalList", "heighList", "passList", "callList"}))
        return std::nullopt;
    orv::queue::QueueState state;
    const BathQueueList *lists = res.data();
    orv::queue::addRecords(state, lists->normalList(), orv::queue::Normal);
    orv::queue::addRecords(state, lists->heighList(), orv::queue::Priority);
    orv::queue::addRecords(state, lists->passList(), orv::queue::Passed);
    orv::queue::addRecords(state, lists->callList(), orv::queue::Called);
    return state;
}

orv::queue::QueueRead Module4Vm::queueReader() const
{
    return readerOf(posNo());
}

orv::queue::QueueState Module4Vm::shownLists() const
{
    orv::queue::QueueState state;
    orv::queue::addRows(state, pNormalQueue()->getAll(), orv::queue::Normal);
    orv::queue::addRows(state, pHeighQueue()->getAll(), orv::queue::Priority);
    orv::queue::addRows(state, pPassQueue()->getAll(), orv::queue::Passed);
    orv::queue::addRows(state, pCallQueue()->getAll(), orv::queue::Called);
    return state;
}

void Module4Vm::entry(orv::PendingWatch &watch, const QString &orderId,
                      ApiRes *(Baa01Service::*call)(const QJsonObject &), QJsonObject data,
                      const QString &doneText, const QJsonObject &effect, bool freshBefore)
{
    data.insert(QStringLiteral("posNo"), posNo());
    operate(watch, orderId.isEmpty() ? queueTarget() : guestOf(orderId), entryName(orderId), call, data,
            doneText, effect, freshBefore);
}

void Module4Vm::cancelWait(const QString &id)
{
    entry(m_removing, id, &Baa01Service::cancelBathQueue, {{QStringLiteral("orderId"), id}},
          QStringLiteral("%1已取消排队").arg(entryName(id)), effect("gone", id));
}

// A repeated call calls the guest once more: the lists are read just before.
void Module4Vm::repeat(const QString &id)
{
    entry(m_callingGuest, id, &Baa01Service::recallBathQueue, {{QStringLiteral("orderId"), id}},
          QStringLiteral("%1已重叫").arg(entryName(id)), effect("calledAgain", id), true);
}

void Module4Vm::cross(const QString &id)
{
    entry(m_passing, id, &Baa01Service::crossBathQueue, {{QStringLiteral("orderId"), id}},
          QStringLiteral("%1已过号").arg(entryName(id)),
          effect("inList", id, {{QStringLiteral("list"), orv::queue::Passed}}));
}

void Module4Vm::finish(const QString &id)
{
    entry(m_finishing, id, &Baa01Service::finishBathQueue, {{QStringLiteral("orderId"), id}},
          QStringLiteral("%1已确认").arg(entryName(id)), effect("gone", id));
}

// A repeat calls more guests: the lists are read just before, and the check looks for as many
// guests called once more as were asked for (the waiting ones at most).
void Module4Vm::callNext(int num, const QString &orderId)
{
    const QString done = orderId.isEmpty() ? QStringLiteral("%1已叫号").arg(queueLabel())
                                           : QStringLiteral("%1已叫号").arg(entryName(orderId));
    entry(orderId.isEmpty() ? m_calling : m_callingGuest, orderId, &Baa01Service::callNextBathQueue,
          {{QStringLiteral("count"), num}, {QStringLiteral("orderId"), orderId}}, done,
          orderId.isEmpty() ? effect("callsMade", orderId, {{QStringLiteral("count"), num}})
                            : effect("calledAgain", orderId),
          true);
}

// Up and down move again on a repeat: the lists are read just before. To the priority list and
// back set the same state again.
void Module4Vm::sort(const QString &id, int type)
{
    entry(m_sorting, id, &Baa01Service::sortBathQueue,
          {{QStringLiteral("orderId"), id}, {QStringLiteral("type"), type}},
          QStringLiteral("%1已调整").arg(entryName(id)),
          effect("moved", id, {{QStringLiteral("type"), type}}), type == 1 || type == 2);
}

void Module4Vm::startServer(const QString &user, const QString &pwd, const QString &rfid)
{
    Q_UNUSED(user)
    Q_UNUSED(pwd)
    Q_UNUSED(rfid)
    orv::BusyScope<QueueDeskVm> busy(this, &QueueDeskVm::isEnabled, &QueueDeskVm::setIsEnabled);
    if (!busy)
        return;
    const QJsonObject data{{QStringLiteral("posNo"), posNo()}};
    // it sets the station's state: an unknown outcome is said, nothing more
    if (orv::ask(
            this, [&] { return Bca01Service::getInstance()->startServerCallInfo(data); },
            orv::unknownSays(QStringLiteral("开始服务"))))
        MyMessage::getInstance()->showOk(kOk);
}

// Not guarded by the busy flag (a swipe adds at any time), but by its check on that card: the
// lists are read just before (nothing is sent when they cannot be read), and a card added without
// an answer is looked for among the entries that were not in them.
void Module4Vm::addQuene(const QString &cardNo, const QString &rfid)
{
    const QString guest = orv::queue::guestTarget(queueTarget(), cardNo.isEmpty() ? rfid : cardNo);
    if (!m_adding.admit(guest))
        return;
    QJsonObject data{{QStringLiteral("posNo"), posNo()}};
    if (!rfid.isEmpty())
        data.insert(QStringLiteral("cardUid"), rfid);
    if (!cardNo.isEmpty())
        data.insert(QStringLiteral("cardNo"), cardNo);
    if (!isNormalCard())
        data.insert(QStringLiteral("type"), 1);
    if (isSameCard())
        data.insert(QStringLiteral("isSame"), 1);

    const QPointer<Module4Vm> alive(this);
    // a swiped card is named by its chip's tail until a read names it (the check's own reads):
    // nothing is asked of the card before the add
    const QString label = cardLabel(cardNo, rfid);
    const WaitSays says(this, QStringLiteral("正在%1（%2）…").arg(m_adding.title(), label));
    const std::optional<orv::queue::QueueState> before = listsNow();
    if (!alive || !before)
        return;
    QJsonObject memo =
        effect(kSwipeAdded, QString(),
               {{QStringLiteral("cardNo"), cardNo},
                {QStringLiteral("before"), orv::queue::stateJson(*before)},
                {QStringLiteral("posNo"), posNo()},
                {QStringLiteral("label"), label},
                {QStringLiteral("done"), addedText(label)}});
    if (!rfid.isEmpty())
        memo.insert(QStringLiteral("cardUid"), rfid);
    // judged again after the lists' read: a repeated add whose first is seen meanwhile goes nowhere
    if (!alive || !m_adding.admitSend(guest))
        return;
    orv::PendingSend sent =
        m_adding.sending(addCheck(memo).sent(QStringLiteral("/baa01/addBathQueue"), data).whenDone([this] {
            pushRefresh()->markPending();
        }));
    orv::ResultPtr<ApiRes> res(Baa01Service::getInstance()->addBathQueue(data));
    sent.ended(res.get());
    if (!alive || !res || res->isOutcomeUnknown())
        return;
    if (res->code() == orv::ResultCode::Ok) {
        setIsSameCard(false);
        MyMessage::getInstance()->showOk(kOk);
    } else if (res->code() == kAlreadyWaiting) {
        emit showMsgSignal(res->msg());
    } else {
        MyMessage::getInstance()->ShowError(res->msg());
    }
}

void Module4Vm::assess(const QString &cardNo, const QString &rfid, const QString &user, const QString &pwd,
                       const QString &staffUid)
{
    Q_UNUSED(user)
    Q_UNUSED(pwd)
    Q_UNUSED(staffUid)
    QString cardId;
    QString staffId;
    QList<assess_info_struct> infos;
    QList<assess_order_struct> orders;
    {
        orv::BusyScope<QueueDeskVm> busy(this, &QueueDeskVm::isEnabled, &QueueDeskVm::setIsEnabled);
        if (!busy)
            return;
        QJsonObject query;
        if (!rfid.isEmpty())
            query.insert(QStringLiteral("cardUid"), rfid);
        if (!cardNo.isEmpty())
            query.insert(QStringLiteral("hardCardNo"), cardNo);
        const auto res = orv::ask(this, [&] { return Bca01Service::getInstance()->getHardCardAssessOrders(query); });
        if (!res)
            return;
        const AssessListDto *data = res->data();
        if (!data || !data->hardCardInfo() || !data->staffUserInfo())
            return;
        if (data->assessOrders().isEmpty()) {
            MyMessage::getInstance()->ShowError(QStringLiteral("当前手牌无未评价订单"));
            return;
        }
        if (data->assessInfos().isEmpty()) {
            MyMessage::getInstance()->ShowError(QStringLiteral("未设置评价,请联系系统管理员"));
            return;
        }
        for (const AssessInfoDto *info : data->assessInfos())
            infos.append({info->id(), info->name(), false});
        for (const AssessOrderDto *order : data->assessOrders())
            orders.append({order->hardOrderId(), order->name(), order->num(), infos});
        cardId = data->hardCardInfo()->hardCardId();
        staffId = data->staffUserInfo()->id();
    }
    emit assessSignal(cardId, staffId, infos, orders);
}
