/*
 * Verifies a staff member with the server and announces the result through success(). A swipe
 * reaches login() through readingExec() with empty number and password, so card and typed input
 * share one path.
 */
#include "dialogs/AuthVm.h"

#include "app/Ask.h"
#include "app/BusyScope.h"
#include "dialogs/StaffCredentials.h"
#include "dto/system/VerifyStaff.h"
#include "services/Baa00Service.h"

AuthVm::AuthVm(QObject *parent)
    : BaseObject(parent)
    , m_service(Baa00Service::getInstance())
    , m_cards(this, orv::CardListening::Staff)
{
    m_isEnabled = true;
}

AuthVm::~AuthVm() = default;

void AuthVm::readingExec(QString number)
{
    login(QString(), QString(), number);
}

bool AuthVm::login(const QString &userNo, const QString &pwd, const QString &rfid)
{
    orv::BusyScope busy(this, &AuthVm::isEnabled, &AuthVm::setIsEnabled);
    if (!busy)
        return false;

    const StaffCredentials credentials = StaffCredentials::make(userNo, pwd, rfid);
    auto res = orv::ask(this, [&] { return m_service->verifyStaff(credentials.request); });
    // A missing reply and a reply without data both end in false, with no signal emitted.
    const VerifyStaffDto *data = res ? res->data() : nullptr;
    if (!data)
        return false;
    busy.keep();   // the dialog closes on success
    emit success(data->staffNo(), data->staffNo(), data->staffName());
    return true;
}
