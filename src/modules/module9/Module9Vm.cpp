#include "modules/module9/Module9Vm.h"

#include "app/Ask.h"
#include "app/BusyScope.h"
#include "app/MainClass.h"
#include "app/PushRefresh.h"
#include "common/MyMessage.h"
#include "common/SettingKeys.h"
#include "dto/queues/RuvaZ5QueueRecords.h"
#include "dto/system/QtParamsDto.h"
#include "modules/module4/QueueDesk.h"
#include "net/GlobalConfig.h"
#include "services/Baa01Service.h"

#include <QPointer>

namespace {

const QString kOk = QStringLiteral("操作成功");

}   // namespace

using orv::queue::stationNo;

Module9Vm::Module9Vm(QObject *parent)
    : BaseObject(parent)
    , m_main(MainClass::getInstance())
    , m_cards(this)
{
    namespace keys = orv::keys;
    setIsUpMoveNeedAuth(keys::isSet(m_main->getSqlData(keys::kIsV5UpMoveNeedAuth)));
    setIsDownMoveNeedAuth(keys::isSet(m_main->getSqlData(keys::kIsV5DownMoveNeedAuth)));
    setIsPassNeedAuth(keys::isSet(m_main->getSqlData(keys::kIsV5PassNeedAuth)));
    setIsDelNeedAuth(keys::isSet(m_main->getSqlData(keys::kIsV5DelNeedAuth)));
    setIsCallNeedAuth(keys::isSet(m_main->getSqlData(keys::kIsV5CallNeedAuth)));
    setIsCallNextNeedAuth(keys::isSet(m_main->getSqlData(keys::kIsV5CallNextNeedAuth)));
    m_ttsText = m_main->getSqlData(keys::kV5TtsText);
    m_ttsCount = keys::toNumber(m_main->getSqlData(keys::kV5Count));
    m_commonPlay = m_main->getSqlData(keys::kIsCommonPlay);
    connect(m_main, &MainClass::mqttSignal, this, &Module9Vm::mqttEvent);

    const QtParamsDto *params = GlobalConfig::getInstance()->qtParams();
    if (params && params->is_sort_v4_no_prior() == 1)
        setIsHeigh(false);

    m_push = new orv::PushRefresh(
        this, [](const QString &topic) { return topic.contains(QLatin1String("CALL_V5_QUEUE")); },
        [this] { return !isEnabled() || m_loading; }, [this] { getQuene(); });
    // This screen reads the reader setting when it opens, not the start-up copy.
    m_cards.listen(keys::isSet(m_main->getSqlData(keys::kHandCardDevice)) ? orv::CardListening::Hand
                                                                           : orv::CardListening::Staff);
}

Module9Vm::~Module9Vm()
{
    m_cards.stop();
    disconnect(m_main, &MainClass::mqttSignal, this, &Module9Vm::mqttEvent);
    m_push->stop();
}

void Module9Vm::readingExec(QString number)
{
    Q_UNUSED(number)
}

void Module9Vm::readingHandExec(QString number)
{
    Q_UNUSED(number)
}

void Module9Vm::init()
{
    getQuene();
}

void Module9Vm::timeEvent()
{
    m_push->tick();
}

