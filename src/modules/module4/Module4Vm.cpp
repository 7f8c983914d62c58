#include "modules/module4/Module4Vm.h"

#include "app/Ask.h"
#include "app/BusyScope.h"
#include "app/MainClass.h"
#include "app/PushRefresh.h"
#include "common/MyMessage.h"
#include "common/SettingKeys.h"
#include "dto/orders/AssessRecords.h"
#include "dto/queues/BathQueueRecords.h"
#include "dto/system/QtParamsDto.h"
#include "dto/system/UserDto.h"
#include "modules/module4/QueueDesk.h"
#include "net/GlobalConfig.h"
#include "services/Baa01Service.h"
#include "services/Bca01Service.h"

#include <QPointer>

namespace {

const QString kOk = QStringLiteral("操作成功");
const QString kAlreadyWaiting = QStringLiteral("10174");

}   // namespace

Module4Vm::Module4Vm(QObject *parent)
    : BaseObject(parent)
    , m_main(MainClass::getInstance())
    , m_cards(this)
{
    orv::registerAssessTypes();
    setIsCallNextNeedAuth(m_main->getSqlData(QStringLiteral("is_call_next_need_auth")) == QLatin1String("1"));
    setIsCallMoreNeedAuth(m_main->getSqlData(QStringLiteral("is_call_more_need_auth")) == QLatin1String("1"));
    m_commonPlay = m_main->getSqlData(QStringLiteral("is_common_play"));
    connect(m_main, &MainClass::mqttSignal, this, &Module4Vm::mqttEvent);

    GlobalConfig *config = GlobalConfig::getInstance();
    if (config->qtParams() && config->qtParams()->is_sort_v4_no_prior() == 1)
        setIsHeigh(false);

    m_push = new orv::PushRefresh(
        this, [](const QString &topic) { return topic.contains(QLatin1String("ZYCALL_QUEUE")); },
        [this] { return !isEnabled(); }, [this] { getQuene(); });
    m_cards.listen(config->isHandCardDevice == 1 ? orv::CardListening::Hand : orv::CardListening::Staff);
}

Module4Vm::~Module4Vm()
{
    m_cards.stop();
    disconnect(m_main, &MainClass::mqttSignal, this, &Module4Vm::mqttEvent);
    m_push->stop();
}

void Module4Vm::readingExec(QString number)
{
    addQuene(QString(), number);
}

void Module4Vm::readingHandExec(QString number)
{
    addQuene(QString(), number);
}

QString Module4Vm::posNo()
{
    const QtParamsDto *params = GlobalConfig::getInstance()->qtParams();
    return params ? params->pos_num() : QString();
}

void Module4Vm::init()
{
    m_push->reloadNow();   // no tick's load runs inside this one, nor this one inside a tick's
}

void Module4Vm::timeEvent()
{
    m_push->tick();
}

void Module4Vm::getQuene()
{
    const QJsonObject query{{QStringLiteral("posNo"), posNo()}};
    const auto res = orv::ask(this, [&] { return Baa01Service::getInstance()->getBathQueueList(query); });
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

void Module4Vm::mqttEvent(QString topic, QString msg)
{
    if (topic.isEmpty())
        return;
    m_push->onPush(topic, msg);   // it hears the controller's pushes too: setting the flag twice is one load
    if (topic.contains(QLatin1String("ZYCALL_DATA")) && !msg.isEmpty() && m_commonPlay != QLatin1String("1"))
        m_main->speakBathCalls(msg);
}

void Module4Vm::entry(ApiRes *(Baa01Service::*call)(const QJsonObject &), QJsonObject data)
{
    orv::BusyScope busy(this, &Module4Vm::isEnabled, &Module4Vm::setIsEnabled);
    if (!busy)
        return;
    data.insert(QStringLiteral("posNo"), posNo());
    if (orv::ask(this, [&] { return (Baa01Service::getInstance()->*call)(data); }))
        MyMessage::getInstance()->showOk(kOk);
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
    orv::BusyScope busy(this, &Module4Vm::isEnabled, &Module4Vm::setIsEnabled);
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

bool Module4Vm::checkStaff(const QString &user, const QString &pwd, const QString &staffUid)
{
    return orv::queue::checkStaff(this, user, pwd, staffUid);
}

void Module4Vm::complate(const QString &cardNo, const QString &rfid, const QString &user, const QString &pwd,
                         const QString &staffUid)
{
    std::optional<orv::queue::ConsumeHandOff> handOff;
    {
        orv::BusyScope busy(this, &Module4Vm::isEnabled, &Module4Vm::setIsEnabled);
        if (!busy)
            return;
        handOff = orv::queue::prepareConsumeHandOff(this, cardNo, rfid, user, pwd, staffUid);
    }
    if (handOff)
        emit beginConsumeSignal(handOff->cardNo, handOff->staffNo, handOff->staffName);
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
        orv::BusyScope busy(this, &Module4Vm::isEnabled, &Module4Vm::setIsEnabled);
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

QString Module4Vm::getOperCode() const
{
    return GlobalConfig::getInstance()->operCode();
}

QString Module4Vm::getOperName() const
{
    const UserDto *user = GlobalConfig::getInstance()->userInfo();
    return user ? user->staffName() : QString();
}

void Module4Vm::setOperCodeName(const QString &code, const QString &name)
{
    GlobalConfig *config = GlobalConfig::getInstance();
    config->setOperCode(code);
    if (UserDto *user = config->userInfo()) {
        user->setStaffNo(code);
        user->setStaffName(name);
    }
}
