#include "modules/module4/Module4Vm.h"

#include "app/Ask.h"
#include "app/BusyScope.h"
#include "app/MainClass.h"
#include "common/MyMessage.h"
#include "common/SettingKeys.h"
#include "dto/orders/AssessRecords.h"
#include "dto/queues/BathQueueRecords.h"
#include "dto/system/QtParamsDto.h"
#include "net/GlobalConfig.h"
#include "services/Baa01Service.h"
#include "services/Bca01Service.h"

#include <QPointer>

namespace {

const QString kOk = QStringLiteral("操作成功");
const QString kAlreadyWaiting = QStringLiteral("10174");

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

void Module4Vm::entry(ApiRes *(Baa01Service::*call)(const QJsonObject &), QJsonObject data)
{
    data.insert(QStringLiteral("posNo"), posNo());
    operate(call, data);
}

void Module4Vm::cancelWait(const QString &id)
{
    entry(&Baa01Service::cancelBathQueue, {{QStringLiteral("orderId"), id}});
}

void Module4Vm::repeat(const QString &id)
{
    entry(&Baa01Service::recallBathQueue, {{QStringLiteral("orderId"), id}});
}

void Module4Vm::cross(const QString &id)
{
    entry(&Baa01Service::crossBathQueue, {{QStringLiteral("orderId"), id}});
}

void Module4Vm::finish(const QString &id)
{
    entry(&Baa01Service::finishBathQueue, {{QStringLiteral("orderId"), id}});
}

void Module4Vm::callNext(int num, const QString &orderId)
{
    entry(&Baa01Service::callNextBathQueue, {{QStringLiteral("count"), num}, {QStringLiteral("orderId"), orderId}});
}

void Module4Vm::sort(const QString &id, int type)
{
    entry(&Baa01Service::sortBathQueue, {{QStringLiteral("orderId"), id}, {QStringLiteral("type"), type}});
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
    if (orv::ask(this, [&] { return Bca01Service::getInstance()->startServerCallInfo(data); }))
        MyMessage::getInstance()->showOk(kOk);
}

void Module4Vm::addQuene(const QString &cardNo, const QString &rfid)
{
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
    orv::ResultPtr<ApiRes> res(Baa01Service::getInstance()->addBathQueue(data));
    if (!alive || !res)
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