void Module9Vm::getQuene()
{
    m_loading = true;
    const QPointer<Module9Vm> alive(this);
    const QJsonObject query{{QStringLiteral("posNo"), stationNo()}};
    const auto res = orv::ask(this, [&] { return Baa01Service::getInstance()->getRuvaZ5QueueList(query); });
    if (!alive)
        return;
    m_loading = false;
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

void Module9Vm::mqttEvent(QString topic, QString msg)
{
    if (topic.isEmpty())
        return;
    // The refresh flag is PushRefresh's, which hears the same push.
    if (topic.contains(QLatin1String("CALL_V5_DATA")) && !msg.isEmpty() && m_commonPlay != QLatin1String("1"))
        m_main->speakV5Calls(msg, m_ttsText, m_ttsCount);
}

void Module9Vm::operation(ApiRes *(Baa01Service::*call)(const QJsonObject &), QJsonObject data)
{
    orv::BusyScope busy(this, &Module9Vm::isEnabled, &Module9Vm::setIsEnabled);
    if (!busy)
        return;
    data.insert(QStringLiteral("operCode"), GlobalConfig::getInstance()->operCode());
    if (orv::ask(this, [&] { return (Baa01Service::getInstance()->*call)(data); }))
        MyMessage::getInstance()->showOk(kOk);
}

void Module9Vm::cancelWait(const QString &id)
{
    operation(&Baa01Service::cancelRuvaZ5Queue, {{QStringLiteral("orderId"), id}});
}

void Module9Vm::cross(const QString &id)
{
    operation(&Baa01Service::crossRuvaZ5Queue, {{QStringLiteral("orderId"), id}});
}

void Module9Vm::callNext(const QString &orderId, const QString &roomNo)
{
    operation(&Baa01Service::callNextRuvaZ5Queue,
              {{QStringLiteral("orderId"), orderId}, {QStringLiteral("roomNo"), roomNo}});
}

void Module9Vm::sort(const QString &id, int type)
{
    operation(&Baa01Service::sortRuvaZ5Queue, {{QStringLiteral("orderId"), id}, {QStringLiteral("type"), type}});
}

void Module9Vm::staffCross(const QString &staffNo)
{
    operation(&Baa01Service::crossRuvaZ5Queue, {{QStringLiteral("staffNo"), staffNo}});
}

void Module9Vm::staffCanncel(const QString &staffNo)
{
    operation(&Baa01Service::crossRuvaZ5Queue, {{QStringLiteral("staffNo"), staffNo}, {QStringLiteral("type"), 1}});
}

void Module9Vm::addQuene(const QString &cardNo, const QString &rfid, const QString &type, const QString &itemNo,
                         const QString &staffNo)
{
    QJsonObject data{{QStringLiteral("cardNo"), cardNo}, {QStringLiteral("type"), type},
                     {QStringLiteral("itemNo"), itemNo}};
    if (!rfid.isEmpty())
        data.insert(QStringLiteral("cardUid"), rfid);
    if (type == QLatin1String("1") && !staffNo.isEmpty())
        data.insert(QStringLiteral("staffNo"), staffNo);
    operation(&Baa01Service::addRuvaZ5Queue, data);
}

void Module9Vm::recall(int index)
{
    const QList<call_v5_staff_struct> rows = pStaffQueue()->getAll();
    if (index < 0 || index >= rows.size())
        return;
    const call_v5_staff_struct &row = rows.at(index);
    const QJsonObject data{{QStringLiteral("posNo"), stationNo()},
                           {QStringLiteral("cardNo"), row.cardNo},
                           {QStringLiteral("roomNo"), row.roomNo},
                           {QStringLiteral("itemName"), row.itemName}};
    if (orv::ask(this, [&] { return Baa01Service::getInstance()->reruvaZ5Queue(data); }))
        MyMessage::getInstance()->showOk(kOk);
}

bool Module9Vm::checkStaff(const QString &user, const QString &pwd, const QString &staffUid)
{
    return orv::queue::checkStaff(this, user, pwd, staffUid);
}

void Module9Vm::complate(const QString &cardNo, const QString &rfid, const QString &user, const QString &pwd,
                         const QString &staffUid)
{
    orv::queue::handOffToConsume(this, cardNo, rfid, user, pwd, staffUid);
}

QString Module9Vm::getOperCode() const
{
    return GlobalConfig::getInstance()->operCode();
}

QString Module9Vm::getOperName() const
{
    return orv::queue::operName();
}

void Module9Vm::setOperCodeName(const QString &code, const QString &name)
{
    orv::queue::setOperator(code, name);
}
