/*
 * Loads one technician's work record and turns its server status into a page number; init() stores
 * the record before the status, so the record is in place when setLoaderSignal fires.
 */
#include "modules/module6/Module6Vm.h"

#include "app/Ask.h"
#include "services/Bda02Service.h"

Module6Vm::Module6Vm(QObject *parent)
    : QObject(parent)
{
    qRegisterMetaType<StaffWorkInfoDto *>("StaffWorkInfoDto*");
}

Module6Vm::~Module6Vm()
{
    if (m_workInfo)
        m_workInfo->deleteLater();
}

void Module6Vm::init(const QString &, const QString &staffId)
{
    if (staffId.isEmpty()) {
        emit onCloseSignal();
        return;
    }
    auto res = orv::ask(this, [&] {
        return Bda02Service::getInstance()->getStaffWorkInfo({{QStringLiteral("staffId"), staffId}});
    });
    if (!res || !res->data())
        return;
    // The old record is released only after pStaffWorkInfoChanged has announced the new one.
    StaffWorkInfoDto *previous = m_workInfo;
    setPStaffWorkInfo(new StaffWorkInfoDto(res->data()));
    if (previous)
        previous->deleteLater();
    // Status 0 gives page 1 and status 1 gives page 2; another value leaves operStatus unchanged.
    if (m_workInfo->serverStatus() == 0)
        setOperStatus(1);
    else if (m_workInfo->serverStatus() == 1)
        setOperStatus(2);
}

void Module6Vm::setOperStatus(int status)
{
    if (status == m_operStatus)
        return;
    m_operStatus = status;
    emit operStatusChanged();
    emit setLoaderSignal();
}

void Module6Vm::setPStaffWorkInfo(StaffWorkInfoDto *info)
{
    if (info == m_workInfo)
        return;
    m_workInfo = info;
    emit pStaffWorkInfoChanged();
}
