#include "modules/queuedesk/QueueDesk.h"

#include "app/Ask.h"
#include "common/MyMessage.h"
#include "dialogs/StaffCredentials.h"
#include "dto/queues/HandCardRecords.h"
#include "dto/system/QtParamsDto.h"
#include "dto/system/UserDto.h"
#include "dto/system/VerifyStaffDto.h"
#include "net/FuncMenuModel.h"
#include "net/GlobalConfig.h"
#include "services/Baa00Service.h"
#include "services/Baa01Service.h"

namespace orv::queue {

ResultPtr<VerifyStaff> verifyStaff(QObject *vm, const QString &user, const QString &pwd, const QString &staffUid)
{
    const QJsonObject request = StaffCredentials::make(user, pwd, staffUid).request;
    return ask(vm, [&] { return Baa00Service::getInstance()->verifyStaff(request); });
}

bool checkStaff(QObject *vm, const QString &user, const QString &pwd, const QString &staffUid)
{
    const auto res = verifyStaff(vm, user, pwd, staffUid);
    if (!res)
        return false;
    if (!res->data()) {
        MyMessage::getInstance()->ShowError(res->msg());
        return false;
    }
    return true;
}

std::optional<ConsumeHandOff> prepareConsumeHandOff(QObject *vm, const QString &cardNo, const QString &rfid,
                                                    const QString &user, const QString &pwd,
                                                    const QString &staffUid)
{
    MyMessage *message = MyMessage::getInstance();
    QJsonObject query;
    if (!rfid.isEmpty())
        query.insert(QStringLiteral("cardUid"), rfid);
    if (!cardNo.isEmpty())
        query.insert(QStringLiteral("cardNo"), cardNo);
    const auto card = ask(vm, [&] { return Baa01Service::getInstance()->getHardCardDetail(query); });
    if (!card)
        return std::nullopt;
    if (!card->data()) {
        message->ShowError(QStringLiteral("未找到手牌信息"));
        return std::nullopt;
    }
    ConsumeHandOff handOff;
    handOff.cardNo = card->data()->cardNo();

    bool offered = false;
    if (FuncMenuModel *menu = GlobalConfig::getInstance()->funcMenu()) {
        for (const Func_Menu_struct &f : menu->getAll())
            offered = offered || f.funcVal == QLatin1String("CONSUME_CTRL");
    }
    if (!offered) {
        message->ShowError(QStringLiteral("本机器未配置消费录入功能无法直接录入消费"));
        return std::nullopt;
    }

    const auto staff = verifyStaff(vm, user, pwd, staffUid);
    if (!staff)
        return std::nullopt;
    if (!staff->data() || !staff->data()->permissions().contains(QStringLiteral("9902"))) {
        message->ShowError(QStringLiteral("无消费录入权限"));
        return std::nullopt;
    }
    handOff.staffNo = staff->data()->staffNo();
    handOff.staffName = staff->data()->staffName();
    return handOff;
}

QString stationNo()
{
    const QtParamsDto *params = GlobalConfig::getInstance()->qtParams();
    return params ? params->pos_num() : QString();
}

QString operName()
{
    const UserDto *user = GlobalConfig::getInstance()->userInfo();
    return user ? user->staffName() : QString();
}

void setOperator(const QString &code, const QString &name)
{
    GlobalConfig *config = GlobalConfig::getInstance();
    config->setOperCode(code);
    if (UserDto *user = config->userInfo()) {
        user->setStaffNo(code);
        user->setStaffName(name);
    }
}

}   // namespace orv::queue
