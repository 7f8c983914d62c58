#include "dialogs/StaffQueryVm.h"

#include "common/MyMessage.h"
#include "dto/staff/StaffRecords.h"
#include "net/ApiCall.h"
#include "services/Bea01Service.h"

#include <QJsonObject>
#include <QPointer>

StaffQueryVm::StaffQueryVm(QObject *parent)
    : QObject(parent)
{
}

void StaffQueryVm::queryApi(const QString &staffNo)
{
    QPointer<StaffQueryVm> self(this);
    orv::ResultPtr<GetStaffList> res(
        Bea01Service::getInstance()->getStaffList(QJsonObject{{QStringLiteral("staffNo"), staffNo}}));
    if (!self)
        return;
    if (res->code() != orv::ResultCode::Ok) {
        MyMessage::getInstance()->ShowError(res->msg());
        emit errorSignal();
        return;
    }
    for (const StaffInfoDto *staff : res->data()) {
        if (staff && staff->staffNo() == staffNo) {
            emit successSignal(staff->staffNo(), staff->staffNo(), staff->staffName());
            return;
        }
    }
    MyMessage::getInstance()->ShowError(QStringLiteral("未查到对应工号的信息"));
    emit errorSignal();
}
