#include "modules/module9/Module9Vm.h"

#include "app/Ask.h"
#include "app/BusyScope.h"
#include "app/MainClass.h"
#include "app/UnknownSays.h"
#include "common/MyMessage.h"
#include "common/SettingKeys.h"
#include "dto/queues/RuvaZ5QueueRecords.h"
#include "dto/system/QtParamsDto.h"
#include "net/GlobalConfig.h"
#include "services/Baa01Service.h"

#include <QPointer>

#include <algorithm>

namespace {

const QString kOk = QStringLiteral("操作成功");
const QString kCheckKind = QStringLiteral("v5Desk");
const QString kRecallKind = QStringLiteral("v5Recall");

using orv::queue::effect;

// A technician as his checks name him: his row, and the card he carries (the call record lists cards).
QString technicianLabel(const QString &staffNo, const QString &cardNo)
{
    return cardNo.isEmpty() ? QStringLiteral("技师%1").arg(staffNo)
                            : QStringLiteral("技师%1的手牌%2").arg(staffNo, cardNo);
}

}   // namespace

Module9Vm::Module9Vm(QObject *parent)
    : QueueDeskVm(QStringLiteral("CALL_V5_QUEUE"), QStringLiteral("CALL_V5_DATA"), parent)
{
    namespace keys = orv::keys;
    MainClass *main = controller();
    setIsUpMoveNeedAuth(keys::isSet(main->getSqlData(keys::kIsV5UpMoveNeedAuth)));
    setIsDownMoveNeedAuth(keys::isSet(main->getSqlData(keys::kIsV5DownMoveNeedAuth)));
    setIsPassNeedAuth(keys::isSet(main->getSqlData(keys::kIsV5PassNeedAuth)));
    setIsDelNeedAuth(keys::isSet(main->getSqlData(keys::kIsV5DelNeedAuth)));
    setIsCallNeedAuth(keys::isSet(main->getSqlData(keys::kIsV5CallNeedAuth)));
    setIsCallNextNeedAuth(keys::isSet(main->getSqlData(keys::kIsV5CallNextNeedAuth)));
    m_ttsText = main->getSqlData(keys::kV5TtsText);
    m_ttsCount = keys::toNumber(main->getSqlData(keys::kV5Count));

    const QtParamsDto *params = GlobalConfig::getInstance()->qtParams();
    if (params && params->is_sort_v4_no_prior() == 1)
        setIsHeigh(false);
    // This screen reads the reader setting when it opens, not the start-up copy.
    cards().listen(keys::isSet(main->getSqlData(keys::kHandCardDevice)) ? orv::CardListening::Hand
                                                                         : orv::CardListening::Staff);
    followLiveChecks({calling(), callingGuest()}, {sorting(), passing(), removing()});
}

void Module9Vm::readingExec(QString number)
{
    Q_UNUSED(number)
}

void Module9Vm::readingHandExec(QString number)
{
    Q_UNUSED(number)
}

void Module9Vm::loadLists()
{
    const QJsonObject query{{QStringLiteral("posNo"), posNo()}};
    const auto res = orv::ask(
        this, [&] { return Baa01Service::getInstance()->getRuvaZ5QueueList(query); },
        orv::AskOptions().requireData());
    if (!res || !res->data())
        return;
    const RuvaZ5QueueList *lists = res->data();
    pNormalQueue()->update(lists->normalList());
    pHeighQueue()->update(lists->heighList());
    pPassQueue()->update(lists->passList());
    pStaffQueue()->update(lists->staffList());
    setNormalCount(lists->normalList().size());
    setHeighCount(lists->heighList().size());
    setPassCount(lists->passList().size());
}

void Module9Vm::speakCalls(const QString &msg)
{
    controller()->speakV5Calls(msg, m_ttsText, m_ttsCount);
}

QString Module9Vm::checkKind() const
{
    return kCheckKind;
}

