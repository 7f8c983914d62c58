#include "modules/module9/Module9Vm.h"

#include "app/Ask.h"
#include "app/MainClass.h"
#include "common/MyMessage.h"
#include "common/SettingKeys.h"
#include "dto/queues/RuvaZ5QueueRecords.h"
#include "dto/system/QtParamsDto.h"
#include "net/GlobalConfig.h"
#include "services/Baa01Service.h"

namespace {

const QString kOk = QStringLiteral("操作成功");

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

void Module9Vm::operation(ApiRes *(Baa01Service::*call)(const QJsonObject &), QJsonObject data)
{
    data.insert(QStringLiteral("operCode"), GlobalConfig::getInstance()->operCode());
    operate(call, data);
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
    const QJsonObject data{{QStringLiteral("posNo"), posNo()},
                           {QStringLiteral("cardNo"), row.cardNo},
                           {QStringLiteral("roomNo"), row.roomNo},
                           {QStringLiteral("itemName"), row.itemName}};
    if (orv::ask(this, [&] { return Baa01Service::getInstance()->reruvaZ5Queue(data); }))
        MyMessage::getInstance()->showOk(kOk);
}
