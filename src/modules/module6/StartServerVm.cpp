/*
 * Sends the start of a service for the technician handed to init(), which has to run first because
 * startServer() refuses an empty id. A send left without an answer passes to the `starting` check.
 */
#include "modules/module6/StartServerVm.h"

#include "app/Ask.h"
#include "app/BusyScope.h"
#include "common/MyMessage.h"
#include "modules/module3/ClockCheck.h"
#include "services/Bda02Service.h"

StartServerVm::StartServerVm(QObject *parent)
    : QObject(parent)
{
}

void StartServerVm::init(StaffWorkInfoDto *info)
{
    if (!info) {
        setIsEnabled(false);
        return;
    }
    m_staffId = info->id();
    setStaffNo(info->code());
    setStaffName(info->name());
    // The check is keyed by the staff number, here and in startServer(), while the request carries
    // the id.
    m_starting.setTarget(staffNo());
}

bool StartServerVm::startServer()
{
    if (m_staffId.isEmpty()) {
        MyMessage::getInstance()->ShowError(QStringLiteral("未能获取到技师信息"));
        return false;
    }
    // A call made while another still waits stops here, so one start is not sent twice.
    orv::BusyScope busy(this, &StartServerVm::isEnabled, &StartServerVm::setIsEnabled);
    if (!busy)
        return false;
    auto res = orv::ask(
        this,
        [&] {
            return Bda02Service::getInstance()->updateStaffWorkStatus(
                {{QStringLiteral("staffId"), m_staffId}, {QStringLiteral("serverStatus"), 1}});
        },
        orv::AskOptions().pending(m_starting, staffNo(), [&] {
            return orv::clock::serviceCheck(
                staffNo(),
                orv::clock::serviceMemo(m_staffId, 1, QStringLiteral("技师%1已开始服务").arg(staffNo())));
        }));
    if (!res)
        return false;
    MyMessage::getInstance()->showOk(QStringLiteral("操作成功"));
    return true;
}
