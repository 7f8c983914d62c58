#include "modules/module7/Module7Vm.h"

#include "app/Ask.h"
#include "app/BusyScope.h"
#include "app/MainClass.h"
#include "app/TargetRead.h"
#include "common/MyMessage.h"
#include "dto/queues/SelfOrderRecords.h"
#include "net/GlobalConfig.h"
#include "net/OvertakeMark.h"
#include "services/Baa01Service.h"

#include <QPointer>

Module7Vm::Module7Vm(QObject *parent)
    : BaseObject(parent)
    , m_cards(this, GlobalConfig::getInstance()->isHandCardDevice == 1 ? orv::CardListening::Hand
                                                                       : orv::CardListening::Staff)
{
}

void Module7Vm::readingExec(QString number)
{
    doConsume(QString(), number);
}

void Module7Vm::readingHandExec(QString number)
{
    doConsume(QString(), number);
}

void Module7Vm::init()
{
    getSum();
    getDetail();
}

// Loaded after an entry, and by the check of one whose outcome was unknown once it saw it: as the
// program's own work then, whose wait lets the operator's swipes and touches through; an entry they
// made meanwhile loaded the sums after it, and this older load is dropped.
void Module7Vm::getSum()
{
    const orv::OvertakeMark mark;
    const auto res = orv::ask(
        this, [] { return Baa01Service::getInstance()->getTrmSelfOrderSum(QJsonObject()); },
        orv::AskOptions().requireData());
    if (!res || !res->data() || !res->data()->sumInfo() || mark.overtaken())
        return;
    setTotalCount(res->data()->sumInfo()->sumNum());
    if (!res->data()->sumInfo()->itemName().isEmpty())
        setItemName(res->data()->sumInfo()->itemName());
    QList<card_type_struct> types;
    for (const SelfCardSumDto *sum : res->data()->cardTypeSumInfo())
        types.append({sum->cardTypeName(), sum->sumNum()});
    pCardTypeModel()->update(types);
}

void Module7Vm::getDetail()
{
    const orv::OvertakeMark mark;
    const auto res = orv::ask(
        this, [] { return Baa01Service::getInstance()->getTrmSelfOrderDetail(QJsonObject()); },
        orv::AskOptions().requireData());
    if (!res || mark.overtaken())
        return;
    QList<card_order_struct> rows;
    for (const TrmSelfOrderDetailDto *entry : res->data())
        rows.append({entry->cardNo(), entry->createtime()});
    pOrderModel()->update(rows);
}

bool Module7Vm::doConsume(const QString &cardNo, const QString &rfid)
{
    orv::BusyScope busy(this, &Module7Vm::isEnabled, &Module7Vm::setIsEnabled);
    if (!busy)
        return true;   // a swipe while an entry is made: not this card's question
    MyMessage *message = MyMessage::getInstance();
    if (cardNo.isEmpty() && rfid.isEmpty()) {
        message->ShowError(QStringLiteral("手牌号不能为空"));
        return false;
    }
    QJsonObject query;
    if (!cardNo.isEmpty())
        query.insert(QStringLiteral("cardno"), cardNo);
    if (!rfid.isEmpty())
        query.insert(QStringLiteral("cardUid"), rfid);
    const auto card = orv::ask(this, [&] { return Baa01Service::getInstance()->getCardSelfOrder(query); });
    if (!card)
        return false;
    // the card's count of entries is what a check of this entry compares with: a record that names
    // no card tells nothing (a typed number may be short of the card's, so the record's is kept)
    const CardSelfOrderDto *order = card->data();
    if (!order || order->cardno().isEmpty()) {
        message->ShowError(QStringLiteral("未能获取到手牌信息"));
        return false;
    }
    const QString number = order->cardno();
    QString id = order->id();
    int tickets = order->ticketNum();
    int entries = order->selfNum();
    QJsonObject input;
    QJsonObject memo;
    const QPointer<Module7Vm> alive(this);
    if (!orv::ask(
            this, [&] { return Baa01Service::getInstance()->selfInput(input); },
            orv::AskOptions()
                .succeedOn(QStringLiteral("200"))
                .pending(m_pending, number,
                         [&] {
                             return entryCheck(number, memo)
                                 .sent(QStringLiteral("/baa01/selfInput"), input)
                                 .whenDone([this] {
                                     getSum();
                                     getDetail();
                                 });
                         })
                .preparedBy([&] {
                    // after a repeat the operator confirmed, the count is read again: the entry it
                    // compares with is the card's as it is now
                    if (m_pending.confirmed(number)) {
                        const auto again = orv::ask(
                            this,
                            [&] {
                                return Baa01Service::getInstance()->getCardSelfOrder(
                                    {{QStringLiteral("cardno"), number}});
                            },
                            orv::AskOptions().withoutMessage());
                        if (!alive)
                            return false;
                        const CardSelfOrderDto *now = again ? again->data() : nullptr;
                        if (!now || !orv::namesTarget(now->cardno(), number)) {
                            message->ShowError(QStringLiteral("无法读取手牌%1当前的录入数，请稍后再试").arg(number));
                            return false;
                        }
                        id = now->id();
                        tickets = now->ticketNum();
                        entries = now->selfNum();
                    }
                    if (entries > 0) {
                        // The server's texts go into rich text: shown as text, never as markup.
                        const QString question =
                            QStringLiteral("手牌【%1】\r\n门票数量[ <font color='red'><b>%2</b></font> ]</br>已录入数[ "
                                           "<font color='red'><b>%3</b></font> ]")
                                .arg(number.toHtmlEscaped(), QString::number(tickets).toHtmlEscaped(),
                                     QString::number(entries).toHtmlEscaped());
                        const int answer = MainClass::getInstance()->showMsgConfirm(QStringLiteral("提示"), question);
                        if (!alive || answer == 0)
                            return false;
                    }
                    input = {{QStringLiteral("id"), id}};
                    memo = {{QStringLiteral("before"), entries}};
                    return true;
                })))
        return true;
    message->showOk(QStringLiteral("操作成功"));
    getSum();
    getDetail();
    return true;
}

const QString Module7Vm::kCheckKind = QStringLiteral("selfEntry");

orv::Outcome Module7Vm::entryCheck(const QString &cardNo, const QJsonObject &memo)
{
    const orv::CountAdded judge(memo.value(QStringLiteral("before")).toInt(), 1);
    judge.expect(memo.value(QStringLiteral("expects")).toInt());
    QJsonObject kept = memo;
    return orv::Outcome(QStringLiteral("手牌%1").arg(cardNo))
        .probedBy(orv::probe(
            &Baa01Service::getCardSelfOrder, {{QStringLiteral("cardno"), cardNo}},
            [cardNo, judge](const GetCardSelfOrder &res) {
                const CardSelfOrderDto *now = res.data();
                if (!now || !orv::namesTarget(now->cardno(), cardNo))
                    return orv::Seen::Unread;
                return judge(now->selfNum());
            },
            orv::ReadsOf::Record))
        .doneSays(QStringLiteral("手牌%1已录入").arg(cardNo))
        // a confirmed repeat's entry joins the count once a read shows it: this entry landing too
        // still shows
        .repeatTakenIn([judge](const QJsonObject &, const QJsonObject &) { judge.expect(1); })
        .restorable(kCheckKind, memo)
        .memoFollows([judge, kept]() mutable {
            kept.insert(QStringLiteral("before"), judge.before());
            kept.insert(QStringLiteral("expects"), judge.expected());
            return kept;
        });
}
