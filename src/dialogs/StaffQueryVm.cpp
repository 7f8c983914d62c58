/*
 * Looks up a staff member by number and reports the outcome as successSignal or errorSignal.
 */
#include "dialogs/StaffQueryVm.h"

#include "app/Ask.h"
#include "common/MyMessage.h"
#include "dto/staff/StaffRecords.h"
#include "services/Bea01Service.h"

#include <QJsonObject>

StaffQueryVm::StaffQueryVm(QObject *parent)
    : QObject(parent)
{
}

void StaffQueryVm::queryApi(const QString &staffNo)
{
    auto res = orv::ask(
        this,
        [&] { return Bea01Service::getInstance()->getStaffList(QJsonObject{{QStringLiteral("staffNo"), staffNo}}); },
        orv::AskOptions().orElse([this] { emit errorSignal(); }));
    // A failed request has its errorSignal from the orElse handler.
    if (!res)
        return;
    for (const StaffInfoDto *staff : res->data()) {
        // Null entries and other numbers are passed over; the first exact match ends the search.
        if (staff && staff->staffNo() == staffNo) {
            emit successSignal(staff->staffNo(), staff->staffNo(), staff->staffName());
            return;
        }
    }
    MyMessage::getInstance()->ShowError(QStringLiteral("未查到对应工号的信息"));
    emit errorSignal();
}