orv::Outcome Module9Vm::restoredCheck(const QString &target, const QJsonObject &memo)
{
    Q_UNUSED(target)
    const QString pos = memo.value(QStringLiteral("posNo")).toString();
    return orv::queue::deskCheck(kCheckKind, memo, readerOf(pos), QStringLiteral("CALL_V5_QUEUE"));
}

void Module9Vm::registerRestorer()
{
    orv::PendingOutcome::addRestorer(kCheckKind, &Module9Vm::restoredCheck);
    orv::PendingOutcome::addRestorer(kRecallKind, &Module9Vm::recallCheck);
}

QString Module9Vm::queueName()
{
    return QStringLiteral("服务叫号队列");
}

std::optional<orv::queue::QueueState> Module9Vm::readQueue(const QString &posNo)
{
    return orv::queue::readLists(readerOf(posNo));
}

orv::queue::QueueRead Module9Vm::readerOf(const QString &posNo)
{
    return orv::queue::listsRead(&Baa01Service::getRuvaZ5QueueList, {{QStringLiteral("posNo"), posNo}}, &listsIn);
}

std::optional<orv::queue::QueueState> Module9Vm::listsIn(const GetRuvaZ5QueueList &res)
{
    if (!res.data() || !orv::queue::holdsLists(res, {"normalList", "heighList", "passList", "staffList"}))
        return std::nullopt;
    orv::queue::QueueState state;
    const RuvaZ5QueueList *lists = res.data();
    orv::queue::addRecords(state, lists->normalList(), orv::queue::Normal);
    orv::queue::addRecords(state, lists->heighList(), orv::queue::Priority);
    orv::queue::addRecords(state, lists->passList(), orv::queue::Passed);
    for (const RuvaZ5StaffDto *staff : lists->staffList()) {
        if (staff)
            state.staffCards.insert(staff->staffNo(), staff->cardNo());
    }
    return state;
}

orv::queue::QueueRead Module9Vm::queueReader() const
{
    return readerOf(posNo());
}

orv::queue::QueueState Module9Vm::shownLists() const
{
    orv::queue::QueueState state;
    orv::queue::addRows(state, pNormalQueue()->getAll(), orv::queue::Normal);
    orv::queue::addRows(state, pHeighQueue()->getAll(), orv::queue::Priority);
    orv::queue::addRows(state, pPassQueue()->getAll(), orv::queue::Passed);
    for (const call_v5_staff_struct &staff : pStaffQueue()->getAll())
        state.staffCards.insert(staff.staffNo, staff.cardNo);
    return state;
}

QString Module9Vm::staffCard(const QString &staffNo) const
{
    return shownLists().staffCards.value(staffNo);
}

QString Module9Vm::staffGuest(const QString &staffNo) const
{
    const QString card = staffCard(staffNo);
    return orv::queue::guestTarget(queueTarget(), card.isEmpty() ? staffNo : card);
}

void Module9Vm::operation(orv::PendingWatch &watch, const QString &target, const QString &label,
                          ApiRes *(Baa01Service::*call)(const QJsonObject &), QJsonObject data,
                          const QString &doneText, const QJsonObject &effect, bool freshBefore,
                          const FromBefore &fromBefore)
{
    data.insert(QStringLiteral("operCode"), GlobalConfig::getInstance()->operCode());
    operate(watch, target, label, call, data, doneText, effect, freshBefore, fromBefore);
}

void Module9Vm::cancelWait(const QString &id)
{
    operation(m_removing, guestOf(id), entryName(id), &Baa01Service::cancelRuvaZ5Queue,
              {{QStringLiteral("orderId"), id}}, QStringLiteral("%1已取消").arg(entryName(id)),
              effect("gone", id));
}

void Module9Vm::cross(const QString &id)
{
    operation(m_passing, guestOf(id), entryName(id), &Baa01Service::crossRuvaZ5Queue,
              {{QStringLiteral("orderId"), id}}, QStringLiteral("%1已过号").arg(entryName(id)),
              effect("inList", id, {{QStringLiteral("list"), orv::queue::Passed}}));
}

// A repeat calls another guest: the lists are read just before, and the check looks for a guest
// of them called (called once more, or gone from the lists with a technician now on his card).
void Module9Vm::callNext(const QString &orderId, const QString &roomNo)
{
    const QString done = orderId.isEmpty() ? QStringLiteral("%1已叫号").arg(queueLabel())
                                           : QStringLiteral("%1已叫号").arg(entryName(orderId));
    operation(orderId.isEmpty() ? m_calling : m_callingGuest,
              orderId.isEmpty() ? queueTarget() : guestOf(orderId), entryName(orderId),
              &Baa01Service::callNextRuvaZ5Queue,
              {{QStringLiteral("orderId"), orderId}, {QStringLiteral("roomNo"), roomNo}}, done,
              effect("calledIntoRoom", orderId), true);
}

void Module9Vm::sort(const QString &id, int type)
{
    operation(m_sorting, guestOf(id), entryName(id), &Baa01Service::sortRuvaZ5Queue,
              {{QStringLiteral("orderId"), id}, {QStringLiteral("type"), type}},
              QStringLiteral("%1已调整").arg(entryName(id)),
              effect("moved", id, {{QStringLiteral("type"), type}}), true);
}

void Module9Vm::staffCross(const QString &staffNo)
{
    staffRelease(staffNo, {{QStringLiteral("staffNo"), staffNo}}, QStringLiteral("技师%1的叫号已过号"));
}

void Module9Vm::staffCanncel(const QString &staffNo)
{
    staffRelease(staffNo, {{QStringLiteral("staffNo"), staffNo}, {QStringLiteral("type"), 1}},
                 QStringLiteral("技师%1的叫号已取消"));
}

// Whether his call was released is told by the card he carries; the shown one may be old, so
// the lists are read just before the send and a read that does not list him sends nothing.
void Module9Vm::staffRelease(const QString &staffNo, QJsonObject data, const QString &doneText)
{
    const bool removes = data.contains(QStringLiteral("type"));
    operation(removes ? m_removing : m_passing, staffGuest(staffNo), technicianLabel(staffNo, staffCard(staffNo)),
              &Baa01Service::crossRuvaZ5Queue, data, doneText.arg(staffNo),
              effect("released", QString(), {{QStringLiteral("staffNo"), staffNo}, {QStringLiteral("removes"), removes}}),
              true, [staffNo](const orv::queue::QueueState &before, QJsonObject &) {
                  return before.staffCards.contains(staffNo);
              });
}

// Not called by the screen: the add-to-queue dialog sends its own add.
void Module9Vm::addQuene(const QString &cardNo, const QString &rfid, const QString &type, const QString &itemNo,
                         const QString &staffNo)
{
    QJsonObject data{{QStringLiteral("cardNo"), cardNo}, {QStringLiteral("type"), type},
                     {QStringLiteral("itemNo"), itemNo}};
    if (!rfid.isEmpty())
        data.insert(QStringLiteral("cardUid"), rfid);
    if (type == QLatin1String("1") && !staffNo.isEmpty())
        data.insert(QStringLiteral("staffNo"), staffNo);
    data.insert(QStringLiteral("operCode"), GlobalConfig::getInstance()->operCode());
    if (orv::ask(
            this, [&] { return Baa01Service::getInstance()->addRuvaZ5Queue(data); },
            orv::unknownSays(QStringLiteral("手牌%1加入排队").arg(cardNo))))
        MyMessage::getInstance()->showOk(kOk);
}

// Repeats the call of a technician row. It changes no list: the check reads how often the
// server has called the row's card, counted after the admission, just before the send (nothing
// is sent unread).
void Module9Vm::recall(int index)
{
    const QList<call_v5_staff_struct> rows = pStaffQueue()->getAll();
    if (index < 0 || index >= rows.size())
        return;
    const QString staffNo = rows.at(index).staffNo;
    const QString card = rows.at(index).cardNo;
    orv::BusyScope<QueueDeskVm> busy(this, &QueueDeskVm::isEnabled, &QueueDeskVm::setIsEnabled);
    if (!busy)
        return;
    const QString target = staffGuest(staffNo);
    const QString pos = posNo();
    const WaitSays says(this, QStringLiteral("正在%1（%2）…").arg(m_callingGuest.title(), technicianLabel(staffNo, card)));
    const QPointer<Module9Vm> self(this);
    QJsonObject data;
    QJsonObject memo;
    if (orv::ask(
            this, [&] { return Baa01Service::getInstance()->reruvaZ5Queue(data); },
            orv::AskOptions()
                .pending(m_callingGuest, target, [&] { return recallCheck(target, memo); })
                .preparedBy([&] {
                    std::optional<int> before = orv::queue::callsKept(pos, card);
                    if (!self)
                        return false;
                    // a repeat counts from the record only when it reaches the check it repeats: fewer
                    // calls than that counted from are no record of them
                    const orv::PendingOutcome *live = orv::PendingOutcome::find(m_callingGuest.operation(), target);
                    if (before && live && live->kind() == kRecallKind
                        && *before < live->memo().value(QStringLiteral("calls")).toInt())
                        before.reset();
                    if (!before) {
                        MyMessage::getInstance()->ShowError(
                            QStringLiteral("无法读取手牌%1的叫号记录，请稍后再试").arg(card));
                        return false;
                    }
                    // the technician's row as the desk shows it now, after the answer and the read
                    const QList<call_v5_staff_struct> now = pStaffQueue()->getAll();
                    const auto row = std::find_if(now.begin(), now.end(), [&](const call_v5_staff_struct &r) {
                        return r.staffNo == staffNo && r.cardNo == card;
                    });
                    if (row == now.end())
                        return false;
                    data = {{QStringLiteral("posNo"), pos},
                            {QStringLiteral("cardNo"), card},
                            {QStringLiteral("roomNo"), row->roomNo},
                            {QStringLiteral("itemName"), row->itemName}};
                    memo = {{QStringLiteral("posNo"), pos},
                            {QStringLiteral("cardNo"), card},
                            {QStringLiteral("calls"), *before},
                            {QStringLiteral("staffNo"), staffNo}};
                    return true;
                })))
        MyMessage::getInstance()->showOk(kOk);
}

orv::Outcome Module9Vm::recallCheck(const QString &target, const QJsonObject &memo)
{
    Q_UNUSED(target)
    const QString pos = memo.value(QStringLiteral("posNo")).toString();
    const QString card = memo.value(QStringLiteral("cardNo")).toString();
    const QString staffNo = memo.value(QStringLiteral("staffNo")).toString();
    // exactly one call more than counted before; more was made elsewhere and is counted from
    const orv::CountAdded recalled(memo.value(QStringLiteral("calls")).toInt(), 1);
    // the record it reads lists cards: the check names the card beside the technician
    return orv::Outcome(technicianLabel(staffNo, card))
        .probedBy(orv::queue::callRecordRead(pos, card, [recalled](int now) {
            // fewer calls than counted is no record of them: the server's count does not go back,
            // and nothing is counted from it
            return now < recalled.before() ? orv::Seen::Unread : recalled(now);
        }))
        // the calls pushed name their cards
        .probedOnPush([](const QString &topic) { return topic.contains(QLatin1String("CALL_V5_DATA")); }, {card})
        .doneSays(QStringLiteral("%1已重叫").arg(technicianLabel(staffNo, card)))
        // a confirmed repeat's call joins the count: this call landing too still shows
        .repeatTakenIn([recalled](const QJsonObject &, const QJsonObject &) {
            recalled.moveTo(recalled.before() + 1);
        })
        .restorable(kRecallKind, memo)
        .memoFollows([recalled, kept = memo]() mutable {
            // a count rebased on calls made elsewhere is kept with the check
            kept.insert(QStringLiteral("calls"), recalled.before());
            return kept;
        });
}
